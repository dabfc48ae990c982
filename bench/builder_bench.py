#!/usr/bin/env python3
"""The builder's time and peak memory beside makensis storing the same file (`SetCompress off`),
in one run, for generated payloads (default 256 MiB and 1 GiB); the signed build's as well; and
the installer's overhead (its size minus the package bytes) for a 1 MiB package beside NSIS's.
The cases alternate, BENCH_RUNS runs each (default 3), after one unmeasured round that puts every
input in the page cache; the medians are printed. Peak memory is that of the largest process of
a case (for the signed build that is osslsigncode). Prints figures and the goals; judges nothing.
Usage: builder_bench.py BUILD_DIR [MiB ...]."""

import os
import shutil
import statistics
import sys
import tempfile
import time

from payload_bench import MIB, NSIS_SCRIPT, generate, print_overhead

RUNS = int(os.environ.get("BENCH_RUNS", "3"))
PEAK_GOAL_MIB = 64
TIME_GOAL = 1.2
OVERHEAD_PACKAGE = 1 * MIB


def run_measured(cmd):
    """(exit status, seconds, peak resident MiB of the command and everything it waited for)."""
    start = time.monotonic()
    pid = os.posix_spawnp(cmd[0], cmd, os.environ,
                          file_actions=[(os.POSIX_SPAWN_OPEN, 1, os.devnull, os.O_WRONLY, 0)])
    _, status, usage = os.wait4(pid, 0)
    return os.waitstatus_to_exitcode(status), time.monotonic() - start, usage.ru_maxrss / 1024


class Cases:
    def __init__(self, win, work):
        root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
        self.builder = [sys.executable, os.path.join(root, "tools", "qarn-build", "qarn-build.py"),
                        "--stub", os.path.join(win, "QarnStub.exe"), "--version", "1.0.0.0"]
        self.certs = os.path.join(win, "certs")
        self.work = work
        self.makensis = shutil.which("makensis")

    def ours(self, package, output, signed=False):
        cmd = self.builder + ["--output", output, "--package", "any:" + package]
        if signed:
            cmd += ["--sign-cert", os.path.join(self.certs, "test-publisher.pem"),
                    "--sign-key", os.path.join(self.certs, "test-publisher.key")]
        else:
            cmd += ["--cert", os.path.join(self.certs, "test-publisher.der")]
        return cmd

    def nsis(self, package, output):
        script = os.path.join(self.work, "bench.nsi")
        with open(script, "w") as f:
            f.write(NSIS_SCRIPT.format(output=output, package=package))
        return [self.makensis, "-V1", script]


def measure(cases, package):
    """{label: (median seconds, median peak MiB)} of the builder, signed and not, and makensis."""
    runs = [("qarn-build", cases.ours(package, os.path.join(cases.work, "setup.exe"))),
            ("qarn-build, signed", cases.ours(package, os.path.join(cases.work, "signed.exe"), signed=True))]
    if cases.makensis:
        runs.append(("makensis SetCompress off", cases.nsis(package, os.path.join(cases.work, "nsis.exe"))))
    figures = {label: [] for label, _ in runs}
    for round_ in range(RUNS + 1):
        for label, cmd in runs:
            status, seconds, peak = run_measured(cmd)
            if status != 0:
                raise SystemExit("bench: %s failed (%s)" % (label, " ".join(cmd)))
            if round_:
                figures[label].append((seconds, peak))
    for name in ("setup.exe", "signed.exe", "nsis.exe"):
        path = os.path.join(cases.work, name)
        if os.path.exists(path):
            os.remove(path)
    return {label: (statistics.median(s for s, _ in f), statistics.median(p for _, p in f))
            for label, f in figures.items()}


def report_overhead(cases):
    package = os.path.join(cases.work, "overhead.msi")
    generate(package, OVERHEAD_PACKAGE)
    ours = os.path.join(cases.work, "overhead-setup.exe")
    if run_measured(cases.ours(package, ours))[0] != 0:
        raise SystemExit("bench: the builder failed on the overhead package")
    nsis = os.path.join(cases.work, "overhead-nsis.exe") if cases.makensis else None
    if nsis and run_measured(cases.nsis(package, nsis))[0] != 0:
        nsis = None
    print_overhead(OVERHEAD_PACKAGE, ours, nsis)


def main(argv):
    build = os.path.abspath(argv[1] if len(argv) > 1 else "build")
    win = os.path.join(build, "win") if os.path.isdir(os.path.join(build, "win")) else build
    sizes = [int(a) for a in argv[2:]] or [256, 1024]
    with tempfile.TemporaryDirectory(prefix="qarn-builder-bench-") as work:
        cases = Cases(win, work)
        if not cases.makensis:
            print("bench: makensis not found (package nsis): no comparison")
        print("== builder: time and peak memory (median of %d runs) ==" % RUNS)
        print("%10s %-26s %9s %10s" % ("payload", "", "seconds", "peak MiB"))
        for mib in sizes:
            package = os.path.join(work, "bench.msi")
            generate(package, mib * MIB)
            figures = measure(cases, package)
            for label, (seconds, peak) in figures.items():
                print("%6d MiB %-26s %9.2f %10.0f" % (mib, label, seconds, peak))
            ours_s, ours_peak = figures["qarn-build"]
            verdict = "peak %s %d MiB" % ("<=" if ours_peak <= PEAK_GOAL_MIB else ">", PEAK_GOAL_MIB)
            if "makensis SetCompress off" in figures:
                ratio = ours_s / figures["makensis SetCompress off"][0]
                verdict += ", time %.2f x makensis (goal at most %.1f: %s)" % (ratio, TIME_GOAL,
                                                                             "met" if ratio <= TIME_GOAL else "NOT met")
            print("%10s goal: %s" % ("", verdict))
            os.remove(package)
        report_overhead(cases)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
