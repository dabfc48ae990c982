#!/usr/bin/env bash
# The demo: the sample installer (the test bed's sample package, QuarnellSample.msi, built into
# an installer by tools/qarn-build through cmake/Sample.cmake) run under Wine, first with
# --extract, then as a silent installation with a property. Prints what was extracted, what was
# installed (the file, the registry value the property set, the publisher certificate) and the
# installer's exit codes (read inside Wine, all 32 bits); uninstalls the sample at the end (--uninstall).
# Usage: bash tools/demo.sh [BUILD_DIR]   (the native build with its Windows sub-build in
# BUILD_DIR/win, or a Windows build itself)
set -euo pipefail
build=${1:-build}
root=$(cd "$(dirname "$0")/.." && pwd)
if [ -f "$build/win/QarnStub.exe" ]; then win="$build/win"; else win="$build"; fi
win=$(cd "$win" && pwd)
installer="$win/samples/QuarnellSampleSetup.exe"
[ -f "$installer" ] || { echo "demo: $installer is missing; run 'make build' first" >&2; exit 1; }

work="$win/demo"
out="$work/extracted"
rm -rf "$out" "$work/prefix" "$work/home"
mkdir -p "$work"
# The Wine prefix is the demo's own and goes again at the end: it holds Wine's copies of
# Windows programs, which have no place beside the build's outputs.
wine_home=$(mktemp -d "${TMPDIR:-/tmp}/qarn-demo.XXXXXX")
export WINEPREFIX="$wine_home/prefix" WINEDEBUG=-all HOME="$wine_home"
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
mkdir -p "$WINEPREFIX"
trap 'wineserver -k >/dev/null 2>&1 || true; rm -rf "$wine_home"' EXIT

to_windows() { echo "Z:$(cd "$(dirname "$1")" && pwd)/$(basename "$1")" | tr / '\\'; }

# Through the test bed's launcher (winrun.exe), which inherits the standard streams to the
# installer and reads its exit code inside Wine, all 32 bits.
winrun="$win/winebed/bin/winrun.exe"
[ -f "$winrun" ] || { echo "demo: $winrun is missing; run 'make build' first" >&2; exit 1; }
request="$work/winrun-request.txt"
result="$work/winrun-result.txt"

# launch PROGRAM ARG...: runs a Windows program under the launcher (arguments quoted as the C
# run-time splits them) and prints its output and exit code.
launch() {
    rm -f "$result"
    "${QARN_PYTHON3:-python3}" - "$request" "$(to_windows "$result")" "$@" <<'PY'
import sys
request, result, app, *args = sys.argv[1:]
def quote(arg):
    if arg and not any(c in arg for c in ' \t\n\v"'):
        return arg
    out, slashes = '"', 0
    for c in arg:
        if c == "\\":
            slashes += 1
            continue
        out += "\\" * (2 * slashes + 1 if c == '"' else slashes) + c
        slashes = 0
    return out + "\\" * (2 * slashes) + '"'
def units(text):
    data = text.encode("utf-16-le")
    return "".join("%02x%02x" % (data[i + 1], data[i]) for i in range(0, len(data), 2))
cmdline = " ".join(quote(a) for a in [app] + args)
with open(request, "w") as f:
    f.write("result %s\napp %s\ncmdline %s\ntimeout 120000\n" % (units(result), units(app), units(cmdline)))
PY
    wine "$winrun" "$(to_windows "$request")" </dev/null 2>&1 | tr -d '\r' | sed 's/^/  | /'
    echo "demo: $(cat "$result" 2>/dev/null | sed 's/^exit /exit code /' || echo 'no exit code (the launcher failed)')"
}

echo "demo: installer $installer ($(stat -c %s "$installer") bytes)"

# --- 1. extract only ---------------------------------------------------------------------------
echo "demo: running it under Wine (prefix $WINEPREFIX): --silent --extract --path $(to_windows "$out")"
launch "$(to_windows "$installer")" --silent --extract --path "$(to_windows "$out")"
echo "demo: extracted:"
if [ -d "$out" ]; then
    (cd "$out" && find . -type f -printf '  %P  %s bytes\n' | sort)
    if cmp -s "$out/QuarnellSample.msi" "$win/samples/QuarnellSample.msi"; then
        echo "demo: QuarnellSample.msi is byte for byte the sample package"
    fi
else
    echo "  (nothing: $out does not exist)"
fi

# --- 2. a silent installation with a property ---------------------------------------------------
value="Hello from the Quarnell demo"
echo
echo "demo: installing silently: --silent --msi-prop SAMPLEVALUE \"$value\""
launch "$(to_windows "$installer")" --silent --msi-prop SAMPLEVALUE "$value"
# A 32-bit package in a 64-bit prefix: Program Files (x86) and the 32-bit registry view.
program_files="Program Files (x86)"
[ -d "$WINEPREFIX/drive_c/$program_files" ] || program_files="Program Files"
installed="$WINEPREFIX/drive_c/$program_files/Quarnell Sample"
echo "demo: installed files (C:\\$program_files\\Quarnell Sample):"
if [ -d "$installed" ]; then
    (cd "$installed" && find . -type f -printf '  %P  %s bytes\n' | sort)
    if cmp -s "$installed/sample.txt" "$root/samples/sample.txt"; then
        echo "demo: sample.txt is the sample's file"
    fi
else
    echo "  (nothing: $installed does not exist)"
fi
echo "demo: registry value set from the property (HKLM\\Software\\Quarnell\\Sample, 32-bit view):"
wine reg query 'HKLM\Software\Quarnell\Sample' /v Value /reg:32 2>/dev/null </dev/null | tr -d '\r' \
    | grep -i 'REG_' | sed 's/^ */  /' || echo "  (not found)"
echo "demo: publisher certificate in the local machine's TrustedPublisher store:"
wine reg query 'HKLM\Software\Microsoft\SystemCertificates\TrustedPublisher\Certificates' 2>/dev/null </dev/null \
    | tr -d '\r' | grep -i '\\Certificates\\' | sed 's/.*\\/  thumbprint /' || echo "  (none)"

# --- 3. leave the prefix as it was --------------------------------------------------------------
echo
echo "demo: uninstalling the sample with the installer itself: --silent --uninstall"
launch "$(to_windows "$installer")" --silent --uninstall
if [ ! -e "$installed/sample.txt" ] && ! wine reg query 'HKLM\Software\Quarnell\Sample' /reg:32 >/dev/null 2>&1 </dev/null; then
    echo "demo: the sample's file and registry key are gone again"
fi
