"""Verification of an extracted package: another process changes the file between the write and
the second re-opening, and the size, identity or content check reports it with status -48.
The moment is exact, not a race: the test build of the stub pauses after the first re-opening
(cmake/StubTestBuild.cmake) until payload-peer.exe, or the test through it, has made the change."""
# winebed-lock: wine-msi
import os
import re
import sys
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from test_payload_support import (RC_MISMATCH, Package, PayloadBed, listing, random_bytes,  # noqa: E402
                                  stderr_lines, touch, wait_for_file, winebed)

BLOCK = 65536
SIZE = 3 * BLOCK + 16  # three full comparison blocks and a short one


def grouped(number: int) -> str:
    """A number as "%'RU64" prints it: groups of three digits separated by blanks."""
    return "{:,}".format(number).replace(",", " ")


class PayloadVerifyTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.pb = PayloadBed()
        cls.data = random_bytes(SIZE, 11)
        cls.exe = cls.pb.build([Package("any", "data.cab", cls.data)], hooks=True, tag="verify")

    def extract_with_peer(self, peer_args):
        """--extract --path D while the peer does PEER_ARGS (with {target} replaced)."""
        temp = self.pb.scratch("verify")
        target_dir = os.path.join(temp, "out")
        target = os.path.join(target_dir, "data.cab")
        peer = self.pb.start_peer([a.replace("{target}", target) for a in peer_args])
        result = self.pb.run(self.exe, ["--silent", "--extract", "--path", target_dir], temp)
        self.assertEqual(peer.wait().exit_code, 0, "the peer failed")
        return result, winebed.windows_path(target)

    def assert_detected(self, result, detail):
        self.assertEqual(result.exit_code, 1, result.describe())
        self.assertEqual(stderr_lines(result),
                         [detail, "setup.exe: error: Error extracting package #0 (data.cab): " + RC_MISMATCH])

    def test_unchanged_file_passes(self):
        result, _ = self.extract_with_peer(["none"])
        self.assertEqual(result.exit_code, 0, result.describe())
        self.assertEqual(result.stderr, b"")

    def test_size_change_is_detected(self):
        result, target = self.extract_with_peer(["append", "{target}"])
        self.assert_detected(result, "error: #0: File size of '%s' changed: %s, expected %s"
                             % (target, grouped(SIZE + 1), grouped(SIZE)))

    def test_content_change_is_detected_in_its_block(self):
        cases = [  # changed byte -> size and offset of the block that holds it
            (BLOCK - 1, BLOCK, 0),
            (2 * BLOCK, BLOCK, 2 * BLOCK),
            (SIZE - 1, 16, 3 * BLOCK),
        ]
        for offset, block_size, block_offset in cases:
            with self.subTest(offset=offset):
                result, target = self.extract_with_peer(["overwrite", "{target}", str(offset)])
                self.assert_detected(result, "error: #0: File '%s' has change (mismatch in %#x byte block at %#x)"
                                     % (target, block_size, block_offset))

    def test_verified_file_can_neither_be_written_nor_deleted(self):
        # While the second package is being extracted, the first one is verified and held.
        exe = self.pb.build([Package("any", "first.cab", self.data), Package("any", "second.cab", b"2")],
                            hooks=True, tag="verify-held")
        temp = self.pb.scratch("verify-held")
        target_dir = os.path.join(temp, "out")
        running = self.pb.start(exe, ["--silent", "--extract", "--path", target_dir], temp)
        self.assertEqual(self.pb.start_peer(["none"]).wait().exit_code, 0, "no first pause")
        denied = self.pb.start_peer(["denied", os.path.join(target_dir, "first.cab")]).wait()
        result = running.wait()
        self.assertEqual(denied.exit_code, 0, "the verified file was not protected: " + denied.describe())
        self.assertEqual(result.exit_code, 0, result.describe())
        with open(os.path.join(target_dir, "first.cab"), "rb") as f:
            self.assertEqual(f.read(), self.data)

    def test_replaced_file_is_detected_by_identity_and_left_alone(self):
        # An installing run: the file lies under a unique directory in the temporary directory.
        # The test replaces it from the Linux side with a file of the same size and content, so
        # only the file identity differs.
        temp = self.pb.scratch("verify-id")
        markers = self.pb.scratch("verify-id-markers")
        peer = self.pb.start_peer(["bridge", markers, "1"])
        running = self.pb.start(self.exe, ["--silent", "--no-silent-cert"], temp)
        wait_for_file(os.path.join(markers, "paused-1"))
        found = [p for p in listing(temp) if p.endswith("/data.cab")]
        self.assertEqual(len(found), 1, listing(temp))
        target = os.path.join(temp, found[0])
        replacement = target + ".new"
        with open(replacement, "wb") as f:
            f.write(self.data)
        os.replace(replacement, target)
        touch(os.path.join(markers, "resume-1"))
        result = running.wait()
        self.assertEqual(peer.wait().exit_code, 0)
        self.assertEqual(result.exit_code, 1, result.describe())
        lines = stderr_lines(result)
        # The two identities are read after the path: a random name may hold "0x" itself.
        ids = re.match(r"^error: #0: File ID of '%s' changed: (0x[0-9a-f]+), expected (0x[0-9a-f]+)$"
                       % re.escape(winebed.windows_path(target)), lines[0])
        self.assertIsNotNone(ids, lines[0])
        first, second = ids.groups()
        self.assertNotEqual(first, second)
        self.assertEqual(lines[1:], ["setup.exe: error: Error extracting package #0 (data.cab): " + RC_MISMATCH])
        # The file now under that name is not the one the run made: the clean-up leaves it, and with
        # it the directory that holds it.
        self.assertEqual(listing(temp), [os.path.dirname(found[0]), found[0]])
        with open(target, "rb") as f:
            self.assertEqual(f.read(), self.data)


if __name__ == "__main__":
    unittest.main(verbosity=2)
