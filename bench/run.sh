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
# The system's Python first, as the build and the tests take it (its python3-pefile is there).
python=${QARN_PYTHON3:-$(command -v /usr/bin/python3 || command -v python3)}
"$python" "$root/bench/payload_bench.py" "$build"
echo
"$python" "$root/bench/builder_bench.py" "$build"
echo
"$python" "$root/bench/size-hints.py" "$build"
echo
"$python" "$root/bench/logging_bench.py" "$build"
if [ -x "$root/bench/err-text-size.sh" ] || [ -f "$root/bench/err-text-size.sh" ]; then
    echo
    echo "== status texts =="
    bash "$root/bench/err-text-size.sh" "$build"
fi
