#!/usr/bin/env bash
# The demo: the sample installer (the test bed's sample package, QuarnellSample.msi, built into
# an installer by tools/qarn-build through cmake/Sample.cmake) run under Wine with --extract.
# Prints what was extracted and the installer's exit code (read inside Wine, all 32 bits).
# Usage: bash tools/demo.sh [BUILD_DIR]   (the native build with its Windows sub-build in
# BUILD_DIR/win, or a Windows build itself)
set -euo pipefail
build=${1:-build}
if [ -f "$build/win/qarn-kit.json" ]; then win="$build/win"; else win="$build"; fi
win=$(cd "$win" && pwd)
installer="$win/samples/QuarnellSampleSetup.exe"
[ -f "$installer" ] || { echo "demo: $installer is missing; run 'make build' first" >&2; exit 1; }

work="$win/demo"
out="$work/extracted"
rm -rf "$out"
mkdir -p "$work/prefix" "$work/home"
export WINEPREFIX="$work/prefix" WINEDEBUG=-all HOME="$work/home"
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
trap 'wineserver -k >/dev/null 2>&1 || true' EXIT

to_windows() { echo "Z:$(cd "$(dirname "$1")" && pwd)/$(basename "$1")" | tr / '\\'; }

echo "demo: installer $installer ($(stat -c %s "$installer") bytes)"
echo "demo: running it under Wine (prefix $WINEPREFIX): --silent --extract --path $(to_windows "$out")"
# Through the test bed's launcher (winrun.exe), which inherits the standard streams to the
# installer and reads its exit code inside Wine, all 32 bits.
winrun="$win/winebed/bin/winrun.exe"
[ -f "$winrun" ] || { echo "demo: $winrun is missing; run 'make build' first" >&2; exit 1; }
spec="$work/winrun-spec.txt"
result="$work/winrun-result.txt"
rm -f "$result"
python3 - "$spec" "$(to_windows "$result")" "$(to_windows "$installer")" "$(to_windows "$out")" <<'PY'
import sys
spec, result, app, out = sys.argv[1:]
def units(text):
    data = text.encode("utf-16-le")
    return "".join("%02x%02x" % (data[i + 1], data[i]) for i in range(0, len(data), 2))
cmdline = '"%s" --silent --extract --path "%s"' % (app, out)
with open(spec, "w") as f:
    f.write("result %s\napp %s\ncmdline %s\ntimeout 120000\n" % (units(result), units(app), units(cmdline)))
PY
wine "$winrun" "$(to_windows "$spec")" </dev/null 2>&1 | tr -d '\r' | sed 's/^/  | /'
echo "demo: $(cat "$result" 2>/dev/null | sed 's/^exit /exit code /' || echo 'no exit code (the launcher failed)')"
echo "demo: extracted:"
if [ -d "$out" ]; then
    (cd "$out" && find . -type f -printf '  %P  %s bytes\n' | sort)
    if cmp -s "$out/QuarnellSample.msi" "$win/samples/QuarnellSample.msi"; then
        echo "demo: QuarnellSample.msi is byte for byte the sample package"
    fi
else
    echo "  (nothing: $out does not exist)"
fi
