#!/usr/bin/env python3
"""What `--logging` adds to a silent install under Wine: an installer of one small package
(samples/e2e-product.wxs) installs it with and without `--logging` (whose installer log keeps
the extraction directory), alternating, several runs each; after every run the product is
removed again (not timed). The runs go through the test bed's launcher in a bed of the
benchmark's own (one prefix pair, its own run directory beside the tests' one), so they see
what the tests see. Prints the medians and their difference, judges nothing.
Usage: logging_bench.py BUILD_DIR (the native build, or the Windows build). BENCH_RUNS (default
5) sets the runs per case. Standard library only."""
import json
import os
import shutil
import statistics
import sys
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, "tools", "winebed"))
sys.path.insert(0, os.path.join(ROOT, "tests", "wine"))
import test_e2e_support as e2e  # noqa: E402
import winebed  # noqa: E402
import winebed_fixture  # noqa: E402

RUNS = int(os.environ.get("BENCH_RUNS", "5"))
PRODUCT = e2e.Product("LoggingBench", 99)


def bench_config(build):
    """The test bed's configuration with a run directory of the benchmark's own and one pair."""
    win = os.path.join(build, "win") if os.path.isdir(os.path.join(build, "win")) else build
    with open(os.path.join(win, "winebed", "config.json"), encoding="utf-8") as f:
        data = json.load(f)
    work = os.path.join(win, "bench-logging")
    shutil.rmtree(work, ignore_errors=True)
    data.update(run_dir=os.path.join(work, "winebed", "run"), leased_pairs=0)
    os.makedirs(os.path.dirname(data["run_dir"]))
    path = os.path.join(work, "config.json")
    with open(path, "w", encoding="utf-8") as f:
        json.dump(data, f)
    return winebed.Config(path), work


def main():
    cfg, work = bench_config(os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "build"))
    print("== --logging: a silent install of one small package under Wine (%d runs each) ==" % RUNS, flush=True)
    stub = os.path.join(cfg.build_dir, "QarnStub.exe")
    PRODUCT.msi = e2e.build_package("e2e-product.wxs", os.path.join(work, "bench.msi"), PRODUCT.defines)
    setup_exe = e2e.build_installer(stub, os.path.join(work, "setup.exe"), ["any:" + PRODUCT.msi],
                                    ["--cert", os.path.join(cfg.build_dir, "certs", "test-publisher.der")])
    if winebed_fixture.setup(cfg) != 0:
        sys.exit("bench: the Wine prefixes did not start")
    try:
        bed = winebed.WineBed(cfg)

        def install(extra):
            temp = bed.scratch_dir("temp")
            env, unset = e2e.temp_env(temp)
            start = time.perf_counter()
            result = bed.run(setup_exe, ["--silent", "--no-silent-cert"] + extra, env=env, unset_env=unset,
                             timeout=120)
            elapsed = time.perf_counter() - start
            if result.exit_code != 0:
                sys.exit("bench: the install %s failed: %s" % (" ".join(extra), result.describe()))
            kept = [name for name in os.listdir(temp) if os.path.isfile(os.path.join(temp, name, "QarnInstallLog.txt"))]
            if bool(extra) != bool(kept):
                sys.exit("bench: the install %s left %s" % (" ".join(extra), os.listdir(temp)))
            bed.run(e2e.MSIEXEC["64"], cmdline="msiexec.exe /x %s /qn" % PRODUCT.product_code, timeout=180)
            return elapsed

        cases = {"without --logging": [], "with --logging": []}
        install([])  # the first install starts the installer service
        for _ in range(RUNS):
            for label, extra in (("without --logging", []), ("with --logging", ["--logging"])):
                cases[label].append(install(extra))
    finally:
        winebed_fixture.teardown(cfg)
        shutil.rmtree(work, ignore_errors=True)
    medians = {label: statistics.median(times) for label, times in cases.items()}
    for label, median in medians.items():
        print("%-20s median %6.2f s   (%s)" % (label, median, ", ".join("%.2f" % t for t in cases[label])))
    print("%-20s %+6.2f s" % ("difference", medians["with --logging"] - medians["without --logging"]))


if __name__ == "__main__":
    main()
