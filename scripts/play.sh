#!/usr/bin/env bash
# Builds everything, makes the shows' data and plays a show in a window:
# Ralvento with morvek-x11, or with morvek-w32 when the argument is "w32";
# Vendriluk with morvek09-w32 when it is "vendriluk".
# Without a display the show plays under a virtual X server (xvfb-run), so
# its console trace still shows it running to its end.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)"
program=../../morvek-x11 show=ralvento
case "${1:-}" in
  w32) program=../../morvek-w32 ;;
  vendriluk) program=../../morvek09-w32 show=vendriluk ;;
esac
cd build/shows/$show
if [ -n "${DISPLAY:-}" ]; then
  exec "$program"
else
  exec xvfb-run -a -s "-screen 0 1024x768x24" "$program"
fi
