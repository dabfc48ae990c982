"""Two installers started together in one prefix: the single-instance lock lets exactly one of
them install; the other reports "Another installer is already running", touches nothing and
ends with exit code 1."""
# winebed-lock: wine-msi
# winebed-lock: installer-mutex
import os
import sys
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
import test_e2e_support as e2e  # noqa: E402


class ConcurrentInstallersTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.e2e = e2e.E2EBed("concurrent")
        cls.main = cls.e2e.product("Concurrent", 51)
        cls.exe = cls.e2e.installer("concurrent-setup.exe", ["any:" + cls.main.msi])

    def tearDown(self):
        self.assertIn(self.e2e.uninstall(self.main), (0, 1605))

    def test_one_installs_the_other_is_refused(self):
        # With the log in the extraction directory the clean-up retries for about nine seconds
        # with the lock held, so the second start meets the first one's lock for sure.
        args = ["--silent", "--no-silent-cert", "--logging"]
        temps = [self.e2e.temp_dir("first"), self.e2e.temp_dir("second")]
        runs = [self.e2e.start(self.exe, args, temp, timeout=90) for temp in temps]
        results = [r.wait() for r in runs]
        codes = sorted(r.exit_code for r in results)
        self.assertEqual(codes, [0, 1], "\n".join(r.describe() for r in results))
        winner = 0 if results[0].exit_code == 0 else 1
        loser = 1 - winner
        self.assertEqual(e2e.text(results[loser].stderr).splitlines(),
                         ["concurrent-setup.exe: error: Another installer is already running"],
                         results[loser].describe())
        self.assertEqual(self.e2e.leftovers(temps[loser]), [], "the refused run extracts nothing")
        self.assertEqual(len(os.listdir(temps[winner])), 1, "the winner's extraction directory with its log")
        self.assertTrue(self.e2e.is_installed(self.main))


if __name__ == "__main__":
    unittest.main(verbosity=2)
