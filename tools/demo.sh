#!/usr/bin/env bash
# The main job: build an installer from the bundled sample package and run it under Wine.
set -euo pipefail
build=${1:-build}
root=$(cd "$(dirname "$0")/.." && pwd)
win="$build/win"
stub="$win/QarnStub.exe"
[ -f "$stub" ] || { echo "demo: $stub is missing; run 'make build' first" >&2; exit 1; }

export WINEPREFIX="$root/$build/demo-prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
trap 'wineserver -k >/dev/null 2>&1 || true' EXIT
echo "demo: running $stub under Wine (prefix $WINEPREFIX)"
wine cmd /c "$(winepath -w "$stub") --silent & echo exit code: %ERRORLEVEL%" </dev/null
echo "demo: the stub cannot install yet; it exits with main's result (3010 for now)."
