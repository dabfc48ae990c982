"""A signed installer end to end, in the 64-bit prefix: signed by the builder with the test
certificate (given as PEM certificate and key, no --cert), it still extracts its package byte for
byte, installs it, and puts the signing certificate into TrustedPublisher."""
# winebed-lock: wine-msi
# winebed-lock: installer-mutex
import filecmp
import os
import sys
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
import test_e2e_support as e2e  # noqa: E402


class SignedInstallerTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.e2e = e2e.E2EBed("signed")
        cls.main = cls.e2e.product("Signed", 71)
        certs = os.path.join(cls.e2e.bed.build_dir, "certs")
        cls.exe = cls.e2e.installer("signed-setup.exe", ["any:" + cls.main.msi], options=[
            "--sign-cert", os.path.join(certs, "test-publisher.pem"),
            "--sign-key", os.path.join(certs, "test-publisher.key")])

    def setUp(self):
        self.e2e.remove_trusted_publisher_store()

    def tearDown(self):
        self.e2e.remove_trusted_publisher_store()
        self.assertIn(self.e2e.uninstall(self.main), (0, 1605))

    def test_extracts_the_package_byte_for_byte(self):
        temp = self.e2e.temp_dir()
        target = os.path.join(temp, "out")
        result = self.e2e.run(self.exe, ["--silent", "--extract", "--path", e2e.winebed.windows_path(target)], temp)
        self.assertEqual(result.exit_code, 0, result.describe())
        extracted = os.path.join(target, os.path.basename(self.main.msi))
        self.assertTrue(filecmp.cmp(extracted, self.main.msi, shallow=False), "the signature leaves the payload as it is")

    def test_installs_and_trusts_the_signing_certificate(self):
        temp = self.e2e.temp_dir()
        result = self.e2e.run(self.exe, ["--silent"], temp)
        self.assertEqual(result.exit_code, 0, result.describe())
        self.assertTrue(self.e2e.is_installed(self.main))
        self.assertEqual(self.e2e.stored_certificates(), [self.e2e.cert_thumbprint()],
                         "without --cert the signing certificate is the embedded one")
        self.assertEqual(self.e2e.leftovers(temp), [])


if __name__ == "__main__":
    unittest.main(verbosity=2)
