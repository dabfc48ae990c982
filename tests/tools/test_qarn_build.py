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
        r = build(*self.common(), "--package", f"x64:{self.pkg}", "--package", f"any:{cab}:Data1.cab",
                  "--package", f"x86:{self.pkg}:legacy.msi")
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

    def test_refusals(self):
        long_name = "n" * 220 + ".msi"  # 224 bytes: no room for the terminator
        cases = [
            (["--package", f"x64:{self.dir}/missing.msi"], "package file not found"),
            (["--package", f"arm:{self.pkg}"], "unknown architecture 'arm'"),
            (["--package", f"any:{self.pkg}:{long_name}"], "is 224 bytes, at most 223 fit in the header"),
            (["--package", f"any:{self.pkg}"] * 256, "256 packages given, at most 255"),
            ([], "at least one --package"),
        ]
        for extra, message in cases:
            with self.subTest(message=message):
                args = self.common() + [a for a in extra]
                r = build(*args)
                self.assertEqual(r.returncode, 1)
                self.assertIn(message, r.stderr)
                self.assertFalse(os.path.exists(self.out))

    def test_only_the_resources_start_on_a_page_of_the_file(self):
        """The payload is mapped, not read in, only when the resource section starts on a page
        of the file and of memory. The sections before it follow at the file alignment, and
        their sizes change with the certificate (a generated unit), so several sizes show
        that the padding before the resources is computed, not lucky."""
        for cert_size in (4, 868, 1500, 2048, 3000, 4095, 4096, 6000):
            with self.subTest(cert_size=cert_size):
                cert = os.path.join(self.dir, "cert.der")
                with open(cert, "wb") as f:
                    f.write(b"\x30" + os.urandom(cert_size - 1))  # the builder checks the DER tag only
                r = build("--output", self.out, "--cert", cert, "--version", "1.0.0.1", "--package", f"any:{self.pkg}")
                self.assertEqual(r.returncode, 0, r.stderr)
                sections, file_alignment = read_sections(self.out)
                names = [s[0] for s in sections]
                self.assertEqual(names[-2:], [".rsrc", ".reloc"])
                self.assertNotIn(".eh_frame", names)
                for name, va, vsize, raw, rawsize in sections:
                    if name == ".rsrc":
                        self.assertEqual(raw % 0x1000, 0, "file offset %#x" % raw)
                        self.assertEqual(va % 0x1000, 0, "RVA %#x" % va)
                    else:
                        self.assertEqual(raw % file_alignment, 0)
                self.assertEqual(file_alignment, 0x200)
                res = read_resources(self.out)
                with open(self.pkg, "rb") as f:
                    self.assertEqual(res[(RT_RCDATA, "BIN_00", 1033)], f.read())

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
