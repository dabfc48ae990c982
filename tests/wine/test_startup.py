#!/usr/bin/env python3
"""Process start-up without a run-time library, through programs linked like the installer:
QarnStub.exe itself and StartupProbe.exe (tests/fixtures/startup), whose first argument picks
what it reports. Full exit codes come from the test bed's launcher."""
import os
import re
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools", "winebed"))
import winebed  # noqa: E402


class StartupTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.bed = winebed.WineBed.from_env()
        cls.stub = cls.bed.exe("QarnStub.exe")
        cls.probe = cls.bed.exe("StartupProbe.exe")

    def run_probe(self, args, **kwargs):
        result = self.bed.run(self.probe, args, **kwargs)
        self.assertFalse(result.timed_out, result.describe())
        return result

    def test_imports_only_kernel32_and_ntdll(self):
        for exe in (self.stub, self.probe):
            dump = subprocess.run([self.bed.cfg.objdump, "-p", exe], check=True, capture_output=True).stdout.decode()
            dlls = sorted(re.findall(r"DLL Name: (\S+)", dump))
            self.assertTrue(set(dlls) <= {"KERNEL32.dll", "ntdll.dll"}, "%s imports %s" % (exe, dlls))
            self.assertIn("KERNEL32.dll", dlls)
            self.assertIn("(Windows GUI)", dump)
            self.assertIn("(PE32)", dump)

    def test_main_result_is_the_exit_code(self):
        for code in (0, 1, 255, 256, 3010, 2147483647):
            result = self.run_probe(["exit", str(code)])
            self.assertEqual(result.exit_code, code, result.describe())
            self.assertEqual(result.stderr, b"")

    def test_arguments_split_by_c_runtime_rules(self):
        result = self.run_probe(["args", "plain", "with space", 'quo"te', "ünï"])
        self.assertEqual(result.exit_code, 0, result.describe())
        values = winebed.parse_key_values(result.stdout)
        self.assertEqual(values["argc"], "6")
        self.assertEqual([values["argv[%d]" % i] for i in range(1, 6)],
                         ["args", "plain", "with space", 'quo"te', "ünï"])
        self.assertEqual(values["argv[argc]"], "null")

    def test_blank_command_line_still_calls_main(self):
        # Wine puts the program name into a command line that is entirely empty; one made of
        # separators only splits into no argument at all just the same.
        result = self.bed.run(self.probe, cmdline=" \t ")
        self.assertEqual(result.exit_code, 0, result.describe())
        self.assertEqual(winebed.parse_key_values(result.stdout), {"argc": "0", "argv[argc]": "null"})

    def test_lone_surrogate_command_line_ends_with_3(self):
        for exe in (self.stub, self.probe):
            result = self.bed.run(exe, cmdline='"%s" a\ud800b' % winebed.windows_path(exe))
            self.assertEqual(result.exit_code, 3, result.describe())
            self.assertEqual(result.stderr, b"Failed to convert command line to UTF-8: -62\r\n")
            self.assertEqual(result.stdout, b"")

    def test_atexit_order_and_limit(self):
        result = self.run_probe(["atexit"])
        self.assertEqual(result.exit_code, 0, result.describe())
        values = winebed.parse_key_values(result.stdout)
        self.assertEqual(values["abc"], "0,0,0")
        self.assertEqual(int(values["before"]) + 3 + int(values["filled"]), 8192)
        self.assertEqual(values["again"], "-1")
        self.assertEqual(values["count"], "8192")
        self.assertEqual(result.stderr, b"CBA")  # at exit, last registered first, once each

    def test_static_tables_run_in_order(self):
        result = self.run_probe(["trace"], env={"QARN_PROBE_TRACE": "1"})
        self.assertEqual(result.exit_code, 0, result.describe())
        # Constructors before main; at exit the callbacks (main's, then the static object's
        # destructor registered by its constructor), then pre-terminators and terminators.
        self.assertEqual(result.stderr, b"xc;ctor;main;cb;dtor;xp;xt;")

    def test_failing_static_initialiser_ends_start_up(self):
        for code in (7, 3010):
            result = self.run_probe(["trace"], env={"QARN_PROBE_TRACE": "1", "QARN_PROBE_XI_FAIL": str(code)})
            self.assertEqual(result.exit_code, code, result.describe())
            # Nothing after it runs: no constructors, no main, no callbacks, no terminators.
            # (The text has one closing parenthesis only: the number writer supplies it.)
            self.assertEqual(result.stderr, b"A C static initializor failed (%d (0x%x)\r\n" % (code, code))
            self.assertEqual(result.stdout, b"")

    def test_early_writers(self):
        result = self.run_probe(["writers"])
        self.assertEqual(result.exit_code, 0, result.describe())
        self.assertEqual(result.stderr,
                         b"[4294967295 (0xffffffff)][5 (0x5)][0xabcd][      0000001f]"
                         b"[<pszString=       00000000>][text][status: -62\r\n]")

    def test_exec_path_record(self):
        for name in ("StartupProbe.exe", "Ünïcode probe.exe"):
            directory = os.path.join(self.bed.scratch_dir("execpath"), "sub dir")
            os.makedirs(directory)
            exe = os.path.join(directory, name)
            with open(self.probe, "rb") as src, open(exe, "wb") as dst:
                dst.write(src.read())
            result = self.bed.run(exe, ["execpath"])
            self.assertEqual(result.exit_code, 0, result.describe())
            values = winebed.parse_key_values(result.stdout)
            path = winebed.windows_path(exe)
            expected_dir = len(path.encode("utf-8")) - len(name.encode("utf-8")) - 1
            for when in ("entry", "init"):
                self.assertEqual(values[when + ".path"], path)
                self.assertEqual(int(values[when + ".cchPath"]), len(path.encode("utf-8")))
                self.assertEqual(int(values[when + ".cchDir"]), expected_dir)
                self.assertEqual(int(values[when + ".offName"]), expected_dir + 1)
            self.assertEqual(values["init"], "0")
            self.assertEqual(values["shortname"], name)

    def test_runtime_init(self):
        result = self.run_probe(["init", "4"])
        self.assertEqual(result.exit_code, 0, result.describe())
        values = winebed.parse_key_values(result.stdout)
        self.assertEqual(values["init"], "0")
        self.assertEqual(values["again"], "0")
        self.assertEqual(values["users"], "2")
        self.assertEqual(int(values["errormode.after"], 16) & 0x8001, 0x8001)
        self.assertNotEqual(values["versioncode"], "0")
        self.assertEqual(values["stacklimits"], "1")
        self.assertEqual(values["wsagetlasterror"], "1")
        self.assertEqual(values["pid"], "1")

    def test_runtime_init_without_process_changes(self):
        result = self.run_probe(["init", "8"])
        self.assertEqual(result.exit_code, 0, result.describe())
        values = winebed.parse_key_values(result.stdout)
        self.assertEqual(values["init"], "0")
        self.assertEqual(values["errormode.after"], values["errormode.before"])
        self.assertEqual(values["stacklimits"], "0")

    def test_lazy_binding_failure_is_fatal(self):
        # The breakpoint trap ends the process (Wine's debugger is kept from starting, so the
        # process dies of the exception at once; Wine passes on its low 8 bits, 0x80000003).
        env = self.bed.env()
        env["WINEDLLOVERRIDES"] = winebed.DLL_OVERRIDES + ";winedbg.exe=d"
        cases = {
            "lazymissing": b'Lazy loader failed to load "QARNNOSUCHLIB.DLL": RTERR_MODULE_NOT_FOUND\n',
            "lazynosymbol": b'Lazy loader failed to resolve symbol "QarnProbeNoSuchExport" in "KERNEL32.DLL": '
                            b'RTERR_SYMBOL_NOT_FOUND\n',
        }
        for mode, message in cases.items():
            done = subprocess.run([self.bed.cfg.wine, self.probe, mode], env=env, stdin=subprocess.DEVNULL,
                                  capture_output=True, timeout=120)
            self.assertEqual(done.returncode, 0x80000003 & 0xFF, done.stderr)
            self.assertTrue(done.stderr.startswith(message), done.stderr)
            self.assertIn(b"0x80000003", done.stderr)
            self.assertEqual(done.stdout, b"")  # the call never returned

    def test_lazy_libraries_bind_from_the_system_directory(self):
        result = self.run_probe(["lazy"])
        self.assertEqual(result.exit_code, 0, result.describe())
        values = winebed.parse_key_values(result.stdout)
        self.assertEqual(values["msi.prevui"], "1")  # the previous level: INSTALLUILEVEL_DEFAULT
        self.assertEqual(values["crypt32.store"], "1")
        self.assertEqual(values["ws2_32.lasterror"], "10061")
        self.assertEqual(values["user32.desktop"], "1")
        self.assertEqual(values["shell32.argc"], "2")
        self.assertEqual(values["comctl32.init"], "1")
        for lib in ("msi", "crypt32", "ws2_32", "user32", "shell32", "comctl32"):
            self.assertRegex(values["module." + lib].lower(), r"^c:\\windows\\system32\\%s\.dll$" % lib)


if __name__ == "__main__":
    unittest.main()
