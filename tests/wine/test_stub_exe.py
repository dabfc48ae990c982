"""The installer executable as built: its PE image (32-bit x86, windowed, imports from
KERNEL32.dll and ntdll.dll only: no C run-time library), and its full exit code read inside
Wine: an installer made from it with the reboot sample package returns 3010 (Wine alone would
hand on only 0xc2)."""
# winebed-lock: installer-mutex
import re
import subprocess
import sys
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[2] / "tools" / "winebed"))
sys.path.insert(0, str(Path(__file__).resolve().parent))
import test_e2e_support as e2e  # noqa: E402
import winebed  # noqa: E402

ALLOWED_IMPORTS = {"kernel32.dll", "ntdll.dll"}
SOURCE_ROOT = Path(__file__).resolve().parents[2]
# A "%R" directive as the format engine parses it: flags, width, precision, size, then 'R' and
# the type name ("%R[" named types are the dispatcher's own and always there).
RUNTIME_DIRECTIVE = re.compile(rb"%[-+ #0'*.0-9]*(?:hh|h|ll|l|L|q|I64|I32|I|j|t|z)?R([A-Za-z][A-Za-z0-9_]*)")
ERROR_SUCCESS_REBOOT_REQUIRED = 3010


class StubExeTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.e2e = e2e.E2EBed("stub")
        cls.bed = cls.e2e.bed
        cls.stub = cls.bed.exe("QarnStub.exe")

    def test_pe_image(self):
        dump = subprocess.run([self.bed.cfg.objdump, "-p", self.stub], check=True, capture_output=True,
                              text=True).stdout
        self.assertIn("file format pei-i386", dump)
        self.assertRegex(dump, r"(?m)^Magic\s+010b\s+\(PE32\)")
        self.assertRegex(dump, r"(?m)^Subsystem\s+00000002\s+\(Windows GUI\)")
        imports = re.findall(r"(?m)^\s*DLL Name: (\S+)", dump)
        self.assertIn("kernel32.dll", [name.lower() for name in imports])
        runtime = [n for n in imports if re.match(r"(?i)(msvc|ucrt|api-ms-|libgcc|libstdc|libwinpthread)", n)]
        self.assertEqual(runtime, [], "the product must not import a run-time library")
        self.assertEqual(sorted({n.lower() for n in imports} - ALLOWED_IMPORTS), [],
                         "imports beyond KERNEL32.dll and ntdll.dll: %s" % imports)

    def test_every_runtime_directive_of_the_image_is_carried(self):
        """The stub carries only the "%R" families its own table names; every directive in its
        texts must be one of them (a type name one of the sized integers or the boolean)."""
        families = (SOURCE_ROOT / "Installer/win/Stub/QarnStubFormatFamilies.cpp").read_text()
        carried = dict(re.findall(r'\{\s*"(\w+)",\s*(\w+)\s*\}', families))
        types = (SOURCE_ROOT / "Runtime/common/string/format-rt-types.h").read_text()
        sized_table = types[types.index("g_aSizedTypes[]"):types.index("g_aNumberTypes[]")]
        sized_types = re.findall(r'\{\s*"(\w+)"', sized_table)
        self.assertIn("U32", sized_types)
        with open(self.stub, "rb") as f:
            image = f.read()
        directives = sorted({m.group(1).decode() for m in RUNTIME_DIRECTIVE.finditer(image)})
        self.assertIn("rc", directives)
        for name in directives:
            with self.subTest(directive=name):
                family = next((f for letters, f in carried.items() if name[0] in letters), None)
                self.assertIsNotNone(family, "no family for %%R%s in the stub's table" % name)
                if family == "rtFmtRtSizedTypes":
                    self.assertTrue(any(name.startswith(t) for t in sized_types),
                                    "%%R%s is not a sized integer or the boolean" % name)

    def test_reboot_exit_code_is_read_in_full(self):
        package = self.e2e.shared("sample-reboot.msi")
        result = self.bed.run(self.e2e.shared("reboot-setup.exe"), ["--silent", "--no-silent-cert"], timeout=120)
        try:
            self.assertEqual(result.exit_code, ERROR_SUCCESS_REBOOT_REQUIRED, result.describe())
        finally:
            removed = self.bed.run("C:\\windows\\syswow64\\msiexec.exe",
                                   cmdline='msiexec.exe /x "%s" /qn' % winebed.windows_path(package), timeout=120)
            self.assertEqual(removed.exit_code, 0, "uninstalling the reboot sample: " + removed.describe())


if __name__ == "__main__":
    unittest.main(verbosity=2)
