#!/usr/bin/env python3
"""The builder's time and peak memory for generated payloads, unsigned and signed with the test
certificate. Peak memory is that of the largest process of the build (the linker, as a rule).
Prints figures, judges nothing. Usage: builder_bench.py BUILD_DIR [MiB ...] (default 256 512)."""

import os
import sys
import tempfile
import time


def run_measured(cmd):
    """(exit status, seconds, peak resident MiB of the command and everything it waited for)."""
    start = time.monotonic()
    pid = os.posix_spawnp(cmd[0], cmd, os.environ,
                          file_actions=[(os.POSIX_SPAWN_OPEN, 1, os.devnull, os.O_WRONLY, 0)])
    _, status, usage = os.wait4(pid, 0)
    return os.waitstatus_to_exitcode(status), time.monotonic() - start, usage.ru_maxrss / 1024


def main(argv):
    build = os.path.abspath(argv[1] if len(argv) > 1 else "build")
    win = os.path.join(build, "win") if os.path.isdir(os.path.join(build, "win")) else build
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    builder = os.path.join(root, "tools", "qarn-build", "qarn-build.py")
    certs = os.path.join(win, "certs")
    sizes = [int(a) for a in argv[2:]] or [256, 512]
    print("== builder: time and peak memory ==")
    print("%10s %-9s %9s %12s" % ("payload", "signed", "seconds", "peak MiB"))
    with tempfile.TemporaryDirectory(prefix="qarn-builder-bench-") as work:
        package = os.path.join(work, "bench.msi")
        for mib in sizes:
            with open(package, "wb") as f:
                for _ in range(mib):
                    f.write(os.urandom(1024 * 1024))
            for signed in (False, True):
                output = os.path.join(work, "setup.exe")
                cmd = [sys.executable, builder, "--kit", os.path.join(win, "qarn-kit.json"), "--output", output,
                       "--version", "1.0.0.0", "--package", "any:" + package]
                if signed:
                    cmd += ["--sign-cert", os.path.join(certs, "test-publisher.pem"),
                            "--sign-key", os.path.join(certs, "test-publisher.key")]
                else:
                    cmd += ["--cert", os.path.join(certs, "test-publisher.der")]
                status, seconds, peak = run_measured(cmd)
                if status != 0:
                    raise SystemExit("the builder failed on %d MiB" % mib)
                print("%6d MiB %-9s %9.1f %12.0f" % (mib, "yes" if signed else "no", seconds, peak))
                os.remove(output)


if __name__ == "__main__":
    main(sys.argv)
