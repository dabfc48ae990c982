"""A ".custom" directory beside the installer, end to end: an installing run copies the whole
tree into the extraction directory before the packages are installed; the clean-up removes
only empty directories, so the copy stays and with it the extraction directory. A ".custom"
file counts as absent, and an extract-only run never copies."""
# winebed-lock: wine-msi
# winebed-lock: installer-mutex
import filecmp
import os
import shutil
import sys
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
import test_e2e_support as e2e  # noqa: E402

TREE = {
    "readme.txt": b"custom files for the packages\r\n",
    os.path.join("sub", "data.bin"): bytes(range(256)) * 300,
    os.path.join("sub", "deeper", "empty.txt"): b"",
    "name with spaces \u00e4.txt": b"x",
}


class CustomDirTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.e2e = e2e.E2EBed("custom")
        cls.main = cls.e2e.product("Custom", 31)
        cls.built = cls.e2e.installer("custom-setup.exe", ["any:" + cls.main.msi])

    def tearDown(self):
        self.assertIn(self.e2e.uninstall(self.main), (0, 1605))

    def app_dir(self, custom):
        """A directory with the installer and, beside it, CUSTOM: a dict (tree), b"" (a file) or None."""
        app = self.e2e.temp_dir("app")
        exe = os.path.join(app, "setup.exe")
        shutil.copyfile(self.built, exe)
        if isinstance(custom, dict):
            for rel, data in custom.items():
                path = os.path.join(app, ".custom", rel)
                os.makedirs(os.path.dirname(path), exist_ok=True)
                with open(path, "wb") as f:
                    f.write(data)
        elif custom is not None:
            with open(os.path.join(app, ".custom"), "wb") as f:
                f.write(custom)
        return app, exe

    def test_tree_is_copied_into_the_extraction_directory_and_stays(self):
        app, exe = self.app_dir(TREE)
        temp = self.e2e.temp_dir()
        result = self.e2e.run(exe, ["--silent", "--no-silent-cert"], temp)
        self.assertEqual(result.exit_code, 0, result.describe())
        self.assertEqual(result.stderr, b"", "the directories that stay are given up silently\n" + result.describe())
        self.assertTrue(self.e2e.is_installed(self.main), "the packages are installed after the copy")
        extraction = os.listdir(temp)
        self.assertEqual(len(extraction), 1, extraction)
        self.assertRegex(extraction[0], e2e.EXTRACT_NAME)
        copied = os.path.join(temp, extraction[0], ".custom")
        self.assertEqual(os.listdir(os.path.join(temp, extraction[0])), [".custom"],
                         "the package file is deleted, the copy stays")
        compare = filecmp.dircmp(os.path.join(app, ".custom"), copied)
        self.assertEqual(sorted(self.e2e.leftovers(copied)), sorted(self.e2e.leftovers(os.path.join(app, ".custom"))))
        for rel in TREE:
            self.assertTrue(filecmp.cmp(os.path.join(app, ".custom", rel), os.path.join(copied, rel), shallow=False),
                            rel)
        self.assertEqual(compare.diff_files, [])
        self.assertTrue(os.path.isdir(os.path.join(app, ".custom")), "the source stays as it was")

    def test_custom_file_counts_as_absent(self):
        _, exe = self.app_dir(b"not a directory")
        temp = self.e2e.temp_dir()
        result = self.e2e.run(exe, ["--silent", "--no-silent-cert"], temp)
        self.assertEqual(result.exit_code, 0, result.describe())
        self.assertTrue(self.e2e.is_installed(self.main))
        self.assertEqual(self.e2e.leftovers(temp), [], "nothing copied, so everything is removed")

    def test_extract_only_never_copies(self):
        _, exe = self.app_dir(TREE)
        target = os.path.join(self.e2e.temp_dir("extract"), "out")
        result = self.e2e.run(exe, ["--silent", "--extract", "--path", e2e.winebed.windows_path(target)],
                              self.e2e.temp_dir())
        self.assertEqual(result.exit_code, 0, result.describe())
        self.assertEqual(os.listdir(target), ["e2e-Custom.msi"])
        self.assertFalse(self.e2e.is_installed(self.main))


if __name__ == "__main__":
    unittest.main(verbosity=2)
