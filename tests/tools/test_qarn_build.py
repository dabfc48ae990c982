"""The installer builder: the image it writes (checked by pefile as well), the payload layout
in the resources, the version and icon resources, reproducible output, signing, and its
refusals."""

import base64
import hashlib
import http.server
import importlib.util
import json
import os
import re
import shutil
import signal
import stat
import struct
import subprocess
import sys
import tempfile
import threading
import time
import types
import unittest
import xml.etree.ElementTree as ElementTree

import pefile

sys.path.insert(0, os.path.dirname(__file__))
from builder_fixture import PackageDirTest  # noqa: E402
from pecheck import check_installer  # noqa: E402
from peresources import read_resources  # noqa: E402

BUILDER = os.environ["QARN_BUILDER"]
sys.path.insert(0, os.path.dirname(BUILDER))
from qarn_build import image_writer, outputs, resource_tree, stub as stub_reader  # noqa: E402  (fixtures only)
STUB = os.environ["QARN_STUB"]
MANIFEST_SOURCE = os.environ["QARN_APP_MANIFEST"]
CERT = os.environ["QARN_TEST_CERT"]
CERT_PEM = os.environ["QARN_TEST_CERT_PEM"]
KEY = os.environ["QARN_TEST_KEY"]
OBJDUMP = os.environ["QARN_OBJDUMP"]
RT_ICON = 3
RT_RCDATA = 10
RT_GROUP_ICON = 14
RT_VERSION = 16
# The largest payload the builder accepts (its figure, measured under Wine; see the README).
MAX_PAYLOAD = 1792 * 1024 * 1024


RT_MANIFEST = 24



def der_envelope(size):
    """SIZE bytes in a certificate's outer form, a SEQUENCE that spans them and holds a SEQUENCE,
    around random content: all the builder checks of a certificate it only carries."""
    def sequence(total):  # the header of a SEQUENCE that is TOTAL bytes with its header
        return b"\x30" + (bytes([total - 2]) if total - 2 < 0x80 else b"\x84" + (total - 6).to_bytes(4, "big"))
    outer = sequence(size)
    inner = sequence(size - len(outer))
    return outer + inner + os.urandom(size - len(outer) - len(inner))


def read_sections(path):
    """[(name, RVA, size in memory, file offset, size in file)], and the file alignment."""
    with open(path, "rb") as f:
        data = f.read()
    pe = struct.unpack_from("<I", data, 0x3C)[0]
    count, = struct.unpack_from("<H", data, pe + 6)
    optsize, = struct.unpack_from("<H", data, pe + 20)
    file_alignment, = struct.unpack_from("<I", data, pe + 24 + 36)
    sections = []
    for i in range(count):
        name, vsize, va, rawsize, raw = struct.unpack_from("<8sIIII", data, pe + 24 + optsize + 40 * i)
        sections.append((name.rstrip(b"\0").decode(), va, vsize, raw, rawsize))
    return sections, file_alignment


def default_signals(ignored=None):
    """A preexec_fn: the builder starts with every signal that stops it at its default, whatever
    the test run inherited (a background job of a script starts with SIGINT and SIGQUIT ignored,
    nohup ignores SIGHUP, and the builder leaves an ignored signal ignored), and with IGNORED
    ignored."""
    def reset():
        for s in outputs.STOP_SIGNALS:
            signal.signal(s, signal.SIG_DFL)
        if ignored:
            signal.signal(ignored, signal.SIG_IGN)
    return reset


def build(*args, env=None, stub=STUB):
    """The builder's run; every installer it writes is checked by pefile."""
    done = subprocess.run([sys.executable, BUILDER, "--stub", stub, *args], capture_output=True, text=True, env=env,
                          preexec_fn=default_signals())
    if done.returncode == 0:
        check_installer(args[list(args).index("--output") + 1])
    return done


def clean_env(**extra):
    """The environment without a signing password or a time stamp of the caller's."""
    env = {k: v for k, v in os.environ.items() if k not in ("QARN_SIGN_PASSWORD", "SOURCE_DATE_EPOCH")}
    env.update(extra)
    return env


def read_text(path):
    with open(path) as f:
        return f.read()


def read_bytes(path):
    with open(path, "rb") as f:
        return f.read()


def digest(path):
    with open(path, "rb") as f:
        return hashlib.sha256(f.read()).hexdigest()


def icon_file(path, sizes):
    """An icon file with one 32-bit image per size in SIZES (image bytes are arbitrary: Explorer
    is not asked to draw them)."""
    images = [bytes([n]) * (40 + 4 * n * n) for n in sizes]
    data = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for n, image in zip(sizes, images):
        data += struct.pack("<BBBBHHII", n, n, 0, 0, 1, 32, len(image), offset)
        offset += len(image)
    with open(path, "wb") as f:
        f.write(data + b"".join(images))
    return images


def verify(path):
    """osslsigncode's verdict on the file's Authenticode signature, against the test certificate."""
    return subprocess.run(["osslsigncode", "verify", "-CAfile", CERT_PEM, "-in", path], capture_output=True, text=True)


class BuilderTest(PackageDirTest):
    def common(self):
        return ["--output", self.out, "--cert", CERT, "--version", "2.3.4.5"]

    def test_layout_of_manifest_headers_and_data(self):
        cab = os.path.join(self.dir, "data.cab")
        with open(cab, "wb"):
            pass  # a package of size 0 is carried as it is
        r = build(*self.common(), "--skip-package-checks", "--package", f"x64:{self.pkg}",
                  "--package", f"any:{cab}:Data1.cab", "--package", f"x86:{self.pkg}:legacy.msi")
        self.assertEqual(r.returncode, 0, r.stderr)
        res = read_resources(self.out)
        rc = {k[1]: v for k, v in res.items() if k[0] == RT_RCDATA}
        self.assertTrue(all(k[2] == 1033 for k in res if k[0] == RT_RCDATA))
        self.assertEqual(rc["MANIFEST"], b"QarnInstV1".ljust(15, b"\0") + b"\x03")
        for i, (arch, name) in enumerate([(3, b"product.msi"), (1, b"Data1.cab"), (2, b"legacy.msi")]):
            hdr = rc[f"HDR_{i:02d}"]
            self.assertEqual(len(hdr), 256)
            self.assertEqual(struct.unpack_from("<I", hdr)[0], arch)
            self.assertEqual(hdr[4:32], f"BIN_{i:02d}".encode().ljust(28, b"\0"))
            self.assertEqual(hdr[32:], name.ljust(224, b"\0"))
        with open(self.pkg, "rb") as f:
            self.assertEqual(rc["BIN_00"], f.read())
        self.assertEqual(rc["BIN_01"], b"")
        version = next(v for k, v in res.items() if k[0] == RT_VERSION)
        self.assertIn("2.3.4.5".encode("utf-16-le"), version)
        self.assertIn("ProductName".encode("utf-16-le"), version)
        with open(CERT, "rb") as f:
            self.assertEqual(rc["PUBLISHER_CERT"], f.read(), "the certificate travels as a resource")
        self.assertEqual(sorted(rc), ["BIN_00", "BIN_01", "BIN_02", "HDR_00", "HDR_01", "HDR_02", "MANIFEST",
                                      "PUBLISHER_CERT"])
        self.assertTrue(os.stat(self.out).st_mode & 0o100, "the installer is executable")

    def test_version_resource_as_explorer_reads_it(self):
        r = build(*self.common(), "--package", f"any:{self.pkg}", "--product", "Example Product",
                  "--company", "Example Ltd.", "--copyright", "\u00a9 2027 Example Ltd.",
                  "--description", "Example Setup \u2013 x64")
        self.assertEqual(r.returncode, 0, r.stderr)
        pe = pefile.PE(self.out)
        fixed = pe.VS_FIXEDFILEINFO[0]
        self.assertEqual((fixed.FileVersionMS, fixed.FileVersionLS), (0x00020003, 0x00040005))
        self.assertEqual((fixed.ProductVersionMS, fixed.ProductVersionLS), (0x00020003, 0x00040005))
        self.assertEqual((fixed.Signature, fixed.FileOS, fixed.FileType), (0xFEEF04BD, 0x40004, 1))
        strings = {k.decode(): v.decode() for info in pe.FileInfo[0] if hasattr(info, "StringTable")
                   for table in info.StringTable for k, v in table.entries.items()}
        self.assertEqual(strings, {
            "CompanyName": "Example Ltd.", "FileDescription": "Example Setup \u2013 x64", "FileVersion": "2.3.4.5",
            "InternalName": "QarnStub", "LegalCopyright": "\u00a9 2027 Example Ltd.",
            "OriginalFilename": "setup.exe", "ProductName": "Example Product", "ProductVersion": "2.3.4.5"})
        translations = [var.entry for info in pe.FileInfo[0] if hasattr(info, "Var") for var in info.Var]
        self.assertEqual(translations, [{b"Translation": "0x0409 0x04b0"}])
        pe.close()
        # Without the optional texts: no empty strings, and the description names the product.
        r = build(*self.common(), "--package", f"any:{self.pkg}", "--product", "Example Product")
        self.assertEqual(r.returncode, 0, r.stderr)
        pe = pefile.PE(self.out)
        strings = {k.decode(): v.decode() for info in pe.FileInfo[0] if hasattr(info, "StringTable")
                   for table in info.StringTable for k, v in table.entries.items()}
        self.assertEqual(strings["FileDescription"], "Example Product Installer")
        self.assertNotIn("CompanyName", strings)
        self.assertNotIn("LegalCopyright", strings)
        pe.close()

    def test_stub_resources_are_kept_and_its_version_replaced(self):
        r = build(*self.common(), "--package", f"any:{self.pkg}")
        self.assertEqual(r.returncode, 0, r.stderr)
        stub = read_resources(STUB)
        built = read_resources(self.out)
        self.assertEqual(built[(RT_MANIFEST, 1, 1033)], stub[(RT_MANIFEST, 1, 1033)])
        self.assertEqual([k for k in built if k[0] == RT_VERSION], [(RT_VERSION, 1, 1033)])
        self.assertNotEqual(built[(RT_VERSION, 1, 1033)], stub[(RT_VERSION, 1, 1033)])
        self.assertEqual(set(built) - set(stub), {(RT_RCDATA, n, 1033) for n in ("BIN_00", "HDR_00", "MANIFEST",
                                                                                "PUBLISHER_CERT")})

    def test_icon_as_explorer_finds_it(self):
        icon = os.path.join(self.dir, "product.ico")
        images = icon_file(icon, [16, 32, 48])
        r = build(*self.common(), "--package", f"any:{self.pkg}", "--icon", icon)
        self.assertEqual(r.returncode, 0, r.stderr)
        res = read_resources(self.out)
        self.assertEqual([res[(RT_ICON, i + 1, 1033)] for i in range(3)], images)
        group = res[(RT_GROUP_ICON, 1, 1033)]
        self.assertEqual(struct.unpack_from("<HHH", group), (0, 1, 3))
        for i, n in enumerate([16, 32, 48]):
            entry = struct.unpack_from("<BBBBHHIH", group, 6 + 14 * i)
            self.assertEqual(entry, (n, n, 0, 0, 1, 32, len(images[i]), i + 1))
        os.remove(self.out)
        for data, what in ((b"", "empty"), (b"\0\0\2\0\1\0" + bytes(16), "a cursor"),
                           (struct.pack("<HHH", 0, 1, 1) + struct.pack("<BBBBHHII", 16, 16, 0, 0, 1, 32, 100, 22),
                            "an image past the end")):
            with self.subTest(icon=what):
                with open(icon, "wb") as f:
                    f.write(data)
                self.assert_refused(self.common() + ["--package", f"any:{self.pkg}", "--icon", icon], icon)

    def test_identical_inputs_give_identical_installers(self):
        """Without SOURCE_DATE_EPOCH the time stamp comes from the bytes, never from the clock;
        with it, it is that time."""
        outputs = []
        for i in range(2):
            r = build(*self.common(), "--package", f"any:{self.pkg}", env=clean_env())
            self.assertEqual(r.returncode, 0, r.stderr)
            outputs.append(digest(self.out))
            time.sleep(1.1)
        self.assertEqual(outputs[0], outputs[1])
        stamp = pefile.PE(self.out, fast_load=True).FILE_HEADER.TimeDateStamp
        with open(self.pkg, "r+b") as f:
            f.write(b"another package")
        r = build(*self.common(), "--package", f"any:{self.pkg}", env=clean_env())
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertNotEqual(pefile.PE(self.out, fast_load=True).FILE_HEADER.TimeDateStamp, stamp,
                            "another input, another time stamp")
        for epoch in ("0", "1767225600", "4294967295"):
            with self.subTest(SOURCE_DATE_EPOCH=epoch):
                r = build(*self.common(), "--package", f"any:{self.pkg}", env=clean_env(SOURCE_DATE_EPOCH=epoch))
                self.assertEqual(r.returncode, 0, r.stderr)
                self.assertEqual(pefile.PE(self.out, fast_load=True).FILE_HEADER.TimeDateStamp, int(epoch))
        for epoch in ("yesterday", "-1", "4294967296", "1.5", "\u00b2"):
            with self.subTest(SOURCE_DATE_EPOCH=epoch):
                os.remove(self.out)
                r = build(*self.common(), "--package", f"any:{self.pkg}", env=clean_env(SOURCE_DATE_EPOCH=epoch))
                self.assertEqual(r.returncode, 1)
                self.assertIn("SOURCE_DATE_EPOCH must be seconds since 1970", r.stderr)
                with open(self.out, "wb"):
                    pass

    def file(self, name, data=b"package bytes"):
        path = os.path.join(self.dir, name)
        with open(path, "wb") as f:
            f.write(data)
        return path

    def sparse(self, name, size):
        path = os.path.join(self.dir, name)
        with open(path, "wb") as f:
            f.truncate(size)
        return path

    def assert_refused(self, args, *messages):
        r = build(*args)
        self.assertEqual(r.returncode, 1, r.stdout + r.stderr)
        for message in messages:
            self.assertIn(message, r.stderr)
        self.assertFalse(os.path.exists(self.out), "a refused build leaves no installer")
        self.assertEqual([n for n in os.listdir(self.dir) if n.startswith(".")], [],
                         "a refused build leaves nothing half-written")

    def test_refusals(self):
        long_name = "n" * 220 + ".msi"  # 224 bytes: no room for the terminator
        pkg = self.pkg
        backslash = self.file("a\\b.msi")
        empty = self.file("empty.msi", b"")
        big = self.sparse("big.msi", MAX_PAYLOAD + 1)
        half = self.sparse("half.cab", MAX_PAYLOAD // 2 + 1)
        # (arguments, what the message must say): every row names the package and says why.
        cases = [
            (["--package", f"x64:{self.dir}/missing.msi"], "package file not found"),
            (["--package", f"arm:{pkg}"], "unknown architecture 'arm'"),
            (["--package", f"any:{pkg}:{long_name}"], "is 224 bytes, at most 223 fit in the header"),
            (["--package", f"any:{pkg}"] * 256, "256 packages given, at most 255"),
            ([], "at least one --package"),
            (["--package", f"any:{pkg}", "--output", os.path.join(self.dir, "no-such-dir", "setup.exe")],
             "the output directory does not exist"),
            # What goes into the version resource: no control characters, no double quotes.
            (["--package", f"any:{pkg}", "--product", 'Say "hi"'], "--product must not hold a double quote"),
            (["--package", f"any:{pkg}", "--product", "Line\nbreak"], "--product must not hold the control character U+000A"),
            (["--package", f"any:{pkg}", "--company", "Tab\tCo"], "--company must not hold the control character U+0009"),
            (["--package", f"any:{pkg}", "--copyright", "\u0085 2027"], "--copyright must not hold the control character U+0085"),
            (["--package", f"any:{pkg}", "--description", 'a"b'], "--description must not hold a double quote"),
            (["--package", f"any:{pkg}", "--output", os.path.join(self.dir, 'se"tup.exe')],
             "--output must not hold a double quote"),
            # Bytes of a name or argument that are no UTF-8 (on Linux) have no UTF-16 form.
            (["--package", f"any:{pkg}", "--product", "Bad\udcff"], "--product holds bytes that are no UTF-8 text"),
            (["--package", f"any:{pkg}", "--output", os.path.join(self.dir, "se\udcfftup.exe")],
             "--output holds bytes that are no UTF-8 text"),
            (["--package", f"any:{pkg}:q\udcff.msi"], "the file name holds bytes that are no UTF-8 text"),
            # Equal ignoring case: the second file could not be written beside the first.
            (["--package", f"any:{pkg}:a1.msi", "--package", f"any:{pkg}:A1.MSI"],
             f"package 'any:{pkg}': the file name 'A1.MSI' equals that of 'any:{pkg}' ignoring case"),
            (["--package", f"x64:{pkg}:Setup.msi", "--package", f"x86:{pkg}:setup.msi"], "'setup.msi' equals"),
            # A cabinet extracted under a random name is lost to its database.
            (["--package", f"x86:{pkg}:data.cab"], "the cabinet 'data.cab' is for one architecture only", "use 'any'"),
            (["--package", f"x64:{pkg}:DATA.CAB"], "the cabinet 'DATA.CAB' is for one architecture only"),
            # Names Windows cannot hold, or that would leave the extraction directory.
            (["--package", f"any:{pkg}:"], "the file name '' names no file"),
            (["--package", f"any:{pkg}:."], "the file name '.' names no file"),
            (["--package", f"any:{pkg}:.."], "the file name '..' names no file"),
            (["--package", f"any:{backslash}"], "holds a directory separator"),
        ] + [
            (["--package", f"any:{pkg}:a{c}b.msi"], f"holds '{c}', which Windows does not allow")
            for c in '<>"|?*'
        ] + [
            (["--package", f"any:{pkg}:a\x01b.msi"], "control character U+0001"),
            (["--package", f"any:{pkg}:a\tb.msi"], "control character U+0009"),
            # The installer's conversion of names for Windows refuses the two noncharacters.
            (["--package", f"any:{pkg}:a\ufffeb.msi"], "the file name holds the noncharacter U+FFFE"),
            (["--package", f"any:{pkg}:\uffff.msi"], "the file name holds the noncharacter U+FFFF"),
            (["--package", f"any:{pkg}:setup.msi."], "ends in a dot"),
            (["--package", f"any:{pkg}:setup.msi "], "ends in a blank"),
        ] + [
            (["--package", f"any:{pkg}:{name}"], "is the device")
            for name in ("CON.msi", "nul.msi", "Com1.cab", "LPT1.msi", "aux.tar.msi", "PRN .msi", "COM\u00b9.msi",
                         "lpt0.msi", "CONIN$.msi", "conout$.cab", "CONOUT$ .msi")
        ] + [
            # Bidirectional controls make a name display as another one.
            (["--package", f"any:{pkg}:{name}"], f"bidirectional control character U+{ord(c):04X}")
            for c in [chr(n) for n in list(range(0x202A, 0x202F)) + list(range(0x2066, 0x206A))]
            for name in [f"setup{c}gpj.msi"]
        ] + [
            # Only databases and their cabinets: the installer would stop at anything else.
            (["--package", f"any:{pkg}:{name}"], f"the file name '{name}' ends neither in .msi nor in .cab")
            for name in ("readme.txt", "setup", "setup.msix", ".msi", "setup.msi.bak")
        ] + [
            (["--package", f"any:{empty}"], f"package 'any:{empty}': the file is empty"),
            (["--package", f"any:{big}"], f"package 'any:{big}': the payload is {MAX_PAYLOAD + 1} bytes together",
             f"more than the {MAX_PAYLOAD} bytes"),
            (["--package", f"any:{half}", "--package", f"any:{half}:other.cab"], "the payload is"),
        ]
        for extra, *messages in cases:
            with self.subTest(args=extra[:4]):
                self.assert_refused(self.common() + extra, *messages)

    def test_names_windows_holds_are_accepted(self):
        for name in ("CONSOLE.msi", "COM10.msi", "nul-file.msi", "a b.msi", "Ünïcode ☃.msi", "Setup.MSI",
                     "data.CAB", "x.y.msi", "lpt.cab", "CONIN.msi", "conout$x.msi", "\u200fmark.msi", "\u2065.msi",
                     "\u206a.msi"):
            with self.subTest(name=name):
                r = build(*self.common(), "--package", f"any:{self.pkg}:{name}")
                self.assertEqual(r.returncode, 0, r.stderr)
                hdr = read_resources(self.out)[(RT_RCDATA, "HDR_00", 1033)]
                self.assertEqual(hdr[32:].rstrip(b"\0"), name.encode("utf-8"))
                os.remove(self.out)

    def test_names_that_differ_for_windows_are_not_duplicates(self):
        # Windows folds each character on its own: "ß" has no single upper-case letter.
        r = build(*self.common(), "--package", f"any:{self.pkg}:Straße.msi", "--package", f"any:{self.pkg}:STRASSE.msi",
                  "--package", f"x64:{self.pkg}:setup-x64.msi", "--package", f"x86:{self.pkg}:setup-x86.msi")
        self.assertEqual(r.returncode, 0, r.stderr)

    def test_packages_under_any_path_arrive_unchanged(self):
        # Read by their paths, however they are spelt: the bytes arrive unchanged.
        odd = self.file('odd "quoted" ünï', os.urandom(5000))
        r = build(*self.common(), "--package", f"any:{odd}:odd.msi")
        self.assertEqual(r.returncode, 0, r.stderr)
        with open(odd, "rb") as f:
            self.assertEqual(read_resources(self.out)[(RT_RCDATA, "BIN_00", 1033)], f.read())

    def test_a_signed_stub_gives_an_unsigned_installer(self):
        # The stub's signature covers only the stub: the builder drops it and its directory.
        signed_stub = os.path.join(self.dir, "signed-stub.exe")
        subprocess.run(["osslsigncode", "sign", "-certs", CERT_PEM, "-key", KEY, "-h", "sha256", "-in", STUB,
                        "-out", signed_stub], check=True, capture_output=True)
        r = build(*self.common(), "--package", f"any:{self.pkg}", stub=signed_stub)
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertIn(f"qarn-build: note: the signature of the stub {signed_stub} does not cover the new installer "
                      "and is not carried: the installer is unsigned", r.stderr)
        pe = pefile.PE(self.out, fast_load=True)
        security = pe.OPTIONAL_HEADER.DATA_DIRECTORY[4]
        self.assertEqual((security.VirtualAddress, security.Size), (0, 0))
        self.assertEqual(os.path.getsize(self.out), pe.sections[-1].PointerToRawData + pe.sections[-1].SizeOfRawData)
        pe.close()

    def installer_as_stub(self, tag, *args):
        """An installer of the builder's (ARGS beside the output and the certificate), moved aside
        to serve as the stub."""
        r = build("--output", self.out, *args)
        self.assertEqual(r.returncode, 0, r.stderr)
        path = os.path.join(self.dir, f"installer-{tag}.exe")
        os.replace(self.out, path)
        return path

    def stub_with(self, tag, extra):
        """The stub with the resources EXTRA ((type, name, language, bytes)) added beside its own,
        written by the builder's own modules: its command line writes language 1033 only."""
        with open(STUB, "rb") as f:
            image, layout, kept = stub_reader.read_stub(f.read())
        plan = resource_tree.SectionPlan(kept + [resource_tree.Resource(*r) for r in extra], layout.resource_rva)
        layout.place(plan.size)
        path = os.path.join(self.dir, f"stub-{tag}.exe")
        image_writer.write_image(os.open(path, os.O_WRONLY | os.O_CREAT | os.O_EXCL, 0o755), image, layout, plan, 0)
        check_installer(path)
        return path

    def test_a_stub_with_a_payload_gives_an_installer_with_only_the_new_one(self):
        """An installer given as the stub (or a stub carrying names of the payload in any case or
        language) loses every resource the builder writes: the payload, the certificate, the
        VERSIONINFO and, with --icon, the icons; the rebuilt installer is the one the plain stub
        gives. The stub's other resources stay as they are."""
        other_cert = self.file("other.der", der_envelope(701))
        icon3, icon1 = os.path.join(self.dir, "three.ico"), os.path.join(self.dir, "one.ico")
        icon_file(icon3, [16, 32, 48])
        icon_file(icon1, [24])
        extra_pkg = self.file("extra.cab", os.urandom(5000))
        older = ["--cert", other_cert, "--version", "9.8.7.6", "--company", "Older Ltd.", "--package",
                 f"any:{self.pkg}:first.msi", "--package", f"any:{extra_pkg}", "--package", f"x64:{self.pkg}:third.msi"]
        signed = self.installer_as_stub("signed", *older, "--sign-cert", CERT_PEM, "--sign-key", KEY)
        foreign = [(RT_RCDATA, "hdr_07", 1031, b"h"), (RT_RCDATA, "Bin_00", 0, b"b"), (RT_RCDATA, "manifest", 1031, b"m"),
                   (RT_RCDATA, "Publisher_Cert", 2057, b"c"), (RT_VERSION, 1, 1031, read_resources(STUB)[(RT_VERSION, 1, 1033)]),
                   (RT_GROUP_ICON, "MAINICON", 1033, b"g"), (RT_ICON, 9, 1033, b"i")]
        own = [(RT_RCDATA, "HDR_X", 1033, b"own 1"), (RT_RCDATA, "BIN_01A", 1033, b"own 2"),
               (RT_RCDATA, "MANIFEST2", 1033, b"own 3"), (RT_RCDATA, 7, 1033, b"own 4"), (6, 1, 1031, b"own 5")]
        cases = [  # (case, stub, options of the rebuild, of the reference from the plain stub, what stays)
            ("an installer with more packages", self.installer_as_stub("three", *older), [], [], []),
            ("a signed installer", signed, [], [], []),
            ("an installer with an icon, a new icon", self.installer_as_stub("icon", *older, "--icon", icon3),
             ["--icon", icon1], ["--icon", icon1], []),
            ("an installer with an icon, no --icon: its icon stays",
             self.installer_as_stub("icon-kept", *older, "--icon", icon3), [], ["--icon", icon3], []),
            ("names of the payload in other cases and languages", self.stub_with("foreign", foreign + own),
             ["--icon", icon1], ["--icon", icon1], own),
            ("no --icon: the stub's icons stay", self.stub_with("icons", foreign[5:] + own), [], [],
             foreign[5:] + own),
        ]
        reference_dir = tempfile.mkdtemp(dir=self.dir)
        reference_out = os.path.join(reference_dir, "setup.exe")
        rebuild = ["--cert", CERT, "--version", "2.3.4.5", "--package", f"any:{self.pkg}"]
        for case, stub, options, reference_options, kept in cases:
            with self.subTest(case=case):
                r = build("--output", self.out, *rebuild, *options, stub=stub)
                self.assertEqual(r.returncode, 0, r.stderr)
                self.assertEqual("note: the signature of the stub" in r.stderr, stub == signed, r.stderr)
                reference = build("--output", reference_out, *rebuild, *reference_options)
                self.assertEqual(reference.returncode, 0, reference.stderr)
                expected = read_resources(reference_out)
                expected.update({(kind, name, lang): data for kind, name, lang, data in kept})
                built = read_resources(self.out)
                self.assertEqual(sorted(built, key=str), sorted(expected, key=str))
                self.assertEqual(built, expected)
                if not kept:
                    self.assertEqual(digest(self.out), digest(reference_out), "byte for byte the plain stub's")
                pe = pefile.PE(self.out, fast_load=True)
                self.assertEqual(pe.OPTIONAL_HEADER.DATA_DIRECTORY[4].Size, 0, "no certificate table")
                self.assertEqual(os.path.getsize(self.out),
                                 pe.sections[-1].PointerToRawData + pe.sections[-1].SizeOfRawData)
                pe.close()
        # Signed again, the rebuilt installer carries its own signature, which verifies.
        r = build("--output", self.out, "--version", "2.3.4.5", "--package", f"any:{self.pkg}", "--sign-cert",
                  CERT_PEM, "--sign-key", KEY, stub=signed)
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertNotIn("note:", r.stderr)
        verdict = verify(self.out)
        self.assertEqual(verdict.returncode, 0, verdict.stdout + verdict.stderr)

    def stub_with_names(self, renames):
        """A stub whose own resources have names of any case: an installer of the builder's,
        with each name string of RENAMES ({old: new}, same length) rewritten in place."""
        r = build(*self.common(), "--package", f"any:{self.pkg}")
        self.assertEqual(r.returncode, 0, r.stderr)
        with open(self.out, "rb") as f:
            data = f.read()
        for old, new in renames.items():
            encoded = old.encode("utf-16-le")
            self.assertEqual(data.count(encoded), 1, old)
            data = data.replace(encoded, new.encode("utf-16-le", "surrogatepass"))
        path = self.file(f"stub-{len(os.listdir(self.dir))}.exe", data)
        os.remove(self.out)
        return path

    def test_stub_names_of_any_case_are_sorted_and_replaced_as_the_loader_compares_them(self):
        # The loader searches names ignoring case: "aublisher_cert" comes before "BIN_00", and a
        # stub's "manifest" is the payload's "MANIFEST", which replaces it.
        stub = self.stub_with_names({"PUBLISHER_CERT": "aublisher_cert", "MANIFEST": "manifest"})
        r = build(*self.common(), "--package", f"any:{self.pkg}", stub=stub)
        self.assertEqual(r.returncode, 0, r.stderr)  # build() has pefile check the order
        names = [n for t, n, _ in read_resources(self.out) if t == RT_RCDATA]
        self.assertEqual(sorted(names), ["BIN_00", "HDR_00", "MANIFEST", "PUBLISHER_CERT", "aublisher_cert"])

    def test_stub_with_a_name_that_is_no_utf16_text(self):
        stub = self.stub_with_names({"PUBLISHER_CERT": "\ud800UBLISHER_CERT"})
        r = build(*self.common(), "--package", f"any:{self.pkg}", stub=stub)
        self.assertEqual(r.returncode, 1, r.stderr)
        self.assertIn(f"the stub {stub} cannot be used: its resource tree holds a name that is not UTF-16 text",
                      r.stderr)
        self.assertNotIn("Traceback", r.stderr)

    def test_a_stub_with_a_symbol_table_gives_an_installer_without_one(self):
        # The symbol table lies after the sections, where the payload now goes: a pointer left
        # to it would have tools read package bytes as symbols.
        with open(STUB, "rb") as f:
            data = bytearray(f.read())
        coff = struct.unpack_from("<I", data, 0x3C)[0] + 4
        struct.pack_into("<II", data, coff + 8, len(data), 2)
        data += b".file\0\0\0" + bytes(10) + b"t.c\0\0\0\0\0" + bytes(10) + struct.pack("<I", 4)
        stub = self.file("unstripped-stub.exe", bytes(data))
        self.assertIn("t.c", subprocess.run([OBJDUMP, "-t", stub], capture_output=True, text=True).stdout)
        r = build(*self.common(), "--package", f"any:{self.pkg}", stub=stub)
        self.assertEqual(r.returncode, 0, r.stderr)
        header = pefile.PE(self.out, fast_load=True).FILE_HEADER
        self.assertEqual((header.PointerToSymbolTable, header.NumberOfSymbols), (0, 0))
        dumped = subprocess.run([OBJDUMP, "-t", self.out], capture_output=True, text=True)
        self.assertEqual(dumped.returncode, 0, dumped.stderr)

    def test_stub_that_cannot_be_used(self):
        not_pe = self.file("not-a-stub.exe", b"MZ" + bytes(200))
        with open(STUB, "rb") as f:
            data = bytearray(f.read())
        first_section = pefile.PE(STUB, fast_load=True).sections[0].PointerToRawData
        size_of_headers = struct.unpack_from("<I", data, 0x3C)[0] + 24 + 60
        struct.pack_into("<I", data, size_of_headers, first_section + 0x200)
        overlapping = self.file("overlapping-stub.exe", bytes(data))
        cases = [
            (os.path.join(self.dir, "missing.exe"), "stub not found"),
            (self.dir, "stub not found"),
            (not_pe, f"the stub {not_pe} cannot be used: it is not a Windows program (no PE header)"),
            (self.pkg, "it is not a Windows program (no MZ header)"),
            (overlapping, f"the stub {overlapping} cannot be used: its sections overlap its headers or each other "
                          "in the file"),
        ]
        for stub, message in cases:
            with self.subTest(stub=stub):
                r = build(*self.common(), "--package", f"any:{self.pkg}", stub=stub)
                self.assertEqual(r.returncode, 1, r.stdout + r.stderr)
                self.assertIn(message, r.stderr)
                self.assertNotIn("Traceback", r.stderr)
                self.assertFalse(os.path.exists(self.out))

    def test_inputs_that_cannot_be_read(self):
        """A stub, package, certificate or icon the builder may not read: one message that names
        it, no traceback, nothing written. Root reads every file, so as root the builder runs
        without the capabilities that let it: another user could not reach a test directory under
        a private TMPDIR, and a user namespace may map no other user."""
        work = os.path.join(self.dir, "work")
        os.mkdir(work)
        os.chmod(self.dir, 0o711)
        os.chmod(work, 0o777)
        readable = {name: shutil.copyfile(source, os.path.join(work, name))
                    for name, source in (("stub.exe", STUB), ("product.msi", self.pkg), ("cert.der", CERT))}
        icon_file(os.path.join(work, "product.ico"), [16])
        readable["product.ico"] = os.path.join(work, "product.ico")
        overrides = "-dac_override,-dac_read_search"
        unprivileged = (["setpriv", f"--inh-caps={overrides}", f"--bounding-set={overrides}"] if os.geteuid() == 0
                     else [])
        out = os.path.join(work, "setup.exe")
        for name, what in (("stub.exe", "stub"), ("product.msi", "package file"), ("cert.der", "certificate"),
                           ("product.ico", "icon")):
            with self.subTest(unreadable=name):
                for path in readable.values():
                    os.chmod(path, 0o644)
                os.chmod(readable[name], 0)
                r = subprocess.run(unprivileged + [sys.executable, BUILDER, "--stub", readable["stub.exe"], "--output", out,
                                                "--cert", readable["cert.der"], "--version", "1.0.0.0", "--package",
                                                f"any:{readable['product.msi']}", "--icon", readable["product.ico"]],
                                   capture_output=True, text=True)
                self.assertEqual((r.returncode, r.stderr),
                                 (1, f"qarn-build: error: cannot read the {what} {readable[name]}: Permission denied\n"))
                self.assertEqual(sorted(os.listdir(work)), sorted(readable))
        # In a directory the builder may not enter: the reason, not "not found".
        for path in readable.values():
            os.chmod(path, 0o644)
        locked = os.path.join(work, "locked")
        os.mkdir(locked, 0)
        hidden = os.path.join(locked, "hidden")
        for option, what in (("--stub", "stub"), ("--package", "package file"), ("--cert", "certificate")):
            with self.subTest(locked=option):
                inputs = {"--stub": readable["stub.exe"], "--package": readable["product.msi"],
                          "--cert": readable["cert.der"], option: hidden}
                r = subprocess.run(unprivileged + [sys.executable, BUILDER, "--stub", inputs["--stub"], "--output", out,
                                                "--cert", inputs["--cert"], "--version", "1.0.0.0", "--package",
                                                f"any:{inputs['--package']}"], capture_output=True, text=True)
                self.assertEqual((r.returncode, r.stderr),
                                 (1, f"qarn-build: error: cannot read the {what} {hidden}: Permission denied\n"))

    def test_a_file_size_limit_is_an_error_not_a_stop(self):
        # Python ignores SIGXFSZ: the write past the limit fails, and the builder says so.
        import resource
        r = subprocess.run([sys.executable, BUILDER, "--stub", STUB, *self.common(), "--package", f"any:{self.pkg}"],
                           capture_output=True, text=True,
                           preexec_fn=lambda: resource.setrlimit(resource.RLIMIT_FSIZE, (40000, 40000)))
        self.assertEqual((r.returncode, r.stderr),
                         (1, f"qarn-build: error: cannot write the installer {self.out}: File too large\n"))
        self.assertEqual(sorted(os.listdir(self.dir)), ["product.msi"])

    def test_an_output_that_cannot_be_written(self):
        os.mkdir(self.out)  # a directory in the output's place: the last rename fails
        r = build(*self.common(), "--package", f"any:{self.pkg}")
        self.assertEqual(r.returncode, 1)
        self.assertIn(f"cannot write the installer {self.out}: Is a directory", r.stderr)
        self.assertNotIn("Traceback", r.stderr)
        self.assertEqual(sorted(os.listdir(self.dir)), ["product.msi", "setup.exe"], "no partial output left")

    def test_a_failed_build_keeps_the_older_installer(self):
        with open(self.out, "wb") as f:
            f.write(b"older installer")
        r = build(*self.common(), "--package", f"any:{self.pkg}:CON.msi")
        self.assertEqual(r.returncode, 1)
        with open(self.out, "rb") as f:
            self.assertEqual(f.read(), b"older installer")

    def test_a_signal_at_the_final_rename_is_reported_as_it_is(self):
        """Stopped just before the rename, the builder leaves the older installer and no partial
        file; just after it, the new installer is complete and stays. The message says which."""
        reference = os.path.join(tempfile.mkdtemp(dir=self.dir), "setup.exe")
        r = build("--output", reference, "--cert", CERT, "--version", "2.3.4.5", "--package", f"any:{self.pkg}")
        self.assertEqual(r.returncode, 0, r.stderr)
        cases = [("stop-before-rename", "; no installer was written and no partial file is left", b"older installer"),
                 ("stop-after-rename", f" after the installer {self.out} was written; it is complete and stays",
                  read_bytes(reference))]
        for fault, message, left in cases:
            for signal_number in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
                with self.subTest(fault=fault, signal=signal_number):
                    with open(self.out, "wb") as f:
                        f.write(b"older installer")
                    r = build(*self.common(), "--package", f"any:{self.pkg}", "--fault", f"{fault}={signal_number}")
                    self.assertEqual(r.returncode, 128 + signal_number, r.stderr)
                    self.assertEqual(r.stderr, f"qarn-build: stopped by signal {signal_number}{message}\n")
                    self.assertEqual(read_bytes(self.out), left)
                    self.assertEqual(sorted(os.listdir(self.dir)), sorted(["product.msi", "setup.exe",
                                                                           os.path.basename(os.path.dirname(reference))]))

    def test_a_signal_within_the_final_rename_or_the_clean_up_waits_for_it(self):
        """A signal that arrives while the final rename or the removal of a partial file runs is
        taken once that step is done, whether the system can block signals or not (Windows
        cannot): the message is true and no partial file is left."""
        script = f"""
import os, signal, sys
sys.path.insert(0, {os.path.dirname(BUILDER)!r})
if sys.argv[1] == "no signal mask":
    del signal.pthread_sigmask
from qarn_build import cli
original = getattr(os, sys.argv[2])
def signalled(*args):  # the rename done, the removal not yet begun: the signal comes in between
    result = original(*args) if sys.argv[2] == "replace" else None
    signal.raise_signal(signal.SIGTERM)
    return original(*args) if sys.argv[2] == "remove" else result
setattr(os, sys.argv[2], signalled)
sys.exit(cli.main(sys.argv[3:]))
"""
        cases = [("replace", [], f" after the installer {self.out} was written; it is complete and stays",
                  ["product.msi", "setup.exe"]),
                 ("remove", ["--fault", f"stop-before-rename={signal.SIGINT}"],
                  "; no installer was written and no partial file is left", ["product.msi"])]
        for mode in ("signal mask", "no signal mask"):
            for step, options, message, left in cases:
                with self.subTest(mode=mode, step=step):
                    r = subprocess.run([sys.executable, "-c", script, mode, step, "--stub", STUB, *self.common(),
                                        "--package", f"any:{self.pkg}", *options],
                                       capture_output=True, text=True, preexec_fn=default_signals())
                    self.assertEqual((r.returncode, r.stderr),
                                     (128 + signal.SIGTERM, f"qarn-build: stopped by signal {signal.SIGTERM}{message}\n"))
                    self.assertEqual(sorted(os.listdir(self.dir)), left)
                    if os.path.exists(self.out):
                        os.remove(self.out)

    def test_resources_start_on_a_page_and_nothing_else_moves(self):
        """The payload is mapped, not read in, only when the resource section starts on a page
        of the file and of memory. The sections before it keep their bytes and places, so
        nothing the code refers to moves; the zeros up to the page are the end of the last of
        them. Several certificate sizes show that the padding is computed, not lucky."""
        stub = pefile.PE(STUB)
        stub_sections = [(s.Name, s.VirtualAddress, s.PointerToRawData, s.get_data()) for s in stub.sections]
        for cert_size in (4, 1500, 3000, 6000):
            with self.subTest(cert_size=cert_size):
                cert = os.path.join(self.dir, "cert.der")
                with open(cert, "wb") as f:
                    f.write(der_envelope(cert_size))
                r = build("--output", self.out, "--cert", cert, "--version", "1.0.0.1", "--package", f"any:{self.pkg}")
                self.assertEqual(r.returncode, 0, r.stderr)
                sections, file_alignment = read_sections(self.out)
                names = [s[0] for s in sections]
                self.assertEqual(names, [".text", ".rdata", ".data", ".bss", ".idata", ".rsrc", ".reloc"])
                self.assertEqual(file_alignment, 0x200)
                for name, va, vsize, raw, rawsize in sections:
                    if name == ".rsrc":
                        self.assertEqual(raw % 0x1000, 0, "file offset %#x" % raw)
                        self.assertEqual(va % 0x1000, 0, "RVA %#x" % va)
                    else:
                        self.assertEqual(raw % file_alignment, 0)
                built = pefile.PE(self.out)
                for (name, va, raw, data), section in zip(stub_sections[:5], built.sections[:5]):
                    self.assertEqual((section.Name, section.VirtualAddress, section.PointerToRawData), (name, va, raw))
                    self.assertEqual(section.get_data()[:len(data)], data)
                    self.assertEqual(section.get_data()[len(data):].strip(b"\0"), b"")
                idata = built.sections[4]
                self.assertEqual(idata.PointerToRawData + idata.SizeOfRawData, built.sections[5].PointerToRawData,
                                 "no byte of the file lies outside a section")
                self.assertEqual(stub.sections[6].get_data(), built.sections[6].get_data(), "the relocations as they were")
                self.assertEqual(built.OPTIONAL_HEADER.DATA_DIRECTORY[5].VirtualAddress, built.sections[6].VirtualAddress)
                self.assertEqual(built.OPTIONAL_HEADER.SizeOfImage,
                                 built.sections[6].VirtualAddress + 0x1000 * -(-built.sections[6].Misc_VirtualSize // 0x1000))
                res = read_resources(self.out)
                with open(self.pkg, "rb") as f:
                    self.assertEqual(res[(RT_RCDATA, "BIN_00", 1033)], f.read())
                built.close()

    def test_name_of_exactly_223_bytes_fits(self):
        name = "n" * 219 + ".msi"
        r = build(*self.common(), "--package", f"any:{self.pkg}:{name}")
        self.assertEqual(r.returncode, 0, r.stderr)
        hdr = read_resources(self.out)[(RT_RCDATA, "HDR_00", 1033)]
        self.assertEqual(hdr[32:32 + 224], name.encode().ljust(224, b"\0"))

    def test_bad_version_and_certificate(self):
        for version in ("1.2.3", "1.2.3.\u00b2"):  # a superscript two is a digit, but no number
            r = build("--output", self.out, "--cert", CERT, "--version", version, "--package", f"any:{self.pkg}")
            self.assertEqual(r.returncode, 1)
            self.assertIn("four numbers", r.stderr)
        with open(CERT, "rb") as f:
            der = f.read()
        with open(self.pkg, "rb") as f:
            package = f.read()
        not_certificates = {
            "a package": package,
            "a package that starts with the SEQUENCE tag": b"\x30" + package[1:],
            "the certificate with a byte more": der + b"\0",
            "the certificate cut short": der[:-1],
            "the certificate as PEM": b"-----BEGIN CERTIFICATE-----\n" + base64.encodebytes(der) + b"-----END CERTIFICATE-----\n",
            "a SEQUENCE of a number": b"\x30\x03\x02\x01\x00",
            "a length of five bytes": b"\x30\x85" + bytes(5) + b"\x30\x00",
            "a long-form length of zero": b"\x30\x82\x00\x00",
        }
        for what, data in not_certificates.items():
            with self.subTest(what):
                path = os.path.join(self.dir, "not-a-cert.der")
                with open(path, "wb") as f:
                    f.write(data)
                r = build("--output", self.out, "--cert", path, "--version", "1.2.3.4", "--package", f"any:{self.pkg}")
                self.assertEqual(r.returncode, 1)
                self.assertIn("DER-encoded", r.stderr)
        r = build("--output", self.out, "--cert", os.path.join(self.dir, "none.der"), "--version", "1.2.3.4",
                  "--package", f"any:{self.pkg}")
        self.assertEqual(r.returncode, 1)
        self.assertIn("certificate file not found", r.stderr)


class ManifestTest(unittest.TestCase):
    """The application manifest and header flags, in the plain stub and in a built installer."""

    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.TemporaryDirectory()
        package = os.path.join(cls.tmp.name, "product.msi")
        with open(package, "wb") as f:
            f.write(b"package")
        cls.installer = os.path.join(cls.tmp.name, "setup.exe")
        r = build("--output", cls.installer, "--cert", CERT, "--version", "1.0.0.0", "--package", f"any:{package}")
        assert r.returncode == 0, r.stderr

    @classmethod
    def tearDownClass(cls):
        cls.tmp.cleanup()

    def test_manifest_runs_as_invoker_on_every_supported_system(self):
        ns = {"v1": "urn:schemas-microsoft-com:asm.v1", "v3": "urn:schemas-microsoft-com:asm.v3",
              "c": "urn:schemas-microsoft-com:compatibility.v1",
              "ws05": "http://schemas.microsoft.com/SMI/2005/WindowsSettings",
              "ws16": "http://schemas.microsoft.com/SMI/2016/WindowsSettings"}
        for exe in (STUB, self.installer):
            with self.subTest(exe=os.path.basename(exe)):
                manifests = {k: v for k, v in read_resources(exe).items() if k[0] == RT_MANIFEST}
                self.assertEqual(list(manifests), [(RT_MANIFEST, 1, 1033)], "one manifest, id 1")
                root = ElementTree.fromstring(manifests[(RT_MANIFEST, 1, 1033)])
                level = root.find("v3:trustInfo/v3:security/v3:requestedPrivileges/v3:requestedExecutionLevel", ns)
                self.assertEqual((level.get("level"), level.get("uiAccess")), ("asInvoker", "false"))
                systems = [e.get("Id") for e in root.findall("c:compatibility/c:application/c:supportedOS", ns)]
                self.assertEqual(sorted(systems), sorted([
                    "{35138b9a-5d96-4fbd-8e2d-a2440225f93a}",  # Windows 7
                    "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}",  # Windows 8
                    "{1f676c76-80e1-4239-95bb-83d0f6d0da78}",  # Windows 8.1
                    "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}",  # Windows 10 and 11
                ]))
                settings = root.find("v3:application/v3:windowsSettings", ns)
                self.assertEqual(settings.find("ws05:dpiAware", ns).text, "true/pm")
                self.assertEqual(settings.find("ws16:dpiAwareness", ns).text.split(",")[0], "PerMonitorV2")
                controls = root.find("v1:dependency/v1:dependentAssembly/v1:assemblyIdentity", ns)
                self.assertEqual((controls.get("name"), controls.get("version")),
                                 ("Microsoft.Windows.Common-Controls", "6.0.0.0"))

    def test_installer_carries_the_manifest_without_layout_whitespace(self):
        for exe in (STUB, self.installer):
            with self.subTest(exe=os.path.basename(exe)):
                manifests = read_resources(exe)
                carried = manifests[(RT_MANIFEST, 1, 1033)].decode("utf-8")
                with open(MANIFEST_SOURCE, encoding="utf-8") as f:
                    source = f.read()
                self.assertEqual(ElementTree.canonicalize(carried, strip_text=True),
                                 ElementTree.canonicalize(source, strip_text=True))
                self.assertNotRegex(carried, r">\s+<|\s\s|\n")
                self.assertLess(len(carried), len(source))

    def test_header_flags_of_a_current_program(self):
        for exe in (STUB, self.installer):
            with self.subTest(exe=os.path.basename(exe)):
                dump = subprocess.run([OBJDUMP, "-p", exe], check=True, capture_output=True, text=True).stdout
                flags = dump[dump.index("DllCharacteristics"):dump.index("SizeOfStackReserve")]
                for flag in ("DYNAMIC_BASE", "NX_COMPAT", "TERMINAL_SERVICE_AWARE"):
                    self.assertIn(flag, flags)
                characteristics = dump[dump.index("Characteristics"):dump.index("Time/Date")]
                self.assertNotIn("large address aware", characteristics)

    def test_installers_import_only_kernel32_and_ntdll(self):
        """What the builder links (also signed, through CMake) binds every other system DLL lazily."""
        for exe in (STUB, self.installer, os.environ["QARN_SAMPLE_INSTALLER"]):
            with self.subTest(exe=os.path.basename(exe)):
                dump = subprocess.run([OBJDUMP, "-p", exe], check=True, capture_output=True, text=True).stdout
                imports = re.findall(r"(?m)^\s*DLL Name: (\S+)", dump)
                self.assertEqual(sorted(name.lower() for name in imports), ["kernel32.dll", "ntdll.dll"])


class SigningTest(PackageDirTest):
    def build(self, *signing, env=None):
        return build("--output", self.out, "--version", "1.0.0.0", "--package", f"any:{self.pkg}", *signing, env=env)

    def pkcs12(self, password, legacy=False):
        """The test certificate and key as a PKCS#12 file protected by PASSWORD; LEGACY: in the
        older encryption (RC2) that Windows and older tools export."""
        path = os.path.join(self.dir, "publisher.p12")
        password_file = os.path.join(self.dir, "p12.pass")
        with open(password_file, "w") as f:
            f.write(password)
        subprocess.run(["openssl", "pkcs12", "-export", "-in", CERT_PEM, "-inkey", KEY, "-out", path,
                        "-passout", f"file:{password_file}"] + (["-legacy"] if legacy else []),
                       check=True, capture_output=True)
        os.remove(password_file)
        return path

    def recording_osslsigncode(self):
        """osslsigncode on PATH behind a wrapper that records its arguments, how the password
        reaches it (its standard input, a pipe) and every file in the temporary directory and
        beside the output that holds the password while it runs."""
        bindir = tempfile.mkdtemp(dir=self.dir)
        log = os.path.join(bindir, "osslsigncode.log")
        wrapper = os.path.join(bindir, "osslsigncode")
        tmpdir = tempfile.mkdtemp(dir=self.dir)
        with open(wrapper, "w") as f:
            f.write(f"""#!{sys.executable}
import json, os, stat, subprocess, sys
args = sys.argv[1:]
record = {{"args": args, "stdin_is_pipe": stat.S_ISFIFO(os.fstat(0).st_mode)}}
password = sys.stdin.buffer.read()
record["password"] = password.decode()
record["files_with_password"] = []
for top in ({tmpdir!r}, {self.dir!r}):
    for root, dirs, files in os.walk(top):
        for name in files:
            path = os.path.join(root, name)
            if password and name != "osslsigncode.log" and password in open(path, "rb").read():
                record["files_with_password"].append(path)
with open({log!r}, "a") as log:
    log.write(json.dumps(record) + "\\n")
sys.exit(subprocess.run([{shutil.which("osslsigncode")!r}] + args, input=password).returncode)
""")
        os.chmod(wrapper, 0o755)
        env = clean_env(PATH=bindir + os.pathsep + os.environ["PATH"], TMPDIR=tmpdir)
        return env, log

    def read_log(self, log):
        with open(log) as f:
            return [json.loads(line) for line in f]

    def test_signed_installer_verifies_and_embeds_the_signing_certificate(self):
        r = self.build("--sign-cert", CERT_PEM, "--sign-key", KEY)
        self.assertEqual(r.returncode, 0, r.stderr)
        verdict = verify(self.out)
        self.assertEqual(verdict.returncode, 0, verdict.stdout + verdict.stderr)
        with open(self.out, "rb") as f:
            signed = f.read()
        with open(CERT, "rb") as f:
            self.assertIn(f.read(), signed, "without --cert the signing certificate goes to TrustedPublisher")
        self.assertTrue(os.stat(self.out).st_mode & 0o100, "the signed installer stays executable")
        self.assertEqual(read_resources(self.out)[(RT_RCDATA, "BIN_00", 1033)], self.data)

        # One changed byte of the payload: the signature no longer matches the file.
        at = signed.index(self.data) + 1000
        tampered = os.path.join(self.dir, "tampered.exe")
        with open(tampered, "wb") as f:
            f.write(signed[:at] + bytes([signed[at] ^ 1]) + signed[at + 1:])
        verdict = verify(tampered)
        self.assertNotEqual(verdict.returncode, 0, verdict.stdout)
        self.assertIn("MISMATCH", verdict.stdout)

    def test_pkcs12_in_the_older_encryption_signs_and_a_wrong_password_is_named(self):
        p12 = self.pkcs12("legacy secret", legacy=True)
        for password, message in (("legacy secret", None), ("wrong", f"wrong password for the PKCS#12 file {p12}")):
            with self.subTest(password=password):
                password_file = os.path.join(self.dir, "password")
                with open(password_file, "w") as f:
                    f.write(password)
                r = self.build("--sign-pkcs12", p12, "--sign-password-file", password_file)
                if message:
                    self.assertEqual(r.returncode, 1)
                    self.assertIn(message, r.stderr)
                    continue
                self.assertEqual(r.returncode, 0, r.stderr)
                verdict = verify(self.out)
                self.assertEqual(verdict.returncode, 0, verdict.stdout + verdict.stderr)
                with open(self.out, "rb") as f, open(CERT, "rb") as cert:
                    self.assertIn(cert.read(), f.read(), "the signing certificate goes to TrustedPublisher")

    def test_sample_installer_is_signed_through_cmake(self):
        # quarnell_add_installer() with SIGN_CERT and SIGN_KEY and no CERT.
        sample = os.environ["QARN_SAMPLE_INSTALLER"]
        check_installer(sample)
        verdict = verify(sample)
        self.assertEqual(verdict.returncode, 0, verdict.stdout + verdict.stderr)
        with open(sample, "rb") as f, open(CERT, "rb") as c:
            self.assertIn(c.read(), f.read())

    def test_password_reaches_osslsigncode_only_through_a_pipe(self):
        password = "s3cret pass"
        p12 = self.pkcs12(password)
        password_file = os.path.join(self.dir, "password.txt")
        with open(password_file, "w") as f:
            f.write(password + "\n")
        encrypted_key = os.path.join(self.dir, "encrypted.key")
        subprocess.run(["openssl", "pkey", "-in", KEY, "-aes256", "-passout", f"file:{password_file}",
                        "-out", encrypted_key], check=True, capture_output=True)
        for how, options, extra_env in (
                ("PKCS#12, password file", ["--sign-pkcs12", p12, "--sign-password-file", password_file], {}),
                ("PKCS#12, environment", ["--sign-pkcs12", p12], {"QARN_SIGN_PASSWORD": password}),
                ("encrypted PEM key", ["--sign-cert", CERT_PEM, "--sign-key", encrypted_key,
                                       "--sign-password-file", password_file], {})):
            with self.subTest(how=how):
                env, log = self.recording_osslsigncode()
                env.update(extra_env)
                r = self.build(*options, env=env)
                self.assertEqual(r.returncode, 0, r.stderr)
                self.assertEqual(verify(self.out).returncode, 0)
                calls = [c for c in self.read_log(log) if c["args"][:1] == ["sign"]]
                self.assertEqual(len(calls), 1)
                call = calls[0]
                self.assertNotIn(password, " ".join(call["args"]), "never on a command line")
                self.assertEqual(call["args"][call["args"].index("-readpass") + 1], "-", "read from standard input")
                self.assertTrue(call["stdin_is_pipe"])
                self.assertEqual(call["password"], password)
                self.assertEqual([p for p in call["files_with_password"] if p != password_file], [],
                                 "no file holds the password")
                os.remove(self.out)

    def time_stamp_service(self, answer):
        """A time-stamping service on a local port: ANSWER(query bytes) gives (HTTP status, reply
        bytes). Returns the URL and the list of requests (path, content type) it receives."""
        requests = []

        class Service(http.server.BaseHTTPRequestHandler):
            def do_POST(self):
                query = self.rfile.read(int(self.headers["Content-Length"]))
                requests.append((self.path, self.headers["Content-Type"]))
                status, reply = answer(query)
                self.send_response(status)
                self.send_header("Content-Type", "application/timestamp-reply")
                self.send_header("Content-Length", str(len(reply)))
                self.end_headers()
                self.wfile.write(reply)

            def log_message(self, *args):
                pass

        server = http.server.HTTPServer(("127.0.0.1", 0), Service)
        threading.Thread(target=server.serve_forever, daemon=True).start()
        self.addCleanup(server.server_close)
        self.addCleanup(server.shutdown)
        return f"http://127.0.0.1:{server.server_port}/tsa", requests

    def openssl_tsa(self):
        """A throw-away RFC 3161 authority answered by openssl ts; returns (answer, its certificate)."""
        tsa = tempfile.mkdtemp(dir=self.dir)
        cert, key = os.path.join(tsa, "tsa.pem"), os.path.join(tsa, "tsa.key")
        subprocess.run(["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "30",
                        "-subj", "/CN=Quarnell Test Time Stamps", "-addext", "keyUsage=critical,digitalSignature",
                        "-addext", "extendedKeyUsage=critical,timeStamping", "-keyout", key, "-out", cert],
                       check=True, capture_output=True)
        config = os.path.join(tsa, "tsa.cnf")
        with open(config, "w") as f:
            f.write(f"[tsa]\ndefault_tsa = test\n[test]\nserial = {tsa}/serial\nsigner_cert = {cert}\n"
                    f"signer_key = {key}\nsigner_digest = sha256\ndefault_policy = 1.2.3.4.1\n"
                    "digests = sha256, sha384, sha512\naccuracy = secs:1\ness_cert_id_alg = sha256\n")
        with open(os.path.join(tsa, "serial"), "w") as f:
            f.write("01\n")

        def answer(query):
            done = subprocess.run(["openssl", "ts", "-reply", "-config", config, "-queryfile", "/dev/stdin",
                                   "-out", "/dev/stdout"], input=query, capture_output=True)
            return (200, done.stdout) if done.returncode == 0 else (500, b"")
        return answer, cert

    def test_time_stamp_from_the_service_at_the_url(self):
        answer, tsa_cert = self.openssl_tsa()
        url, requests = self.time_stamp_service(answer)
        r = self.build("--sign-cert", CERT_PEM, "--sign-key", KEY, "--timestamp-url", url)
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertEqual(requests, [("/tsa", "application/timestamp-query")])
        verdict = subprocess.run(["osslsigncode", "verify", "-CAfile", CERT_PEM, "-TSA-CAfile", tsa_cert,
                                  "-in", self.out], capture_output=True, text=True)
        self.assertEqual(verdict.returncode, 0, verdict.stdout + verdict.stderr)
        self.assertIn("Timestamp Server Signature verification: ok", verdict.stdout)

    def test_time_stamp_urls_are_tried_in_order(self):
        answer, tsa_cert = self.openssl_tsa()
        good, good_requests = self.time_stamp_service(answer)
        failing, failing_requests = self.time_stamp_service(lambda query: (500, b""))
        unreachable = "http://127.0.0.1:9/tsa"  # the discard port: nothing listens
        r = self.build("--sign-cert", CERT_PEM, "--sign-key", KEY, "--timestamp-url", unreachable,
                       "--timestamp-url", failing, "--timestamp-url", good, "--timestamp-url", failing)
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertEqual(len(failing_requests), 1, "the failing service was asked once, before the good one")
        self.assertEqual(len(good_requests), 1)
        verdict = subprocess.run(["osslsigncode", "verify", "-CAfile", CERT_PEM, "-TSA-CAfile", tsa_cert,
                                  "-in", self.out], capture_output=True, text=True)
        self.assertIn("Timestamp Server Signature verification: ok", verdict.stdout)
        self.assertTrue(os.stat(self.out).st_mode & 0o100, "the time-stamped installer stays executable")
        self.assertEqual(sorted(n for n in os.listdir(self.dir) if not os.path.isdir(os.path.join(self.dir, n))),
                         ["product.msi", "setup.exe"])

    def test_signed_build_with_source_date_epoch_is_reproducible(self):
        digests = set()
        for _ in range(2):
            r = self.build("--sign-cert", CERT_PEM, "--sign-key", KEY, env=clean_env(SOURCE_DATE_EPOCH="1767225600"))
            self.assertEqual(r.returncode, 0, r.stderr)
            digests.add(digest(self.out))
            time.sleep(1.1)
        self.assertEqual(len(digests), 1)
        self.assertEqual(verify(self.out).returncode, 0)

    def test_sign_command_signs_the_finished_file(self):
        # Any signer: here osslsigncode called by the release engineer's own command line.
        command = (f"sh -c 'osslsigncode sign -certs {CERT_PEM} -key {KEY} -h sha256 -in \"$1\" -out \"$1.signed\" "
                   f"&& mv \"$1.signed\" \"$1\"' sh {{file}}")
        r = self.build("--cert", CERT, "--sign-command", command)
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertEqual(verify(self.out).returncode, 0)
        self.assertTrue(os.stat(self.out).st_mode & 0o100, "executable, though the signer wrote a new file")
        self.assertEqual(read_resources(self.out)[(RT_RCDATA, "BIN_00", 1033)], self.data)
        self.assertEqual(sorted(os.listdir(self.dir)), ["product.msi", "setup.exe"])
        os.remove(self.out)
        for failing, message in (("sh -c 'exit 3' sh {file}", "the signing command failed with exit code 3"),
                                 ("rm {file}", "the signing command left no installer at ")):
            r = self.build("--cert", CERT, "--sign-command", failing)
            self.assertEqual(r.returncode, 1)
            self.assertIn(message, r.stderr)
            self.assertNotIn("Traceback", r.stderr)
            self.assertEqual(sorted(os.listdir(self.dir)), ["product.msi"])

    def test_a_stopped_build_leaves_nothing_behind(self):
        """SIGTERM, SIGINT, SIGHUP and the other signals it can catch, while the signer runs: the
        builder ends the signer, removes every partial output and reports the signal."""
        for signal_number in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP, signal.SIGQUIT, signal.SIGUSR1,
                              signal.SIGPWR, signal.SIGIO, signal.SIGRTMIN + 1):
            with self.subTest(signal=signal_number):
                builder, signer = self.builder_in_signer()
                builder.send_signal(signal_number)
                _, stderr = builder.communicate(timeout=30)
                self.assertEqual(builder.returncode, 128 + signal_number, stderr)
                self.assertIn(f"stopped by signal {signal_number}", stderr)
                self.assertNotIn("Traceback", stderr)
                self.assertEqual(sorted(os.listdir(self.dir)), ["product.msi"])
                self.assertTrue(self.ended(signer), "the signer was ended")

    def test_no_signal_a_system_ignores_by_default_stops_a_build(self):
        """Only a signal that would end the builder stops it: SIGIO, say, ends a process on Linux
        but is ignored by default on macOS. The signal module of macOS stands in for the real one
        (the numbers of its sys/signal.h)."""
        macos = types.ModuleType("signal")
        for number, name in enumerate(("SIGHUP SIGINT SIGQUIT SIGILL SIGTRAP SIGABRT SIGEMT SIGFPE SIGKILL SIGBUS "
                                       "SIGSEGV SIGSYS SIGPIPE SIGALRM SIGTERM SIGURG SIGSTOP SIGTSTP SIGCONT SIGCHLD "
                                       "SIGTTIN SIGTTOU SIGIO SIGXCPU SIGXFSZ SIGVTALRM SIGPROF SIGWINCH SIGINFO "
                                       "SIGUSR1 SIGUSR2").split(), start=1):
            setattr(macos, name, number)
        platforms = [("this system", signal, ("SIGCHLD", "SIGURG", "SIGWINCH")),
                     ("macOS", macos, ("SIGCHLD", "SIGURG", "SIGWINCH", "SIGIO", "SIGINFO"))]
        for platform, module, ignored_by_default in platforms:
            with self.subTest(platform=platform):
                spec = importlib.util.spec_from_file_location("outputs_on_" + platform, outputs.__file__)
                loaded = importlib.util.module_from_spec(spec)
                real, sys.modules["signal"] = sys.modules["signal"], module
                try:
                    spec.loader.exec_module(loaded)
                finally:
                    sys.modules["signal"] = real
                self.assertEqual([name for name in ignored_by_default
                                  if getattr(module, name) in loaded.STOP_SIGNALS], [])
                self.assertIn(module.SIGTERM, loaded.STOP_SIGNALS)

    def builder_in_signer(self, ignored=None, finish=None):
        """(the builder's process, the signer's pid) once the builder waits for its signer, with
        the signal IGNORED ignored from the start; the signer ends when the file FINISH appears."""
        marker_dir = tempfile.TemporaryDirectory()
        self.addCleanup(marker_dir.cleanup)
        marker = os.path.join(marker_dir.name, "signer.pid")
        wait = f"while not os.path.exists({finish!r}): time.sleep(0.05)" if finish else "time.sleep(60)"
        command = (f"{sys.executable} -c \"import os, sys, time; open(sys.argv[1], 'w').write(str(os.getpid()))\n"
                   f"{wait}\" {marker} {{file}}")
        builder = subprocess.Popen([sys.executable, BUILDER, "--stub", STUB, "--output", self.out, "--version",
                                    "1.0.0.0", "--package", f"any:{self.pkg}", "--cert", CERT, "--sign-command", command],
                                   stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True,
                                   preexec_fn=default_signals(ignored))
        deadline = time.monotonic() + 30
        while not (os.path.exists(marker) and read_text(marker)) and time.monotonic() < deadline:
            time.sleep(0.05)
        self.assertTrue(any(n.endswith(".partial") for n in os.listdir(self.dir)), "signing a partial output")
        return builder, int(read_text(marker))

    def test_a_signal_ignored_from_the_start_stays_ignored(self):
        # nohup, or trap '' in a script: the caller asked that the build outlive a hangup.
        for signal_number in (signal.SIGHUP, signal.SIGINT, signal.SIGTERM):
            with self.subTest(signal=signal_number):
                finish_dir = tempfile.TemporaryDirectory()
                self.addCleanup(finish_dir.cleanup)
                finish = os.path.join(finish_dir.name, "finish")
                builder, _ = self.builder_in_signer(ignored=signal_number, finish=finish)
                builder.send_signal(signal_number)
                with open(finish, "w"):
                    pass
                _, stderr = builder.communicate(timeout=30)
                self.assertEqual(builder.returncode, 0, stderr)
                self.assertEqual(sorted(os.listdir(self.dir)), ["product.msi", "setup.exe"])
                os.remove(self.out)

    @staticmethod
    def ended(pid):
        for _ in range(100):
            try:
                with open(f"/proc/{pid}/stat") as f:
                    if f.read().rsplit(")", 1)[1].split()[0] == "Z":
                        return True
            except FileNotFoundError:
                return True
            time.sleep(0.05)
        return False

    def test_a_failed_time_stamp_leaves_nothing(self):
        url, requests = self.time_stamp_service(lambda query: (500, b""))
        unreachable = "http://127.0.0.1:9/tsa"
        r = self.build("--sign-cert", CERT_PEM, "--sign-key", KEY, "--timestamp-url", url, "--timestamp-url", unreachable)
        self.assertEqual(requests, [("/tsa", "application/timestamp-query")])
        self.assertEqual(r.returncode, 1)
        self.assertEqual(r.stderr, f"qarn-build: error: no time-stamp service answered (tried {url}, {unreachable}); "
                                   "the installer was not written\n", "one message of the builder's own")
        self.assertEqual(sorted(os.listdir(self.dir)), ["product.msi"])

    def test_test_certificate_is_for_code_signing(self):
        shown = subprocess.run(["openssl", "x509", "-in", CERT_PEM, "-noout", "-ext", "keyUsage,extendedKeyUsage"],
                               check=True, capture_output=True, text=True).stdout
        self.assertRegex(shown, r"Key Usage: critical\s+Digital Signature\s")
        self.assertRegex(shown, r"Extended Key Usage:\s+Code Signing\s")

    def test_signing_refusals(self):
        p12 = self.pkcs12("right")
        wrong = os.path.join(self.dir, "wrong.pass")
        with open(wrong, "w") as f:
            f.write("wrong")
        encrypted_key = os.path.join(self.dir, "encrypted.key")
        subprocess.run(["openssl", "pkey", "-in", KEY, "-aes256", "-passout", "pass:right", "-out", encrypted_key],
                       check=True, capture_output=True)
        cases = [
            (["--sign-cert", CERT_PEM], "--sign-cert and --sign-key go together"),
            (["--sign-key", KEY], "--sign-cert and --sign-key go together"),
            (["--sign-pkcs12", p12, "--sign-cert", CERT_PEM, "--sign-key", KEY], "either --sign-pkcs12 or"),
            (["--sign-pkcs12", os.path.join(self.dir, "missing.p12")], "signing file not found"),
            (["--timestamp-url", "http://127.0.0.1:9/"], "need --sign-cert"),
            ([], "--cert is needed unless the installer is signed"),
            # A wrong password and an unreadable key: one message each, before anything is written.
            (["--sign-pkcs12", p12, "--sign-password-file", wrong], f"wrong password for the PKCS#12 file {p12}"),
            (["--cert", CERT, "--sign-pkcs12", p12, "--sign-password-file", wrong], "wrong password for the PKCS#12 file"),
            (["--sign-pkcs12", p12], f"the PKCS#12 file {p12} needs a password: give --sign-password-file or set "
                                     "QARN_SIGN_PASSWORD"),
            (["--sign-pkcs12", self.pkg], f"cannot read the PKCS#12 file {self.pkg}"),
            (["--sign-cert", CERT_PEM, "--sign-key", encrypted_key, "--sign-password-file", wrong],
             f"wrong password for the signing key {encrypted_key}"),
            (["--sign-cert", CERT_PEM, "--sign-key", encrypted_key], "needs a password"),
            (["--sign-cert", CERT_PEM, "--sign-key", self.pkg], f"cannot read the signing key {self.pkg}: it is not a "
                                                                 "PEM private key"),
            (["--sign-cert", self.pkg, "--sign-key", KEY], f"no PEM certificate in {self.pkg}"),
            (["--cert", CERT, "--sign-command", "signtool sign setup.exe"], "--sign-command must name the installer as {file}"),
            (["--cert", CERT, "--sign-command", "sign {file}", "--timestamp-url", "http://127.0.0.1:9/"],
             "--timestamp-url does not go with --sign-command"),
            (["--cert", CERT, "--sign-command", "sign {file}", "--sign-pkcs12", p12], "either --sign-command or"),
            (["--sign-command", "sign {file}"], "--cert is needed unless the installer is signed"),
        ]
        env = clean_env()
        for options, message in cases:
            with self.subTest(options=options):
                r = self.build(*options, env=env)
                self.assertEqual(r.returncode, 1, r.stdout + r.stderr)
                self.assertIn(message, r.stderr)
                self.assertEqual(len(r.stderr.splitlines()), 1, "one message: " + r.stderr)
                for raw in ("BIO", "openssl", '"-t"', "Traceback"):
                    self.assertNotIn(raw, r.stderr)
                self.assertEqual(sorted(os.listdir(self.dir)), ["encrypted.key", "product.msi", "publisher.p12",
                                                                "wrong.pass"])


if __name__ == "__main__":
    unittest.main()
