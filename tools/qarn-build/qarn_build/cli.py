"""qarn-build: a Quarnell installer from the finished stub, packages, a certificate and a version.

    qarn-build --stub QarnStub.exe --output setup.exe --cert publisher.der --version 1.2.3.4 \
        --product "Example Product" --package x64:product-x64.msi --package any:data.cab[:Data1.cab]

The builder reads the stub's PE headers and resources and writes a new image: the stub's
sections as they are, and a resource section with the stub's own resources (its application
manifest), the payload ("MANIFEST", "HDR_nn", "BIN_nn": RT_RCDATA, language 1033), the
publisher's certificate, a VERSIONINFO and an optional icon. Only Python's standard library is
needed; signing runs osslsigncode or a command of the caller's.
"""

import argparse
import os
import stat
import struct
import sys

from . import icons, image_writer, outputs, package_checks, payload, pe_image, resource_tree, signing, stub, version_info
from .resource_tree import FileData, Resource

ARCHITECTURES = {"any": 1, "x86": 2, "x64": 3}
MAX_PACKAGES = 255
# The largest payload (all package bytes together) the builder accepts. The whole image must fit
# into one free range of a 32-bit process's 2 GiB address space: under Wine 1984 MiB still start,
# 2000 MiB no longer; the margin is for what Windows maps beside the image.
MAX_PAYLOAD = 1792 * 1024 * 1024
INTERNAL_NAME = "QarnStub"


class BuildError(Exception):
    pass


def is_number(text):
    """Only ASCII digits: str.isdigit() also takes a superscript two, which int() refuses."""
    return text.isascii() and text.isdigit()


def parse_version(text):
    parts = text.split(".")
    if len(parts) != 4 or not all(is_number(p) for p in parts):
        raise BuildError(f"version must be four numbers like 1.2.3.4, not '{text}'")
    numbers = [int(p) for p in parts]
    if any(n > 0xFFFF for n in numbers):
        raise BuildError(f"version numbers must be at most 65535: '{text}'")
    return numbers


def parse_time_stamp(environ):
    """The PE time stamp from SOURCE_DATE_EPOCH, or None (then it is derived from the bytes)."""
    text = environ.get("SOURCE_DATE_EPOCH")
    if text is None or text == "":
        return None
    if not is_number(text) or int(text) > 0xFFFFFFFF:
        raise BuildError(f"SOURCE_DATE_EPOCH must be seconds since 1970 up to {0xFFFFFFFF}, not '{text}'")
    return int(text)


def is_file(path, what):
    """Is PATH a regular file? One the builder may not even look at (in a directory it may not
    enter) is refused with the reason, not as missing."""
    try:
        return stat.S_ISREG(os.stat(path).st_mode)
    except (FileNotFoundError, NotADirectoryError):
        return False
    except OSError as e:
        raise BuildError(f"cannot read the {what} {path}: {e.strerror}")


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
    elif raw_arch_allowed and is_number(arch_text):
        arch = int(arch_text)
    else:
        raise BuildError(f"unknown architecture '{arch_text}' for '{path}' (use any, x86 or x64)")
    if not is_file(path, "package file"):
        raise BuildError(f"package file not found: {path}")
    try:
        with open(path, "rb"):
            pass
    except OSError as e:
        raise BuildError(f"cannot read the package file {path}: {e.strerror}")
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
        if package_checks.undecodable(name):
            refuse(package, "the file name holds bytes that are no UTF-8 text")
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
        if len(encoded) >= payload.FILE_NAME_FIELD:
            refuse(package, f"the file name is {len(encoded)} bytes, at most {payload.FILE_NAME_FIELD - 1} fit in the "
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


def version_strings(args, version, output_name):
    """The VERSIONINFO strings, each checked: none may hold a control character or a quote."""
    dotted = ".".join(str(n) for n in version)
    strings = [("CompanyName", "--company", args.company),
               ("FileDescription", "--description", args.description or f"{args.product} Installer"),
               ("FileVersion", "--version", dotted),
               ("InternalName", None, INTERNAL_NAME),
               ("LegalCopyright", "--copyright", args.copyright),
               ("OriginalFilename", "--output", output_name),
               ("ProductName", "--product", args.product),
               ("ProductVersion", "--version", dotted)]
    for _, option, text in strings:
        reason = option and text is not None and package_checks.text_problem(option, text)
        if reason:
            raise BuildError(reason)
    return [(key, text) for key, _, text in strings if text]


def read_file(path, what):
    try:
        with open(path, "rb") as f:
            return f.read()
    except OSError as e:
        raise BuildError(f"cannot read the {what} {path}: {e.strerror}")


def is_der_certificate(data):
    """Does DATA hold exactly one DER SEQUENCE that opens with a SEQUENCE, as an X.509
    certificate does (its signed part)? A file that only starts with the SEQUENCE tag, say a
    package given by mistake, fails here instead of at the first run of the installer."""
    if len(data) < 4 or data[0] != 0x30:
        return False
    if data[1] < 0x80:
        header, length = 2, data[1]
    else:
        count = data[1] & 0x7F
        if not 1 <= count <= 4 or len(data) < 2 + count:
            return False
        header, length = 2 + count, int.from_bytes(data[2:2 + count], "big")
    return length > 0 and header + length == len(data) and data[header] == 0x30


def read_certificate(args, signer, faults):
    """The certificate the installer carries for "TrustedPublisher": --cert, else the signing one."""
    if "bad-cert" in faults:
        return b"not a certificate"
    if args.cert:
        if not is_file(args.cert, "certificate"):
            raise BuildError(f"certificate file not found: {args.cert}")
        cert, source = read_file(args.cert, "certificate"), args.cert
    elif signer and signer.can_name_certificate():
        cert = signing.signing_certificate_der(signer)
        source = signer.cert or signer.pkcs12
    else:
        raise BuildError("--cert is needed unless the installer is signed with --sign-cert or --sign-pkcs12")
    if not is_der_certificate(cert):
        raise BuildError(f"certificate must be one DER-encoded X.509 certificate: {source}")
    return cert


def read_stub(path):
    if not is_file(path, "stub"):
        raise BuildError(f"stub not found: {path}" + ("" if path != stub.PACKAGED_STUB else
                                                       " (give --stub, or install the builder with its stub)"))
    data = read_file(path, "stub")
    try:
        return stub.read_stub(data)
    except (pe_image.ImageError, resource_tree.TreeError) as e:
        raise BuildError(f"the stub {path} cannot be used: {e}")
    except struct.error:
        raise BuildError(f"the stub {path} cannot be used: its headers are damaged")


def written_by_the_builder(resource, with_icon):
    """Is RESOURCE of the stub one the builder writes itself, so that the stub's is dropped in
    every language? The payload and certificate (of an installer given as the stub), the
    VERSIONINFO and, with --icon, the icons. The installer looks its resources up without a
    language, and the loader would take another language's before the builder's."""
    kind, name, _ = resource.key()
    if kind == resource_tree.RT_RCDATA:
        return payload.is_payload_name(name)
    return kind == resource_tree.RT_VERSION or (with_icon and kind in (resource_tree.RT_ICON,
                                                                          resource_tree.RT_GROUP_ICON))


def payload_resources(packages, cert, faults):
    lang = resource_tree.LANG_EN_US
    added = []
    if "no-manifest" not in faults:
        added.append(Resource(resource_tree.RT_RCDATA, "MANIFEST", lang, payload.manifest_bytes(len(packages), faults)))
    missing = payload.missing_headers(faults)
    for i, package in enumerate(packages):
        if i not in missing:
            added.append(Resource(resource_tree.RT_RCDATA, payload.header_name(i), lang,
                                  payload.header_bytes(i, package["arch"], package["encoded_name"], faults)))
        added.append(Resource(resource_tree.RT_RCDATA, payload.data_name(i), lang,
                              FileData(package["path"], package["size"])))
    added.append(Resource(resource_tree.RT_RCDATA, payload.CERT_RESOURCE, lang, cert))
    return added


def icon_entries(path):
    if not path:
        return []
    try:
        group, images = icons.icon_resources(read_file(path, "icon"), path)
    except icons.IconError as e:
        raise BuildError(str(e))
    lang = resource_tree.LANG_EN_US
    return ([Resource(resource_tree.RT_ICON, icon_id, lang, data) for icon_id, data in images]
            + [Resource(resource_tree.RT_GROUP_ICON, icons.GROUP_ID, lang, group)])


def build(args, environ, outcome):
    version = parse_version(args.version)
    time_stamp = parse_time_stamp(environ)
    try:
        faults = payload.parse_faults(args.fault)
    except payload.FaultError as e:
        raise BuildError(str(e))
    if not args.package:
        raise BuildError("at least one --package is needed")
    if len(args.package) > MAX_PACKAGES:
        raise BuildError(f"{len(args.package)} packages given, at most {MAX_PACKAGES} fit in the manifest")
    reason = package_checks.text_problem("--product", args.product)
    if reason:
        raise BuildError(reason)
    packages = [parse_package(p, args.allow_raw_arch) for p in args.package]
    check_packages(packages, not args.skip_package_checks)
    output = os.path.abspath(args.output)
    outdir, output_name = os.path.split(output)
    strings = version_strings(args, version, output_name)
    signer = signing.signer_from_options(args, environ)
    cert = read_certificate(args, signer, faults)
    image, layout, kept = read_stub(args.stub)
    if image.directory(pe_image.DIRECTORY_SECURITY)[1] and not signer:
        # The signature covers the stub's bytes only; it is dropped (pe_image.headers).
        print(f"qarn-build: note: the signature of the stub {args.stub} does not cover the new installer and is "
              "not carried: the installer is unsigned", file=sys.stderr)
    added = payload_resources(packages, cert, faults)
    added.append(Resource(resource_tree.RT_VERSION, 1, resource_tree.LANG_EN_US,
                          version_info.version_resource(version, strings)))
    added += icon_entries(args.icon)
    kept = [r for r in kept if not written_by_the_builder(r, bool(args.icon))]
    plan = resource_tree.SectionPlan(resource_tree.merge(kept, added), layout.resource_rva)
    layout.place(plan.size)
    if not os.path.isdir(outdir):
        raise BuildError(f"the output directory does not exist: {outdir}")

    # The installer is written under temporary names beside the output and renamed at the end,
    # so a failed or stopped build leaves neither an installer nor half of one (and an older
    # one stays).
    try:
        with outputs.PartialFiles(outdir, output_name, outcome) as partials:
            unsigned, fd = partials.create()
            image_writer.write_image(fd, image, layout, plan, time_stamp)
            final = signing.sign(signer, unsigned, partials, args.product, time_stamp) if signer else unsigned
            outputs.raise_fault_signal(faults, "stop-before-rename")
            partials.publish(final, output)
            outputs.raise_fault_signal(faults, "stop-after-rename")
    except resource_tree.TreeError as e:
        raise BuildError(str(e))
    except OSError as e:
        raise BuildError(f"cannot write the installer {output}: {e.strerror or e}")
    return output


def argument_parser():
    parser = argparse.ArgumentParser(prog="qarn-build", description="Build a Quarnell installer from packages.")
    parser.add_argument("--stub", default=stub.PACKAGED_STUB, help="the finished stub QarnStub.exe (default: the one "
                                                             "shipped beside the builder)")
    parser.add_argument("--output", "-o", required=True, help="installer executable to write")
    parser.add_argument("--cert", help="publisher certificate, DER (default: the signing certificate)")
    parser.add_argument("--version", required=True, help="product version a.b.c.d")
    parser.add_argument("--package", action="append", default=[], metavar="ARCH:FILE[:NAME]")
    parser.add_argument("--product", default="Quarnell", help="product name for the file's properties")
    parser.add_argument("--company", help="company name for the file's properties")
    parser.add_argument("--copyright", help="copyright text for the file's properties")
    parser.add_argument("--description", help="file description (default: '<product> Installer')")
    parser.add_argument("--icon", metavar="FILE.ico", help="icon Explorer shows for the installer")
    signing.add_arguments(parser)
    parser.add_argument("--fault", action="append", default=[], help=argparse.SUPPRESS)
    parser.add_argument("--allow-raw-arch", action="store_true", help=argparse.SUPPRESS)
    parser.add_argument("--skip-package-checks", action="store_true", help=argparse.SUPPRESS)
    return parser


def main(argv=None):
    args = argument_parser().parse_args(sys.argv[1:] if argv is None else argv)
    outcome = outputs.Outcome()
    try:
        with outputs.stopped_by_signals():
            output = build(args, os.environ, outcome)
    except (BuildError, signing.SigningError) as e:
        print(f"qarn-build: error: {e}", file=sys.stderr)
        return 1
    except outputs.Stopped as e:
        # After the final rename the installer is complete, and the older one is gone: removing
        # it would lose both, so it stays and the message says so.
        if outcome.written:
            print(f"qarn-build: stopped by signal {e.signal_number} after the installer {outcome.written} was "
                  "written; it is complete and stays", file=sys.stderr)
        else:
            print(f"qarn-build: stopped by signal {e.signal_number}; no installer was written and no partial file "
                  "is left", file=sys.stderr)
        return 128 + e.signal_number
    print(f"qarn-build: wrote {output}")
    return 0
