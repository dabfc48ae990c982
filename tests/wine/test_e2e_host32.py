"""A 32-bit host (the WINEARCH=win32 prefix), end to end: an interactive installation is
refused before anything is extracted; a silent one skips the packages that are only for 64-bit
hosts and installs the rest, and the run log names the skipped package and why."""
# winebed-lock: wine-msi
# winebed-lock: installer-mutex
import os
import sys
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
import test_e2e_support as e2e  # noqa: E402

PREFIX = "32"


class Host32Test(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.e2e = e2e.E2EBed("host32")
        cls.bed = cls.e2e.bed
        cls.main = cls.e2e.product("Host32", 41)
        cls.only64 = cls.e2e.product("Host32Only64", 42, arch="x64")
        cls.exe = cls.e2e.installer("host32-setup.exe", ["x64:" + cls.only64.msi, "any:" + cls.main.msi])

    def tearDown(self):
        for product in (self.main, self.only64):
            self.assertIn(self.e2e.uninstall(product, prefix=PREFIX), (0, 1605, 1633))

    def test_interactive_install_is_refused(self):
        temp = self.e2e.temp_dir()
        running = self.e2e.start(self.exe, [], temp, prefix=PREFIX, timeout=60)
        probe = self.bed.probe(running, count=1, timeout=30, prefix=PREFIX).wait()
        result = running.wait()
        self.assertIsNone(probe.error, probe)
        self.assertEqual(len(probe.boxes), 1, probe.boxes)
        box = probe.boxes[0]
        self.assertEqual(box["title"], e2e.TITLE)
        self.assertEqual(box["text"], "32-bit Windows hosts are not supported by this Quarnell release.")
        self.assertEqual(box["icon"], "error")
        self.assertEqual(result.exit_code, 1, result.describe())
        self.assertFalse(self.e2e.is_installed(self.main, prefix=PREFIX))
        self.assertEqual(self.e2e.leftovers(temp), [], "nothing is extracted")

    def test_silent_install_skips_packages_for_64_bit_hosts(self):
        temp = self.e2e.temp_dir()
        log = os.path.join(self.e2e.temp_dir("logs"), "run.log")
        result = self.e2e.run(self.exe, ["--silent", "--no-silent-cert", "--msi-prop", "E2EVALUE", "on x86",
                                         "--log-file", e2e.winebed.windows_path(log)], temp, prefix=PREFIX)
        # Installing the x64 package would fail (1633, not supported on this platform).
        self.assertEqual(result.exit_code, 0, result.describe())
        self.assertEqual(result.stderr, b"", result.describe())
        self.assertTrue(os.path.isfile(self.main.installed_file(self.bed, PREFIX)))
        self.assertEqual(self.e2e.reg_value(self.main, prefix=PREFIX), "on x86")
        self.assertFalse(self.e2e.is_installed(self.only64, prefix=PREFIX))
        self.assertEqual(self.e2e.leftovers(temp), [], "the skipped package is removed like the other")
        # The log tells what happened to each package, the skipped one first, in package order.
        lines = e2e.read_run_log(log)
        self.assertTrue(lines[0].startswith("Quarnell Installer 1.2.3r4, host: 32-bit Windows, "), lines)
        self.assertEqual(lines[1:], ['package "e2e-Host32Only64.msi" (x64): skipped: it is for 64-bit hosts, '
                                     'this host is 32-bit',
                                     'package "e2e-Host32.msi" (any): installed, Windows Installer result 0: '
                                     + lines[2].split("result 0: ", 1)[-1],
                                     "Exit code: 0"])
        self.assertRegex(lines[2], r"result 0: \S", "the system's text for success")


if __name__ == "__main__":
    unittest.main(verbosity=2)
