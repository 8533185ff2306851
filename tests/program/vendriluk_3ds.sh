#!/usr/bin/env bash
# morvek09-w32 on a copy of our Vendriluk whose intro scene is a damaged
# 3DS file: 31 pieces of 12 bytes, each a Main chunk of length 12 holding
# the header of a chunk that claims the rest of the file. The reader must
# not walk such a chunk again for every piece that holds it: the program
# refuses the scene at start-up, before any window opens and within
# seconds, with its message for an intro scene it cannot load and exit
# code 0.
# Args: build dir, source dir.
set -euo pipefail
build=$(cd "$1" && pwd)
source "$(dirname "$0")/common/xvfb.sh"
source "$(dirname "$0")/common/vendriluk.sh"
python3 - "$show/01/lepo1.3ds" <<'PY'
import struct, sys
size = 372
with open(sys.argv[1], 'wb') as f:
    for at in range(0, size, 12):
        f.write(struct.pack('<HIHI', 0x4D4D, 12, 0x3D3D, size - at - 6))
PY
[ "$(stat -c %s "$show/01/lepo1.3ds")" = 372 ] || fail "the damaged scene is not 372 bytes"

cd "$show"
started=$(date +%s.%N)
code=0
timeout 20 "$build/morvek09-w32" >"$work/out" 2>"$work/err" || code=$?
took=$(awk -v s="$started" -v n="$(date +%s.%N)" 'BEGIN { printf "%.1f", n - s }')
echo "the program ended after $took s with exit code $code"
[ $code != 124 ] || fail "still loading the scene after 20 s"
[ $code = 0 ] || fail "exit code $code: $(tail -3 "$work/out") $(cat "$work/err")"
[ "$(tail -1 "$work/out")" = " Error: file '01/lepo1.3ds' not found !" ] ||
  fail "not refused as the intro scene: $(tail -3 "$work/out")"
! grep -q '^GO!$' "$work/out" || fail "the program went on past its start-up files"
awk -v t="$took" 'BEGIN { exit !(t < 10) }' || fail "refusing the scene took $took s"
sanitizer_Clean "$work/err"
echo "ok"
