#!/usr/bin/env bash
# Installs the Debian packages that building, playing and testing need,
# when any is missing. Run as root on Debian 12; safe to run again.
set -euo pipefail
packages=(
  build-essential cmake ninja-build pkg-config clang libclang-rt-14-dev
  libsdl2-dev libxmp-dev libmpeg2-4-dev libmpg123-dev zlib1g-dev
  libgtest-dev libbenchmark-dev libpng-dev
  xvfb xauth xdotool x11-apps libx11-dev imagemagick lame python3
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "installing: ${missing[*]}"
  apt-get update -q
  DEBIAN_FRONTEND=noninteractive apt-get install -y -q "${missing[@]}"
fi
