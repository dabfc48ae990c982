"""A temporary directory on a full disk (a small tmpfs): the extraction fails with a clear
message and exit code 1, nothing is installed and nothing is left on the disk. Needs the right
to mount (root in the build sandbox); skipped with the reason otherwise."""
# winebed-lock: wine-msi
# winebed-lock: installer-mutex
import os
import subprocess
import sys
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
import test_e2e_support as e2e  # noqa: E402

TMPFS_SIZE = "256k"


class DiskFullTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.e2e = e2e.E2EBed("diskfull")
        cls.main = cls.e2e.product("DiskFull", 61)
        big = os.path.join(cls.e2e.work, "big.cab")
        with open(big, "wb") as f:
            f.write(os.urandom(2 * 1024 * 1024))
        cls.exe = cls.e2e.installer("diskfull-setup.exe", ["any:" + cls.main.msi, "any:" + big])

    def setUp(self):
        self.mount = self.e2e.temp_dir("tmpfs")
        done = subprocess.run(["mount", "-t", "tmpfs", "-o", "size=%s,mode=0700" % TMPFS_SIZE, "tmpfs", self.mount],
                              capture_output=True, text=True)
        if done.returncode != 0:
            self.skipTest("cannot mount a small tmpfs here (%s): %s" % (done.returncode, done.stderr.strip()))
        self.addCleanup(subprocess.run, ["umount", self.mount], check=True)

    def tearDown(self):
        self.assertIn(self.e2e.uninstall(self.main), (0, 1605))

    def test_full_disk_during_extraction(self):
        result = self.e2e.run(self.exe, ["--silent", "--no-silent-cert"], self.mount)
        self.assertEqual(result.exit_code, 1, result.describe())
        err = e2e.text(result.stderr)
        self.assertRegex(err, r"(?i)disk.?full|not enough space", "the message names the cause:\n" + result.describe())
        self.assertFalse(self.e2e.is_installed(self.main), "nothing is installed after a failed extraction")
        self.assertEqual(self.e2e.leftovers(self.mount), [], "the partly written files are removed")


if __name__ == "__main__":
    unittest.main(verbosity=2)
