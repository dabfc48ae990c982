"""What the payload tests share: installers built by tools/qarn-build from generated packages,
runs with a private temporary directory, and the peer of the test build's pause after the first
re-opening. Its own tests check that the pause exists only in the test build."""
# winebed-lock: wine-msi
import os
import random
import sys
import time
import unittest
from pathlib import Path
from typing import Dict, List, Sequence

sys.path.insert(0, str(Path(__file__).resolve().parent))
import test_e2e_support as e2e  # noqa: E402

winebed = e2e.winebed

# What the test build of the stub names its pause events (cmake/StubTestBuild.cmake).
HOOK_EVENT_NAMES = ("QarnStubTest-Paused", "QarnStubTest-Resume")
# How "%Rrc" shows the statuses the payload meets.
RC_MISMATCH = "RTERR_MISMATCH"          # -48, a verification difference
RC_NO_DATA = "RTERR_NO_DATA"            # -304, an empty resource
RC_NOT_FOUND = "RTERR_DEV_FAILURE"      # -257, a missing resource


class Package:
    """One package of an installer: architecture (name or raw number), bytes, header name."""

    def __init__(self, arch, name: str, data: bytes):
        self.arch = arch
        self.name = name
        self.data = data


def random_bytes(size: int, seed: int) -> bytes:
    return random.Random(seed).randbytes(size)


class PayloadBed:
    def __init__(self):
        self.bed = winebed.WineBed.from_env()
        cfg = self.bed.cfg
        self.stub = os.path.join(cfg.build_dir, "QarnStub.exe")
        self.hook_stub = os.path.join(cfg.build_dir, "QarnStub-testhooks.exe")
        self.cert = os.path.join(cfg.build_dir, "certs", "test-publisher.der")
        self.peer = os.path.join(cfg.build_dir, "payload-test", "payload-peer.exe")

    def scratch(self, tag: str) -> str:
        return self.bed.scratch_dir("payload-" + tag)

    def build(self, packages: Sequence[Package], faults: Sequence[str] = (), hooks: bool = False,
              tag: str = "setup", stub: str = None) -> str:
        """An installer carrying PACKAGES (raw architecture numbers allowed), with FAULTS; from
        STUB when given (an installer built before, say)."""
        work = self.scratch("build-" + tag)
        arguments = []
        for i, package in enumerate(packages):
            source = os.path.join(work, "pkg%03d.bin" % i)
            with open(source, "wb") as f:
                f.write(package.data)
            arguments.append("%s:%s:%s" % (package.arch, source, package.name))
        return e2e.build_installer(stub or (self.hook_stub if hooks else self.stub), os.path.join(work, "setup.exe"),
                                   arguments, ["--cert", self.cert, "--allow-raw-arch", "--skip-package-checks"],
                                   faults=faults)

    def temp_env(self, temp_dir: str) -> Dict[str, str]:
        """Every variable the temporary directory is taken from, pointing at TEMP_DIR."""
        path = winebed.windows_path(temp_dir)
        return {"ZEPL_TMPDIR": path, "TMP": path, "TEMP": path}

    def start(self, exe: str, args: Sequence[str], temp_dir: str, prefix: str = "64",
              timeout: float = 120) -> winebed.Running:
        return self.bed.start(exe, args, env=self.temp_env(temp_dir), cwd=temp_dir, prefix=prefix,
                              timeout=timeout)

    def run(self, exe: str, args: Sequence[str], temp_dir: str, prefix: str = "64",
            timeout: float = 120) -> winebed.RunResult:
        result = self.start(exe, args, temp_dir, prefix, timeout).wait()
        if result.timed_out:
            raise AssertionError("the installer did not finish: " + result.describe())
        return result

    def start_peer(self, args: Sequence[str], prefix: str = "64") -> winebed.Running:
        return self.bed.start(self.peer, [winebed.windows_path(a) if os.path.isabs(a) else a for a in args],
                              prefix=prefix, timeout=150)


def text(data: bytes) -> str:
    return data.decode("utf-8", "replace").replace("\r\n", "\n")


def stderr_lines(result: winebed.RunResult) -> List[str]:
    """Standard error by lines: "setup.exe: error: ..." from the user messages of a silent run,
    "error: ..." from the detailed error writers."""
    return text(result.stderr).splitlines()


def stdout_lines(result: winebed.RunResult) -> List[str]:
    return text(result.stdout).splitlines()


def listing(directory: str) -> List[str]:
    """Every path below DIRECTORY, relative, sorted."""
    found = []
    for root, dirs, files in os.walk(directory):
        for name in dirs + files:
            found.append(os.path.relpath(os.path.join(root, name), directory))
    return sorted(found)


def wait_for_file(path: str, timeout: float = 60) -> None:
    deadline = time.monotonic() + timeout
    while not os.path.exists(path):
        if time.monotonic() > deadline:
            raise AssertionError("%s did not appear within %ss" % (path, timeout))
        time.sleep(0.02)


def touch(path: str) -> None:
    with open(path, "wb"):
        pass


class HookOnlyInTestBuildTest(unittest.TestCase):
    """The pause after the first re-opening must not exist in the product."""

    @classmethod
    def setUpClass(cls):
        cls.pb = PayloadBed()

    def contains_hook(self, exe: str) -> bool:
        with open(exe, "rb") as f:
            data = f.read()
        return any(name.encode("utf-16-le") in data or name.encode() in data for name in HOOK_EVENT_NAMES)

    def test_product_stub_and_built_installer_have_no_hook(self):
        package = Package("any", "data.cab", random_bytes(1000, 1))
        self.assertFalse(self.contains_hook(self.pb.bed.exe("QarnStub.exe")))
        self.assertFalse(self.contains_hook(self.pb.build([package], tag="product")))
        self.assertTrue(self.contains_hook(self.pb.build([package], hooks=True, tag="hooks")))

    def test_test_build_runs_unchanged_when_the_peer_changes_nothing(self):
        data = random_bytes(3 * 65536 + 17, 2)
        exe = self.pb.build([Package("any", "data.cab", data)], hooks=True, tag="control")
        temp = self.pb.scratch("control-tmp")
        target = os.path.join(temp, "out")
        peer = self.pb.start_peer(["none"])
        result = self.pb.run(exe, ["--silent", "--extract", "--path", target], temp)
        self.assertEqual(peer.wait().exit_code, 0, "the peer saw no pause")
        self.assertEqual(result.exit_code, 0, result.describe())
        with open(os.path.join(target, "data.cab"), "rb") as f:
            self.assertEqual(f.read(), data)


if __name__ == "__main__":
    unittest.main(verbosity=2)
