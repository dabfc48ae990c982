"""The fixture of the builder's tests: for each test a fresh directory that holds one package of
random bytes, product.msi, and the name of the installer to write there, setup.exe."""

import os
import tempfile
import unittest


class PackageDirTest(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        self.dir = self.tmp.name
        self.data = os.urandom(70000)
        self.pkg = os.path.join(self.dir, "product.msi")
        with open(self.pkg, "wb") as f:
            f.write(self.data)
        self.out = os.path.join(self.dir, "setup.exe")

    def tearDown(self):
        self.tmp.cleanup()
