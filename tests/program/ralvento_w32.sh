#!/usr/bin/env bash
# morvek-w32 as a user runs it: in a show folder of its own under Xvfb (the
# fast test show of ralvento_x11.sh, its script written with CR LF line
# ends, its pictures carrying text chunks that the Win32 program must not
# copy to a side file). "BASS.DLL" is found beside the program, not in the
# show folder. The window must be 640 by 480, the title must fade in over
# its first 4 seconds and hold until second 10 of wall time (speed 1.0),
# the parts must follow in order and the program must end by itself with
# exit code 0 and the exact trace. Also: Escape during the title; the
# window appears only after the pack's and every section's lines; a program
# folder without "BASS.DLL" and a show without its module end at once with
# their messages and exit code 0, before the pack is opened and without a
# window.
# Args: build dir, source dir.
set -euo pipefail
build=$(cd "$1" && pwd)
source "$(dirname "$0")/common/xvfb.sh"

title_level=230
part_levels=(0 60 85 110 135 160 185 35)
sections=(morvek intro komin3d schody valec3d hodiny zena end)

mkdir "$work/pack" "$work/show"
picture() {   # picture NAME LEVEL: 32x16, left half LEVEL, right half black, a private text chunk
  convert -size 32x16 xc:black -fill "rgb($2,$2,$2)" -draw "rectangle 0,0 15,15" -set Morvek private \
    -depth 8 "$work/pack/$1"
}
picture title.png $title_level
script=""
for i in 0 1 2 3 4 5 6 7; do
  pic=title.png
  if [ $i -gt 0 ]; then pic=part$i.png; picture $pic ${part_levels[$i]}; fi
  script+="${sections[$i]}.plg
output:screen(in=m);
m:mixer(tex=p,op=2);
p=texture(in=$pic);
}
"
done
printf '%s' "$script" | sed 's/$/\r/' >"$work/show/ralvento.plg"
grep -q $'\r$' "$work/show/ralvento.plg" || fail "the script has no CR LF line ends"
"$build/tools/datpack" "$work/show/ralvento.dat" "$work/pack" >/dev/null
"$build/tools/xm" fast "$work/show/ralvento.xm"
printf '\x03' | dd of="$work/show/ralvento.xm" bs=1 seek=76 conv=notrunc 2>/dev/null

window_Id() { xdotool search --name '^Ralvento / Quarn$' 2>/dev/null | head -1 || true; }

# Name a sample: t (title), T (title at full level), 1..7 (parts), w (white flash), k (black), or -.
label() {
  local l=$1 r=$2 d=$(( $1 - $2 )) i
  [ "$r" -ge 200 ] && { echo w; return; }
  [ "$l" -le 2 ] && [ "$r" -le 2 ] && { echo k; return; }
  [ "$l" -ge 254 ] && { echo -; return; }
  [ $(( d - title_level )) -ge -2 ] && [ $(( d - title_level )) -le 2 ] && { echo t; return; }
  for i in 1 2 3 4 5 6 7; do
    [ $(( d - part_levels[i] )) -ge -2 ] && [ $(( d - part_levels[i] )) -le 2 ] && { echo $i; return; }
  done
  echo -
}

# 1. The whole show, from the show folder; the library is beside the program.
[ ! -e "$work/show/BASS.DLL" ] && [ -e "$build/BASS.DLL" ] || fail "BASS.DLL is not beside the program only"
cd "$work/show"
"$build/morvek-w32" >"$work/out" 2>"$work/err" &
pid=$!
id=""
for _ in $(seq 300); do id=$(window_Id); [ -n "$id" ] && break; sleep 0.05; done
[ -n "$id" ] || fail "no window titled 'Ralvento / Quarn': $(cat "$work/out" "$work/err")"
# The first window of that title may be replaced while the program starts.
geometry=""
for _ in $(seq 20); do
  geometry=$(xdotool getwindowgeometry "$(window_Id)" 2>/dev/null | sed -n 's/ *Geometry: //p' || true)
  [ "$geometry" = "640x480" ] && break
  sleep 0.1
done
[ "$geometry" = "640x480" ] || fail "window is $geometry, not 640x480"
"$build/tests/grabhalves" "Ralvento / Quarn" 40 t >"$work/halves" || fail "no samples of the window"
code=0
wait $pid || code=$?
[ $code = 0 ] || fail "exit code $code: $(cat "$work/out" "$work/err")"
! grep -q 'ERROR: AddressSanitizer\|runtime error:' "$work/err" || fail "sanitizer report: $(grep -m3 -A3 'ERROR\|runtime error' "$work/err")"

samples=""
while read -r l r _; do samples+="$(label "$l" "$r") "; done <"$work/halves"
echo "samples: $samples"
stable=$(echo "$samples" | tr ' ' '\n' | awk 'NF && $1 == prev && $1 != last { print $1; last = $1 } { prev = $1 }' | tr -d '\n')
echo "stable: $stable"
# The window opens just before the title's first frame: the first sample is dark.
read -r first_l first_r _ <"$work/halves"
[ $(( first_l - first_r )) -lt 100 ] || fail "the title does not start dark: $first_l $first_r"
echo "$stable" | grep -q 't.*1.*2.*3.*4.*5.*6.*7' || fail "title and parts 1 to 7 not seen in order: $stable"
echo "$samples" | grep -q ' w ' || fail "no white flash seen"

# Title timing in wall time. The left half shows the title level plus the
# shade, the right half the shade alone (a late end of the fade-in may hold
# a small positive shade): their difference rises through 20 (t = 0.72)
# and is full from t = 4 (fade-in end) to t = 10 (fade-out start). At speed
# 1.0 the full level lasts 6 s of wall time (4.6 s at the Linux program's
# speed 1.3); the start of the fade depends on how soon the first frames
# come, so only its order is checked.
read -r lit full_from full_to < <(awk -v lvl=$title_level '
  $2 < 200 && $1 - $2 > 20 && lit == "" { lit = $3 }
  $2 < 200 && $1 - $2 >= lvl - 2 && $1 - $2 <= lvl + 2 { if (from == "") from = $3; to = $3 }
  END { print lit, from, to }' "$work/halves")
echo "title: above 20 at $lit ms, full from $full_from ms to $full_to ms"
[ -n "$full_to" ] || fail "the title never reached its full level"
[ "$lit" -lt "$full_from" ] || fail "the title did not fade in"
hold=$(( full_to - full_from ))
[ $hold -ge 5300 ] && [ $hold -le 6900 ] || fail "the title held $hold ms, not about 6000"

expected_trace=" -> dat_InitFileSystem(name=ralvento.dat);"
for s in "${sections[@]}"; do expected_trace+=$'\n'" -> plg_Compile($s.plg);"; done
head -3 "$work/out" | grep -q '^=== OOP-Morvek32b (Win32/v0.7, .*) by .*2000$' || fail "banner: $(head -3 "$work/out")"
[ "$(sed -n 1p "$work/out")" = "" ] && [ "$(sed -n 3p "$work/out")" = "" ] || fail "banner lines: $(head -3 "$work/out")"
[ "$(sed -n '4,$p' "$work/out")" = "$expected_trace" ] || fail "trace: $(cat "$work/out")"
[ ! -e "$work/show/pngextra.tmp" ] || fail "the Win32 program wrote pngextra.tmp"

# 2. Escape during the title ends the program before the music starts.
"$build/morvek-w32" >"$work/out2" 2>"$work/err2" &
pid=$!
id=""
for _ in $(seq 300); do id=$(window_Id); [ -n "$id" ] && break; sleep 0.1; done
[ -n "$id" ] || fail "no window for the Escape run: $(cat "$work/out2" "$work/err2")"
sleep 1
id=$(window_Id)   # the window that stays, should the first have been replaced
xdotool windowfocus "$id" 2>/dev/null || true
xdotool key Escape
start=$SECONDS
code=0
wait $pid || code=$?
[ $code = 0 ] || fail "exit code $code after Escape"
[ $(( SECONDS - start )) -le 5 ] || fail "Escape took too long to end the program"

# 2b. The start-up order on a console, as a user watches it: the pack's line
# and every section's compile line are out before the window exists. Here
# the title warms up a 2048 by 2048 plasma table (about a second), so a
# window opened before the compile loop is there while the title compiles.
# The program runs on a terminal (line-buffered output), whose copy of the
# output is read a moment after the window is first seen; Escape then ends
# the program.
mkdir "$work/order"
cp "$work/show/ralvento.dat" "$work/show/ralvento.xm" "$work/order/"
{ printf 'morvek.plg\noutput:screen(xres=2048,yres=2048,in=p);\np:plazma(in=t);\nt=texture(in=title.png);\n}\n'
  sed -n '/^intro.plg/,$p' "$work/show/ralvento.plg"; } >"$work/order/ralvento.plg"
cd "$work/order"
script -q -e -f -c "'$build/morvek-w32'" /dev/null </dev/null >"$work/out5" 2>&1 &
terminal=$!
id=""
for _ in $(seq 300); do id=$(window_Id); [ -n "$id" ] && break; sleep 0.02; done
[ -n "$id" ] || fail "no window for the start-up order run: $(cat "$work/out5")"
sleep 0.2   # time for the terminal to hand on what the program had written
seen=$(tr -d '\r' <"$work/out5" | grep '^ -> ' || true)
[ "$seen" = "$expected_trace" ] || fail "the window was open before start-up ended; output by then: $seen"
sleep 0.5
xdotool windowfocus "$(window_Id)" 2>/dev/null || true
xdotool key Escape
code=0
wait $terminal || code=$?
[ $code = 0 ] || fail "exit code $code after Escape in the start-up order run: $(cat "$work/out5")"
! grep -q 'ERROR: AddressSanitizer\|runtime error:' "$work/out5" || fail "sanitizer report: $(grep -m3 -A3 'ERROR\|runtime error' "$work/out5")"
cd "$work/show"

# 3. A program folder without BASS.DLL (and none in the show folder either).
mkdir "$work/bare"
cp "$build/morvek-w32" "$work/bare/"
rm -f "$work/show/pngextra.tmp"
code=0
"$work/bare/morvek-w32" >"$work/out3" 2>"$work/err3" || code=$?
[ $code = 0 ] || fail "exit code $code without BASS.DLL"
[ "$(sed -n '4,$p' "$work/out3")" = "Error: Can't load BASS.DLL" ] || fail "output without BASS.DLL: $(cat "$work/out3")"
[ -z "$(window_Id)" ] || fail "a window was opened without BASS.DLL"

# 4. A show without its module: the library's error, before the pack.
mv ralvento.xm song.xm
code=0
"$build/morvek-w32" >"$work/out4" 2>"$work/err4" || code=$?
[ $code = 0 ] || fail "exit code $code without the module"
[ "$(sed -n '4,$p' "$work/out4")" = "Error(5): Can't play the file" ] || fail "output without the module: $(cat "$work/out4")"
echo "ok"
