#!/usr/bin/env bash
# morvek09-w32 on a copy of our Vendriluk whose first scene asks for images
# of unusual sizes. A mirror that halves a screen's single row asks for a
# texture of no rows: the show plays that scene until Escape (pressed at
# once, read when the scenes begin) ends it with the frame-rate report and
# exit code 0. A screen larger than the console can hold ends the program at
# its warm-up with the engine's error line and exit code 1, before any
# window opens.
# Args: build dir, source dir.
set -euo pipefail
build=$(cd "$1" && pwd)
source "$(dirname "$0")/common/xvfb.sh"

title="Vendriluk"
show="$work/show"
cp -r "$build/shows/vendriluk" "$show"
rm -f "$show"/*.wav "$show"/*.xm
head -c 768 /dev/zero >"$show/02/s.pal"

window_Id() { xdotool search --name "^$title\$" 2>/dev/null | head -1 || true; }
sanitizer_Clean() {
  ! grep -q 'ERROR: AddressSanitizer\|ERROR: LeakSanitizer\|runtime error:' "$1" ||
    fail "sanitizer report: $(grep -m3 -A5 'ERROR\|runtime error' "$1")"
}
cd "$show"

# 1. A screen of 4 by 1 over a mirror of level 0: its texture is 4 by 0.
printf 'output=screen(xres=4,yres=1,pal=s.pal,in=z);\nz:mirror(level=0);\n' >02/scene02.plg
"$build/morvek09-w32" >"$work/out" 2>"$work/err" &
pid=$!
for _ in $(seq 600); do
  [ -n "$(window_Id)" ] || ! kill -0 $pid 2>/dev/null && break
  sleep 0.05
done
[ -n "$(window_Id)" ] || fail "no window: $(tail -3 "$work/out") $(cat "$work/err")"
started=$(date +%s)
xdotool windowfocus "$(window_Id)" 2>/dev/null || true
xdotool key Escape
code=0
wait $pid || code=$?
length=$(( $(date +%s) - started ))
[ $code = 0 ] || fail "exit code $code: $(tail -5 "$work/out") $(cat "$work/err")"
sanitizer_Clean "$work/err"
# The title and the intro take about 27 s; Escape ends the show at its first scene.
[ "$length" -ge 20 ] || fail "the show ended after $length s, before its scenes"
LC_ALL=C grep -qa $' \xFE z:mirror' "$work/out" || fail "scene 02 was not compiled: $(head -c 400 "$work/out")"
tail -1 "$work/out" | grep -Eq '^ [0-9.]+ secs -> [0-9.]+ fps$' || fail "no report: $(tail -2 "$work/out")"

# 2. A screen of 5000 by 4000: its warm-up pull asks for 20 million pixels.
printf 'output=screen(xres=5000,yres=4000,pal=s.pal,in=z);\nz:mirror(level=0);\n' >02/scene02.plg
code=0
"$build/morvek09-w32" >"$work/out2" 2>"$work/err2" || code=$?
[ $code = 1 ] || fail "exit code $code for a 5000x4000 screen: $(tail -3 "$work/out2") $(cat "$work/err2")"
[ "$(tail -1 "$work/out2")" = "-> Error: gfx_Init(): no 5000x4000 image (surface size out of range) !" ] ||
  fail "for a 5000x4000 screen: $(tail -3 "$work/out2")"
[ -z "$(window_Id)" ] || fail "a window was opened for a 5000x4000 screen"
sanitizer_Clean "$work/err2"
echo "ok"
