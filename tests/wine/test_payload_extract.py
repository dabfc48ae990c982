"""Where and under which names the packages are written: --extract into the temporary directory
itself or into --path (created when missing), the information message, names that do not fit,
and the unique names of an installing run (seen while the test build of the stub pauses)."""
# winebed-lock: wine-msi
import os
import re
import sys
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from test_payload_support import (Package, PayloadBed, listing, random_bytes, stderr_lines,  # noqa: E402
                                  stdout_lines, touch, wait_for_file, winebed)

PATH_BUFFER = 4100  # bytes of a path buffer, terminator included
UNIQUE_NAME = r"[^\\/]{24}"


def deep_directory(base: str, windows_length: int) -> str:
    """A directory below BASE whose Windows path is exactly WINDOWS_LENGTH characters long."""
    need = windows_length - len(winebed.windows_path(base))
    path = base
    while need > 0:
        part = min(200, need - 1)
        if need - (part + 1) == 1:  # never leave a remainder that only a separator would fill
            part -= 1
        path = os.path.join(path, "d" * part)
        need -= part + 1
    assert len(winebed.windows_path(path)) == windows_length
    return path


class PayloadExtractTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.pb = PayloadBed()
        cls.packages = [Package("any", "first.cab", random_bytes(65536, 1)),
                        Package(3, "second.msi", random_bytes(65537, 2)),
                        Package(0, "third.cab", random_bytes(1, 3))]
        cls.exe = cls.pb.build(cls.packages, tag="extract")

    def assert_extracted(self, directory, extra=()):
        self.assertEqual(listing(directory), sorted([p.name for p in self.packages] + list(extra)))
        for p in self.packages:
            with open(os.path.join(directory, p.name), "rb") as f:
                self.assertEqual(f.read(), p.data, p.name)

    def test_extract_without_path_uses_the_temporary_directory_itself(self):
        temp = self.pb.scratch("extract-temp")
        result = self.pb.run(self.exe, ["--silent", "--extract"], temp)
        self.assertEqual(result.exit_code, 0, result.describe())
        self.assertEqual(stdout_lines(result), ["Files were extracted to: " + winebed.windows_path(temp)])
        self.assertEqual(result.stderr, b"")
        self.assert_extracted(temp)

    def test_extract_path_is_created_and_made_absolute(self):
        temp = self.pb.scratch("extract-path")
        result = self.pb.run(self.exe, ["--silent", "--extract", "--path", "new dir"], temp)
        self.assertEqual(result.exit_code, 0, result.describe())
        target = os.path.join(temp, "new dir")
        self.assertEqual(stdout_lines(result), ["Files were extracted to: " + winebed.windows_path(target)])
        self.assertEqual(listing(temp), ["new dir"] + ["new dir/" + n for n in sorted(p.name for p in self.packages)])
        self.assert_extracted(target)

    def test_extract_replaces_a_file_of_the_same_name_and_keeps_others(self):
        temp = self.pb.scratch("extract-replace")
        with open(os.path.join(temp, "first.cab"), "wb") as f:
            f.write(b"older and longer " * 10000)
        touch(os.path.join(temp, "unrelated.txt"))
        result = self.pb.run(self.exe, ["--silent", "--extract", "--path", temp], temp)
        self.assertEqual(result.exit_code, 0, result.describe())
        self.assert_extracted(temp, extra=["unrelated.txt"])

    def test_extract_replaces_links_at_a_name_and_never_writes_through_them(self):
        # Another name of a file elsewhere (a hard link, which needs no privilege on Windows), a
        # symbolic link to one, and a symbolic link to nothing: each is replaced as a directory
        # entry by the package; what they lead to stays as it was (or missing).
        victim_bytes = b"another user's file\r\n"
        for with_path in (True, False):
            for kind in ("hard link", "symbolic link", "dangling symbolic link"):
                with self.subTest(kind=kind, path=with_path):
                    temp = self.pb.scratch("extract-links")
                    directory = os.path.join(temp, "out") if with_path else temp
                    os.makedirs(directory, exist_ok=True)
                    elsewhere = self.pb.scratch("extract-links-victim")
                    victim = os.path.join(elsewhere, "victim.txt")
                    if kind != "dangling symbolic link":
                        with open(victim, "wb") as f:
                            f.write(victim_bytes)
                    link = os.path.join(directory, "first.cab")
                    (os.link if kind == "hard link" else os.symlink)(victim, link)
                    args = ["--silent", "--extract"] + (["--path", directory] if with_path else [])
                    result = self.pb.run(self.exe, args, temp)
                    self.assertEqual(result.exit_code, 0, result.describe())
                    self.assertFalse(os.path.islink(link))
                    self.assert_extracted(directory, extra=["out"] if with_path and directory == temp else ())
                    if kind == "dangling symbolic link":
                        self.assertFalse(os.path.exists(victim), "the link's target was made")
                    else:
                        with open(victim, "rb") as f:
                            self.assertEqual(f.read(), victim_bytes, "written through the " + kind)
                        self.assertEqual(os.stat(victim).st_nlink, 1)

    def test_interactive_extract_shows_an_information_box(self):
        temp = self.pb.scratch("extract-box")
        running = self.pb.start(self.exe, ["--extract"], temp)
        probe = self.pb.bed.probe(running, count=1, timeout=30).wait()
        result = running.wait()
        self.assertIsNone(probe.error, probe)
        self.assertEqual([(b["text"], b["icon"]) for b in probe.boxes],
                         [("Files were extracted to: " + winebed.windows_path(temp), "information")])
        self.assertEqual(result.exit_code, 0, result.describe())
        self.assert_extracted(temp)

    def test_name_that_does_not_fit_the_path_buffer(self):
        name = "n" * 196 + ".cab"
        exe = self.pb.build([Package("any", name, b"data")], tag="long")
        base = self.pb.scratch("long")
        # Directory, separator, name and terminator: one byte more than the buffer holds.
        too_long = deep_directory(os.path.join(base, "a"), PATH_BUFFER - len(name) - 1)
        os.makedirs(too_long)
        result = self.pb.run(exe, ["--silent", "--extract", "--path", too_long], base)
        self.assertEqual(result.exit_code, 1, result.describe())
        self.assertEqual(stderr_lines(result),
                         ["setup.exe: error: Internal error: Build extraction file name failed: RTERR_BUFFER_OVERFLOW"])
        self.assertEqual(os.listdir(too_long), [])
        # Exactly full: the name is built (what the file system then makes of it is its own affair).
        exactly = deep_directory(os.path.join(base, "b"), PATH_BUFFER - len(name) - 2)
        os.makedirs(exactly)
        result = self.pb.run(exe, ["--silent", "--extract", "--path", exactly], base)
        self.assertNotIn("Build extraction file name failed", result.stderr.decode("utf-8", "replace"),
                         result.describe())

    def test_installing_run_writes_host_packages_under_unique_names(self):
        # The test build pauses after the first re-opening of each file: the test looks at the
        # extraction directory while the files exist.
        for prefix, host_arch in (("64", 3), ("32", 2)):
            with self.subTest(prefix=prefix):
                any_pkg = Package("any", "common.cab", random_bytes(1000, 4))
                host_pkg = Package(host_arch, "host.cab", random_bytes(2000, 5))
                exe = self.pb.build([any_pkg, host_pkg], hooks=True, tag="unique")
                temp = self.pb.scratch("unique-tmp")
                markers = self.pb.scratch("unique-markers")
                peer = self.pb.start_peer(["bridge", markers, "2"], prefix=prefix)
                running = self.pb.start(exe, ["--silent", "--no-silent-cert"], temp, prefix=prefix)
                seen = []
                for n in (1, 2):
                    wait_for_file(os.path.join(markers, "paused-%d" % n))
                    seen.append(listing(temp))
                    touch(os.path.join(markers, "resume-%d" % n))
                result = running.wait()
                self.assertEqual(peer.wait().exit_code, 0)
                self.assertEqual(result.exit_code, 0, result.describe())
                self.assertEqual(len(seen[0]), 2, seen)
                directory = seen[0][0]
                self.assertRegex(directory, "^%s$" % UNIQUE_NAME)
                self.assertEqual(seen[0], [directory, directory + "/common.cab"])
                unique = [p for p in seen[1] if p not in seen[0]]
                self.assertEqual(len(unique), 1, seen)
                self.assertRegex(unique[0], r"^%s/%s\.cab$" % (re.escape(directory), UNIQUE_NAME))
                self.assertEqual(listing(temp), [], "the clean-up left something")


if __name__ == "__main__":
    unittest.main(verbosity=2)
