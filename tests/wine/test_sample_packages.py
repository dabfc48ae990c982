"""The sample packages under samples/, installed silently by the Windows Installer in the 64-bit
prefix (as the 32-bit installer would, through the 32-bit msiexec): files and registry value
appear and go again; the reboot package reports 3010, the refused one 1603."""
# winebed-lock: wine-msi
import filecmp
import os
import sys
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[2] / "tools" / "winebed"))
import winebed  # noqa: E402

MSIEXEC = "C:\\windows\\syswow64\\msiexec.exe"
SAMPLE_KEY = "HKLM\\Software\\Quarnell\\Sample"
ERROR_SUCCESS_REBOOT_REQUIRED = 3010
ERROR_INSTALL_FAILURE = 1603


class SamplePackagesTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.bed = winebed.WineBed.from_env()
        cls.program_files_x86 = os.path.join(cls.bed.drive_c("64"), "Program Files (x86)")

    def msiexec(self, *args: str) -> int:
        cmdline = "msiexec.exe " + " ".join(args)
        result = self.bed.run(MSIEXEC, cmdline=cmdline, timeout=180)
        self.assertFalse(result.timed_out, "msiexec %s: %s" % (cmdline, result.describe()))
        return result.exit_code

    def test_install_and_uninstall_with_public_property(self):
        msi = winebed.windows_path(self.bed.sample("QuarnellSample.msi"))
        installed = os.path.join(self.program_files_x86, "Quarnell Sample", "sample.txt")
        self.assertEqual(self.msiexec("/i", '"%s"' % msi, "/qn", 'SAMPLEVALUE="from the test 42"'), 0)
        try:
            self.assertTrue(os.path.isfile(installed), "installed file missing: " + installed)
            self.assertTrue(filecmp.cmp(installed, os.path.join(self.bed.cfg.source_dir, "samples", "sample.txt"),
                                        shallow=False))
            self.assertEqual(self.bed.reg_query(SAMPLE_KEY, "Value"), "from the test 42")
        finally:
            self.assertEqual(self.msiexec("/x", '"%s"' % msi, "/qn"), 0)
        self.assertFalse(os.path.exists(installed), "file left after uninstall")
        self.assertIsNone(self.bed.reg_query(SAMPLE_KEY, "Value"), "registry value left after uninstall")

    def test_default_property_value(self):
        msi = winebed.windows_path(self.bed.sample("QuarnellSample.msi"))
        self.assertEqual(self.msiexec("/i", '"%s"' % msi, "/qn"), 0)
        try:
            self.assertEqual(self.bed.reg_query(SAMPLE_KEY, "Value"), "default")
        finally:
            self.assertEqual(self.msiexec("/x", '"%s"' % msi, "/qn"), 0)

    def test_reboot_package_reports_3010(self):
        msi = winebed.windows_path(self.bed.sample("QuarnellSampleReboot.msi"))
        installed = os.path.join(self.program_files_x86, "Quarnell Sample Reboot", "sample.txt")
        self.assertEqual(self.msiexec("/i", '"%s"' % msi, "/qn"), ERROR_SUCCESS_REBOOT_REQUIRED)
        self.assertTrue(os.path.isfile(installed))
        self.assertEqual(self.msiexec("/x", '"%s"' % msi, "/qn"), 0)
        self.assertFalse(os.path.exists(installed))

    def test_refused_package_reports_1603_and_installs_nothing(self):
        msi = winebed.windows_path(self.bed.sample("QuarnellSampleRefused.msi"))
        self.assertEqual(self.msiexec("/i", '"%s"' % msi, "/qn"), ERROR_INSTALL_FAILURE)
        self.assertFalse(os.path.exists(os.path.join(self.program_files_x86, "Quarnell Sample Refused")))


if __name__ == "__main__":
    unittest.main(verbosity=2)
