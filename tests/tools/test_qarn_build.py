"""The installer builder: payload layout in the resources, and its refusals."""

import os
import struct
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(__file__))
from peresources import read_resources  # noqa: E402

BUILDER = os.environ["QARN_BUILDER"]
KIT = os.environ["QARN_KIT"]
CERT = os.environ["QARN_TEST_CERT"]
RT_RCDATA = 10
RT_VERSION = 16
# The largest payload the builder accepts (its figure, measured under Wine; see the README).
MAX_PAYLOAD = 1792 * 1024 * 1024


def build(*args):
    return subprocess.run([sys.executable, BUILDER, "--kit", KIT, *args], capture_output=True, text=True)


class BuilderTest(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        self.dir = self.tmp.name
        self.pkg = os.path.join(self.dir, "product.msi")
        with open(self.pkg, "wb") as f:
            f.write(os.urandom(70000))
        self.out = os.path.join(self.dir, "setup.exe")

    def tearDown(self):
        self.tmp.cleanup()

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
            (["--package", f"any:{pkg}:setup.msi."], "ends in a dot"),
            (["--package", f"any:{pkg}:setup.msi "], "ends in a blank"),
        ] + [
            (["--package", f"any:{pkg}:{name}"], "is the device")
            for name in ("CON.msi", "nul.msi", "Com1.cab", "LPT1.msi", "aux.tar.msi", "PRN .msi", "COM\u00b9.msi",
                         "lpt0.msi")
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
                     "data.CAB", "x.y.msi", "lpt.cab"):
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

    def test_packages_under_paths_the_resource_script_cannot_spell(self):
        # Read through a link or a copy, never a symbolic link: the bytes arrive unchanged.
        odd = self.file('odd "quoted" ünï', os.urandom(5000))
        r = build(*self.common(), "--package", f"any:{odd}:odd.msi")
        self.assertEqual(r.returncode, 0, r.stderr)
        with open(odd, "rb") as f:
            self.assertEqual(read_resources(self.out)[(RT_RCDATA, "BIN_00", 1033)], f.read())

    def test_a_failed_build_keeps_the_older_installer(self):
        with open(self.out, "wb") as f:
            f.write(b"older installer")
        r = build(*self.common(), "--package", f"any:{self.pkg}:CON.msi")
        self.assertEqual(r.returncode, 1)
        with open(self.out, "rb") as f:
            self.assertEqual(f.read(), b"older installer")

    def test_name_of_exactly_223_bytes_fits(self):
        name = "n" * 219 + ".msi"
        r = build(*self.common(), "--package", f"any:{self.pkg}:{name}")
        self.assertEqual(r.returncode, 0, r.stderr)
        hdr = read_resources(self.out)[(RT_RCDATA, "HDR_00", 1033)]
        self.assertEqual(hdr[32:32 + 224], name.encode().ljust(224, b"\0"))

    def test_bad_version_and_certificate(self):
        r = build("--output", self.out, "--cert", CERT, "--version", "1.2.3", "--package", f"any:{self.pkg}")
        self.assertEqual(r.returncode, 1)
        self.assertIn("four numbers", r.stderr)
        r = build("--output", self.out, "--cert", self.pkg, "--version", "1.2.3.4", "--package", f"any:{self.pkg}")
        self.assertEqual(r.returncode, 1)
        self.assertIn("DER-encoded", r.stderr)


if __name__ == "__main__":
    unittest.main()
