"""The launcher of the Wine test bed: command lines, environment, working directory, standard
streams, time-out and full 32-bit exit codes, checked with bedecho.exe, a windowed program that
reports what it was started with."""
import os
import sys
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[2] / "tools" / "winebed"))
import winebed  # noqa: E402


def parse_echo(stdout: bytes) -> dict:
    report = {"args": [], "env": {}}
    for line in stdout.decode("ascii").splitlines():
        key, _, value = line.partition(" ")
        if key == "cmdline":
            report["cmdline_units"] = winebed.hex_to_units(value)
        elif key == "arg":
            report["args"].append(winebed.units_to_str(winebed.hex_to_units(value)))
        elif key == "cwd":
            report["cwd"] = winebed.units_to_str(winebed.hex_to_units(value))
        elif key == "env":
            name, _, val = winebed.units_to_str(winebed.hex_to_units(value)).partition("=")
            report["env"][name.upper()] = val
        elif key == "wow64":
            report["wow64"] = value == "1"
        elif key == "stdin":
            report["stdin"] = bytes.fromhex(value)
    return report


class LauncherTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.bed = winebed.WineBed.from_env()
        cls.echo = cls.bed.exe("bedecho.exe")

    def run_echo(self, *args, **kwargs) -> dict:
        result = self.bed.run(self.echo, *args, **kwargs)
        self.assertFalse(result.timed_out, result.describe())
        self.assertEqual(result.exit_code, 0, result.describe())
        return parse_echo(result.stdout)

    def test_arguments_are_quoted_so_that_they_split_back(self):
        args = ["plain", "with space", 'quo"te', "back\\slash\\", 'both \\" here', "", "tab\there",
                "\u00fc\u20ac\U0001d11e"]
        report = self.run_echo(args)
        self.assertEqual(report["args"][1:], args)
        self.assertEqual(report["cmdline_units"],
                         winebed.utf16_units(winebed.build_cmdline([winebed.windows_path(self.echo)] + args)))

    def test_exact_command_lines_arrive_unit_for_unit(self):
        cases = [
            ("lone high surrogate", "0061002000d80062"),        # "a \ud800b"
            ("lone low surrogate at end", "007800200020dc00"),
            ("reversed pair", "0061dc00d800"),
            ("one blank", "0020"),
            ("no program name, odd quotes", "002000220020002000220022"),
        ]
        for name, hex_units in cases:
            with self.subTest(name):
                report = self.run_echo(cmdline_hex=hex_units)
                self.assertEqual(report["cmdline_units"], winebed.hex_to_units(hex_units))

    def test_exact_command_line_from_str_keeps_lone_surrogates(self):
        text = 'prog  "unclosed \ud83d tail'
        report = self.run_echo(cmdline=text)
        self.assertEqual(winebed.units_to_str(report["cmdline_units"]), text)

    def test_full_32_bit_exit_codes(self):
        for code in (0, 1, 255, 256, 3010, 0x7FFFFFFF, 0x80000000, 0xC0000135, 0xFFFFFFFF):
            with self.subTest(code=hex(code)):
                result = self.bed.run(self.echo, env={"BEDECHO_EXIT": str(code)})
                self.assertEqual(result.exit_code, code, result.describe())

    def test_environment_is_set_and_removed(self):
        report = self.run_echo(env={"QARN_BED_VALUE": "wert \u00fc \u20ac", "TMP": "C:\\bed tmp"},
                               unset_env=["TEMP", "QARN_NOT_THERE"])
        self.assertEqual(report["env"].get("QARN_BED_VALUE"), "wert \u00fc \u20ac")
        self.assertEqual(report["env"].get("TMP"), "C:\\bed tmp")
        self.assertNotIn("TEMP", report["env"])
        self.assertIn("USERPROFILE", report["env"], "an ordinary Windows environment is inherited")

    def test_working_directory(self):
        work = self.bed.scratch_dir("cwd with space")
        report = self.run_echo(cwd=work)
        self.assertEqual(report["cwd"].rstrip("\\").lower(), winebed.windows_path(work).lower())

    def test_standard_input_and_output_of_a_windowed_program(self):
        data = b"line one\r\nbinary \x00\xff\x80 end"
        result = self.bed.run(self.echo, env={"BEDECHO_STDIN": "1"}, stdin=data)
        self.assertEqual(result.exit_code, 0, result.describe())
        self.assertEqual(parse_echo(result.stdout).get("stdin"), data)
        self.assertIn(b"stderr-check", result.stderr)

    def test_time_out_ends_the_program(self):
        result = self.bed.run(self.echo, env={"BEDECHO_SLEEP": "120000"}, timeout=2)
        self.assertTrue(result.timed_out, result.describe())
        self.assertIsNone(result.exit_code)

    def test_hosts_of_the_two_prefixes(self):
        self.assertTrue(self.run_echo(prefix="64")["wow64"], "64-bit prefix: 32-bit process on a 64-bit host")
        self.assertFalse(self.run_echo(prefix="32")["wow64"], "win32 prefix: a 32-bit host")

    def test_missing_program_is_a_launcher_error(self):
        with self.assertRaises(winebed.WineBedError) as caught:
            self.bed.run(os.path.join(self.bed.cfg.bin_dir, "no-such-program.exe"))
        self.assertIn("CreateProcessW", str(caught.exception))


if __name__ == "__main__":
    unittest.main(verbosity=2)
