#!/usr/bin/env bash
# setup.sh: installs the Debian packages the build needs (when missing), then
# configures and builds in build/. Sourced by play.sh and test.sh.
set -euo pipefail

QUENVALE_PACKAGES=(
  cmake g++ pkg-config
  libsdl1.2-dev libgl-dev libglu1-mesa-dev libgl1-mesa-dri libpng-dev
  libopenmpt-dev libfreetype-dev fonts-dejavu-core
  libgtest-dev xvfb xauth ffmpeg
)

missing=()
for p in "${QUENVALE_PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  if [ "$(id -u)" -eq 0 ]; then
    echo "quenvale: installing ${missing[*]}" >&2
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
  else
    echo "quenvale: missing packages; run: sudo apt-get install ${missing[*]}" >&2
    exit 1
  fi
fi

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE="${QUENVALE_BUILD_TYPE:-RelWithDebInfo}" >/dev/null
cmake --build "$root/build" -j "$(nproc)"
