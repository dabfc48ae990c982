"""The installer's command line as a user meets it: help and version texts, in a message box
titled "Quarnell Installer" or, after --silent, on standard output; command-line errors in a
box or, after --silent, as an error line on standard error; the exit codes main returns
(read in full inside Wine). These runs end while the options are read, so they never take
the single-instance mutex."""
import os
import sys
import tempfile
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
import test_e2e_support as e2e  # noqa: E402

winebed = e2e.winebed

# The help text's one source, also built into the product; its last line end is not part of it.
HELP_FORMAT = (e2e.SOURCE_DIR / "Installer" / "common" / "QarnStubHelp.txt").read_text(encoding="ascii").removesuffix("\n")

HINT = "\nPlease refer to the command line help by specifying \"-?\"\nto get more information."


def crlf(text: str) -> bytes:
    return text.replace("\n", "\r\n").encode("ascii")


class MainCommandLineTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.bed = winebed.WineBed.from_env()
        cls.tmp = tempfile.TemporaryDirectory()
        # An installer made by the builder, so that the version is a known one.
        cls.setup_exe = os.path.join(cls.tmp.name, "setup.exe")
        package = os.path.join(cls.tmp.name, "data.cab")
        with open(package, "wb") as f:
            f.write(b"cabinet")
        e2e.build_installer(cls.bed.exe("QarnStub.exe"), cls.setup_exe, ["any:" + package],
                            ["--cert", os.path.join(cls.bed.build_dir, "certs", "test-publisher.der")], version="2.3.4.5")
        cls.stub = cls.bed.exe("QarnStub.exe")

    @classmethod
    def tearDownClass(cls):
        cls.tmp.cleanup()

    def help_text(self, exe: str) -> str:
        # The examples name the program as the command line does (the launcher passes its path).
        name = winebed.windows_path(exe)
        return HELP_FORMAT % ("Quarnell Installer", 2, 3, 4, 5, name, name)

    def run_with_box(self, exe, args, count=1):
        running = self.bed.start(exe, args, timeout=60)
        probe = self.bed.probe(running, count=count, timeout=30).wait()
        result = running.wait()
        self.assertIsNone(probe.error, "%s\n%s" % (probe, result.describe()))
        return result, probe.boxes

    def assert_box(self, box, text, icon):
        self.assertEqual((box["title"], box["text"], box["icon"], box["buttons"]),
                         ("Quarnell Installer", text, icon, ["OK"]))

    def test_help_in_a_box_for_every_spelling(self):
        for spelling in ("--help", "-?", "/?", "-h", "/help", "-help"):
            with self.subTest(spelling=spelling):
                result, boxes = self.run_with_box(self.setup_exe, [spelling])
                self.assertEqual(result.exit_code, 0, result.describe())
                self.assert_box(boxes[0], self.help_text(self.setup_exe), "information")
                self.assertEqual((result.stdout, result.stderr), (b"", b""))

    def test_silent_help_on_standard_output(self):
        result = self.bed.run(self.setup_exe, ["--silent", "--help"], timeout=60)
        self.assertEqual(result.exit_code, 0, result.describe())
        # One block, each line feed as CR LF, one line feed after the text.
        self.assertEqual(result.stdout, crlf(self.help_text(self.setup_exe) + "\n"))
        self.assertEqual(result.stderr, b"")

    def test_help_before_silent_still_in_a_box(self):
        result, boxes = self.run_with_box(self.setup_exe, ["--help", "--silent"])
        self.assertEqual(result.exit_code, 0, result.describe())
        self.assert_box(boxes[0], self.help_text(self.setup_exe), "information")
        self.assertEqual(result.stdout, b"")

    def test_version(self):
        for spelling in ("--version", "-V", "/version", "-version"):
            with self.subTest(spelling=spelling):
                result, boxes = self.run_with_box(self.setup_exe, [spelling])
                self.assertEqual(result.exit_code, 0, result.describe())
                self.assert_box(boxes[0], "Version: 2.3.4r5", "information")
        result = self.bed.run(self.setup_exe, ["-s", "--version"], timeout=60)
        self.assertEqual((result.exit_code, result.stdout, result.stderr), (0, b"Version: 2.3.4r5\r\n", b""))

    def test_plain_stub_version_is_the_projects(self):
        result = self.bed.run(self.stub, ["--silent", "--version"], timeout=60)
        self.assertEqual(result.exit_code, 0, result.describe())
        self.assertRegex(result.stdout, rb"^Version: \d+\.\d+\.\d+r\d+\r\n$")

    def test_parse_errors_in_a_box(self):
        cases = [
            (["-q"], "Unknown option \"-q\"" + HINT),
            (["--bogus"], "Unknown option \"--bogus\"" + HINT),
            (["-q", "--silent"], "Unknown option \"-q\"" + HINT),  # met before --silent
            (["B=2"], "Parameter parsing error: RTINF_ARG_NOT_OPTION" + HINT),
            (["/q"], "Parameter parsing error: RTINF_ARG_NOT_OPTION" + HINT),
            (["--msi-prop", "A B", "x"], "The first argument to --msi-prop must not contain spaces: A B"),
            (["--msi-prop", "NAME"], "--msi-prop takes two arguments, the 2nd is missing"),
        ]
        for args, text in cases:
            with self.subTest(args=args):
                result, boxes = self.run_with_box(self.setup_exe, args)
                self.assertEqual(result.exit_code, 2, result.describe())
                self.assert_box(boxes[0], text, "error")
                self.assertEqual((result.stdout, result.stderr), (b"", b""))

    def test_silent_parse_errors_on_standard_error(self):
        cases = [
            (["--silent", "-q"], "QarnStub.exe: error: Unknown option: '-q'\n"),
            (["--silent", "B=2"], "QarnStub.exe: error: Invalid parameter: B=2\n"),
            (["-s", "--msi-prop", "NAME"], "QarnStub.exe: error: --msi-prop takes two arguments, the 2nd is missing\n"),
            (["-s", "--msi-prop", "A\tB", "x"],
             "QarnStub.exe: error: The first argument to --msi-prop must not contain spaces: A\tB\n"),
        ]
        for args, text in cases:
            with self.subTest(args=args):
                result = self.bed.run(self.stub, args, timeout=60)
                self.assertEqual(result.exit_code, 2, result.describe())
                self.assertEqual(result.stderr, crlf(text))
                self.assertEqual(result.stdout, b"")

    def test_silent_value_error_names_the_option(self):
        result = self.bed.run(self.stub, ["--silent", "--path"], timeout=60)
        self.assertEqual(result.exit_code, 2, result.describe())
        self.assertRegex(result.stderr, rb"^QarnStub\.exe: error: --path: .+\r\n$")


if __name__ == "__main__":
    unittest.main(verbosity=2)
