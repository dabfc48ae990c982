#!/usr/bin/env python3
"""DLL planting: look-alikes of the lazily bound system libraries (each leaves
"<its path>.loaded" when any process loads it) placed beside the program and in its current
directory are never loaded by the lazy import tables, which take the system directory's copies.

Under Wine a planted file is a candidate at all only when the load order puts native DLLs
first, so every run here sets that order; the control run of the same program loading the
names bare (LoadLibraryW("msi.dll")) shows that the planted copies are then really picked up.

An application manifest planted beside the program can declare any system library's name a
file of the program's own assembly, in the program's directory. A system library is then
still taken from the system directory, also when that directory lies inside the Windows
directory (C:\\Windows\\Temp\\..., two path levels shared with the system directory)."""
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


PLANTED_MANIFEST = """<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<assembly xmlns="urn:schemas-microsoft-com:asm.v1" manifestVersion="1.0">
  <assemblyIdentity type="win32" name="Quarnell.Planted" version="1.0.0.0" processorArchitecture="x86"/>
  <file name="version.dll"/>
</assembly>
"""


class PlantedManifestTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.bed = winebed.WineBed.from_env()
        cls.planted = os.path.join(cls.bed.build_dir, "startup-plant", "version.dll")
        if not os.path.exists(cls.planted):
            raise winebed.WineBedError("planted version.dll is not built in %s" % os.path.dirname(cls.planted))

    def setUp(self):
        name = "qarn-manifest-%d-%s" % (os.getpid(), self.id().rsplit(".", 1)[-1])
        self.win_dir = "C:\\windows\\temp\\" + name
        self.app_dir = os.path.join(self.bed.drive_c("64"), "windows", "temp", name)
        shutil.rmtree(self.app_dir, ignore_errors=True)
        os.makedirs(self.app_dir)
        self.addCleanup(shutil.rmtree, self.app_dir, True)
        shutil.copy(self.bed.exe("StartupProbe.exe"), self.app_dir)
        shutil.copy(self.planted, self.app_dir)
        with open(os.path.join(self.app_dir, "StartupProbe.exe.manifest"), "w") as manifest:
            manifest.write(PLANTED_MANIFEST)

    def run_probe(self, args):
        env = self.bed.env()
        env["WINEDLLOVERRIDES"] = winebed.DLL_OVERRIDES + ";version=n,b"
        done = subprocess.run([self.bed.cfg.wine, self.win_dir + "\\StartupProbe.exe"] + list(args),
                              cwd=self.app_dir, env=env, stdin=subprocess.DEVNULL, capture_output=True, timeout=120)
        return winebed.RunResult(done.returncode, done.stdout, done.stderr, False, done.returncode)

    def test_system_library_ignores_the_redirection_into_the_program_directory(self):
        result = self.run_probe(["syslib", "version.dll"])
        self.assertEqual(result.exit_code, 0, result.describe())
        values = winebed.parse_key_values(result.stdout)
        self.assertEqual(values.get("open"), "0", result.describe())
        self.assertEqual(values.get("module", "").lower(), "c:\\windows\\system32\\version.dll", result.describe())
        self.assertNotIn("version.dll.loaded", os.listdir(self.app_dir), result.describe())

    def test_the_planted_manifest_is_in_force(self):
        """The control: a load by bare name follows the manifest to the planted copy."""
        result = self.run_probe(["loadbare", "version.dll"])
        self.assertEqual(result.exit_code, 0, result.describe())
        self.assertIn("version.dll.loaded", os.listdir(self.app_dir), result.describe())


if __name__ == "__main__":
    unittest.main()
