"""The extraction directory is private, end to end, in the 64-bit prefix: a silent
installation with --logging keeps its extraction directory (with the installer log in it),
and that directory and the log grant nothing to anyone but SYSTEM, the Administrators and the user who
ran the installer, also under a temporary directory everybody may write to (C:\\Windows\\Temp
in a SYSTEM run). Wine shows a descriptor as the Unix mode of the directory, so the check is
made both ways: the DACL as the platform reads it back, and the mode on the Linux side. An
extracted package is private from its creation on, in the temporary directory itself too."""
# winebed-lock: wine-msi
# winebed-lock: installer-mutex
import os
import shutil
import stat
import sys
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
import test_e2e_support as e2e  # noqa: E402



class PrivateExtractionTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.e2e = e2e.E2EBed("private")
        cls.bed = cls.e2e.bed
        cls.product = cls.e2e.product("Private", 13)
        cls.exe = cls.e2e.installer("setup.exe", ["any:" + cls.product.msi])

    def tearDown(self):
        self.assertIn(self.e2e.uninstall(self.product), (0, 1605))

    def shared_temp(self):
        """A temporary directory in C:\\windows\\temp that every local user may write to."""
        name = "qarn-private-%d" % os.getpid()
        linux = os.path.join(self.bed.drive_c("64"), "windows", "temp", name)
        shutil.rmtree(linux, ignore_errors=True)
        os.makedirs(linux)
        os.chmod(linux, 0o777)
        self.addCleanup(shutil.rmtree, linux, True)
        return linux

    def assert_kept_directory_is_private(self, temp):
        result = self.e2e.run(self.exe, ["--silent", "--no-silent-cert", "--logging"], temp)
        self.assertEqual(result.exit_code, 0, result.describe())
        kept = [name for name in os.listdir(temp) if e2e.EXTRACT_NAME.match(name)]
        self.assertEqual(len(kept), 1, "the extraction directory stays with its log: %s" % os.listdir(temp))
        directory = os.path.join(temp, kept[0])
        self.assertTrue(os.path.isfile(os.path.join(directory, "QarnInstallLog.txt")))

        # The installer log in it as well, which the run makes before the Windows Installer
        # writes into it (Wine applies no inherited entries).
        for path in (directory, os.path.join(directory, "QarnInstallLog.txt")):
            self.assert_private(path)

    def assert_private(self, path):
        user, aces, probe = self.e2e.read_dacl(path)
        allowed = {e2e.SYSTEM, e2e.ADMINISTRATORS, user}
        for sid, ace_type, _flags, _mask in aces:
            self.assertNotEqual(sid, e2e.EVERYONE, "an entry for Everyone on %s\n%s" % (path, probe.describe()))
            self.assertIn(sid, allowed, "an entry for %s\n%s" % (sid, probe.describe()))
            self.assertEqual(ace_type, "0", "only allow-entries\n" + probe.describe())
        self.assertIn(user, [ace[0] for ace in aces], "the user keeps access\n" + probe.describe())

        # Wine turns a descriptor without an entry for Everyone into no bits for others (and
        # always lets the file's group read and traverse, whatever the descriptor says).
        mode = stat.S_IMODE(os.stat(path).st_mode)
        self.assertEqual(mode & 0o007, 0, "others have access to %s: mode %o" % (path, mode))

    def test_kept_extraction_directory_is_private(self):
        self.assert_kept_directory_is_private(self.e2e.temp_dir())

    def test_extracted_packages_are_private(self):
        # Into the temporary directory itself and into a --path the run makes: the package file
        # gets the private descriptor when it is created, wherever it lies.
        for path in (False, True):
            with self.subTest(path=path):
                temp = self.e2e.temp_dir()
                directory = os.path.join(temp, "out") if path else temp
                args = ["--silent", "--extract"] + (["--path", e2e.winebed.windows_path(directory)] if path else [])
                result = self.e2e.run(self.exe, args, temp)
                self.assertEqual(result.exit_code, 0, result.describe())
                package = os.path.join(directory, os.path.basename(self.product.msi))
                self.assertTrue(os.path.isfile(package), os.listdir(directory))
                self.assert_private(package)

    def test_kept_extraction_directory_is_private_under_a_shared_temporary_directory(self):
        self.assert_kept_directory_is_private(self.shared_temp())


if __name__ == "__main__":
    unittest.main()
