"""How a test gets its prefix pair, on a configuration of its own (no Wine needed): a leasing test
holds its pair alone until it ends, takes the pair ctest allotted, or else waits for a free one;
programs it starts work in its pair under its lease; everything else works in the shared pair 0
or in the one named by hand."""
import json
import os
import subprocess
import sys
import tempfile
import time
import unittest
from pathlib import Path

TOOLS = Path(__file__).resolve().parents[2] / "tools" / "winebed"
sys.path.insert(0, str(TOOLS))
import winebed_core  # noqa: E402

# Prints the pair it works in, then holds it until the file named by argv[1] exists; with a
# second argument it first starts a copy of itself that reports its own pair.
CHILD = r"""
import os, subprocess, sys, time
sys.path.insert(0, %r)
import winebed_core
cfg = winebed_core.Config()
try:
    pair = winebed_core.choose_pair(cfg)
except winebed_core.WineBedError as e:
    print("error", e, flush=True)
    sys.exit(0)
print(pair, flush=True)
if len(sys.argv) > 2:
    inner = subprocess.run([sys.executable, __file__, sys.argv[1]], capture_output=True, text=True, timeout=30)
    print("inner", inner.stdout.strip(), flush=True)
while not os.path.exists(sys.argv[1]):
    time.sleep(0.05)
""" % str(TOOLS)

LEASED_PAIRS = 2


class BedPairsTest(unittest.TestCase):
    def setUp(self):
        self.work = tempfile.TemporaryDirectory(prefix="qarn-bed-pairs-")
        root = self.work.name
        run_dir = os.path.join(root, "winebed", "run")
        for pair in range(LEASED_PAIRS + 1):
            os.makedirs(os.path.join(run_dir, "pair%d" % pair))
        self.config = os.path.join(root, "config.json")
        with open(self.config, "w") as f:
            json.dump({"source_dir": root, "build_dir": root, "bin_dir": root, "run_dir": run_dir,
                       "samples_dir": root, "leased_pairs": LEASED_PAIRS}, f)
        self.script = os.path.join(root, "child.py")
        with open(self.script, "w") as f:
            f.write(CHILD)
        self.release = os.path.join(root, "release")
        self.children = []

    def tearDown(self):
        Path(self.release).touch()
        for child in self.children:
            child.wait(timeout=30)
            child.stdout.close()
        self.work.cleanup()

    def start(self, env=None, nested=False):
        full_env = {k: v for k, v in os.environ.items()
                    if k not in (winebed_core.LEASE_ENV, winebed_core.PAIR_ENV, winebed_core.CTEST_PAIR_ENV)}
        full_env.update({winebed_core.CONFIG_ENV: self.config}, **(env or {}))
        child = subprocess.Popen([sys.executable, self.script, self.release] + (["nested"] if nested else []),
                                 env=full_env, stdout=subprocess.PIPE, text=True)
        self.children.append(child)
        return child

    def test_leasing_tests_hold_different_pairs_and_a_third_waits_for_a_free_one(self):
        lease = {winebed_core.LEASE_ENV: "pair"}
        first, second = self.start(lease), self.start(lease)
        first_pair = first.stdout.readline().strip()
        self.assertEqual({first_pair, second.stdout.readline().strip()}, {"1", "2"},
                         "each holds a leased pair of its own, never the shared one")

        third = self.start(lease)
        time.sleep(0.5)
        self.assertIsNone(third.poll())
        # Ending the first frees its pair for the third, which has waited.
        self.children.remove(first)
        first.stdout.close()
        first.kill()
        first.wait()
        self.assertEqual(third.stdout.readline().strip(), first_pair)

    def test_the_pair_ctest_allots_is_taken_and_held(self):
        allotted = {winebed_core.LEASE_ENV: "pair", winebed_core.CTEST_PAIR_ENV: "id:2,slots:1"}
        holder = self.start(allotted)
        self.assertEqual(holder.stdout.readline().strip(), "2")
        # Another leasing test without an allotment gets the other pair.
        other = self.start({winebed_core.LEASE_ENV: "pair"})
        self.assertEqual(other.stdout.readline().strip(), "1")

    def test_a_program_the_test_starts_works_in_its_pair_under_its_lease(self):
        holder = self.start({winebed_core.LEASE_ENV: "pair", winebed_core.CTEST_PAIR_ENV: "id:1,slots:1"}, nested=True)
        self.assertEqual(holder.stdout.readline().strip(), "1")
        Path(self.release).touch()
        self.assertEqual(holder.stdout.readline().strip(), "inner 1", "the child must neither wait nor move")

    def test_without_a_lease_the_shared_pair_or_the_one_named(self):
        for env, expected in (({}, "0"), ({winebed_core.PAIR_ENV: "2"}, "2"),
                              ({winebed_core.PAIR_ENV: "3"}, "error %s=3: the test bed has pairs 0 to 2"
                               % winebed_core.PAIR_ENV)):
            with self.subTest(env=env):
                self.assertEqual(self.start(env).stdout.readline().strip(), expected)


if __name__ == "__main__":
    unittest.main(verbosity=2)
