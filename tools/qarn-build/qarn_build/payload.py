"""The payload records the installer reads from its resources: "MANIFEST" (magic and package
count), one 256-byte "HDR_nn" per package (architecture, data resource name, file name) and
the package bytes "BIN_nn". Faults are deliberately broken payloads for the installer's own
tests."""

import re
import struct

MANIFEST_MAGIC = b"QarnInstV1"
MANIFEST_MAGIC_FIELD = 15
HEADER_SIZE = 256
RESOURCE_NAME_FIELD = 28
FILE_NAME_FIELD = 224
# The RT_RCDATA resource with the publisher's certificate (QARN_CERT_RESOURCE in the stub).
CERT_RESOURCE = "PUBLISHER_CERT"
# Each fault breaks the payload on purpose, except the last two: they stop the builder with the
# signal they name just before or just after its final rename.
FAULTS = ("no-manifest", "manifest-count", "magic", "short-manifest", "header-resource", "header-file", "short-header",
          "missing-header", "bad-cert", "stop-before-rename", "stop-after-rename")


class FaultError(Exception):
    pass


def header_name(index):
    return f"HDR_{index:02d}"


def data_name(index):
    return f"BIN_{index:02d}"


def is_payload_name(folded_name):
    """Is FOLDED_NAME (an RT_RCDATA name upper-cased as the loader compares it) one of the
    payload's? An installer given as the stub carries them."""
    return folded_name in ("MANIFEST", CERT_RESOURCE) or bool(re.fullmatch(r"(HDR|BIN)_[0-9]+", str(folded_name)))


def parse_faults(texts):
    faults = {}
    for text in texts:
        key, _, value = text.partition("=")
        if key not in FAULTS:
            raise FaultError(f"unknown fault '{key}'")
        faults.setdefault(key, []).append(value)
    return faults


def manifest_bytes(count, faults):
    magic = MANIFEST_MAGIC
    if "magic" in faults:
        magic = faults["magic"][-1].encode("ascii")[:MANIFEST_MAGIC_FIELD]
    if "manifest-count" in faults:
        count = int(faults["manifest-count"][-1])
    data = magic.ljust(MANIFEST_MAGIC_FIELD, b"\0") + bytes([count & 0xFF])
    if "short-manifest" in faults:
        data = data[:int(faults["short-manifest"][-1])]
    return data


def header_bytes(index, arch, encoded_name, faults):
    resource = data_name(index).encode("ascii")
    for value in faults.get("header-resource", []):
        i, _, name = value.partition(":")
        if int(i) == index:
            resource = name.encode("ascii")
    for value in faults.get("header-file", []):
        i, _, name = value.partition(":")
        if int(i) == index:
            encoded_name = name.encode("utf-8")
    data = struct.pack("<I", arch) + resource.ljust(RESOURCE_NAME_FIELD, b"\0")[:RESOURCE_NAME_FIELD]
    data += encoded_name.ljust(FILE_NAME_FIELD, b"\0")
    assert len(data) == HEADER_SIZE
    for value in faults.get("short-header", []):
        i, _, length = value.partition(":")
        if int(i) == index:
            data = data[:int(length)]
    return data


def missing_headers(faults):
    return {int(v) for v in faults.get("missing-header", [])}
