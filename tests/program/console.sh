#!/usr/bin/env bash
# The display glue in a real X server (Xvfb, no window manager): a 320 by 240
# picture fills the 640 by 300 "Ralvento / Quarn" window with its exact grey
# levels, Escape reaches video_Kbhit, closing the window ends the program
# with exit code 0, and a present costs a small part of a 60 Hz frame and
# starts no threads (the show's clock is the process's processor time).
# Args: build dir, source dir.
set -euo pipefail
build=$(cd "$1" && pwd)
source "$(dirname "$0")/common/xvfb.sh"
videorun=$build/tests/videorun

wait_For() {   # wait_For FILE TEXT: until the line shows up (10 s at most)
  for _ in $(seq 100); do grep -qx "$2" "$1" && return 0; sleep 0.1; done
  fail "no '$2' in $1: $(cat "$1")"
}

window_Id() {
  xdotool search --name '^Ralvento / Quarn$' | head -1
}

# Picture and Escape.
"$videorun" bands "$work/expected.pgm" >"$work/out1" 2>&1 &
pid=$!
wait_For "$work/out1" ready
sleep 0.3
id=$(window_Id)
[ -n "$id" ] || fail "no window titled 'Ralvento / Quarn'"
eval "$(xdotool getwindowgeometry --shell "$id")"
[ "$WIDTH" = 640 ] && [ "$HEIGHT" = 300 ] || fail "window is ${WIDTH}x$HEIGHT, not 640x300"
import -window root -crop "640x300+$X+$Y" +repage "$work/shot.png"
diff=$(compare -metric AE "$work/shot.png" "$work/expected.pgm" null: 2>&1 || true)
[ "$diff" = 0 ] || fail "$diff pixels differ from the stretched picture"
xdotool windowfocus "$id" 2>/dev/null || true
xdotool key Escape
code=0
wait $pid || code=$?
[ $code = 0 ] || fail "exit code $code after Escape: $(cat "$work/out1")"
grep -qx escape "$work/out1" || fail "Escape not seen: $(cat "$work/out1")"

# Closing the window.
"$videorun" bands "$work/expected.pgm" >"$work/out2" 2>&1 &
pid=$!
wait_For "$work/out2" ready
"$build/tests/wmclose" "Ralvento / Quarn" || fail "wmclose found no window"
code=0
wait $pid || code=$?
[ $code = 0 ] || fail "exit code $code after closing the window: $(cat "$work/out2")"
! grep -q escape "$work/out2" || fail "closing the window was taken for Escape"

# Cost of a present: well under a 60 Hz frame (16.7 ms) in an optimised
# build; sanitizer builds only report it.
out=$("$videorun" time)
ms=$(echo "$out" | sed -n 's/^present \([0-9.]*\) ms$/\1/p')
[ -n "$ms" ] || fail "no timing: $out"
echo "present: $ms ms"
threads=$(echo "$out" | sed -n 's/^threads \([0-9]*\)$/\1/p')
[ "$threads" = 1 ] || fail "the console runs $threads threads: $out"
if ! grep -q '^MORVEK_SANITIZE:BOOL=ON' "$build/CMakeCache.txt"; then
  awk -v ms="$ms" 'BEGIN { exit !(ms < 8) }' || fail "a present costs $ms ms"
fi
echo PASS
