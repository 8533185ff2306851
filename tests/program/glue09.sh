#!/usr/bin/env bash
# The version 0.9 display and music glue in a real X server: a grey picture
# loaded from a PNG file and shown through a palette file fills the 640 by
# 480 "Vendriluk" window with the palette's colours times 4, fades work on
# the palette (shade -40 darkens, a present without reloading keeps the
# last palette), keys arrive by their codes, and the MP3 played through
# "BASS.DLL" reports its byte position at 176400 bytes a second, never
# backwards, and stays at its end.
# Args: build dir, source dir.
set -euo pipefail
build=$(cd "$1" && pwd)
source "$(dirname "$0")/common/xvfb.sh"
cd "$work"
cp "$build/BASS.DLL" .

wait_For() {   # wait_For FILE PATTERN: until a line matches (10 s at most)
  for _ in $(seq 100); do grep -q "$2" "$1" && return 0; sleep 0.1; done
  fail "no '$2' in $1: $(cat "$1")"
}

# Left half index 10, right half index 200 (a grey PNG keeps its levels as
# indices); entry 10 is (63, 32, 0), entry 200 (0, 16, 63), the rest black.
convert -size 160x240 xc:'rgb(10,10,10)' -size 160x240 xc:'rgb(200,200,200)' +append \
  -depth 8 -define png:color-type=0 -define png:bit-depth=8 pic.png
head -c 768 /dev/zero >pal.pal
printf '\077\040\000' | dd of=pal.pal bs=1 seek=30 conv=notrunc status=none
printf '\000\020\077' | dd of=pal.pal bs=1 seek=600 conv=notrunc status=none

"$build/tests/vidrun09" pic.png pal.pal "$build/tests/tone44100.mp3" >out 2>err &
pid=$!
wait_For out '^faded in$'
id=$(xdotool search --name '^Vendriluk$' | head -1)
[ -n "$id" ] || fail "no window titled 'Vendriluk'"
eval "$(xdotool getwindowgeometry --shell "$id")"
[ "$WIDTH" = 640 ] && [ "$HEIGHT" = 480 ] || fail "window is ${WIDTH}x$HEIGHT, not 640x480"

# check_Shot NAME LEFT RIGHT: the window's left and right halves (the 320
# by 240 picture stretched, so the edge lies between columns 319 and 320).
check_Shot() {
  sleep 0.3
  import -window root -crop "640x480+$X+$Y" +repage "$1.png"
  local at=(0,0 319,479 200,100 320,0 639,479 500,300) format="" want="" p
  for p in "${at[@]}"; do
    format+="%[hex:p{$p}] "
    if [ "${p%,*}" -ge 320 ]; then want+="$3 "; else want+="$2 "; fi
  done
  got=$(convert "$1.png" -depth 8 -format "$format" info:)
  [ "$got" = "$want" ] || fail "$1: pixels at ${at[*]} are $got, not $want"
}
key() { xdotool windowfocus "$id" 2>/dev/null || true; xdotool key "$1"; }

check_Shot bright FC8000 0040FC
key d; wait_For out '^dark$'
check_Shot dark 5C0000 00005C
key k; wait_For out '^kept$'
check_Shot kept 5C0000 00005C
key b; wait_For out '^bright$'
check_Shot bright-again FC8000 0040FC

# The two-second tone ends and its position stays at 2 x 176400 bytes.
for _ in $(seq 100); do
  awk '/^position 352800 at/ && $4 >= 2500 { found = 1 } END { exit !found }' out && break
  sleep 0.1
done
key Escape
code=0
wait $pid || code=$?
[ $code = 0 ] || fail "exit code $code: $(cat out err)"
awk '
  /^position/ {
    p = $2; t = $4; n++
    if (p < last) { print "position went back from " last " to " p " at " t " ms"; bad = 1 }
    last = p
    want = t * 176.4
    if (t >= 300 && t <= 1800 && (p - want > 0.05 * want + 17640 || want - p > 0.05 * want + 17640)) {
      print "position " p " at " t " ms, not near " want; bad = 1
    }
  }
  END {
    if (last != 352800) { print "last position " last ", not 352800"; bad = 1 }
    if (n < 30) { print "only " n " positions"; bad = 1 }
    exit bad
  }' out || fail "positions: $(grep position out | tr '\n' ' ')"
echo PASS
