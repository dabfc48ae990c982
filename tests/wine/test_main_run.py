"""The installer's run past the command line, on installers made by the builder: the
single-instance mutex, the extraction directory (made under the temporary directory and
removed again, or the temporary directory itself for --extract), the verbose settings echo,
extract-only runs, the package loop for cabinet files and unknown file kinds, the host check
on a 32-bit host, and the exit code main returns."""
# winebed-lock: installer-mutex
import os
import re
import sys
import tempfile
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
import test_e2e_support as e2e  # noqa: E402

winebed = e2e.winebed
CAB_BYTES = os.urandom(70000) + b"\n\r\n"
LEGACY_BYTES = b"legacy cabinet"


class MainRunTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.bed = winebed.WineBed.from_env()
        cls.tmp = tempfile.TemporaryDirectory()
        data = cls.write("data.cab", CAB_BYTES)
        legacy = cls.write("legacy-src.cab", LEGACY_BYTES)
        notes = cls.write("notes.txt", b"not a package")
        cls.cab_exe = cls.build("setup.exe", "any:" + data, "x86:%s:legacy.cab" % legacy)
        cls.txt_exe = cls.build("notes-setup.exe", "any:" + notes)
        cls.stub = cls.bed.exe("QarnStub.exe")

    @classmethod
    def tearDownClass(cls):
        cls.tmp.cleanup()

    @classmethod
    def write(cls, name, data):
        path = os.path.join(cls.tmp.name, name)
        with open(path, "wb") as f:
            f.write(data)
        return path

    @classmethod
    def build(cls, name, *packages):
        """An installer of PACKAGES, also of kinds the builder refuses (the run flow meets them)."""
        return e2e.build_installer(cls.bed.exe("QarnStub.exe"), os.path.join(cls.tmp.name, name),
                                   packages, ["--cert", os.path.join(cls.bed.build_dir, "certs", "test-publisher.der"),
                                              "--skip-package-checks"], version="2.3.4.5")

    def run_in(self, directory, exe, args, prefix="64", **kwargs):
        env, unset = e2e.temp_env(directory)
        return self.bed.run(exe, args, env=env, unset_env=unset, prefix=prefix, timeout=60, **kwargs)

    # --- single instance ----------------------------------------------------------------------

    def test_second_instance_is_refused_while_the_first_holds_the_mutex(self):
        tmp = self.bed.scratch_dir("mutex")
        env, unset = e2e.temp_env(tmp)
        # The plain stub carries no manifest: after taking the mutex it shows that error and waits.
        first = self.bed.start(self.stub, [], env=env, unset_env=unset, timeout=120)
        try:
            held = self.bed.probe(first, count=1, timeout=30, keep_open=True).wait()
            self.assertIsNone(held.error, held)
            self.assertEqual(held.boxes[0]["icon"], "error")
            self.assertRegex(held.boxes[0]["text"], r"^Internal package error: Manifest not found \(.+\)$")

            second = self.run_in(tmp, self.stub, ["--silent"])
            self.assertEqual(second.exit_code, 1, second.describe())
            self.assertEqual(second.stderr, b"QarnStub.exe: error: Another installer is already running\r\n")
            self.assertEqual(second.stdout, b"")

            running = self.bed.start(self.cab_exe, ["--extract"], env=env, unset_env=unset, timeout=60)
            box = self.bed.probe(running, count=1, timeout=30).wait()
            interactive = running.wait()
            self.assertIsNone(box.error, box)
            self.assertEqual((box.boxes[0]["text"], box.boxes[0]["icon"]), ("Another installer is already running", "error"))
            self.assertEqual(interactive.exit_code, 1, interactive.describe())
            self.assertFalse(os.path.exists(os.path.join(tmp, "data.cab")), "refused before extracting")

            # Help and version end before the lock is taken.
            version = self.run_in(tmp, self.cab_exe, ["--silent", "--version"])
            self.assertEqual((version.exit_code, version.stdout), (0, b"Version: 2.3.4r5\r\n"))
        finally:
            released = self.bed.probe(first, count=1, timeout=30).wait()
            result = first.wait()
        self.assertIsNone(released.error, released)
        self.assertEqual(result.exit_code, 1, result.describe())
        # The directory it made for extraction was empty and is gone again.
        self.assertEqual(os.listdir(tmp), [])

        # Once the first has ended, the mutex is free again.
        again = self.run_in(tmp, self.stub, ["--silent"])
        self.assertEqual(again.exit_code, 1, again.describe())
        self.assertRegex(again.stderr, rb"^QarnStub\.exe: error: Internal package error: Manifest not found \(.+\)\r\n$")

    # --- extract-only runs and the verbose echo -----------------------------------------------

    def test_verbose_echo_and_extract_into_given_path(self):
        tmp = self.bed.scratch_dir("echo")
        target = os.path.join(tmp, "new", "dir")  # made by the extraction, with its parent
        os.makedirs(os.path.dirname(target))
        win_target = winebed.windows_path(target)
        result = self.run_in(tmp, self.cab_exe,
                             ["--silent", "--verbose", "--extract", "--path", win_target, "--msiparams", "A=1",
                              "--msi-prop", "NAME", "a b", "--logging", "--no-silent-cert", "-t", "-T"])
        self.assertEqual(result.exit_code, 0, result.describe())
        expected = ("Extraction path          : %s\n"
                    "Silent installation      : true\n"
                    "Certificate installation : false\n"
                    "Additional MSI parameters: A=1 NAME=\"a b\"\n"
                    "Logging to file          : %s\\QarnInstallLog.txt\n"
                    "Files were extracted to: %s\n") % (win_target, win_target, win_target)
        self.assertEqual(result.stdout.decode("ascii"), expected.replace("\n", "\r\n"))
        self.assertEqual(result.stderr, b"")
        # Extract-only writes every package, whatever its architecture, under its own name.
        self.assertEqual(sorted(os.listdir(target)), ["data.cab", "legacy.cab"])
        with open(os.path.join(target, "data.cab"), "rb") as f:
            self.assertEqual(f.read(), CAB_BYTES)
        with open(os.path.join(target, "legacy.cab"), "rb") as f:
            self.assertEqual(f.read(), LEGACY_BYTES)

    def test_verbose_defaults_and_interactive_extract_message(self):
        tmp = self.bed.scratch_dir("defaults")
        env, unset = e2e.temp_env(tmp)
        running = self.bed.start(self.cab_exe, ["-v", "-x", "--msi-log-file", "C:\\logs\\x.txt"], env=env,
                                 unset_env=unset, timeout=60)
        probe = self.bed.probe(running, count=1, timeout=30).wait()
        result = running.wait()
        self.assertIsNone(probe.error, probe)
        win_tmp = winebed.windows_path(tmp)
        self.assertEqual((probe.boxes[0]["text"], probe.boxes[0]["icon"]),
                         ("Files were extracted to: %s" % win_tmp, "information"))
        self.assertEqual(result.exit_code, 0, result.describe())
        expected = ("Extraction path          : %s\n"
                    "Silent installation      : false\n"
                    "Certificate installation : true\n"
                    "Additional MSI parameters: <None>\n"
                    "Logging to file          : C:\\logs\\x.txt\n") % win_tmp
        self.assertEqual(result.stdout.decode("ascii"), expected.replace("\n", "\r\n"))
        # Without --path an extract-only run uses the temporary directory itself.
        self.assertEqual(sorted(os.listdir(tmp)), ["data.cab", "legacy.cab"])

    def test_failed_extraction_reports_detail_and_summary(self):
        tmp = self.bed.scratch_dir("blocked")
        os.makedirs(os.path.join(tmp, "data.cab"))  # a directory where the package should go
        win_tmp = winebed.windows_path(tmp)
        result = self.run_in(tmp, self.cab_exe, ["--silent", "--extract", "--path", win_tmp])
        self.assertEqual(result.exit_code, 1, result.describe())
        lines = result.stderr.decode("utf-8", "replace").split("\r\n")
        # The detail is a plain error line, the summary a message line with the program name.
        self.assertEqual(len(lines), 3, result.describe())
        self.assertRegex(lines[0], r"^error: #0: Failed to create/replace '%s\\data\.cab' for writing: RTERR_\w+$"
                         % re.escape(win_tmp))
        self.assertRegex(lines[1], r"^setup\.exe: error: Error extracting package #0 \(data\.cab\): RTERR_\w+$")
        self.assertEqual(lines[2], "")
        self.assertEqual(result.stdout, b"")
        self.assertEqual(os.listdir(tmp), ["data.cab"], "an extract-only run deletes nothing")

    # --- installing runs ----------------------------------------------------------------------

    def test_cabinet_only_install_leaves_nothing_behind(self):
        for args in (["--silent", "--no-silent-cert"], []):
            with self.subTest(args=args):
                tmp = self.bed.scratch_dir("cab")
                result = self.run_in(tmp, self.cab_exe, args)
                # A cabinet is only extracted; no box, no line, success.
                self.assertEqual((result.exit_code, result.stdout, result.stderr), (0, b"", b""), result.describe())
                self.assertEqual(os.listdir(tmp), [], "the extraction directory and its files are removed")

    def test_reboot_result_survives_later_packages_unless_ignored(self):
        package = self.bed.sample("QuarnellSampleReboot.msi")
        setup = self.build("reboot-setup.exe", "any:" + package, "any:" + os.path.join(self.tmp.name, "data.cab"))
        for args, expected in ((["--silent", "--no-silent-cert"], 3010),
                               (["--silent", "--no-silent-cert", "--ignore-reboot"], 0)):
            with self.subTest(args=args):
                tmp = self.bed.scratch_dir("reboot")
                try:
                    result = self.run_in(tmp, setup, args)
                    self.assertEqual(result.exit_code, expected, result.describe())
                    self.assertEqual(os.listdir(tmp), [])
                finally:
                    removed = self.bed.run("C:\\windows\\syswow64\\msiexec.exe", timeout=120,
                                           cmdline='msiexec.exe /x "%s" /qn' % winebed.windows_path(package))
                    self.assertEqual(removed.exit_code, 0, "uninstalling the reboot sample: " + removed.describe())

    def test_unknown_file_kind_fails_and_is_cleaned_up(self):
        tmp = self.bed.scratch_dir("txt")
        # A package for every host keeps its own name inside the new 24-character directory.
        result = self.run_in(tmp, self.txt_exe, ["--silent", "--ignore-reboot", "--no-silent-cert"])
        self.assertEqual(result.exit_code, 1, result.describe())
        self.assertRegex(result.stderr.decode("utf-8", "replace"),
                         r"^notes-setup\.exe: error: Internal error: Do not know how to handle file 'notes\.txt' "
                         r"\(.+\\[A-Za-z0-9_-]{24}\\notes\.txt\)\.\r\n$")
        self.assertEqual(os.listdir(tmp), [])

    def test_32bit_host(self):
        tmp = self.bed.scratch_dir("host32")
        env, unset = e2e.temp_env(tmp)
        running = self.bed.start(self.cab_exe, [], env=env, unset_env=unset, prefix="32", timeout=60)
        probe = self.bed.probe(running, count=1, timeout=30, prefix="32").wait()
        refused = running.wait()
        self.assertIsNone(probe.error, probe)
        self.assertEqual((probe.boxes[0]["text"], probe.boxes[0]["icon"]),
                         ("32-bit Windows hosts are not supported by this Quarnell release.", "error"))
        self.assertEqual(refused.exit_code, 1, refused.describe())
        self.assertEqual(os.listdir(tmp), [], "the unused extraction directory is removed")

        # A silent run is not refused: the any and the x86 package are extracted and handled.
        silent = self.run_in(tmp, self.cab_exe, ["--silent", "--no-silent-cert"], prefix="32")
        self.assertEqual((silent.exit_code, silent.stdout, silent.stderr), (0, b"", b""), silent.describe())
        self.assertEqual(os.listdir(tmp), [])


if __name__ == "__main__":
    unittest.main(verbosity=2)
