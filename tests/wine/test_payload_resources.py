"""The payload resources as the installer reads them: manifest, headers "HDR_nn", package data;
which packages suit which host; broken payloads. Installers are built by tools/qarn-build from
generated packages; runs that must not install use --extract or .cab packages."""
# winebed-lock: wine-msi
import os
import sys
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from test_e2e_support import read_run_log  # noqa: E402
from test_payload_support import (RC_NO_DATA, RC_NOT_FOUND, Package, PayloadBed, listing,  # noqa: E402
                                  random_bytes, stderr_lines, stdout_lines, winebed)

HOSTS = {"64": 3, "32": 2}  # prefix -> the host's architecture value


class PayloadResourcesTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.pb = PayloadBed()

    def extract(self, exe, tag, prefix="64"):
        """--extract --path into a new directory; returns (result, directory)."""
        temp = self.pb.scratch(tag)
        target = os.path.join(temp, "out")
        result = self.pb.run(exe, ["--silent", "--extract", "--path", target], temp, prefix)
        return result, target

    def assert_files(self, directory, expected):
        self.assertEqual(listing(directory), sorted(expected))
        for name, data in expected.items():
            with open(os.path.join(directory, name), "rb") as f:
                self.assertEqual(f.read(), data, name)

    def test_headers_are_numbered_with_two_digits(self):
        packages = [Package("any", "p%02d.cab" % i, random_bytes(100 + i, i)) for i in range(13)]
        exe = self.pb.build(packages, tag="thirteen")
        result, target = self.extract(exe, "thirteen")
        self.assertEqual(result.exit_code, 0, result.describe())
        self.assertEqual(stdout_lines(result), ["Files were extracted to: " + winebed.windows_path(target)])
        self.assert_files(target, {p.name: p.data for p in packages})

    def test_missing_header_stops_at_its_index(self):
        packages = [Package("any", "p%02d.cab" % i, random_bytes(50, i)) for i in range(13)]
        exe = self.pb.build(packages, faults=["missing-header=12"], tag="missing12")
        result, target = self.extract(exe, "missing12")
        self.assertEqual(result.exit_code, 1, result.describe())
        self.assertEqual(stderr_lines(result),
                         ["setup.exe: error: Internal error: Could not find package header #12: " + RC_NOT_FOUND])
        # An extract-only run keeps what it wrote before the failure.
        self.assert_files(target, {p.name: p.data for p in packages[:12]})

    def test_short_header_is_used_and_empty_header_refused(self):
        data = random_bytes(3000, 7)
        # 40 bytes: architecture, the whole data resource name, 8 bytes of the file name.
        exe = self.pb.build([Package("any", "abcdefghij.cab", data)], faults=["short-header=0:40"], tag="short")
        result, target = self.extract(exe, "short")
        self.assertEqual(result.exit_code, 0, result.describe())
        self.assert_files(target, {"abcdefgh": data})

        exe = self.pb.build([Package("any", "a.cab", data)], faults=["short-header=0:0"], tag="empty-header")
        result, target = self.extract(exe, "empty-header")
        self.assertEqual(result.exit_code, 1, result.describe())
        self.assertEqual(stderr_lines(result),
                         ["setup.exe: error: Internal error: Could not find package header #0: " + RC_NO_DATA])

    def test_manifest_magic_is_not_checked(self):
        data = random_bytes(500, 8)
        exe = self.pb.build([Package("any", "a.cab", data)], faults=["magic=NotQarn"], tag="magic")
        result, target = self.extract(exe, "magic")
        self.assertEqual(result.exit_code, 0, result.describe())
        self.assert_files(target, {"a.cab": data})

    def test_extract_only_writes_every_architecture(self):
        packages = [Package(arch, "a%d.cab" % arch, random_bytes(200, arch)) for arch in range(5)]
        exe = self.pb.build(packages, tag="arch-extract")
        for prefix in HOSTS:
            with self.subTest(prefix=prefix):
                result, target = self.extract(exe, "arch-extract", prefix)
                self.assertEqual(result.exit_code, 0, result.describe())
                self.assert_files(target, {p.name: p.data for p in packages})

    def test_installing_run_uses_any_and_the_host_architecture_only(self):
        # Every package names a data resource that does not exist, so the first package the run
        # takes up fails and names its index; those before it were skipped. Nothing installs.
        cases = [  # architectures of packages #0.. -> index of the first one used, per host
            ([0, 4, 2, 3, 1], {"64": 3, "32": 2}),
            ([0, 4, 3, 1], {"64": 2, "32": 3}),
            ([2, 1], {"64": 1, "32": 0}),
        ]
        for archs, first_used in cases:
            packages = [Package(arch, "p%d.cab" % i, b"x") for i, arch in enumerate(archs)]
            faults = ["header-resource=%d:NONE_%d" % (i, i) for i in range(len(archs))]
            exe = self.pb.build(packages, faults=faults, tag="arch-install")
            for prefix, index in first_used.items():
                with self.subTest(archs=archs, prefix=prefix):
                    temp = self.pb.scratch("arch-install-tmp")
                    result = self.pb.run(exe, ["--silent", "--no-silent-cert"], temp, prefix)
                    self.assertEqual(result.exit_code, 1, result.describe())
                    self.assertEqual(stderr_lines(result), [
                        "error: #%d: Failed to locate resource 'NONE_%d': %s" % (index, index, RC_NOT_FOUND),
                        "setup.exe: error: Error extracting package #%d (p%d.cab): %s" % (index, index, RC_NOT_FOUND)])
                    self.assertEqual(listing(temp), [], "the clean-up left something")

    def test_installing_run_of_cabinets_on_both_hosts(self):
        packages = [Package(arch, "a%d.cab" % arch, random_bytes(70000, arch)) for arch in range(5)]
        exe = self.pb.build(packages, tag="arch-all")
        for prefix in HOSTS:
            with self.subTest(prefix=prefix):
                temp = self.pb.scratch("arch-all-tmp")
                result = self.pb.run(exe, ["--silent", "--no-silent-cert"], temp, prefix)
                self.assertEqual(result.exit_code, 0, result.describe())
                self.assertEqual(result.stderr, b"")
                self.assertEqual(listing(temp), [])

    def test_broken_payloads_fail_and_leave_nothing(self):
        package = Package("any", "a.cab", random_bytes(5000, 9))
        cases = [
            (["no-manifest"], ["setup.exe: error: Internal package error: Manifest not found (%s)" % RC_NOT_FOUND]),
            (["manifest-count=2"], ["setup.exe: error: Internal error: Could not find package header #1: "
                                    + RC_NOT_FOUND]),
            (["header-resource=0:BIN_77"], [
                "error: #0: Failed to locate resource 'BIN_77': " + RC_NOT_FOUND,
                "setup.exe: error: Error extracting package #0 (a.cab): " + RC_NOT_FOUND]),
            # Records too short to hold what is read from them, and names no file can have.
            (["short-manifest=1"], ["setup.exe: error: Internal package error: The manifest 'MANIFEST' holds 1 bytes, "
                                    "too few for its package count (a manifest has 16)."]),
            (["short-manifest=15"], ["setup.exe: error: Internal package error: The manifest 'MANIFEST' holds 15 bytes, "
                                     "too few for its package count (a manifest has 16)."]),
            (["short-header=0:3"], ["setup.exe: error: Internal package error: The package header 'HDR_00' names no "
                                    "data resource."]),
            (["short-header=0:32"], ["setup.exe: error: Internal package error: The package header 'HDR_00' names the "
                                     "file '': it names no file."]),
            (["header-file=0:a.cab:ads"], ["setup.exe: error: Internal package error: The package header 'HDR_00' names "
                                           "the file 'a.cab:ads': it holds U+003A, which Windows does not allow in "
                                           "file names."]),
            (["header-file=0:..\\a.cab"], ["setup.exe: error: Internal package error: The package header 'HDR_00' "
                                           "names the file '..\\a.cab': it holds a directory separator and would "
                                           "leave the extraction directory."]),
            # (The console's code page has no U+202E: it shows as '?'.)
            (["header-file=0:b\u202egpj.cab"], ["setup.exe: error: Internal package error: The package header 'HDR_00' "
                                               "names the file 'b?gpj.cab': it holds the bidirectional control "
                                               "character U+202E, which makes it display as another name."]),
            (["header-file=0:CONOUT$.cab"], ["setup.exe: error: Internal package error: The package header 'HDR_00' "
                                             "names the file 'CONOUT$.cab': it is a device, which Windows opens "
                                             "instead of a file."]),
        ]
        for faults, lines in cases:
            with self.subTest(faults=faults):
                exe = self.pb.build([package], faults=faults, tag="broken")
                temp = self.pb.scratch("broken-tmp")
                result = self.pb.run(exe, ["--silent", "--no-silent-cert"], temp)
                self.assertEqual(result.exit_code, 1, result.describe())
                self.assertEqual(stderr_lines(result), lines)
                self.assertEqual(listing(temp), [], "the run left something behind")

    def test_no_package_and_no_host_are_the_publishers_choice_and_logged(self):
        # A manifest that counts 0, and a package whose architecture matches no host: the run
        # does nothing and succeeds, and its log says why.
        cases = [
            ([Package("any", "a.cab", b"abc")], ["manifest-count=0"],
             "The installer carries no package: its manifest counts 0."),
            ([Package(7, "a.cab", b"abc")], [], 'package "a.cab" (architecture 7): skipped: its architecture matches no host'),
        ]
        for packages, faults, line in cases:
            with self.subTest(faults=faults):
                exe = self.pb.build(packages, faults=faults, tag="nothing")
                temp = self.pb.scratch("nothing-tmp")
                log = os.path.join(self.pb.scratch("nothing-log"), "run.log")
                result = self.pb.run(exe, ["--silent", "--no-silent-cert", "--log-file", winebed.windows_path(log)],
                                     temp)
                self.assertEqual(result.exit_code, 0, result.describe())
                self.assertEqual((result.stdout, result.stderr), (b"", b""))
                self.assertEqual(listing(temp), [])
                texts = read_run_log(log)
                self.assertEqual(texts[1:], [line, "Exit code: 0"])

    def test_missing_manifest_in_an_interactive_run_shows_one_error_box(self):
        exe = self.pb.build([Package("any", "a.cab", b"abc")], faults=["no-manifest"], tag="box")
        temp = self.pb.scratch("box-tmp")
        running = self.pb.start(exe, [], temp)
        probe = self.pb.bed.probe(running, count=1, timeout=30).wait()
        result = running.wait()
        self.assertIsNone(probe.error, probe)
        self.assertEqual([(b["text"], b["icon"]) for b in probe.boxes],
                         [("Internal package error: Manifest not found (%s)" % RC_NOT_FOUND, "error")])
        self.assertEqual(result.exit_code, 1, result.describe())
        self.assertEqual(listing(temp), [])

    def test_empty_package_fails_after_its_file_was_created(self):
        exe = self.pb.build([Package("any", "empty.cab", b"")], tag="size0")
        lines = ["error: #0: Failed to locate resource 'BIN_00': " + RC_NO_DATA,
                 "setup.exe: error: Error extracting package #0 (empty.cab): " + RC_NO_DATA]
        temp = self.pb.scratch("size0-tmp")
        result = self.pb.run(exe, ["--silent", "--no-silent-cert"], temp)
        self.assertEqual(result.exit_code, 1, result.describe())
        self.assertEqual(stderr_lines(result), lines)
        self.assertEqual(listing(temp), [], "the clean-up must remove the file created for it")
        # An extract-only run shows the file that was created (and keeps it).
        result, target = self.extract(exe, "size0-extract")
        self.assertEqual(result.exit_code, 1, result.describe())
        self.assertEqual(stderr_lines(result), lines)
        self.assert_files(target, {"empty.cab": b""})


if __name__ == "__main__":
    unittest.main(verbosity=2)
