#!/usr/bin/env bash
# morvek09-w32 as a viewer runs it, on a copy of our Vendriluk under Xvfb.
# Its title picture is replaced by one of a single grey level, so that the
# wipe can be read back exactly: the picture opens from the line between
# rows 229 and 230, behind an edge that darkens by the distance to it, and
# then holds at full level. Then: the intro moves in the intro palette, the
# first scene shows in that palette until its first fade, '5' changes to
# scene '5' (folder 08), which then shows in its own palette as loaded at
# shade -4, Space changes no scene, and the show plays on to its end picture
# and ends with the frame-rate report and exit code 0. A second run, on an
# intro of three boxes facing the camera in the scene's first, second and
# third material, shows them in the textures tb, tf and tm (three grey
# levels in a grey intro palette), and gets Escape during the intro: it
# takes effect only when the scenes begin. A
# missing start-up picture and a missing scene end the program with their
# message and exit code 0, the picture before any window opens.
# Args: build dir, source dir.
set -euo pipefail
build=$(cd "$1" && pwd)
source "$(dirname "$0")/common/xvfb.sh"
source "$(dirname "$0")/common/vendriluk.sh"

# A title of grey level 200 in a grey palette (entry i = i / 4 in all three).
convert -size 640x480 xc:'rgb(200,200,200)' -depth 8 -define png:color-type=0 -define png:bit-depth=8 \
  "$show/01/vendril.png"
python3 -c "import sys; sys.stdout.buffer.write(bytes(i // 4 for i in range(256) for _ in range(3)))" \
  >"$show/01/vendril.pal"

row() {   # row NAME Y: the distinct colours of row Y
  convert "$work/$1.png" -crop "640x1+0+$2" +repage -unique-colors -depth 8 txt:- | grep -o '#[0-9A-F]\{6\}' | sort -u
}
grey() {   # grey NAME Y: the one grey level of row Y (fails on more than one colour)
  local c
  c=$(row "$1" "$2")
  [ "$(echo "$c" | wc -l)" = 1 ] || fail "$1: row $2 is not one colour: $c"
  echo $(( 16#${c:1:2} ))
}
palette() {   # palette FILE SHADE: the colours the console shows for the file at that shade
  python3 - "$1" "$2" <<'EOF' | sort -u
import sys
data = open(sys.argv[1], 'rb').read().ljust(768, b'\0')[:768]
shade = int(sys.argv[2])
for i in range(256):
    r, g, b = (min(max(c + shade, 0), 63) * 4 for c in data[3 * i:3 * i + 3])
    print('#%02X%02X%02X' % (r, g, b))
EOF
}
within() {   # within NAME ALLOWED_FILE: every colour of the shot is allowed
  local extra
  extra=$(colours "$1" | comm -23 - "$2")
  [ -z "$extra" ] || fail "$1 has colours outside its palette: $(echo $extra | head -c 200)"
}
scene_Palette() {   # the palette file that the screen of a scene folder loads
  sed -n 's/.*screen(.*pal=\([^,)]*\).*/\1/p' "$show/$1/scene$1.plg" | head -1
}

palette "$show/01/lepo1.pal" 0 >"$work/intro.colours"
palette "$show/08/$(scene_Palette 08)" -4 >"$work/scene5.colours"

# 1. The whole show.
cd "$show"
"$build/morvek09-w32" >"$work/out" 2>"$work/err" &
pid=$!
wait_Window
started=$(date +%s.%N)

# The wipe at about 3 s: the edge rows darkened to black, the middle rows
# lit, brightest next to the middle line.
at 3
shot wipe
top=$(grey wipe 0) bottom=$(grey wipe 479) above=$(grey wipe 229) below=$(grey wipe 230) high=$(grey wipe 150)
echo "wipe: row 0 $top, 150 $high, 229 $above, 230 $below, 479 $bottom"
[ "$top" = 0 ] && [ "$bottom" = 0 ] || fail "the edges are not dark during the wipe"
[ "$above" -gt 0 ] && [ "$below" -gt 0 ] || fail "the middle is not open during the wipe"
[ "$above" -gt "$high" ] || fail "row 229 ($above) is not brighter than row 150 ($high)"
# The hold: the picture at its level, 200 in palette entry 200 / 4 * 4. The
# last frame of the wipe was copied with the limits before its last step,
# a few rows short of 0 and 460, so the edge rows keep a little darkening:
# row 479 by about 19 (181 shown as 180).
at 11
shot hold
convert "$work/hold.png" -crop 640x400+0+30 +repage "$work/upper.png"
[ "$(colours upper)" = "#C8C8C8" ] || fail "the title does not hold at 200: $(colours upper | head -3)"
last=$(grey hold 479)
[ "$last" -ge 172 ] && [ "$last" -le 184 ] || fail "row 479 of the held title is $last, not about 180"
# The intro: ten seconds from about 17.5 s, in the intro palette.
at 20
shot intro1
at 23.5
shot intro2
within intro1 "$work/intro.colours"
within intro2 "$work/intro.colours"
! cmp -s "$work/intro1.png" "$work/intro2.png" || fail "the intro does not move"
kill -0 $pid 2>/dev/null || fail "the program ended before its scenes: $(cat "$work/out")"
# Scene '1' from about 27.5 s until the music reaches 2982544 bytes (33.3 s).
at 29.5
shot scene1
within scene1 "$work/intro.colours"
[ "$(colours scene1 | wc -l)" -gt 3 ] || fail "scene 1 is nearly flat"
key 5
at 31.5
shot scene5
within scene5 "$work/scene5.colours"
key space
at 34
shot space
within space "$work/scene5.colours"
code=0
wait $pid || code=$?
length=$(since "$started")
[ $code = 0 ] || fail "exit code $code: $(tail -5 "$work/out") $(cat "$work/err")"
sanitizer_Clean "$work/err"
echo "the show took $length s"
[ "$length" -ge 115 ] && [ "$length" -le 150 ] || fail "the show took $length s, not about 126"

# The start-up trace, exactly in its form.
python3 - "$work/out" <<'EOF' || fail "start-up trace: $(head -c 600 "$work/out" | cat -v)"
import re, sys
out = open(sys.argv[1], 'rb').read()
lines = out.split(b'\n')
assert lines[0] == b'' and lines[2] == b'', lines[:3]
assert re.fullmatch(rb'\xB0\xB1\xB2 OOP-Morvek32b \(Win32/v0\.9[^)]*\).*', lines[1]), lines[1]
assert lines[3] == b'GO!', lines[3]
keywords = b'loop|texture|screen|mirror|oscilator|constant|window|mixer|path|key|fork|selector|blender|shift'
i = 4
for n in b'02 03 06 07 08 09 10 11 13 14 17'.split():
    assert lines[i] == b' -> plg_Compile(scene%s.plg);' % n, lines[i]
    assert lines[i + 1] == b' <scene%s.plg>' % n, lines[i + 1]
    i += 2
    # The plug-ins' context lines: " \xFE label:keyword " each, several on a
    # line while plug-ins are built inside others, and the plug-ins' own lines.
    traced = 0
    while not lines[i].startswith(b' -> plg_Compile(') and lines[i] != b'GO!':
        if lines[i].startswith(b' \xFE '):
            for context in lines[i].split(b' \xFE ')[1:]:
                assert re.match(rb'[^: ]+:(%s)( |$)' % keywords, context), lines[i]
                traced += 1
        i += 1
    assert traced > 0, n
assert lines[i] == b'GO!', lines[i]
report = re.fullmatch(rb' ([0-9]+\.[0-9]{6}) secs -> ([0-9]+\.[0-9]{6}) fps', lines[-2])
assert report and lines[-3] == b'' and lines[-1] == b'', lines[-4:]
seconds, fps = float(report.group(1)), float(report.group(2))
# From the first scene (about 27.5 s) to the end picture (about 113 s).
assert 70 < seconds < 100 and fps > 5, (seconds, fps)
EOF

# 2. The intro's materials, and Escape during the intro ends the show as
# soon as the scenes begin. Three boxes of 30 side by side at x -45, 0 and
# 45, 150 in front of the camera: their front faces face it (shade 0) and
# show around the pixels 320 - 576 * 45 / 135 = 128, 320 and 512 of row 240.
cat >"$work/intro.txt" <<'DESC'
frames 0 100
material first
material second
material third
box left first 30 30 30
node left 0 65535
pos left 0 -45 0 0
rot left 0 0 0 0 1
box middle second 30 30 30
node middle 1 65535
pos middle 0 0 0 0
rot middle 0 0 0 0 1
box right third 30 30 30
node right 2 65535
pos right 0 45 0 0
rot right 0 0 0 0 1
camera eye
eye 0 0 -150 0
look 0 0 0 0
DESC
"$build/tools/3dswrite" "$work/intro.txt" 01/lepo1.3ds >/dev/null || fail "3dswrite refused the intro of three boxes"
for t in tb:40 tf:120 tm:200; do
  convert -size 256x256 xc:"rgb(${t#*:},${t#*:},${t#*:})" -depth 8 -define png:color-type=0 -define png:bit-depth=8 "01/${t%:*}.png"
done
cp 01/vendril.pal 01/lepo1.pal   # grey: entry i shows i / 4 * 4
"$build/morvek09-w32" >"$work/out2" 2>"$work/err2" &
pid=$!
wait_Window
started=$(date +%s.%N)
at 20
shot materials
for box in 128:40:first:tb 320:120:second:tf 512:200:third:tm; do
  IFS=: read -r x level material texture <<<"$box"
  convert "$work/materials.png" -crop "41x41+$((x - 20))+220" +repage "$work/box.png"
  c=$(colours box)
  [ "$c" = "$(printf '#%02X%02X%02X' "$level" "$level" "$level")" ] ||
    fail "the box of the $material material does not show $texture ($level): $(echo $c | head -c 100)"
done
key Escape
at 24
kill -0 $pid 2>/dev/null || fail "Escape ended the intro"
code=0
wait $pid || code=$?
[ $code = 0 ] || fail "exit code $code after Escape"
length=$(since "$started")
[ "$length" -le 33 ] || fail "Escape ended the show only after $length s"
sanitizer_Clean "$work/err2"
tail -1 "$work/out2" | grep -Eq '^ [0-9.]+ secs -> [0-9.]+ fps$' || fail "no report after Escape: $(tail -2 "$work/out2")"

# 3. A missing start-up picture: its message, before any window.
mv 01/tf.png 01/tf.png.away
code=0
"$build/morvek09-w32" >"$work/out3" 2>"$work/err3" || code=$?
[ $code = 0 ] || fail "exit code $code without 01/tf.png"
[ "$(tail -1 "$work/out3")" = " Error: file '01/tf.png' not found !" ] || fail "without 01/tf.png: $(cat "$work/out3")"
[ -z "$(window_Id)" ] || fail "a window was opened without 01/tf.png"
mv 01/tf.png.away 01/tf.png

# 4. A missing scene: its message while the scenes are compiled.
rm 10/scene10.plg
code=0
"$build/morvek09-w32" >"$work/out4" 2>"$work/err4" || code=$?
[ $code = 0 ] || fail "exit code $code without scene10.plg"
grep -q "^ -> plg_Compile(scene10.plg);$" "$work/out4" &&
  [ "$(tail -1 "$work/out4")" = " Error: file 'scene10.plg' not found !" ] || fail "without scene10.plg: $(tail -3 "$work/out4")"
sanitizer_Clean "$work/err4"
echo "ok"
