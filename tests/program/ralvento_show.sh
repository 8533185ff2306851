#!/usr/bin/env bash
# The real Ralvento as a user runs it: the built show folder under Xvfb.
# The window is sampled all along (mean of its left and right halves): the
# title must rise from black, each of the seven parts must arrive with its
# white flash, and between the flashes every part must show a moving,
# non-black picture. The program must end by itself with exit code 0, its
# trace must list the eight sections, and (in the sanitizer build) the
# sanitizers must report nothing.
# Args: build dir, source dir.
set -euo pipefail
build=$(cd "$1" && pwd)
source "$(dirname "$0")/common/xvfb.sh"

cd "$build/shows/ralvento"
"$build/morvek-x11" >"$work/out" 2>"$work/err" &
pid=$!
"$build/tests/grabhalves" "Ralvento / Quarn" 25 >"$work/halves" || fail "no window titled 'Ralvento / Quarn'"
code=0
wait $pid || code=$?
[ $code = 0 ] || fail "exit code $code: $(tail -5 "$work/out") $(tail -20 "$work/err")"
! grep -q 'ERROR: AddressSanitizer\|runtime error:' "$work/err" || fail "sanitizer report: $(grep -m3 -A3 'ERROR\|runtime error' "$work/err")"
for s in morvek intro komin3d schody valec3d hodiny zena end; do
  grep -qx " -> plg_Compile($s.plg);" "$work/out" || fail "no compile line for $s.plg"
done

# Split the samples at the flashes into the title and the parts; judge each
# part by its samples after its flash has faded.
awk '
  function close_part() {
    if (part >= 1) {
      if (n < 4) { printf "part %d: only %d samples\n", part, n; bad = 1 }
      else if (sum / n < 8) { printf "part %d: black\n", part; bad = 1 }
      else if (distinct < 3) { printf "part %d: frozen\n", part; bad = 1 }
      else printf "part %d: %d samples, mean %.0f, %d distinct\n", part, n, sum / n, distinct
    }
  }
  NR == 1 && ($1 > 4 || $2 > 4) { print "title does not start black"; bad = 1 }
  # A part starts at a flash of 255 that fades in a time unit: both halves
  # stay near white for several samples. A beat adds only 64, and no part is
  # bright enough for that to reach 230; parts last far longer than 100 samples.
  { white = ($1 >= 230 && $2 >= 230) }
  white && !was_white && (part == 0 || NR - last_flash > 100) {
    close_part(); part++; last_flash = NR; n = 0; sum = 0; distinct = 0; delete seen
  }
  { was_white = white }
  part >= 1 && NR - last_flash > 40 && !white {
    n++; sum += ($1 + $2) / 2; key = $1 " " $2; if (!(key in seen)) { seen[key] = 1; distinct++ }
  }
  !title_seen && part == 0 && ($1 + $2) / 2 > 20 { title_seen = 1 }
  END {
    close_part()
    if (!title_seen) { print "no title"; bad = 1 }
    if (part != 7) { printf "%d parts seen, not 7\n", part; bad = 1 }
    exit bad
  }' "$work/halves" || fail "the show did not play as it should ($(wc -l <"$work/halves") samples)"
echo ok
