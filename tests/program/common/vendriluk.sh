# Sourced by the Vendriluk program tests after common/xvfb.sh: a copy of our
# Vendriluk without its music as $show, and the helpers that find, drive and
# photograph its window and read the program's output.
title="Vendriluk"
show="$work/show"
cp -r "$build/shows/vendriluk" "$show"
rm -f "$show"/*.wav "$show"/*.xm

window_Id() { xdotool search --name "^$title\$" 2>/dev/null | head -1 || true; }
wait_Window() {   # until the window shows (90 s at most: the sanitizer build compiles slowly)
  for _ in $(seq 1800); do [ -n "$(window_Id)" ] && return 0; sleep 0.05; done
  fail "no window titled '$title': $(tail -5 "$work/out") $(cat "$work/err")"
}
key() { xdotool windowfocus "$(window_Id)" 2>/dev/null || true; xdotool key "$1"; }
shot() {   # shot NAME: the window's 640 x 480 contents as NAME.png
  eval "$(xdotool getwindowgeometry --shell "$(window_Id)")"
  import -window root -crop "640x480+$X+$Y" +repage "$work/$1.png"
}
at() {   # at SECONDS: sleeps until SECONDS after the window appeared ($started)
  local wait
  wait=$(awk -v t="$1" -v s="$started" -v n="$(date +%s.%N)" 'BEGIN { d = s + t - n; print (d > 0 ? d : 0) }')
  sleep "$wait"
}
since() { awk -v a="$1" -v b="$(date +%s.%N)" 'BEGIN { printf "%d", b - a }'; }   # whole seconds since a date +%s.%N
colours() { convert "$work/$1.png" -unique-colors -depth 8 txt:- | grep -o '#[0-9A-F]\{6\}' | sort -u; }
sanitizer_Clean() {   # sanitizer_Clean FILE: the program's error output holds no sanitizer report
  ! grep -q 'ERROR: AddressSanitizer\|ERROR: LeakSanitizer\|runtime error:' "$1" ||
    fail "sanitizer report: $(grep -m3 -A5 'ERROR\|runtime error' "$1")"
}
