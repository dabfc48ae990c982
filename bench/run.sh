#!/usr/bin/env bash
# Benchmarks of the installer: extraction with verification of a 118 MiB package under Wine,
# side by side with an empty Wine process, an uncompressed NSIS installer and a native copy and
# compare; the size of the stub without payload and what takes it; the builder's time and peak
# memory, unsigned and signed; what each size hint (RT_SIZE_HINT_NOINLINE) buys; what --logging
# adds to a silent install. Prints figures, judges nothing.
# Usage: bash bench/run.sh BUILD_DIR   (BUILD_DIR: the native build with its Windows sub-build in
# BUILD_DIR/win, or a Windows build itself). BENCH_RUNS (default 5) sets the runs per case.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-build}
"${QARN_PYTHON3:-python3}" "$root/bench/payload_bench.py" "$build"
echo
"${QARN_PYTHON3:-python3}" "$root/bench/builder_bench.py" "$build"
echo
"${QARN_PYTHON3:-python3}" "$root/bench/size-hints.py" "$build"
echo
"${QARN_PYTHON3:-python3}" "$root/bench/logging_bench.py" "$build"
if [ -x "$root/bench/err-text-size.sh" ] || [ -f "$root/bench/err-text-size.sh" ]; then
    echo
    echo "== status texts =="
    bash "$root/bench/err-text-size.sh" "$build"
fi
