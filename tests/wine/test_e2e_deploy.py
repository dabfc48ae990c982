"""Runs the way deployment tools start the installer, end to end in the 64-bit prefix: the exit
codes with and without --msi-exit-codes (a failed package, a busy installer, a reboot), and
the run log of --log-file (its lines for a successful, a failed and a reboot run, a command-line
error, an interactive run's boxes, appending, and a log that cannot be written, which never
changes the exit code)."""
# winebed-lock: wine-msi
# winebed-lock: installer-mutex
import os
import re
import subprocess
import sys
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
import test_e2e_support as e2e  # noqa: E402

winebed = e2e.winebed
QUIET = ["--silent", "--no-silent-cert"]


class DeploymentRunsTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.e2e = e2e.E2EBed("deploy")
        cls.bed = cls.e2e.bed
        cls.main = cls.e2e.product("Deploy", 71)
        cls.reboot_msi = cls.e2e.shared("sample-reboot.msi")
        cls.exe = cls.e2e.installer("deploy-setup.exe", ["any:" + cls.main.msi])
        cls.reboot_exe = cls.e2e.shared("reboot-setup.exe")
        cls.refused_exe = cls.e2e.shared("refused-setup.exe")
        cls.stub = cls.bed.exe("QarnStub.exe")

    def tearDown(self):
        self.assertIn(self.e2e.uninstall(self.main), (0, 1605))
        self.assertEqual(self.e2e.uninstall_reboot_sample(self.reboot_msi), 0)

    def run_setup(self, exe, args, temp=None):
        temp = temp or self.e2e.temp_dir()
        result = self.e2e.run(exe, args, temp)
        self.assertEqual(self.e2e.leftovers(temp), [], "the run removes what it extracted\n" + result.describe())
        return result

    def new_log(self, name="run.log"):
        path = os.path.join(self.e2e.temp_dir("logs"), name)
        return path, winebed.windows_path(path)

    def assert_start_line(self, line, exe, args, version=r"1\.2\.3r4"):
        match = re.match(r"^Quarnell Installer %s, host: 64-bit Windows, command line: (.*)$" % version, line)
        self.assertIsNotNone(match, line)
        self.assertEqual(match.group(1), winebed.build_cmdline([winebed.windows_path(exe)] + args))

    # --- exit codes ---------------------------------------------------------------------------

    def test_failed_package_is_1603_with_the_option_and_1_without(self):
        for extra, expected in (([], 1), (["--msi-exit-codes"], 1603)):
            with self.subTest(extra=extra):
                result = self.run_setup(self.refused_exe, QUIET + extra)
                self.assertEqual(result.exit_code, expected, result.describe())
                # The message is the same either way; only the number differs.
                self.assertRegex(e2e.text(result.stderr),
                                 r"^refused-setup\.exe: error: Installation failed! Error: \D.*\r\n$")

    def test_busy_installer_is_1618_with_the_option(self):
        temp = self.e2e.temp_dir("busy")
        env, unset = e2e.temp_env(temp)
        # The plain stub carries no manifest: after taking the mutex it shows that error and waits.
        holder = self.bed.start(self.stub, [], env=env, unset_env=unset, timeout=120)
        try:
            held = self.bed.probe(holder, count=1, timeout=30, keep_open=True).wait()
            self.assertIsNone(held.error, held)
            log, win_log = self.new_log()
            for extra, expected in (([], 1), (["--msi-exit-codes"], 1618)):
                with self.subTest(extra=extra):
                    result = self.run_setup(self.exe, QUIET + extra + ["--log-file", win_log])
                    self.assertEqual(result.exit_code, expected, result.describe())
                    self.assertEqual(result.stderr, b"deploy-setup.exe: error: Another installer is already running\r\n")
        finally:
            self.bed.probe(holder, count=1, timeout=30).wait()
            holder.wait()
        self.assertFalse(self.e2e.is_installed(self.main))
        lines = e2e.read_run_log(log)
        self.assertEqual(len(lines), 6, lines)
        self.assertEqual([lines[i] for i in (1, 2, 4, 5)],
                         ["deploy-setup.exe: error: Another installer is already running", "Exit code: 1",
                          "deploy-setup.exe: error: Another installer is already running", "Exit code: 1618"])

    def test_reboot_is_3010_and_0_with_ignore_reboot_under_the_option(self):
        for extra, expected in ((["--msi-exit-codes"], 3010), (["--msi-exit-codes", "--ignore-reboot"], 0)):
            with self.subTest(extra=extra):
                log, win_log = self.new_log()
                args = QUIET + extra + ["--log-file", win_log]
                result = self.run_setup(self.reboot_exe, args)
                self.assertEqual(result.exit_code, expected, result.describe())
                lines = e2e.read_run_log(log)
                self.assertEqual(len(lines), 4, lines)
                self.assert_start_line(lines[0], self.reboot_exe, args)
                # The same info line as on standard output, with the package path.
                printed = e2e.text(result.stdout).rstrip("\r\n")
                self.assertRegex(printed, r"^reboot-setup\.exe: info: Reboot required \(by .+\.msi\)$")
                self.assertEqual(lines[1], printed)
                # The package's own line, in the log alone (Wine has no text for 3010).
                self.assertEqual(lines[2], 'package "sample-reboot.msi" (any): installed, Windows Installer result 3010')
                self.assertEqual(lines[3], "Exit code: %d" % expected)
                self.assertEqual(self.e2e.uninstall_package(self.reboot_msi), 0)

    # --- the run log --------------------------------------------------------------------------

    def test_log_of_a_successful_verbose_run(self):
        log, win_log = self.new_log("deploy run.log")
        args = QUIET + ["--verbose", "--msi-exit-codes", "--msi-prop", "E2EVALUE", "a b", "--log-file", win_log]
        temp = self.e2e.temp_dir()
        result = self.run_setup(self.exe, args, temp)
        self.assertEqual(result.exit_code, 0, result.describe())
        self.assertTrue(self.e2e.is_installed(self.main))
        lines = e2e.read_run_log(log)
        self.assert_start_line(lines[0], self.exe, args)
        # Every line the run printed, in order, then the exit code.
        printed = e2e.text(result.stdout + result.stderr).split("\r\n")[:-1]
        self.assertEqual(lines[1:], printed + ["Exit code: 0"])
        self.assertRegex(lines[1], r"^Extraction path          : %s\\[0-9A-Za-z]{24}$" %
                         re.escape(winebed.windows_path(temp)))
        self.assertEqual(lines[2:6], ["Silent installation      : true", "Certificate installation : false",
                                      'Additional MSI parameters: E2EVALUE="a b"', "Logging to file          : <None>"])
        # Nobody but SYSTEM, the administrators and the owner may touch the new log. (Wine keeps
        # no access list of a file; it shows what the file's mode allows, which tells a log
        # open to everyone, like an ordinary new file, from ours.)
        ordinary = os.path.join(self.e2e.temp_dir("ordinary"), "ordinary.txt")
        with open(ordinary, "wb"):
            pass
        self.assertIn(e2e.EVERYONE, [ace[0] for ace in self.e2e.read_dacl(ordinary)[1]], "the probe sees Everyone")
        user, aces, _ = self.e2e.read_dacl(log)
        for sid, ace_type, _flags, _mask in aces:
            self.assertIn(sid, (e2e.SYSTEM, e2e.ADMINISTRATORS, e2e.OWNER_RIGHTS, user), "an entry for %s in %s" % (sid, aces))
            self.assertEqual(ace_type, "0", "only allow-entries: %s" % aces)
        self.assertEqual(os.stat(log).st_mode & 0o007, 0, "others have access: mode %o" % os.stat(log).st_mode)

    def test_log_of_a_failed_run_and_appending(self):
        log, win_log = self.new_log()
        for extra in ([], ["--msi-exit-codes"]):
            self.run_setup(self.refused_exe, QUIET + extra + ["--log-file", win_log])
        lines = e2e.read_run_log(log)
        self.assertEqual(len(lines), 8, lines)
        for first, code in ((0, 1), (4, 1603)):
            self.assertTrue(lines[first].startswith("Quarnell Installer 1.2.3r4, host: 64-bit Windows, command line: "))
            self.assertRegex(lines[first + 1], r"^refused-setup\.exe: error: Installation failed! Error: \D")
            # The refusing package by name, with the Windows Installer's result and its text
            # (the same text as the message's).
            reason = lines[first + 1].split("Error: ", 1)[1]
            self.assertEqual(lines[first + 2], 'package "sample-refused.msi" (any): failed, '
                                               'Windows Installer result 1603: ' + reason)
            self.assertEqual(lines[first + 3], "Exit code: %d" % code)
        self.assertTrue(lines[4].endswith(" --msi-exit-codes --log-file " + win_log), lines[4])

    def test_log_of_a_run_without_standard_handles(self):
        # Started like a service starts it: no console, no standard handles. The first line on
        # a stream finds no handle and the stream fails; the log has every line all the same.
        # (A failed extraction prints two lines on standard error.)
        log, win_log = self.new_log()
        target = self.e2e.temp_dir("blocked")
        os.makedirs(os.path.join(target, "sample-reboot.msi"))  # a directory where the package should go
        args = ["--silent", "--extract", "--path", winebed.windows_path(target), "--log-file", win_log]
        result = self.e2e.run(self.bed.exe("nostdio.exe"), [winebed.windows_path(self.reboot_exe)] + args,
                              self.e2e.temp_dir())
        self.assertEqual(result.exit_code, 1, result.describe())
        self.assertEqual((result.stdout, result.stderr), (b"", b""), "the run had no standard handles")
        lines = e2e.read_run_log(log)
        self.assertEqual(len(lines), 4, lines)
        self.assert_start_line(lines[0], self.reboot_exe, args)
        self.assertRegex(lines[1], r"^error: #0: Failed to create/replace '.+' for writing: RTERR_\w+$")
        self.assertRegex(lines[2], r"^reboot-setup\.exe: error: Error extracting package #0 \(sample-reboot\.msi\): "
                                   r"RTERR_\w+$")
        self.assertEqual(lines[3], "Exit code: 1")

    def test_command_line_errors_are_logged(self):
        log, win_log = self.new_log()
        # Silent: the parser's error line; the log was named before the bad option.
        result = self.e2e.run(self.stub, ["--silent", "--log-file", win_log, "--bogus"], self.e2e.temp_dir())
        self.assertEqual(result.exit_code, 2, result.describe())
        # Interactive: the box's text, line by line, marked as a box.
        temp = self.e2e.temp_dir()
        running = self.e2e.start(self.stub, ["--log-file", win_log, "-q"], temp, timeout=60)
        probe = self.bed.probe(running, count=1, timeout=30).wait()
        interactive = running.wait()
        self.assertIsNone(probe.error, probe)
        self.assertEqual(interactive.exit_code, 2, interactive.describe())
        self.assertEqual(interactive.stderr, b"", "an interactive run prints no error line")
        lines = e2e.read_run_log(log)
        self.assertEqual(lines[1:3], ["QarnStub.exe: error: Unknown option: '--bogus'", "Exit code: 2"], lines)
        self.assert_start_line(lines[3], self.stub, ["--log-file", win_log, "-q"], version=r"\d+\.\d+\.\d+r\d+")
        # A box is one event: its line breaks are escaped in its one line.
        self.assertEqual(lines[4:], ['box: error: Unknown option "-q"\\n'
                                     'Please refer to the command line help by specifying "-?"\\n'
                                     "to get more information.", "Exit code: 2"])

    def test_logged_text_cannot_pose_as_a_line_of_its_own(self):
        # A property value, an unknown option and a message may hold line breaks and other
        # control characters: in the log they are escaped, each line is one event, and the
        # run's last line is its only exit code.
        log, win_log = self.new_log()
        forged = "x\r\nExit code: 0\x1b[2K"
        args = QUIET + ["--verbose", "--msi-prop", "E2EVALUE", forged, "--log-file", win_log]
        result = self.run_setup(self.refused_exe, args)
        self.assertEqual(result.exit_code, 1, result.describe())
        result = self.e2e.run(self.stub, ["--silent", "--log-file", win_log, "--bogus\nExit code: 0"],
                              self.e2e.temp_dir())
        self.assertEqual(result.exit_code, 2, result.describe())
        lines = e2e.read_run_log(log)
        exit_lines = [i for i, line in enumerate(lines) if line.startswith("Exit code:")]
        self.assertEqual([lines[i] for i in exit_lines], ["Exit code: 1", "Exit code: 2"], lines)
        self.assertEqual(exit_lines[1], len(lines) - 1, lines)
        self.assertTrue(lines[exit_lines[0] + 1].startswith("Quarnell Installer "), lines)
        escaped = 'E2EVALUE="x\\r\\nExit code: 0\\x1b[2K"'
        self.assertTrue(lines[0].endswith(" --msi-prop E2EVALUE \"x\\r\\nExit code: 0\\x1b[2K\" --log-file " + win_log),
                        lines[0])
        self.assertIn("Additional MSI parameters: " + escaped, lines)
        # A message is one line, its line break escaped, while the console shows two.
        self.assertIn("QarnStub.exe: error: Unknown option: '--bogus\\nExit code: 0'", lines)
        self.assertEqual(result.stderr.decode("utf-8").splitlines(),
                         ["QarnStub.exe: error: Unknown option: '--bogus", "QarnStub.exe: error: Exit code: 0'"])

    def test_log_that_cannot_be_written_changes_nothing(self):
        missing_dir = os.path.join(self.e2e.temp_dir("nolog"), "no such dir")
        win_missing = winebed.windows_path(os.path.join(missing_dir, "run.log"))
        victim = os.path.join(self.e2e.temp_dir("victim"), "victim.txt")
        with open(victim, "wb") as f:
            f.write(b"not a log\n")
        linked = os.path.join(self.e2e.temp_dir("linked"), "run.log")
        os.link(victim, linked)  # a second name planted where the log should go
        # Symbolic links, which Wine does not show as reparse points: one to the file, and one to
        # a name that does not exist yet, where a log would make the file.
        symlinked = os.path.join(self.e2e.temp_dir("symlinked"), "run.log")
        os.symlink(victim, symlinked)
        made_there = os.path.join(self.e2e.temp_dir("dangling"), "made-there.txt")
        dangling = os.path.join(os.path.dirname(made_there), "run.log")
        os.symlink(made_there, dangling)
        not_plain = r"Not writing the log file '%s': it is a link or not a plain file"
        # A successful run stays 0 and a failed one keeps its code; the warning is all there is.
        cases = ((win_missing, r"Cannot open the log file '%s': RTERR_PATH_NOT_FOUND" % re.escape(win_missing),
                  ((self.exe, [], 0), (self.refused_exe, ["--msi-exit-codes"], 1603))),
                 (winebed.windows_path(linked), not_plain % re.escape(winebed.windows_path(linked)),
                  ((self.refused_exe, [], 1),)),
                 (winebed.windows_path(symlinked), not_plain % re.escape(winebed.windows_path(symlinked)),
                  ((self.refused_exe, [], 1),)),
                 (winebed.windows_path(dangling), not_plain % re.escape(winebed.windows_path(dangling)),
                  ((self.refused_exe, [], 1),)))
        for win_log, warning, runs in cases:
            for exe, args, expected in runs:
                with self.subTest(log=win_log, exe=exe):
                    result = self.run_setup(exe, QUIET + args + ["--log-file", win_log])
                    self.assertEqual(result.exit_code, expected, result.describe())
                    lines = e2e.text(result.stderr).split("\r\n")
                    self.assertRegex(lines[0], r"^\S+\.exe: warning: %s$" % warning)
                    self.assertEqual(result.stdout, b"")
                    if expected == 0:
                        self.assertTrue(self.e2e.is_installed(self.main))
                        self.assertEqual(self.e2e.uninstall(self.main), 0)
        self.assertFalse(os.path.exists(missing_dir))
        with open(victim, "rb") as f:
            self.assertEqual(f.read(), b"not a log\n", "the planted link's target is untouched")
        self.assertFalse(os.path.lexists(made_there), "the dangling link's target was made")
        self.assertEqual(os.readlink(dangling), made_there)

    def test_log_on_a_full_disk_warns_at_the_end(self):
        mount = self.e2e.temp_dir("fulldisk")
        done = subprocess.run(["mount", "-t", "tmpfs", "-o", "size=64k", "tmpfs", mount], capture_output=True, text=True)
        if done.returncode != 0:
            self.skipTest("cannot mount a small tmpfs here (%s): %s" % (done.returncode, done.stderr.strip()))
        self.addCleanup(subprocess.run, ["umount", mount], check=True)
        with open(os.path.join(mount, "filler"), "wb", buffering=0) as f:
            try:
                while f.write(b"x" * 512):
                    pass
            except OSError:
                pass  # full
        win_log = winebed.windows_path(os.path.join(mount, "run.log"))
        result = self.run_setup(self.refused_exe, QUIET + ["--msi-exit-codes", "--log-file", win_log])
        self.assertEqual(result.exit_code, 1603, result.describe())
        lines = e2e.text(result.stderr).split("\r\n")
        self.assertEqual(len(lines), 3, result.describe())
        self.assertRegex(lines[0], r"^refused-setup\.exe: error: Installation failed! Error: \D")
        self.assertEqual(lines[1], "refused-setup.exe: warning: Cannot write the log file '%s': RTERR_DISK_FULL" % win_log)


if __name__ == "__main__":
    unittest.main(verbosity=2)
