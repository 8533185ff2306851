#!/usr/bin/env bash
# morvek09-w32 on scenes far beyond ours, on a copy of our Vendriluk under
# Xvfb. First, scene '2' opens a tree of files thirty levels deep, each
# including the next twice: the compile ends at once, before any window,
# with its message and exit code 1. Then scene '2' draws an animation whose
# eight tracks name one picture of 10922 by 1, too large to turn: loading
# ends before any window, with its message and exit code 1, in seconds and
# within 3 GB. Then scene '3' asks for a screen larger
# than the console can hold: its warm-up ends the program with the engine's
# error line and exit code 1, before any window. Then forks and selectors
# of 10^8 entries and a chain of shared declarations that multiplies its
# requests end at their bounds, each within seconds, bounded memory and
# before any window. Then, in one show, scene
# '1' holds a million declarations (a file including another a thousand
# times, that one holding a thousand), scene '2' wires a fork of 60000
# entries, all but one absent, into its output, and scene '3' is a screen
# of 4 by 1 over a mirror that halves its one row, so its texture is asked
# for no rows: the show plays, scene '1' shows, '3' is chosen and plays,
# and Escape ends it with the frame-rate report and exit code 0, deleting
# every scene in order and at once.
# Args: build dir, source dir.
set -euo pipefail
build=$(cd "$1" && pwd)
source "$(dirname "$0")/common/xvfb.sh"
source "$(dirname "$0")/common/vendriluk.sh"
source "$(dirname "$0")/common/bounded.sh"
cp "$show/03/scene03.plg" "$work/scene03.plg"
head -c 768 /dev/zero >"$show/06/s.pal"

cd "$show"

# 1. Includes that double at every level: 2^31 - 1 files, stopped at the
# 4097th, the second l29.plg in the order they are opened.
printf '<l1.plg>\n<l1.plg>\n' >03/scene03.plg
for i in $(seq 1 29); do printf '<l%d.plg>\n<l%d.plg>\n' $((i + 1)) $((i + 1)) >"03/l$i.plg"; done
echo 'x=constant(k=1);' >03/l30.plg
begun=$(date +%s.%N)
code=0
"$build/morvek09-w32" >"$work/out1" 2>"$work/err1" || code=$?
[ $code = 1 ] || fail "exit code $code for the doubling includes: $(tail -2 "$work/out1")"
[ "$(tail -1 "$work/out1")" = "-> Error: Load_Script(): includes open more than 4096 files at 'l29.plg' !" ] ||
  fail "doubling includes: $(tail -2 "$work/out1")"
[ "$(grep -c '^ <l[0-9]*\.plg>$' "$work/out1")" = 4095 ] || fail "not 4095 included files opened"
[ -z "$(window_Id)" ] || fail "a window was opened for the doubling includes"
[ "$(since "$begun")" -le 20 ] || fail "the doubling includes took $(since "$begun") s"
sanitizer_Clean "$work/err1"
rm 03/l*.plg
cp "$work/scene03.plg" 03/scene03.plg

# A sprite too large to turn: eight 26-byte tracks (one key each) naming
# big.png, 10922 by 1, whose turning square of 16383 by 16383 passes the
# 16777216 pixels of any image.
convert -size 10922x1 xc:'rgb(9,9,9)' -depth 8 -define png:color-type=0 -define png:bit-depth=8 03/big.png
{
  printf 'ANIMATION\x01\x00\x09\x00'
  for _ in $(seq 8); do printf 'big' && head -c 23 /dev/zero; done   # name, two 16-bit words, x, y, angle, hide
} >03/big.ani
[ "$(stat -c %s 03/big.ani)" = $((13 + 8 * 26)) ] || fail "big.ani is not 13 + 8 x 26 bytes"
sed 's/in=dance);/in=big);/' "$work/scene03.plg" >03/scene03.plg
echo 'big=blender(ani=big.ani,in=dance);' >>03/scene03.plg
begun=$(date +%s.%N)
code=0
bounded 3000 timeout 30 "$build/morvek09-w32" >"$work/out1b" 2>"$work/err1b" || code=$?
[ $code = 1 ] || fail "exit code $code for a sprite too large to turn: $(tail -2 "$work/out1b") $(tail -3 "$work/err1b")"
[ "$(tail -1 "$work/out1b")" = $' \xFE big:blender -> Error: ani_Load(): sprite big.png (10922x1) too large to turn: its 16383x16383 square passes 16777216 pixels !' ] ||
  fail "a sprite too large to turn: $(tail -2 "$work/out1b")"
[ -z "$(window_Id)" ] || fail "a window was opened for a sprite too large to turn"
[ "$(since "$begun")" -le 10 ] || fail "the sprite too large to turn took $(since "$begun") s"
sanitizer_Clean "$work/err1b"
rm 03/big.ani 03/big.png
cp "$work/scene03.plg" 03/scene03.plg

# 2. A screen of 5000 by 4000 in scene '3': its warm-up pull asks for 20
# million pixels.
printf 'output=screen(xres=5000,yres=4000,pal=s.pal,in=z);\nz:mirror(level=0);\n' >06/scene06.plg
code=0
"$build/morvek09-w32" >"$work/out2" 2>"$work/err2" || code=$?
[ $code = 1 ] || fail "exit code $code for a 5000x4000 screen: $(tail -3 "$work/out2") $(cat "$work/err2")"
[ "$(tail -1 "$work/out2")" = "-> Error: gfx_Init(): no 5000x4000 image (surface size out of range) !" ] ||
  fail "for a 5000x4000 screen: $(tail -3 "$work/out2")"
[ -z "$(window_Id)" ] || fail "a window was opened for a 5000x4000 screen"
sanitizer_Clean "$work/err2"

# 2b. Runs that stop at a bound: a fork of 10^8 entries in scene '2' and a
# selector of 10^8 in scene '3' (their tables and absent entries took
# gigabytes and minutes, and ended on a failed new), then in scene '3'
# twelve shared oscilators, each asking the one before eight times, read by
# a mirror's level (8^12 requests for one value at the warm-up). Each runs
# under a memory bound of 3 GB, so that a regression fails instead of
# filling the machine: ulimit -v in the release build; the sanitizer build
# reserves terabytes of address space for its shadow, so there its own
# limit on resident memory takes the place.
stop_Run() {   # stop_Run WHAT LINE: the show must end with LINE and exit code 1
  local code=0
  begun=$(date +%s.%N)
  if grep -q '^MORVEK_SANITIZE:BOOL=ON' "$build/CMakeCache.txt"; then
    ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}hard_rss_limit_mb=3072" \
      timeout 60 "$build/morvek09-w32" >"$work/out2b" 2>"$work/err2b" || code=$?
  else
    (ulimit -v 3145728 && exec timeout 60 "$build/morvek09-w32") >"$work/out2b" 2>"$work/err2b" || code=$?
  fi
  [ $code = 1 ] || fail "exit code $code for $1: $(tail -2 "$work/out2b") $(tail -3 "$work/err2b")"
  [ "$(tail -1 "$work/out2b")" = "$2" ] || fail "$1: $(tail -2 "$work/out2b")"
  [ -z "$(window_Id)" ] || fail "a window was opened for $1"
  [ "$(since "$begun")" -le 20 ] || fail "$1 took $(since "$begun") s"
  sanitizer_Clean "$work/err2b"
}
sed 's/in=dance);/in=f);/' "$work/scene03.plg" >03/scene03.plg
echo 'f=fork(num=100000000,inc=65,dec=66,s1=dance);' >>03/scene03.plg
stop_Run "a fork of 10^8 entries" "-> Error: 100000000 entries pass the 65536 plug-ins a scene may build !"
cp "$work/scene03.plg" 03/scene03.plg
printf 'output=screen(xres=4,yres=1,pal=s.pal,in=z);\nz:mirror(level=v);\nv=selector(num=100000000,type=1,k1=65);\n' \
  >06/scene06.plg
stop_Run "a selector of 10^8 entries" "-> Error: 100000000 entries pass the 65536 plug-ins a scene may build !"
{
  printf 'output=screen(xres=4,yres=1,pal=s.pal,in=z);\nz:mirror(level=a12);\na0=constant(k=1);\n'
  for i in $(seq 12); do
    m="a$((i - 1))"
    echo "a$i=oscilator(fce=4,freq=0,time=1,phase=[$m+$m+$m+$m+$m+$m+$m+$m]);"
  done
} >06/scene06.plg
stop_Run "twelve oscilators asking the one before eight times" \
  "-> Error: one frame makes more than 1048576 requests: declarations ask each other too often !"

# 3. A million declarations in scene '1', a fork of 60000 entries in '2',
# and in '3' a screen of 4 by 1 over a mirror of level 0: its texture is 4 by 0.
printf 'output=screen(xres=4,yres=1,pal=s.pal,in=z);\nz:mirror(level=0);\n' >06/scene06.plg
{ echo '<m.plg>'; cat "$show/02/scene02.plg"; } >"$work/scene02.plg"
mv "$work/scene02.plg" 02/scene02.plg
printf '<d.plg>\n%.0s' $(seq 1000) >02/m.plg
printf 'd:constant(k=1);\n%.0s' $(seq 1000) >02/d.plg
sed 's/in=dance);/in=f);/' "$work/scene03.plg" >03/scene03.plg
echo 'f=fork(num=60000,inc=65,dec=66,s1=dance);' >>03/scene03.plg
grep -q 'in=f);' 03/scene03.plg || fail "scene03.plg's output does not read the fork"
begun=$(date +%s.%N)
"$build/morvek09-w32" >"$work/out" 2>"$work/err" &
pid=$!
wait_Window
started=$(date +%s.%N)
echo "compiled and opened in $(since "$begun") s"
[ "$(grep -c '^ <d\.plg>$' "$work/out")" = 1000 ] || fail "d.plg was not included 1000 times"
grep -q 'f:fork (num=60000,on=1,inc=65,dec=66)$' "$work/out" || fail "no fork of 60000 entries built"
LC_ALL=C grep -qa $' \xFE z:mirror' "$work/out" || fail "scene 06 was not compiled"
# Scene '1' from about 27.5 s after the window, as in our show.
at 30
shot scene1
n=$(colours scene1 | wc -l)
[ "$n" -gt 3 ] || fail "scene 1 is nearly flat ($n colours)"
kill -0 $pid 2>/dev/null || fail "the program ended before Escape: $(tail -3 "$work/out")"
key 3
at 32
kill -0 $pid 2>/dev/null || fail "the program ended in scene '3': $(tail -3 "$work/out")"
key Escape
escaped=$(date +%s.%N)
code=0
wait $pid || code=$?
[ $code = 0 ] || fail "exit code $code after Escape: $(tail -3 "$work/out") $(tail -5 "$work/err")"
echo "ended $(since "$escaped") s after Escape"
[ "$(since "$escaped")" -le 30 ] || fail "the show ended $(since "$escaped") s after Escape"
tail -1 "$work/out" | grep -Eq '^ [0-9.]+ secs -> [0-9.]+ fps$' || fail "no report after Escape: $(tail -2 "$work/out")"
sanitizer_Clean "$work/err"
echo "ok"
