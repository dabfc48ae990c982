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
directory (C:\\Windows\\Temp\\..., two path levels shared with the system directory).

The system loader itself follows such a manifest for the system libraries' own imports (MSI.DLL,
CRYPT32.DLL and SHELL32.DLL pull in version.dll) unless the program embeds an application
manifest of its own. An installer as the builder makes it (with an embedded manifest) runs a
real silent installation beside a planted manifest and look-alike and never loads the
look-alike; the same installer with its embedded manifest cut out of the resource directory
loads it and fails."""
# winebed-lock: wine-msi
# winebed-lock: installer-mutex
import ntpath
import os
import re
import shutil
import struct
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools", "winebed"))
import test_e2e_support as e2e  # noqa: E402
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


RT_MANIFEST = 24


def without_embedded_manifest(path):
    """Removes the RT_MANIFEST entry from the root of a PE32 file's resource directory, so that
    the loader finds no embedded manifest; everything else stays byte for byte."""
    with open(path, "rb") as f:
        image = bytearray(f.read())
    pe = struct.unpack_from("<I", image, 0x3C)[0]
    sections, optional_size = struct.unpack_from("<H12xH", image, pe + 6)
    optional = pe + 24
    if struct.unpack_from("<H", image, optional)[0] != 0x10B:
        raise ValueError("%s is not a PE32 file" % path)
    resources_rva = struct.unpack_from("<I", image, optional + 96 + 2 * 8)[0]  # data directory 2
    root = None
    for i in range(sections):
        header = optional + optional_size + 40 * i
        virtual_size, rva, raw_size, raw_offset = struct.unpack_from("<IIII", image, header + 8)
        if rva <= resources_rva < rva + max(virtual_size, raw_size):
            root = raw_offset + resources_rva - rva
    if root is None:
        raise ValueError("%s has no resource section" % path)
    named, ids = struct.unpack_from("<HH", image, root + 12)
    first, end = root + 16 + 8 * named, root + 16 + 8 * (named + ids)
    for entry in range(first, end, 8):
        if struct.unpack_from("<I", image, entry)[0] == RT_MANIFEST:
            image[entry:end] = image[entry + 8:end] + bytes(8)
            struct.pack_into("<H", image, root + 14, ids - 1)
            with open(path, "wb") as f:
                f.write(image)
            return
    raise ValueError("%s embeds no application manifest" % path)


LOADED = re.compile(r':trace:loaddll:build_module Loaded L"(.*?)" at [0-9A-Fa-f]+: (native|builtin)')


class PlantedManifestInstallTest(unittest.TestCase):
    """A silent installation run from a directory holding "setup.exe.manifest" (version.dll
    declared a file of the program's own assembly) and a look-alike version.dll."""

    @classmethod
    def setUpClass(cls):
        cls.e2e = e2e.E2EBed("planting")
        cls.bed = cls.e2e.bed
        cls.planted = os.path.join(cls.bed.build_dir, "startup-plant", "version.dll")
        if not os.path.exists(cls.planted):
            raise winebed.WineBedError("planted version.dll is not built in %s" % os.path.dirname(cls.planted))
        cls.product = cls.e2e.product("Planting", 81)
        cls.exe = cls.e2e.installer("setup.exe", ["any:" + cls.product.msi])

    def setUp(self):
        self.app_dir = self.bed.scratch_dir("planted-manifest")
        self.setup_exe = os.path.join(self.app_dir, "setup.exe")
        shutil.copy(self.exe, self.setup_exe)
        shutil.copy(self.planted, self.app_dir)
        with open(self.setup_exe + ".manifest", "w") as manifest:
            manifest.write(PLANTED_MANIFEST)

    def tearDown(self):
        self.e2e.remove_trusted_publisher_store()
        self.assertIn(self.e2e.uninstall(self.product), (0, 1605))

    def run_setup(self):
        """A silent run that also adds the embedded certificate to "TrustedPublisher". Native
        DLLs come first, as on Windows; Wine's debugger stays off, so a failed lazy binding ends
        the process at once; the loader traces every library it maps. The load order applies
        from the start of the process, so this runs wine directly: an 8-bit exit code, and the
        outputs go to files, which a lingering Windows Installer process cannot hold open."""
        env = self.bed.env()
        env["WINEDLLOVERRIDES"] = winebed.DLL_OVERRIDES + ";version=n,b;winedbg.exe=d"
        env["WINEDEBUG"] = "-all,+loaddll"
        temp_env, unset = e2e.temp_env(self.e2e.temp_dir())
        env.update(temp_env)
        for name in unset:
            env.pop(name, None)
        outputs = self.bed.scratch_dir("planted-manifest-output")
        out_path, err_path = os.path.join(outputs, "stdout"), os.path.join(outputs, "stderr")
        with open(out_path, "wb") as out, open(err_path, "wb") as err:
            done = subprocess.run([self.bed.cfg.wine, self.setup_exe, "--silent"], cwd=self.app_dir, env=env,
                                  stdin=subprocess.DEVNULL, stdout=out, stderr=err, timeout=120)
        with open(out_path, "rb") as out, open(err_path, "rb") as err:
            result = winebed.RunResult(done.returncode, out.read(), err.read(), False, done.returncode)
        loaded = {}
        for escaped, kind in LOADED.findall(e2e.text(result.stderr)):
            path = escaped.replace("\\\\", "\\").lower()
            loaded.setdefault(ntpath.basename(path), set()).add((path, kind))
        return result, loaded

    def test_the_embedded_manifest_keeps_the_planted_one_out(self):
        result, loaded = self.run_setup()
        self.assertEqual(result.exit_code, 0, result.describe())
        self.assertNotIn("version.dll.loaded", os.listdir(self.app_dir), result.describe())
        for lib in ("msi.dll", "crypt32.dll", "shell32.dll", "version.dll"):
            self.assertEqual(loaded.get(lib), {("c:\\windows\\system32\\" + lib, "builtin")},
                             "%s from the system directory only\n%s" % (lib, result.describe()))
        self.assertTrue(self.e2e.is_installed(self.product), result.describe())
        self.assertEqual(self.e2e.stored_certificates(), [self.e2e.cert_thumbprint()], result.describe())

    def test_without_an_embedded_manifest_the_planted_one_wins(self):
        """The control: the same installer without its RT_MANIFEST resource."""
        without_embedded_manifest(self.setup_exe)
        result, loaded = self.run_setup()
        self.assertIn("version.dll.loaded", os.listdir(self.app_dir), result.describe())
        self.assertIn(((winebed.windows_path(self.app_dir) + "\\version.dll").lower(), "native"),
                      loaded.get("version.dll", set()), result.describe())
        self.assertNotEqual(result.exit_code, 0, result.describe())
        self.assertFalse(self.e2e.is_installed(self.product), result.describe())


if __name__ == "__main__":
    unittest.main()
