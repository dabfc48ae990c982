#!/usr/bin/env python3
"""Builds a Quarnell installer: the stub linked together with packages, certificate and version.

    qarn-build.py --kit build/win/qarn-kit.json --output setup.exe \
        --cert publisher.der --version 1.2.3.4 \
        --package x64:product-x64.msi --package any:data.cab[:name-in-installer.cab] \
        [--sign-cert signer.pem --sign-key signer.key | --sign-pkcs12 signer.p12] [--timestamp-url URL]

Architectures: any (every host), x86 (32-bit hosts), x64 (64-bit hosts).
The payload goes into RT_RCDATA resources (language 1033) laid out as the stub reads them:
"MANIFEST", "HDR_00".. and "BIN_00"..; the application manifest goes in as RT_MANIFEST 1; the
toolchain's resource compiler and linker do the rest, osslsigncode signs.
"""

import argparse
import json
import os
import re
import secrets
import shutil
import struct
import subprocess
import sys
import tempfile

import package_checks
import signing

ARCHITECTURES = {"any": 1, "x86": 2, "x64": 3}
MANIFEST_MAGIC = b"QarnInstV1"
HEADER_SIZE = 256
RESOURCE_NAME_FIELD = 28
FILE_NAME_FIELD = 224
MAX_PACKAGES = 255
# The largest payload (all package bytes together) the builder accepts. The whole image must fit
# into one free range of a 32-bit process's 2 GiB address space: under Wine 1984 MiB still start,
# 2000 MiB no longer; the margin is for what Windows maps beside the image.
MAX_PAYLOAD = 1792 * 1024 * 1024


class BuildError(Exception):
    pass


def parse_version(text):
    parts = text.split(".")
    if len(parts) != 4 or not all(p.isdigit() for p in parts):
        raise BuildError(f"version must be four numbers like 1.2.3.4, not '{text}'")
    numbers = [int(p) for p in parts]
    if any(n > 0xFFFF for n in numbers):
        raise BuildError(f"version numbers must be at most 65535: '{text}'")
    return numbers


def parse_package(text, raw_arch_allowed):
    arch_text, sep, rest = text.partition(":")
    if not sep or not rest:
        raise BuildError(f"package must be ARCH:FILE[:NAME], not '{text}'")
    # A Windows path may hold a drive colon (C:\...): only a last colon after the file counts.
    path, name = rest, None
    head, sep2, tail = rest.rpartition(":")
    if sep2 and head and not (len(head) == 1 and head.isalpha()) and "/" not in tail and "\\" not in tail:
        path, name = head, tail
    if arch_text in ARCHITECTURES:
        arch = ARCHITECTURES[arch_text]
    elif raw_arch_allowed and arch_text.isdigit():
        arch = int(arch_text)
    else:
        raise BuildError(f"unknown architecture '{arch_text}' for '{path}' (use any, x86 or x64)")
    if not os.path.isfile(path):
        raise BuildError(f"package file not found: {path}")
    if name is None:
        name = os.path.basename(path)
    return {"arch": arch, "path": os.path.abspath(path), "name": name, "size": os.path.getsize(path),
            "label": f"{arch_text}:{path}"}


def refuse(package, reason):
    raise BuildError(f"package '{package['label']}': {reason}")


def check_packages(packages, checked):
    """Refuses what the header cannot hold and, when CHECKED, what the installer could never
    install (the installer's own tests build such payloads on purpose)."""
    for package in packages:
        name = package["name"]
        if checked:
            reason = (package_checks.name_problem(name) or package_checks.suffix_problem(name)
                      or package_checks.cabinet_problem(name, package["arch"] == ARCHITECTURES["any"]))
            if reason:
                refuse(package, reason)
            if package["size"] == 0:
                refuse(package, "the file is empty")
        elif not name or "/" in name or "\\" in name:
            refuse(package, f"the file name must be a plain file name: '{name}'")
        encoded = name.encode("utf-8")
        if len(encoded) >= FILE_NAME_FIELD:
            refuse(package, f"the file name is {len(encoded)} bytes, at most {FILE_NAME_FIELD - 1} fit in the "
                            f"header: '{name}'")
        package["encoded_name"] = encoded
    if checked:
        for first, later in package_checks.duplicate_names([p["name"] for p in packages]):
            refuse(packages[later], f"the file name '{packages[later]['name']}' equals that of "
                                    f"'{packages[first]['label']}' ignoring case: the installer cannot write "
                                    "both; give one another NAME (ARCH:FILE:NAME)")
    total = sum(p["size"] for p in packages)
    if total > MAX_PAYLOAD:
        biggest = max(packages, key=lambda p: p["size"])
        refuse(biggest, f"the payload is {total} bytes together, more than the {MAX_PAYLOAD} bytes an "
                        "installer can map")


def parse_faults(texts):
    """Deliberately broken payloads for the installer's own tests."""
    faults = {}
    for text in texts:
        key, _, value = text.partition("=")
        if key not in ("no-manifest", "manifest-count", "magic", "header-resource", "short-header",
                       "missing-header", "bad-cert"):
            raise BuildError(f"unknown fault '{key}'")
        faults.setdefault(key, []).append(value)
    return faults


def manifest_bytes(count, faults):
    magic = MANIFEST_MAGIC
    if "magic" in faults:
        magic = faults["magic"][-1].encode("ascii")[:15]
    if "manifest-count" in faults:
        count = int(faults["manifest-count"][-1])
    return magic.ljust(15, b"\0") + bytes([count & 0xFF])


def header_bytes(index, package, faults):
    resource = f"BIN_{index:02d}".encode("ascii")
    for value in faults.get("header-resource", []):
        i, _, name = value.partition(":")
        if int(i) == index:
            resource = name.encode("ascii")
    data = struct.pack("<I", package["arch"]) + resource.ljust(RESOURCE_NAME_FIELD, b"\0")[:RESOURCE_NAME_FIELD]
    data += package["encoded_name"].ljust(FILE_NAME_FIELD, b"\0")
    assert len(data) == HEADER_SIZE
    for value in faults.get("short-header", []):
        i, _, length = value.partition(":")
        if int(i) == index:
            data = data[: int(length)]
    return data


def rc_string(path):
    return '"' + path.replace("\\", "/").replace('"', '""') + '"'


def package_reference(work, index, path):
    """A path the resource compiler reads the package bytes from, unchanged. The package's own
    path where the script can spell it; otherwise a hard link beside the script, or a copy
    where no link can be made (another volume). Symbolic links would need a privilege on
    Windows."""
    if all(" " <= c <= "~" and c != '"' for c in path):
        return path
    alias = os.path.join(work, f"bin_{index:02d}.bin")
    try:
        os.link(path, alias)
    except OSError:
        shutil.copyfile(path, alias)
    return alias


def compact_manifest(work, path):
    """A copy of the application manifest without the layout whitespace (between elements, and
    runs of it between attributes), which every installer would otherwise carry."""
    with open(path, encoding="utf-8") as f:
        text = f.read()
    text = re.sub(r">\s+<", "><", text.strip())
    text = re.sub(r"\s+", " ", text)
    compact = os.path.join(work, "application.manifest")
    with open(compact, "w", encoding="utf-8", newline="") as f:
        f.write(text)
    return compact


def write_resource_script(work, packages, version, product, output_name, faults, application_manifest):
    lines = ["LANGUAGE 9, 1", ""]
    # The application manifest: a current program, run as the invoking user, sharp on every display.
    lines.append(f"1 24 {rc_string(compact_manifest(work, application_manifest))}")
    missing = {int(v) for v in faults.get("missing-header", [])}
    for i, package in enumerate(packages):
        if i not in missing:
            header = os.path.join(work, f"hdr_{i:02d}.bin")
            with open(header, "wb") as f:
                f.write(header_bytes(i, package, faults))
            lines.append(f"HDR_{i:02d} RCDATA {rc_string(header)}")
        lines.append(f"BIN_{i:02d} RCDATA {rc_string(package_reference(work, i, package['path']))}")
    v = ",".join(str(n) for n in version)
    vs = ".".join(str(n) for n in version)
    esc = product.replace('"', '""')
    lines += [
        "",
        "1 VERSIONINFO",
        f"FILEVERSION {v}",
        f"PRODUCTVERSION {v}",
        "FILEFLAGSMASK 0x3f",
        "FILEFLAGS 0",
        "FILEOS 0x40004",
        "FILETYPE 1",
        "FILESUBTYPE 0",
        "BEGIN",
        '  BLOCK "StringFileInfo"',
        "  BEGIN",
        '    BLOCK "040904b0"',
        "    BEGIN",
        f'      VALUE "CompanyName", "{esc}"',
        f'      VALUE "FileDescription", "{esc} Installer"',
        f'      VALUE "FileVersion", "{vs}"',
        f'      VALUE "InternalName", "QarnStub"',
        f'      VALUE "OriginalFilename", "{output_name}"',
        f'      VALUE "ProductName", "{esc}"',
        f'      VALUE "ProductVersion", "{vs}"',
        "    END",
        "  END",
        '  BLOCK "VarFileInfo"',
        "  BEGIN",
        '    VALUE "Translation", 0x409, 1200',
        "  END",
        "END",
        "",
    ]
    if "no-manifest" not in faults:
        manifest = os.path.join(work, "manifest.bin")
        with open(manifest, "wb") as f:
            f.write(manifest_bytes(len(packages), faults))
        # MANIFEST is a keyword of the resource compiler, so the name is quoted; a quoted name
        # right after another line's file string would be joined to it, hence its place after
        # the version block.
        lines.append(f"\"MANIFEST\" RCDATA {rc_string(manifest)}")
    script = os.path.join(work, "payload.rc")
    with open(script, "w", encoding="utf-8") as f:
        f.write("\n".join(lines) + "\n")
    return script


def write_build_data(work, version, cert):
    body = ",".join(str(b) for b in cert)
    source = f"""/* Generated by qarn-build: the installer's version and publisher certificate. */
#include "QarnStubVersion.h"
#include "QarnStubCertUtil.h"

const QarnVersionInfo g_QarnVersion = {{{version[0]}u, {version[1]}u, {version[2]}u, {version[3]}u}};

static const uint8_t s_abPublisherCert[] = {{{body}}};
const EmbeddedCertificate g_aEmbeddedCertificates[1] = {{{{s_abPublisherCert, sizeof(s_abPublisherCert)}}}};
const unsigned g_cEmbeddedCertificates = 1;
"""
    path = os.path.join(work, "build-data.cpp")
    with open(path, "w") as f:
        f.write(source)
    return path


def run(cmd):
    result = subprocess.run(cmd, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    if result.returncode != 0:
        raise BuildError(f"{os.path.basename(cmd[0])} failed:\n{result.stdout}")


def read_certificate(args, signer, faults):
    """The certificate the installer embeds for "TrustedPublisher": --cert, else the signing one."""
    if "bad-cert" in faults:
        return b"not a certificate"
    if args.cert:
        if not os.path.isfile(args.cert):
            raise BuildError(f"certificate file not found: {args.cert}")
        with open(args.cert, "rb") as f:
            cert = f.read()
        source = args.cert
    elif signer:
        cert = signing.signing_certificate_der(signer)
        source = signer.cert or signer.pkcs12
    else:
        raise BuildError("--cert is needed unless the installer is signed")
    if len(cert) < 4 or cert[0] != 0x30:
        raise BuildError(f"certificate must be one DER-encoded X.509 certificate: {source}")
    return cert


def link(kit, work, packages, version, product, output_name, cert, faults, linked):
    """Compiles the payload resources and the build data and links them with the stub into LINKED."""
    script = write_resource_script(work, packages, version, product, output_name, faults, kit["manifest"])
    resources = os.path.join(work, "payload.res.o")
    run([kit["windres"], "--input-format=rc", "--output-format=coff", "-c", "65001",
         "-i", script, "-o", resources])
    data_source = write_build_data(work, version, cert)
    data_object = os.path.join(work, "build-data.o")
    includes = [f"-I{d}" for d in kit["includes"]]
    run([kit["cxx"], *kit["cxxflags"], *includes, "-c", data_source, "-o", data_object])
    libs = [f"-l{lib}" for lib in kit["libs"]]
    # The kit's linker scripts start the resources on a page of the file, so that Wine and
    # Windows map the payload in place instead of reading all of it in at load. A kit may
    # name another file alignment (the benchmark compares layouts).
    alignment = [f"-Wl,--file-alignment,{kit['file_alignment']}"] if "file_alignment" in kit else []
    # The zeros before that page depend on the sizes of the sections before it: the installer
    # is linked with each of the kit's layouts in turn (one at a time, so the memory the
    # payload takes is not doubled), and the smallest file is kept.
    layouts = kit.get("layouts") or [None]
    outputs = [linked] + [f"{linked}.layout{i}" for i in range(1, len(layouts))]
    try:
        for layout, output in zip(layouts, outputs):
            ldflags = [f"-Wl,-T,{layout}" if layout and flag.startswith("-Wl,-T,") else flag
                       for flag in kit["ldflags"]]
            run([kit["cxx"], *ldflags, *alignment, "-o", output, data_object, resources,
                 "-Wl,--whole-archive", kit["stub_archive"], "-Wl,--no-whole-archive",
                 "-Wl,--start-group", *kit["archives"], "-Wl,--end-group", *libs])
            if output != linked and os.path.getsize(output) < os.path.getsize(linked):
                os.replace(output, linked)
    finally:
        for output in outputs[1:]:
            if os.path.exists(output):
                os.remove(output)


def partial_file(directory, name):
    """A fresh name beside the output; the tools create the file with the usual permissions."""
    return os.path.join(directory, f".{name}.{os.getpid()}-{secrets.token_hex(4)}.partial")


def build(args):
    with open(args.kit) as f:
        kit = json.load(f)
    version = parse_version(args.version)
    faults = parse_faults(args.fault)
    if not args.package:
        raise BuildError("at least one --package is needed")
    if len(args.package) > MAX_PACKAGES:
        raise BuildError(f"{len(args.package)} packages given, at most {MAX_PACKAGES} fit in the manifest")
    packages = [parse_package(p, args.allow_raw_arch) for p in args.package]
    check_packages(packages, not args.skip_package_checks)
    signer = signing.signer_from_options(args, os.environ)
    cert = read_certificate(args, signer, faults)

    # The installer is written under temporary names beside the output and renamed at the end,
    # so a failed build leaves neither an installer nor half of one (and an older one stays).
    output = os.path.abspath(args.output)
    outdir, output_name = os.path.split(output)
    if not os.path.isdir(outdir):
        raise BuildError(f"the output directory does not exist: {outdir}")
    partials = [partial_file(outdir, output_name) for _ in range(2 if signer else 1)]
    try:
        with tempfile.TemporaryDirectory(prefix="qarn-build-") as work:
            link(kit, work, packages, version, args.product, output_name, cert, faults, partials[0])
        if signer:
            signing.sign(signer, partials[0], partials[1], args.product)
        os.replace(partials[-1], output)
    finally:
        for partial in partials:
            if os.path.exists(partial):
                os.remove(partial)
    return output


def main(argv):
    parser = argparse.ArgumentParser(description="Build a Quarnell installer from packages.")
    parser.add_argument("--kit", required=True, help="qarn-kit.json of a Windows build")
    parser.add_argument("--output", "-o", required=True, help="installer executable to write")
    parser.add_argument("--cert", help="publisher certificate, DER (default: the signing certificate)")
    parser.add_argument("--version", required=True, help="product version a.b.c.d")
    parser.add_argument("--package", action="append", default=[], metavar="ARCH:FILE[:NAME]")
    parser.add_argument("--product", default="Quarnell", help="product name for the file's properties")
    parser.add_argument("--sign-cert", metavar="FILE", help="signing certificate (chain), PEM, signer first")
    parser.add_argument("--sign-key", metavar="FILE", help="private key of the signing certificate, PEM")
    parser.add_argument("--sign-pkcs12", metavar="FILE", help="signing certificate and key, PKCS#12")
    parser.add_argument("--sign-password-file", metavar="FILE",
                        help=f"password of the key or PKCS#12 file (default: ${signing.PASSWORD_VARIABLE})")
    parser.add_argument("--timestamp-url", metavar="URL", help="RFC 3161 time-stamping service")
    parser.add_argument("--fault", action="append", default=[], help=argparse.SUPPRESS)
    parser.add_argument("--allow-raw-arch", action="store_true", help=argparse.SUPPRESS)
    parser.add_argument("--skip-package-checks", action="store_true", help=argparse.SUPPRESS)
    args = parser.parse_args(argv)
    try:
        output = build(args)
    except (BuildError, signing.SigningError) as e:
        print(f"qarn-build: error: {e}", file=sys.stderr)
        return 1
    print(f"qarn-build: wrote {output}")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
