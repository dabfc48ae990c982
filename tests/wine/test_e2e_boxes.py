"""Interactive runs end to end, through the message-box probe: a failed installation ends in one
error box titled "Quarnell Installer" with the system's text (after the Windows Installer's own
box), a reboot-required result in none, an extract-only run in an information box."""
# winebed-lock: wine-msi
# winebed-lock: installer-mutex
import os
import re
import sys
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
import test_e2e_support as e2e  # noqa: E402

# The title of the box in which Wine's Windows Installer shows a failed launch condition itself.
MSI_FAILURE_TITLE = "Install Failed"


class InteractiveBoxesTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.e2e = e2e.E2EBed("boxes")
        cls.bed = cls.e2e.bed
        cls.reboot_msi = cls.e2e.shared("sample-reboot.msi")
        cls.refused_exe = cls.e2e.shared("refused-setup.exe")
        cls.reboot_exe = cls.e2e.shared("reboot-setup.exe")

    def test_failed_installation_shows_one_error_box_with_the_system_text(self):
        temp = self.e2e.temp_dir()
        running = self.e2e.start(self.refused_exe, [], temp, timeout=90)
        msi_box = self.bed.probe(running, count=1, timeout=60, title=MSI_FAILURE_TITLE)
        ours = self.bed.probe(running, count=1, timeout=60)
        msi_result, our_result = msi_box.wait(), ours.wait()
        result = running.wait()
        self.assertIsNone(msi_result.error, "the Windows Installer's own box: %s" % msi_result)
        self.assertIsNone(our_result.error, our_result)
        box = our_result.boxes[0]
        self.assertEqual(box["title"], e2e.TITLE)
        self.assertEqual(box["icon"], "error")
        self.assertEqual(box["buttons"], ["OK"])
        match = re.match(r"^Installation failed! Error: (.+)$", box["text"], re.S)
        self.assertIsNotNone(match, box)
        self.assertNotRegex(match.group(1).strip(), r"^\d+$", "the system has a text for 1603")
        self.assertEqual(result.exit_code, 1, result.describe())
        self.assertEqual(result.stderr, b"", "an interactive run writes no error lines")
        self.assertEqual(self.e2e.leftovers(temp), [])

    def test_reboot_required_shows_no_box(self):
        temp = self.e2e.temp_dir()
        try:
            # A box would keep the run waiting until the time-out.
            result = self.e2e.run(self.reboot_exe, [], temp, timeout=60)
            self.assertEqual(result.exit_code, e2e.ERROR_SUCCESS_REBOOT_REQUIRED, result.describe())
            self.assertEqual(result.stdout, b"", "the reboot line is for silent runs only")
            self.assertEqual(self.e2e.leftovers(temp), [])
        finally:
            self.assertIn(self.e2e.uninstall_package(self.reboot_msi), (0, 3010))

    def test_extract_only_shows_an_information_box(self):
        target = os.path.join(self.e2e.temp_dir("extract"), "out")
        running = self.e2e.start(self.reboot_exe, ["--extract", "--path", e2e.winebed.windows_path(target)],
                                 self.e2e.temp_dir(), timeout=60)
        probe = self.bed.probe(running, count=1, timeout=30).wait()
        result = running.wait()
        self.assertIsNone(probe.error, probe)
        self.assertEqual(probe.boxes[0]["title"], e2e.TITLE)
        self.assertEqual(probe.boxes[0]["icon"], "information")
        self.assertEqual(probe.boxes[0]["text"], "Files were extracted to: " + e2e.winebed.windows_path(target))
        self.assertEqual(result.exit_code, 0, result.describe())
        self.assertEqual(os.listdir(target), ["sample-reboot.msi"])


if __name__ == "__main__":
    unittest.main(verbosity=2)
