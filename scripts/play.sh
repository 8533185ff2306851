#!/usr/bin/env bash
# Builds everything, makes the show's data and plays Ralvento in a window.
# Without a display the show plays under a virtual X server (xvfb-run), so
# its console trace still shows it running to its end.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)"
cd build/shows/ralvento
if [ -n "${DISPLAY:-}" ]; then
  exec ../../morvek-x11
else
  exec xvfb-run -a -s "-screen 0 1024x768x24" ../../morvek-x11
fi
