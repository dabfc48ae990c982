#!/usr/bin/env python3
"""DLL planting: look-alikes of the lazily bound system libraries (each leaves
"<its path>.loaded" when any process loads it) placed beside the program and in its current
directory are never loaded by the lazy import tables, which take the system directory's copies.

Under Wine a planted file is a candidate at all only when the load order puts native DLLs
first, so every run here sets that order; the control run of the same program loading the
names bare (LoadLibraryW("msi.dll")) shows that the planted copies are then really picked up."""
import os
import shutil
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools", "winebed"))
import winebed  # noqa: E402

LIBRARIES = ("msi", "crypt32", "ws2_32", "user32", "shell32")
NATIVE_FIRST = winebed.DLL_OVERRIDES + ";" + ",".join(LIBRARIES) + "=n,b"


class DllPlantingTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.bed = winebed.WineBed.from_env()
        cls.probe = cls.bed.exe("StartupProbe.exe")
        cls.plant_dir = os.path.join(cls.bed.build_dir, "startup-plant")
        for lib in LIBRARIES:
            if not os.path.exists(os.path.join(cls.plant_dir, lib + ".dll")):
                raise winebed.WineBedError("planted %s.dll is not built in %s" % (lib, cls.plant_dir))

    def setUp(self):
        root = self.bed.scratch_dir("planting")
        self.app_dir = os.path.join(root, "app")
        self.cwd_dir = os.path.join(root, "cwd")
        self.clean_dir = os.path.join(root, "clean")
        for directory in (self.app_dir, self.cwd_dir, self.clean_dir):
            os.makedirs(directory)
        shutil.copy(self.probe, self.app_dir)
        shutil.copy(self.probe, self.clean_dir)
        for directory in (self.app_dir, self.cwd_dir):
            for lib in LIBRARIES:
                shutil.copy(os.path.join(self.plant_dir, lib + ".dll"), directory)

    def markers(self):
        return sorted(name for directory in (self.app_dir, self.cwd_dir)
                      for name in os.listdir(directory) if name.endswith(".loaded"))

    def run_in(self, exe_dir, args):
        """Runs the probe with the current directory holding planted copies. Wine takes the
        load order from its own environment when it starts, so this runs wine directly (the
        probe's exit codes fit in 8 bits)."""
        env = self.bed.env()
        env["WINEDLLOVERRIDES"] = NATIVE_FIRST
        exe = os.path.join(exe_dir, os.path.basename(self.probe))
        done = subprocess.run([self.bed.cfg.wine, exe] + list(args), cwd=self.cwd_dir, env=env,
                              stdin=subprocess.DEVNULL, capture_output=True, timeout=120)
        return winebed.RunResult(done.returncode, done.stdout, done.stderr, False, done.returncode)

    def test_lazy_binding_never_loads_planted_copies(self):
        for exe_dir in (self.app_dir, self.clean_dir):  # planted beside it and in the current directory
            result = self.run_in(exe_dir, ["lazy"])
            self.assertEqual(result.exit_code, 0, result.describe())
            self.assertEqual(self.markers(), [], result.describe())
            values = winebed.parse_key_values(result.stdout)
            for lib in LIBRARIES:
                self.assertRegex(values["module." + lib].lower(), r"^c:\\windows\\system32\\%s\.dll$" % lib)

    def test_bare_name_load_picks_up_the_planted_copy(self):
        for lib in LIBRARIES:
            result = self.run_in(self.app_dir, ["loadbare", lib + ".dll"])
            self.assertEqual(result.exit_code, 0, result.describe())
            self.assertIn(lib + ".dll.loaded", os.listdir(self.app_dir), result.describe())


if __name__ == "__main__":
    unittest.main()
