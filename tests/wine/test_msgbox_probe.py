"""The message-box probe: it reads title, text, icon and buttons of the boxes a program shows and
presses OK, while the program runs under the launcher (boxdemo.exe: an error box, then an
information box, exit code 0x5100 + 16 * first result + second result)."""
import sys
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[2] / "tools" / "winebed"))
import winebed  # noqa: E402


class MessageBoxProbeTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.bed = winebed.WineBed.from_env()

    def test_reads_and_closes_both_boxes(self):
        for prefix in ("64", "32"):
            with self.subTest(prefix=prefix):
                running = self.bed.start(self.bed.exe("boxdemo.exe"), prefix=prefix, timeout=60)
                probe = self.bed.probe(running, count=2, timeout=30, prefix=prefix).wait()
                result = running.wait()
                self.assertIsNone(probe.error, probe)
                self.assertEqual(
                    [(b["title"], b["text"], b["icon"], b["buttons"]) for b in probe.boxes],
                    [("Quarnell Installer", "Installation failed: \u00c4rger \u20ac", "error", ["OK"]),
                     ("Quarnell Installer", "Installation finished.\nSecond line.", "information", ["OK"])])
                self.assertEqual(probe.boxes[0]["pid"], running.windows_pid())
                self.assertEqual(result.exit_code, 0x5111, "both boxes ended with IDOK: " + result.describe())

    def test_reports_a_time_out_when_no_box_comes(self):
        probe = self.bed.probe(title="Quarnell Installer (no such box)", timeout=0.5).wait()
        self.assertEqual(probe.boxes, [])
        self.assertEqual(probe.error, "timeout")


if __name__ == "__main__":
    unittest.main(verbosity=2)
