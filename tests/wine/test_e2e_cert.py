"""The publisher certificate end to end, in the 64-bit prefix: a silent installation puts the
installer's embedded certificate into the local machine's TrustedPublisher store (creating the
store when it is missing) and replaces it on a second run; --no-silent-cert and interactive
runs leave the store alone; a certificate that does not parse prevents every installation."""
# winebed-lock: wine-msi
# winebed-lock: installer-mutex
import os
import sys
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
import test_e2e_support as e2e  # noqa: E402


class CertificateTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.e2e = e2e.E2EBed("cert")
        cls.main = cls.e2e.product("Cert", 21)
        cls.exe = cls.e2e.installer("cert-setup.exe", ["any:" + cls.main.msi])
        cls.bad_cert_exe = cls.e2e.installer("bad-cert-setup.exe", ["any:" + cls.main.msi], faults=["bad-cert"])
        cls.thumbprint = cls.e2e.cert_thumbprint()

    def setUp(self):
        self.e2e.remove_trusted_publisher_store()
        self.assertEqual(self.e2e.stored_certificates(), [])

    def tearDown(self):
        self.e2e.remove_trusted_publisher_store()
        self.assertIn(self.e2e.uninstall(self.main), (0, 1605))

    def test_added_once_and_replaced_on_a_second_run(self):
        temp = self.e2e.temp_dir()
        result = self.e2e.run(self.exe, ["--silent"], temp)
        self.assertEqual(result.exit_code, 0, result.describe())
        self.assertEqual(result.stderr, b"", result.describe())
        self.assertEqual(self.e2e.stored_certificates(), [self.thumbprint],
                         "the missing store is created and holds the certificate once")
        blob = self.e2e.stored_blob(self.thumbprint)
        self.assertIsNotNone(blob)
        self.assertIn(self.e2e.cert_der(), blob, "the stored entry carries the embedded certificate")
        self.assertTrue(self.e2e.is_installed(self.main))

        # The stored copy is written again: take its data away, and the second run restores it.
        self.e2e.bed.wine(["reg", "delete", e2e.CERT_KEY + "\\" + self.thumbprint, "/v", "Blob", "/f"])
        self.assertIsNone(self.e2e.stored_blob(self.thumbprint))
        result = self.e2e.run(self.exe, ["--silent"], temp)
        self.assertEqual(result.exit_code, 0, result.describe())
        self.assertEqual(self.e2e.stored_certificates(), [self.thumbprint], "still one copy")
        self.assertIn(self.e2e.cert_der(), self.e2e.stored_blob(self.thumbprint) or b"")
        self.assertEqual(self.e2e.leftovers(temp), [])

    def test_no_silent_cert_installs_without_the_certificate(self):
        result = self.e2e.run(self.exe, ["--silent", "--no-silent-cert"], self.e2e.temp_dir())
        self.assertEqual(result.exit_code, 0, result.describe())
        self.assertTrue(self.e2e.is_installed(self.main))
        self.assertEqual(self.e2e.stored_certificates(), [])

    def test_interactive_install_does_not_add_the_certificate(self):
        # A successful installation with the Windows Installer's full interface shows no box of
        # ours, so the run ends by itself.
        result = self.e2e.run(self.exe, [], self.e2e.temp_dir())
        self.assertEqual(result.exit_code, 0, result.describe())
        self.assertTrue(self.e2e.is_installed(self.main))
        self.assertEqual(self.e2e.stored_certificates(), [])

    def test_certificate_that_does_not_parse_prevents_the_installation(self):
        temp = self.e2e.temp_dir()
        result = self.e2e.run(self.bad_cert_exe, ["--silent"], temp)
        self.assertEqual(result.exit_code, 1, result.describe())
        lines = e2e.text(result.stderr).splitlines()
        self.assertEqual(len(lines), 2, result.describe())
        self.assertRegex(lines[0], r"^bad-cert-setup\.exe: error: Unable to get certificate context: -?\d+$")
        self.assertNotRegex(lines[0], r": 0$", "the Windows error code of the failed parse")
        self.assertEqual(lines[1], "bad-cert-setup.exe: error: Failed to add our certificate(s) to trusted publisher store.")
        self.assertFalse(self.e2e.is_installed(self.main), "no package is installed after a certificate failure")
        self.assertEqual(self.e2e.stored_certificates(), [])
        self.assertEqual(self.e2e.leftovers(temp), [], "the clean-up still runs")


if __name__ == "__main__":
    unittest.main(verbosity=2)
