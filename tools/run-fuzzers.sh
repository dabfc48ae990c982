#!/usr/bin/env bash
# Runs the libFuzzer targets (fuzz-*) in BUILD_DIR side by side, each for SECONDS against a
# temporary copy of its seed corpus (fuzz/corpus/<name>/), so that the checked-in corpus stays as
# it is. Fails when a target crashes, leaks or times out; the reproducer is kept and named.
#   usage: tools/run-fuzzers.sh BUILD_DIR SECONDS [TARGET...]
# TARGETs (e.g. getopt path) pick targets by name; by default every fuzz-* program runs.
# FUZZ_RUNS=N ends a target after N executions (SECONDS stays the upper bound);
# FUZZ_FORKS=N runs each target in N worker processes (libFuzzer's fork mode).
# One line per target reports executions, seconds, executions per second and the corpus size.
set -euo pipefail

if [ $# -lt 2 ]; then
  echo "usage: $0 BUILD_DIR SECONDS [TARGET...]" >&2
  exit 2
fi
build_dir=$1
seconds=$2
shift 2
runs=${FUZZ_RUNS:-}
forks=${FUZZ_FORKS:-1}
for number in "$seconds" "${runs:-0}" "$forks"; do
  case $number in
    ''|*[!0-9]*) echo "$0: SECONDS, FUZZ_RUNS and FUZZ_FORKS must be whole numbers: $number" >&2; exit 2 ;;
  esac
done
[ "$forks" -ge 1 ] || { echo "$0: FUZZ_FORKS must be at least 1" >&2; exit 2; }
src_dir=$(cd "$(dirname "$0")/.." && pwd)

shopt -s nullglob
targets=()
if [ $# -eq 0 ]; then
  for bin in "$build_dir"/fuzz-*; do
    [ -f "$bin" ] && [ -x "$bin" ] && targets+=("$bin")
  done
else
  for name in "$@"; do
    bin=$build_dir/fuzz-$name
    [ -f "$bin" ] && [ -x "$bin" ] || { echo "$0: no fuzz target $bin" >&2; exit 1; }
    targets+=("$bin")
  done
fi
if [ ${#targets[@]} -eq 0 ]; then
  echo "$0: no fuzz-* programs in $build_dir" >&2
  exit 1
fi

# Fork mode always, also for one worker: one way of running, one shape of progress line.
fuzz_one() {
  local bin=$1 name=$2 dir=$3
  "$bin" -fork="$forks" -runs="${runs:--1}" -max_total_time="$seconds" -timeout=25 -rss_limit_mb=2048 \
    -artifact_prefix="$dir/artifacts/" "$dir/corpus" > "$dir/log" 2>&1
}

# "#EXECS: cov: .. corp: N exec/s .. time: Ss ..", the last progress line of a fork-mode log.
summary_line() {
  local name=$1 log=$2
  awk -v name="$name" '
    /^#[0-9]+: / { execs = substr($1, 2, length($1) - 2)
                   for (i = 2; i <= NF; i++) { if ($i == "corp:") corpus = $(i + 1)
                                               if ($i == "time:") secs = $(i + 1) + 0 } }
    END { if (execs == "") { print "fuzz-" name ": no progress line"; exit }
          printf "fuzz-%s: %d executions, %d s, %d exec/s, corpus %d\n", name, execs, secs,
                 (secs > 0 ? execs / secs : execs), corpus }' "$log"
}

work=$(mktemp -d "${TMPDIR:-/tmp}/qarn-fuzz.XXXXXX")
pids=()
names=()
for bin in "${targets[@]}"; do
  name=$(basename "$bin")
  name=${name#fuzz-}
  mkdir -p "$work/$name/corpus" "$work/$name/artifacts"
  if [ -d "$src_dir/fuzz/corpus/$name" ]; then
    cp -R "$src_dir/fuzz/corpus/$name/." "$work/$name/corpus/"
  fi
  echo "== fuzz-$name: $seconds s, $(find "$work/$name/corpus" -type f | wc -l) seed inputs, $forks worker(s)"
  fuzz_one "$bin" "$name" "$work/$name" &
  pids+=($!)
  names+=("$name")
done

failed=()
for i in "${!pids[@]}"; do
  name=${names[$i]}
  if wait "${pids[$i]}" && ! find "$work/$name/artifacts" -type f | grep -q .; then
    summary_line "$name" "$work/$name/log"
  else
    tail -n 40 "$work/$name/log" >&2
    echo "== fuzz-$name: FAILED; reproducer(s) in $work/$name/artifacts/, log in $work/$name/log" >&2
    failed+=("$name")
  fi
done

if [ ${#failed[@]} -ne 0 ]; then
  echo "fuzzing failed: ${failed[*]} (kept $work)" >&2
  exit 1
fi
rm -rf "$work"
echo "all ${#targets[@]} fuzz target(s) ran clean"
