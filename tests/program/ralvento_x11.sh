#!/usr/bin/env bash
# morvek-x11 as a user runs it: in a show folder of its own under Xvfb, with
# a short module and one flat picture per part. Screenshots of the window
# must show the title, then every part in order (each part's picture has its
# own level on the left half and black on the right, so the difference of
# the halves names the part even under a flash or a beat); the program must
# end by itself with exit code 0 and print the exact start-up trace. Escape
# during the title, a script error and a chain of oscilators whose requests
# multiply (stopped at its bound) are checked too, and, in a copy of the real
# show, a section asking for a screen larger than any image.
# Args: build dir, source dir.
set -euo pipefail
build=$(cd "$1" && pwd)
source "$(dirname "$0")/common/xvfb.sh"
source "$(dirname "$0")/common/bounded.sh"

title_level=230
part_levels=(0 60 85 110 135 160 185 35)   # part 7 lowest: the end fade darkens it past no other part
sections=(morvek intro komin3d schody valec3d hodiny zena end)

# The show: flat pictures, a script that copies each into a layer every
# frame, and the test module slowed to about 18 seconds (speed 3 in place of 1).
mkdir "$work/pack" "$work/show"
picture() {   # picture NAME LEVEL: 32x16, left half LEVEL, right half black
  convert -size 32x16 xc:black -fill "rgb($2,$2,$2)" -draw "rectangle 0,0 15,15" -depth 8 "$work/pack/$1"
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
printf '%s' "$script" >"$work/show/ralvento.plg"
"$build/tools/datpack" "$work/show/ralvento.dat" "$work/pack" >/dev/null
"$build/tools/xm" fast "$work/show/ralvento.xm"
printf '\x03' | dd of="$work/show/ralvento.xm" bs=1 seek=76 conv=notrunc 2>/dev/null

window_Id() { xdotool search --name '^Ralvento / Quarn$' 2>/dev/null | head -1 || true; }

# Name a sample: t (title), 1..7 (parts), w (white flash), k (black), or -.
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

# 1. The whole show.
cd "$work/show"
"$build/morvek-x11" >"$work/out" 2>"$work/err" &
pid=$!
"$build/tests/grabhalves" "Ralvento / Quarn" 30 >"$work/halves" || fail "no window titled 'Ralvento / Quarn'"
samples=""
while read -r l r; do samples+="$(label "$l" "$r") "; done <"$work/halves"
code=0
wait $pid || code=$?
[ $code = 0 ] || fail "exit code $code: $(cat "$work/out")"
echo "samples: $samples"

# A label counts once it is seen twice in a row (fades sweep through levels).
stable=$(echo "$samples" | tr ' ' '\n' | awk 'NF && $1 == prev && $1 != last { print $1; last = $1 } { prev = $1 }' | tr -d '\n')
echo "stable: $stable"
case "$stable" in k*) ;; *) fail "the title does not start black: $stable" ;; esac
echo "$stable" | grep -q 't.*1.*2.*3.*4.*5.*6.*7' || fail "title and parts 1 to 7 not seen in order: $stable"
echo "$samples" | grep -q ' w ' || fail "no white flash seen"

expected_trace=" -> dat_InitFileSystem(name=ralvento.dat);"
for s in "${sections[@]}"; do expected_trace+=$'\n'" -> plg_Compile($s.plg);"; done
head -3 "$work/out" | grep -q '^=== OOP-Morvek32b (Linux/v0.7, .*) by .*2000$' || fail "banner: $(head -3 "$work/out")"
[ "$(sed -n '4,12p' "$work/out")" = "$expected_trace" ] || fail "trace: $(cat "$work/out")"

# 2. Escape during the title ends the program before the music starts.
"$build/morvek-x11" >"$work/out2" 2>"$work/err2" &
pid=$!
id=""
for _ in $(seq 100); do id=$(window_Id); [ -n "$id" ] && break; sleep 0.1; done
[ -n "$id" ] || fail "no window for the Escape run"
sleep 1
xdotool windowfocus "$id" 2>/dev/null || true
xdotool key Escape
start=$SECONDS
code=0
wait $pid || code=$?
[ $code = 0 ] || fail "exit code $code after Escape"
[ $(( SECONDS - start )) -le 5 ] || fail "Escape took too long to end the program"

# 3. A keyword that names no plug-in ends the start-up with the error line.
sed -i 's/^output:screen(in=m);$/output:scren(in=m);/' ralvento.plg
code=0
"$build/morvek-x11" >"$work/out3" 2>&1 || code=$?
[ $code = 1 ] || fail "exit code $code for an unknown keyword"
grep -qx -- "-> Error: plg_Get(): plugin 'scren' doesn't exists !" "$work/out3" || fail "error line: $(cat "$work/out3")"

# 4. The real show with its last section asking for a screen of 65536 by
# 32768 (2G pixels, in each of the images pulled for it): the compile ends
# with the error line and exit code 1, in seconds and within 1 GB.
cp -r "$build/shows/ralvento" "$work/real"
sed -i 's/^output:screen(in=c3,xres=640,yres=300);$/output:screen(in=c3,xres=65536,yres=32768);/' "$work/real/ralvento.plg"
grep -q '^output:screen(in=c3,xres=65536,yres=32768);$' "$work/real/ralvento.plg" || fail "no section of the real show to change"
begun=$SECONDS
code=0
(cd "$work/real" && bounded 1000 timeout 30 "$build/morvek-x11") >"$work/out4" 2>"$work/err4" || code=$?
[ $code = 1 ] || fail "exit code $code for a 65536x32768 screen: $(tail -3 "$work/out4") $(tail -3 "$work/err4")"
[ "$(tail -1 "$work/out4")" = "-> Error: screen 65536x32768 too large: at most 16777216 pixels !" ] ||
  fail "for a 65536x32768 screen: $(tail -3 "$work/out4")"
[ $((SECONDS - begun)) -le 10 ] || fail "the 65536x32768 screen took $((SECONDS - begun)) s to refuse"
! grep -q 'ERROR: AddressSanitizer\|ERROR: LeakSanitizer\|runtime error:' "$work/err4" || fail "sanitizer report: $(head -5 "$work/err4")"

# 5. Seventeen shared oscilators, each asking the one before as amp, add,
# phase and time, give the title's mixer its operation: one value asks the
# first 4^16 times, which never ended. The warm-up stops at the bound on the
# requests of a frame, within seconds.
sed -i 's/^output:scren(in=m);$/output:screen(in=m);/' ralvento.plg
chain='o1=oscilator();'
for i in $(seq 2 17); do m="o$((i - 1))"; chain+="\no$i=oscilator(amp=$m,add=$m,phase=$m,time=$m);"; done
sed -i "0,/^m:mixer(tex=p,op=2);\$/s//m:mixer(tex=p,op=o17);\n$chain/" ralvento.plg
[ "$(grep -c '=oscilator(' ralvento.plg)" = 17 ] || fail "the chain of oscilators was not written"
begun=$SECONDS
code=0
timeout 60 "$build/morvek-x11" >"$work/out4" 2>"$work/err4" || code=$?
[ $code = 1 ] || fail "exit code $code for the chain of oscilators: $(tail -2 "$work/out4") $(tail -5 "$work/err4")"
stop="-> Error: one frame makes more than 1048576 requests: declarations ask each other too often !"
[ "$(tail -1 "$work/out4")" = "$stop" ] || fail "chain of oscilators: $(tail -2 "$work/out4")"
! grep -q 'ERROR: AddressSanitizer\|runtime error:' "$work/err4" ||
  fail "sanitizer report: $(grep -m3 -A3 'ERROR\|runtime error' "$work/err4")"
[ $(( SECONDS - begun )) -le 20 ] || fail "the chain of oscilators took $(( SECONDS - begun )) s"
echo "ok"
