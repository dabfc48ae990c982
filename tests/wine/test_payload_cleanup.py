"""Clean-up after an installing run: nothing stays in the temporary directory; a directory given
with --path that existed before survives, one that was created goes; the extraction directory
stays when the installer log lies in it; a file another process holds open is reported once.
The packages are cabinets, which an installing run only extracts. Where the test must act while
the files exist, the test build of the stub pauses after the first re-opening."""
# winebed-lock: wine-msi
import os
import sys
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from test_e2e_support import read_run_log  # noqa: E402
from test_payload_support import (Package, PayloadBed, listing, random_bytes, stderr_lines,  # noqa: E402
                                  touch, wait_for_file, winebed)

INSTALL = ["--silent", "--no-silent-cert"]


class PayloadCleanupTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.pb = PayloadBed()
        packages = [Package("any", "data.cab", random_bytes(100000, 21)), Package(3, "host.cab", random_bytes(10, 22)),
                    Package(2, "other.cab", random_bytes(10, 23))]
        cls.exe = cls.pb.build(packages, tag="cleanup")
        cls.hook_exe = cls.pb.build(packages[:1], hooks=True, tag="cleanup-hooks")

    def test_normal_run_leaves_nothing_in_the_temporary_directory(self):
        for prefix in ("64", "32"):
            with self.subTest(prefix=prefix):
                temp = self.pb.scratch("cleanup-normal")
                result = self.pb.run(self.exe, INSTALL, temp, prefix)
                self.assertEqual(result.exit_code, 0, result.describe())
                self.assertEqual(result.stderr, b"")
                self.assertEqual(listing(temp), [])

    def test_existing_path_survives_and_a_created_one_goes(self):
        temp = self.pb.scratch("cleanup-path")
        existing = os.path.join(temp, "existing")
        os.makedirs(existing)
        result = self.pb.run(self.exe, INSTALL + ["--path", existing], temp)
        self.assertEqual(result.exit_code, 0, result.describe())
        self.assertEqual(listing(temp), ["existing"], "the existing directory must stay, empty")

        created = os.path.join(temp, "created")
        result = self.pb.run(self.exe, INSTALL + ["--path", created], temp)
        self.assertEqual(result.exit_code, 0, result.describe())
        self.assertEqual(listing(temp), ["existing"], "a directory the run created must go")

    def test_directory_with_the_installer_log_stays(self):
        # The log of --logging is written into the extraction directory (here by the test, as
        # the Windows Installer would); the package files go, the directory and the log stay.
        temp = self.pb.scratch("cleanup-log")
        markers = self.pb.scratch("cleanup-log-markers")
        peer = self.pb.start_peer(["bridge", markers, "1"])
        running = self.pb.start(self.hook_exe, INSTALL + ["--logging"], temp)
        wait_for_file(os.path.join(markers, "paused-1"))
        directories = [p for p in listing(temp) if "/" not in p]
        self.assertEqual(len(directories), 1, listing(temp))
        log = os.path.join(temp, directories[0], "QarnInstallLog.txt")
        with open(log, "w") as f:
            f.write("log of the Windows Installer\n")
        touch(os.path.join(markers, "resume-1"))
        result = running.wait()
        self.assertEqual(peer.wait().exit_code, 0)
        self.assertEqual(result.exit_code, 0, result.describe())
        self.assertEqual(result.stderr, b"", "a directory that is not empty is given up silently")
        self.assertEqual(listing(temp), [directories[0], directories[0] + "/QarnInstallLog.txt"])

    def test_file_held_open_is_reported_once(self):
        temp = self.pb.scratch("cleanup-held")
        extraction = os.path.join(temp, "x")
        target = os.path.join(extraction, "data.cab")
        markers = self.pb.scratch("cleanup-held-marker")
        release = os.path.join(markers, "release")
        run_log = os.path.join(markers, "run.log")
        peer = self.pb.start_peer(["hold", target, release])
        try:
            result = self.pb.run(self.hook_exe, INSTALL + ["--path", extraction, "--log-file",
                                                           winebed.windows_path(run_log)], temp)
        finally:
            touch(release)
        self.assertEqual(peer.wait().exit_code, 0, "the peer could not hold the file")
        self.assertEqual(result.exit_code, 0, "a clean-up failure does not change the exit code: "
                         + result.describe())
        error = "Failed to delete temporary file '%s': RTERR_SHARING_VIOLATION" % winebed.windows_path(target)
        self.assertEqual(stderr_lines(result), ["setup.exe: error: " + error])
        self.assertEqual(listing(temp), ["x", "x/data.cab"])
        # The run log says that the clean-up tried again and when it gave up, after the error.
        texts = read_run_log(run_log)
        gave_up = "Clean-up gave up on '%s' after 5 attempts: RTERR_SHARING_VIOLATION" % winebed.windows_path(target)
        self.assertIn(gave_up, texts)
        self.assertLess(texts.index("setup.exe: error: " + error), texts.index(gave_up), texts)


if __name__ == "__main__":
    unittest.main(verbosity=2)
