#!/usr/bin/env bash
# Builds everything, makes the show's data and plays Ralvento in a window:
# with morvek-x11, or with morvek-w32 when the argument is "w32".
# Without a display the show plays under a virtual X server (xvfb-run), so
# its console trace still shows it running to its end.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)"
program=../../morvek-x11
[ "${1:-}" = w32 ] && program=../../morvek-w32
cd build/shows/ralvento
if [ -n "${DISPLAY:-}" ]; then
  exec "$program"
else
  exec xvfb-run -a -s "-screen 0 1024x768x24" "$program"
fi
