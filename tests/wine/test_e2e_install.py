"""Silent installations end to end, in the 64-bit prefix: installers built by the builder from
packages that wixl builds now, run with a private temporary directory. Checks the installed
files and registry values, the full exit code, the messages, the Windows Installer log and what
the run leaves in the temporary directory; every test uninstalls what it installed."""
# winebed-lock: wine-msi
# winebed-lock: installer-mutex
import filecmp
import os
import re
import sys
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
import test_e2e_support as e2e  # noqa: E402


class SilentInstallTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.e2e = e2e.E2EBed("install")
        cls.bed = cls.e2e.bed
        cls.main = cls.e2e.product("Install", 11)
        cls.second = cls.e2e.product("InstallSecond", 12)
        cls.reboot_msi = cls.e2e.shared("sample-reboot.msi")
        cls.refused_msi = cls.e2e.shared("sample-refused.msi")
        cls.exe = cls.e2e.installer("setup.exe", ["any:" + cls.main.msi])
        cls.reboot_exe = cls.e2e.shared("reboot-setup.exe")
        cls.refused_then_main = cls.e2e.installer("refused-setup.exe",
                                                  ["any:" + cls.refused_msi, "any:" + cls.second.msi])
        cls.reboot_then_main = cls.e2e.installer("reboot-then-setup.exe",
                                                 ["any:" + cls.reboot_msi, "any:" + cls.second.msi])

    def tearDown(self):
        # Whatever a failed test left installed is removed (1605: was not installed).
        for product in (self.main, self.second):
            self.assertIn(self.e2e.uninstall(product), (0, 1605))
        self.assertEqual(self.e2e.uninstall_reboot_sample(self.reboot_msi), 0)

    def run_setup(self, exe, args, temp=None):
        temp = temp or self.e2e.temp_dir()
        return self.e2e.run(exe, args, temp), temp

    def assert_nothing_left(self, temp, result):
        self.assertEqual(self.e2e.leftovers(temp), [], "the run must remove what it extracted\n" + result.describe())

    # --- properties and parameters -----------------------------------------------------------

    def test_properties_reach_the_package_and_the_run_leaves_nothing(self):
        # (Wine's Windows Installer folds runs of blanks inside a quoted value: single blanks here.)
        result, temp = self.run_setup(self.exe, [
            "--silent", "--no-silent-cert", "--msiparams", 'E2EOTHER="from msiparams"',
            "--msi-prop", "E2EVALUE", "a value with spaces"])
        self.assertEqual(result.exit_code, 0, result.describe())
        self.assertEqual(result.stdout, b"", result.describe())
        self.assertEqual(result.stderr, b"", result.describe())
        installed = self.main.installed_file(self.bed, "64")
        self.assertTrue(filecmp.cmp(installed, str(e2e.SAMPLES_DIR / "sample.txt"), shallow=False))
        self.assertEqual(self.e2e.reg_value(self.main, "Value"), "a value with spaces")
        self.assertEqual(self.e2e.reg_value(self.main, "Other"), "from msiparams")
        self.assert_nothing_left(temp, result)

        self.assertEqual(self.e2e.uninstall(self.main), 0)
        self.assertFalse(self.e2e.is_installed(self.main), "msiexec /x removes what the installer installed")

    def test_quoted_property_values_reach_the_package_exactly(self):
        # What the Windows Installer parsed, from its own log (the registry read strips blanks).
        # A value of nothing but double quotes arrives empty under Wine: its parser drops a value
        # that has no other character, and it does the same with that text given verbatim, so
        # --msi-prop's text, the documented form (each quote doubled), is not at fault.
        def parsed(args):
            log = os.path.join(self.e2e.temp_dir("logs"), "quoting.log")
            result, temp = self.run_setup(self.exe, ["--silent", "--no-silent-cert", "--msi-log-file", log] + args)
            self.assertEqual(result.exit_code, 0, result.describe())
            self.assert_nothing_left(temp, result)
            self.assertEqual(self.e2e.uninstall(self.main), 0)
            return re.findall(r"(?m)^Property\(S\): E2EVALUE = (.*?)\r?$", e2e.read_log(log))

        for value in ('a"b', 'say "hi" now', 'a"', '"a', ' "', ' a '):
            with self.subTest(value=value):
                self.assertEqual(parsed(["--msi-prop", "E2EVALUE", value]), [value])
        self.assertEqual(parsed(["--msi-prop", "E2EVALUE", '"']), parsed(["--msiparams", 'E2EVALUE=""""']))

    def test_reinstall_passes_the_reinstall_properties(self):
        result, _ = self.run_setup(self.exe, ["--silent", "--no-silent-cert", "--msi-prop", "E2EVALUE", "first"])
        self.assertEqual(result.exit_code, 0, result.describe())
        log = os.path.join(self.e2e.temp_dir("logs"), "reinstall.log")
        result, temp = self.run_setup(self.exe, ["--silent", "--no-silent-cert", "--reinstall", "--msi-prop",
                                                 "E2EVALUE", "second", "--msi-log-file", log])
        self.assertEqual(result.exit_code, 0, result.describe())
        self.assertEqual(self.e2e.reg_value(self.main, "Value"), "second")
        logged = e2e.read_log(log)
        self.assertRegex(logged, r"REINSTALLMODE\W+vomus", "the reinstall mode reaches the Windows Installer")
        self.assertRegex(logged, r"REINSTALL\W+ALL")
        self.assert_nothing_left(temp, result)

    # --- the Windows Installer log -------------------------------------------------------------

    def test_logging_writes_the_log_into_the_extraction_directory_which_stays(self):
        result, temp = self.run_setup(self.exe, ["--silent", "--no-silent-cert", "--logging"])
        self.assertEqual(result.exit_code, 0, result.describe())
        left = self.e2e.leftovers(temp)
        self.assertEqual(len(left), 2, "only the extraction directory and its log stay: %s" % left)
        directory, log = sorted(left)
        self.assertRegex(directory, e2e.EXTRACT_NAME)
        self.assertEqual(log, os.path.join(directory, "QarnInstallLog.txt"))
        self.assert_verbose_log(os.path.join(temp, log))

    def test_msi_log_file_turns_logging_on_and_the_extraction_directory_goes(self):
        logs = self.e2e.temp_dir("logs")
        log = os.path.join(logs, "install log.txt")
        result, temp = self.run_setup(self.exe, ["--silent", "--no-silent-cert", "--msi-log-file", log])
        self.assertEqual(result.exit_code, 0, result.describe())
        self.assert_verbose_log(log)
        self.assert_nothing_left(temp, result)

    def assert_verbose_log(self, path):
        self.assertTrue(os.path.isfile(path), "no installer log at " + path)
        content = e2e.read_log(path)
        self.assertIn("Quarnell E2E Install", content, "the log is the installation's")
        self.assertRegex(content, r"(?i)action (start|ended)", "a verbose log lists the actions")

    # --- results ------------------------------------------------------------------------------

    def test_reboot_required_is_3010_and_0_with_ignore_reboot(self):
        for args, expected in ((["--silent", "--no-silent-cert"], e2e.ERROR_SUCCESS_REBOOT_REQUIRED),
                               (["--silent", "--no-silent-cert", "--ignore-reboot"], 0)):
            result, temp = self.run_setup(self.reboot_exe, args)
            self.assertEqual(result.exit_code, expected, result.describe())
            lines = e2e.text(result.stdout).splitlines()
            self.assertEqual(len(lines), 1, result.describe())
            match = re.match(r"^reboot-setup\.exe: info: Reboot required \(by (.+)\)$", lines[0])
            self.assertIsNotNone(match, result.describe())
            package = match.group(1)
            self.assertTrue(package.lower().startswith(winebed_path(temp).lower() + "\\"), package)
            self.assertTrue(package.lower().endswith(".msi"), package)
            self.assert_nothing_left(temp, result)
            self.assertTrue(os.path.exists(self.e2e.reboot_sample_file()))
            self.assertEqual(self.e2e.uninstall_package(self.reboot_msi), 0)

    def test_a_later_success_keeps_the_reboot_result(self):
        result, _ = self.run_setup(self.reboot_then_main, ["--silent", "--no-silent-cert"])
        self.assertEqual(result.exit_code, e2e.ERROR_SUCCESS_REBOOT_REQUIRED, result.describe())
        self.assertTrue(self.e2e.is_installed(self.second), "a reboot result does not stop the package loop")

    def test_failed_launch_condition_reports_the_system_text_and_stops(self):
        result, temp = self.run_setup(self.refused_then_main, ["--silent", "--no-silent-cert"])
        self.assertEqual(result.exit_code, 1, result.describe())
        err = e2e.text(result.stderr)
        match = re.match(r"^refused-setup\.exe: error: Installation failed! Error: (.+)$", err.splitlines()[0]
                         if err else "", re.S)
        self.assertIsNotNone(match, result.describe())
        self.assertNotRegex(match.group(1).strip(), r"^\d+$", "1603 has a system text: " + err)
        self.assertFalse(self.e2e.is_installed(self.second), "no package is installed after a failure")
        self.assertFalse(os.path.exists(os.path.join(self.bed.drive_c("64"), "Program Files (x86)",
                                                     "Quarnell Sample Refused")))
        self.assert_nothing_left(temp, result)


def winebed_path(path):
    return e2e.winebed.windows_path(path)


if __name__ == "__main__":
    unittest.main(verbosity=2)
