#!/usr/bin/env bash
# Runs every libFuzzer target (fuzz-*) in BUILD_DIR for SECONDS each, against a temporary
# copy of its seed corpus (fuzz/corpus/<name>/), so that the checked-in corpus stays as it
# is. Fails when a target crashes, leaks or times out; the reproducer is kept and named.
#   usage: tools/run-fuzzers.sh BUILD_DIR SECONDS
set -euo pipefail

if [ $# -ne 2 ]; then
  echo "usage: $0 BUILD_DIR SECONDS" >&2
  exit 2
fi
build_dir=$1
seconds=$2
case $seconds in
  ''|*[!0-9]*) echo "$0: SECONDS must be a whole number: $seconds" >&2; exit 2 ;;
esac
src_dir=$(cd "$(dirname "$0")/.." && pwd)

shopt -s nullglob
targets=()
for bin in "$build_dir"/fuzz-*; do
  [ -f "$bin" ] && [ -x "$bin" ] && targets+=("$bin")
done
if [ ${#targets[@]} -eq 0 ]; then
  echo "$0: no fuzz-* programs in $build_dir" >&2
  exit 1
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/qarn-fuzz.XXXXXX")
failed=()
for bin in "${targets[@]}"; do
  name=$(basename "$bin")
  name=${name#fuzz-}
  corpus=$work/$name/corpus
  artifacts=$work/$name/artifacts/
  mkdir -p "$corpus" "$artifacts"
  if [ -d "$src_dir/fuzz/corpus/$name" ]; then
    cp -R "$src_dir/fuzz/corpus/$name/." "$corpus/"
  fi
  echo "== fuzz-$name: $seconds s, $(find "$corpus" -type f | wc -l) seed inputs"
  if "$bin" -max_total_time="$seconds" -timeout=25 -rss_limit_mb=2048 -print_final_stats=1 \
       -artifact_prefix="$artifacts" "$corpus" > "$work/$name/log" 2>&1; then
    tail -n 12 "$work/$name/log" | grep -E '^stat::(number_of_executed_units|peak_rss_mb)' || true
    echo "== fuzz-$name: clean"
  else
    tail -n 40 "$work/$name/log" >&2
    echo "== fuzz-$name: FAILED; reproducer(s) in $artifacts, log in $work/$name/log" >&2
    failed+=("$name")
  fi
done

if [ ${#failed[@]} -ne 0 ]; then
  echo "fuzzing failed: ${failed[*]} (kept $work)" >&2
  exit 1
fi
rm -rf "$work"
echo "all ${#targets[@]} fuzz target(s) ran clean"
