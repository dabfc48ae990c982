#!/usr/bin/env bash
# Bytes the status texts and their lookups take in the 32-bit Windows build.
# Usage: bench/err-text-size.sh [build dir]
# Uses the objects of a Windows build under the given directory when they exist; otherwise
# compiles the status text sources on their own, with the product's size optimisation.
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${1:-$ROOT/build}
SIZE=i686-w64-mingw32-size
CXX=i686-w64-mingw32-g++

OBJDIR=$(find "$BUILD" -path '*Runtime/common/err/errtext-status-data.cpp.obj' -printf '%h\n' 2>/dev/null | head -n 1 || true)
if [ -z "$OBJDIR" ]; then
    OBJDIR=$(mktemp -d)
    trap 'rm -rf "$OBJDIR"' EXIT
    for src in "$ROOT"/Runtime/common/err/*.cpp; do
        "$CXX" -std=c++17 -Os -fno-exceptions -fno-rtti -ffunction-sections -fdata-sections \
            -I "$ROOT/Runtime/include" -c "$src" -o "$OBJDIR/$(basename "$src").obj"
    done
    echo "objects: compiled afresh (-Os)"
else
    echo "objects: $OBJDIR"
fi

symbol_size() { # object, symbol name: COFF keeps no sizes, so the gap to the next symbol of
    # its section (or the section's end) is the size
    "${QARN_PYTHON3:-python3}" - "$1" "$2" <<'PY'
import re, subprocess, sys
obj, name = sys.argv[1:]
rdata = subprocess.run(["i686-w64-mingw32-size", "-A", obj], capture_output=True, text=True).stdout
end = sum(int(l.split()[1]) for l in rdata.splitlines() if l.startswith(".rdata"))
syms = []
for line in subprocess.run(["i686-w64-mingw32-nm", obj], capture_output=True, text=True).stdout.splitlines():
    parts = line.split()
    if len(parts) == 3 and parts[1] in "rR" and not parts[2].startswith("."):
        syms.append((int(parts[0], 16), parts[2]))
syms.sort()
for i, (addr, sym) in enumerate(syms):
    if re.fullmatch(r"_*(_ZL\d+)?" + re.escape(name), sym):
        print((syms[i + 1][0] if i + 1 < len(syms) else end) - addr)
        break
else:
    print(0)
PY
}

section_sum() { # object, section name pattern
    "$SIZE" -A "$1" | awk -v pat="$2" '$1 ~ pat { s += $2 } END { print s + 0 }'
}

DATA=$OBJDIR/errtext-status-data.cpp.obj
POOL=$(symbol_size "$DATA" 'g_abStatusTextPacked')
WORDS=$(symbol_size "$DATA" 'g_auStatusTextWords')
ENTRIES=$(symbol_size "$DATA" 'g_aStatusTexts')
TOTAL=$(section_sum "$DATA" '^\.rdata')
CODES=$(grep -c '^-\?[0-9]' "$ROOT/Runtime/common/err/status-texts.txt")
PLAIN=$(grep '^-\?[0-9]' "$ROOT/Runtime/common/err/status-texts.txt" | awk -F'|' '{ s += length($2) + length($3) } END { print s }')
WIN=$(section_sum "$OBJDIR/errtext-winerr.cpp.obj" '^\.rdata')

printf 'status codes with texts:      %6d\n' "$CODES"
printf 'name+message bytes, plain:    %6d\n' "$PLAIN"
printf 'packed text pool:             %6d\n' "$POOL"
printf 'word table (256 x 4):         %6d\n' "$WORDS"
printf 'entries (%d x 8):            %6d\n' "$CODES" "$ENTRIES"
printf 'status text data, total:      %6d\n' "$TOTAL"
printf 'Windows error names, total:   %6d\n' "$WIN"
for obj in errtext-expand errtext-format errtext-winerr errconvert-nt errconvert-winerr; do
    printf '%-30s%6d\n' "$obj code+data:" "$(section_sum "$OBJDIR/$obj.cpp.obj" '^\.(text|rdata)')"
done
