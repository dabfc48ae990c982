"""Chains that can be undone, end to end in the 64-bit prefix: --uninstall removes the carried
products last first and skips what is not installed; --rollback removes a product this run
installed when a later package fails, and never one that was there before the run. The run
log tells what happened to each package (and a verbose run prints it)."""
# winebed-lock: wine-msi
# winebed-lock: installer-mutex
import os
import sys
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
import test_e2e_support as e2e  # noqa: E402

winebed = e2e.winebed
QUIET = ["--silent", "--no-silent-cert"]


class ChainTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.e2e = e2e.E2EBed("chain")
        cls.first = cls.e2e.product("ChainFirst", 81)
        cls.second = cls.e2e.product("ChainSecond", 82)
        refused = cls.e2e.shared("sample-refused.msi")
        cls.pair_exe = cls.e2e.installer("pair-setup.exe", ["any:" + cls.first.msi, "any:" + cls.second.msi])
        cls.first_exe = cls.e2e.installer("first-setup.exe", ["any:" + cls.first.msi])
        cls.failing_exe = cls.e2e.installer("failing-setup.exe", ["any:" + cls.first.msi, "any:" + refused])
        # Two versions of one product: the later replaces the earlier (a major upgrade).
        cls.earlier = e2e.Product("UpgradeEarlier", 83)
        cls.later = e2e.Product("UpgradeLater", 84)
        cls.later.defines["UpgradeCode"] = cls.earlier.defines["UpgradeCode"]
        for product, version in ((cls.earlier, "1.0.0"), (cls.later, "2.0.0")):
            product.msi = cls.e2e.wixl("e2e-upgrade.wxs", "e2e-%s.msi" % product.flavour,
                                       dict(product.defines, Version=version))
        cls.earlier_exe = cls.e2e.installer("earlier-setup.exe", ["any:" + cls.earlier.msi])
        cls.upgrading_exe = cls.e2e.installer("upgrading-setup.exe", ["any:" + cls.later.msi, "any:" + refused])
        cls.both_versions_exe = cls.e2e.installer("both-versions-setup.exe", [
            "any:" + cls.earlier.msi, "any:" + cls.later.msi, "any:" + refused])

    def tearDown(self):
        for product in (self.first, self.second, self.earlier, self.later):
            self.assertIn(self.e2e.uninstall(product), (0, 1605))

    def run_setup(self, exe, args):
        """The run, its log's lines without the timestamps and the command line's line."""
        log = os.path.join(self.e2e.temp_dir("logs"), "run.log")
        temp = self.e2e.temp_dir()
        result = self.e2e.run(exe, list(args) + ["--log-file", winebed.windows_path(log)], temp)
        self.assertEqual(self.e2e.leftovers(temp), [], "the run removes what it extracted\n" + result.describe())
        lines = e2e.read_run_log(log)
        self.assertTrue(lines[0].startswith("Quarnell Installer "), lines)
        return result, lines[1:]

    def package_lines(self, lines):
        return [line for line in lines if line.startswith("package ")]

    def install_pair(self):
        result, _ = self.run_setup(self.pair_exe, QUIET)
        self.assertEqual(result.exit_code, 0, result.describe())
        self.assertTrue(self.e2e.is_installed(self.first) and self.e2e.is_installed(self.second))

    # --- --uninstall -----------------------------------------------------------------------

    def test_uninstall_removes_the_chain_last_first_and_then_finds_nothing(self):
        self.install_pair()
        for form in ("--uninstall", "/uninstall"):
            with self.subTest(form=form):
                result, lines = self.run_setup(self.pair_exe, QUIET + [form, "--msi-exit-codes"])
                self.assertEqual(result.exit_code, 0, result.describe())
                self.assertEqual((result.stdout, result.stderr), (b"", b""), result.describe())
                self.assertFalse(self.e2e.is_installed(self.first), "the first product is removed")
                self.assertFalse(self.e2e.is_installed(self.second), "the second product is removed")
                packages = self.package_lines(lines)
                if form == "--uninstall":
                    # The second package goes first, each through the Windows Installer.
                    self.assertEqual(len(packages), 2, lines)
                    self.assertRegex(packages[0], r'^package "e2e-ChainSecond\.msi" \(any\): removed, '
                                                  r'Windows Installer result 0: \S')
                    self.assertRegex(packages[1], r'^package "e2e-ChainFirst\.msi" \(any\): removed, '
                                                  r'Windows Installer result 0: \S')
                else:
                    # Again: nothing is installed, which is no failure.
                    self.assertEqual(packages, ['package "e2e-ChainSecond.msi" (any): skipped: its product is not installed',
                                                'package "e2e-ChainFirst.msi" (any): skipped: its product is not installed'])
                self.assertEqual(lines[-1], "Exit code: 0")

    def test_uninstall_takes_the_properties_and_removes_only_what_is_there(self):
        result, _ = self.run_setup(self.first_exe, QUIET)
        self.assertEqual(result.exit_code, 0, result.describe())
        msi_log = os.path.join(self.e2e.temp_dir("msilog"), "remove.log")
        result, lines = self.run_setup(self.pair_exe, QUIET + ["-uninstall", "--msi-prop", "E2EVALUE", "at removal",
                                                               "--msi-log-file", msi_log])
        self.assertEqual(result.exit_code, 0, result.describe())
        self.assertFalse(self.e2e.is_installed(self.first))
        self.assertEqual(self.package_lines(lines)[0],
                         'package "e2e-ChainSecond.msi" (any): skipped: its product is not installed')
        self.assertRegex(self.package_lines(lines)[1], r'^package "e2e-ChainFirst\.msi" \(any\): removed')
        logged = e2e.read_log(msi_log)
        self.assertIn("at removal", logged, "the properties reach the removal")
        self.assertIn(self.first.product_code, logged.upper(), "the product is removed by its code")

    def test_verbose_run_prints_the_package_lines(self):
        # The settings echo, then each package's line, as the log has them.
        result, lines = self.run_setup(self.pair_exe, QUIET + ["--uninstall", "--verbose"])
        self.assertEqual(result.exit_code, 0, result.describe())
        printed = e2e.text(result.stdout).split("\r\n")[:-1]
        self.assertEqual(printed[-2:], ['package "e2e-ChainSecond.msi" (any): skipped: its product is not installed',
                                        'package "e2e-ChainFirst.msi" (any): skipped: its product is not installed'])
        self.assertEqual(lines[:-1], printed, "the log holds what was printed, once")

    # --- --rollback -------------------------------------------------------------------------

    def test_rollback_removes_a_fresh_product_after_a_failing_one(self):
        # Without the option the first product stays, as it always did.
        result, lines = self.run_setup(self.failing_exe, QUIET + ["--msi-exit-codes"])
        self.assertEqual(result.exit_code, 1603, result.describe())
        self.assertTrue(self.e2e.is_installed(self.first))
        self.assertEqual(len(self.package_lines(lines)), 2, lines)
        self.assertEqual(self.e2e.uninstall(self.first), 0)

        result, lines = self.run_setup(self.failing_exe, QUIET + ["--msi-exit-codes", "--rollback"])
        self.assertEqual(result.exit_code, 1603, "the exit code stays the failure's\n" + result.describe())
        self.assertFalse(self.e2e.is_installed(self.first), "the product this run installed is gone again")
        self.assertEqual(e2e.text(result.stdout), "Rolled back e2e-ChainFirst.msi: this run had installed it\r\n")
        packages = self.package_lines(lines)
        self.assertEqual(len(packages), 3, lines)
        self.assertRegex(packages[0], r'^package "e2e-ChainFirst\.msi" \(any\): installed, Windows Installer result 0')
        self.assertRegex(packages[1], r'^package "sample-refused\.msi" \(any\): failed, Windows Installer result 1603: \S')
        self.assertRegex(packages[2], r'^package "e2e-ChainFirst\.msi" \(any\): rolled back, Windows Installer result 0')
        self.assertIn("Rolled back e2e-ChainFirst.msi: this run had installed it", lines)
        self.assertEqual(lines[-1], "Exit code: 1603")

    def test_no_rollback_of_a_product_installed_before_the_run(self):
        result, _ = self.run_setup(self.first_exe, QUIET + ["--msi-prop", "E2EVALUE", "before"])
        self.assertEqual(result.exit_code, 0, result.describe())
        # The failing chain reinstalls the first product before its second package fails.
        result, lines = self.run_setup(self.failing_exe, QUIET + ["--rollback", "--reinstall"])
        self.assertEqual(result.exit_code, 1, result.describe())
        self.assertTrue(self.e2e.is_installed(self.first), "a product that was there before the run stays")
        self.assertEqual(result.stdout, b"", "no removal to report")
        packages = self.package_lines(lines)
        self.assertEqual(len(packages), 3, lines)
        self.assertRegex(packages[0], r'^package "e2e-ChainFirst\.msi" \(any\): installed')
        self.assertRegex(packages[1], r'^package "sample-refused\.msi" \(any\): failed')
        self.assertEqual(packages[2],
                         'package "e2e-ChainFirst.msi" (any): not rolled back: its product was installed before the run')

    def test_no_rollback_of_an_upgrade_of_a_product_installed_before_the_run(self):
        result, _ = self.run_setup(self.earlier_exe, QUIET)
        self.assertEqual(result.exit_code, 0, result.describe())
        # The later version replaces the earlier one before the second package fails: removing
        # it again would leave the machine without the product it had before the run.
        result, lines = self.run_setup(self.upgrading_exe, QUIET + ["--rollback"])
        self.assertEqual(result.exit_code, 1, result.describe())
        self.assertFalse(self.e2e.is_installed(self.earlier), "the upgrade replaced the earlier version")
        self.assertTrue(self.e2e.is_installed(self.later), "the product stays, in its later version")
        self.assertEqual(result.stdout, b"", "no removal to report")
        packages = self.package_lines(lines)
        self.assertEqual(len(packages), 3, lines)
        self.assertRegex(packages[0], r'^package "e2e-UpgradeLater\.msi" \(any\): installed')
        self.assertEqual(packages[2],
                         'package "e2e-UpgradeLater.msi" (any): not rolled back: its product was installed before the run')


    def test_rollback_reports_only_what_it_removed(self):
        # The later version replaces the earlier one this run installed: at the rollback the
        # earlier product is gone already, and no removal of it is reported.
        result, lines = self.run_setup(self.both_versions_exe, QUIET + ["--rollback"])
        self.assertEqual(result.exit_code, 1, result.describe())
        self.assertFalse(self.e2e.is_installed(self.earlier))
        self.assertEqual(result.stdout, b"", "nothing was removed\n" + result.describe())
        self.assertNotIn("Rolled back e2e-UpgradeEarlier.msi: this run had installed it", lines)
        self.assertEqual(self.package_lines(lines)[-1],
                         'package "e2e-UpgradeEarlier.msi" (any): skipped: its product is not installed')


if __name__ == "__main__":
    unittest.main(verbosity=2)
