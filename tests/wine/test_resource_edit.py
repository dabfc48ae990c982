"""An installer after a resource editor: the platform's UpdateResourceW adds a resource to a
built installer (as release engineers add icons and version fields after the build), and the
installer still starts, knows its version and extracts its packages byte for byte. A built
installer given to the builder as its stub gives an installer with only the new packages."""
# winebed-lock: wine-msi
import os
import shutil
import sys
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from test_payload_support import Package, PayloadBed, listing, random_bytes, stdout_lines, winebed  # noqa: E402
sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "tools"))
from peresources import read_resources  # noqa: E402

RT_RCDATA = 10
RT_ICON = 3


class ResourceEditTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.pb = PayloadBed()
        cls.packages = [Package("any", "first.cab", random_bytes(70000, 31)), Package("any", "second.cab",
                                                                                      random_bytes(5, 32))]
        cls.exe = cls.pb.build(cls.packages, tag="resedit")

    def edited(self, tag, additions):
        """A copy of the installer with each (type, name, size) of ADDITIONS added by resedit."""
        exe = os.path.join(self.pb.scratch("resedit-" + tag), "setup.exe")
        shutil.copyfile(self.exe, exe)
        for kind, name, size in additions:
            result = self.pb.bed.run(self.pb.bed.exe("resedit.exe"),
                                     [winebed.windows_path(exe), str(kind), name, str(size)], timeout=60)
            self.assertEqual(result.exit_code, 0, result.describe())
        return exe

    def test_installer_extracts_after_a_resource_is_added(self):
        for tag, additions in (("4k", [(RT_RCDATA, "EXTRA", 4096)]),
                               ("small", [(RT_RCDATA, "NOTE", 10)]),
                               ("several", [(RT_ICON, "#7", 3000), (RT_RCDATA, "BIG", 300000)])):
            with self.subTest(added=tag):
                exe = self.edited(tag, additions)
                carried = read_resources(exe)
                for kind, name, size in additions:
                    key = (kind, int(name[1:]) if name.startswith("#") else name, 1033)
                    self.assertEqual(len(carried[key]), size, "the editor added the resource")
                self.assertEqual(carried[(RT_RCDATA, "BIN_00", 1033)], self.packages[0].data)
                temp = self.pb.scratch("resedit-%s-tmp" % tag)
                version = self.pb.run(exe, ["--silent", "--version"], temp)
                self.assertEqual((version.exit_code, stdout_lines(version)), (0, ["Version: 1.2.3r4"]),
                                 version.describe())
                target = os.path.join(temp, "out")
                result = self.pb.run(exe, ["--silent", "--extract", "--path", target], temp)
                self.assertEqual(result.exit_code, 0, result.describe())
                for package in self.packages:
                    with open(os.path.join(target, package.name), "rb") as f:
                        self.assertEqual(f.read(), package.data)

    def test_installer_rebuilt_from_an_installer_extracts_only_the_new_packages(self):
        package = Package("any", "only.cab", random_bytes(3000, 33))
        exe = self.pb.build([package], tag="rebuilt", stub=self.exe)
        self.assertEqual(sorted(n for t, n, _ in read_resources(exe) if t == RT_RCDATA),
                         ["BIN_00", "HDR_00", "MANIFEST", "PUBLISHER_CERT"])
        temp = self.pb.scratch("rebuilt-tmp")
        target = os.path.join(temp, "out")
        result = self.pb.run(exe, ["--silent", "--extract", "--path", target], temp)
        self.assertEqual(result.exit_code, 0, result.describe())
        self.assertEqual(listing(target), ["only.cab"])
        with open(os.path.join(target, "only.cab"), "rb") as f:
            self.assertEqual(f.read(), package.data)


if __name__ == "__main__":
    unittest.main(verbosity=2)
