#!/usr/bin/env bash
# setup.sh: installs the Debian packages a build needs (when missing), then
# configures and builds in build/.
#   setup.sh all            everything: the demo, the tests, the tools, the benchmark
#   setup.sh play [video]   only the demo, and ffmpeg when a video capture is asked for
#   setup.sh web            the demo and the web page in build-web/ (emscripten)
#   setup.sh package        only the packages package.sh needs; it builds for itself
# "all" builds the web page too, and the browser its tests drive (Chromium).
set -euo pipefail
mode=${1:-all}
video=${2:-}

packages=(
  cmake g++ pkg-config
  libsdl1.2-dev libgl-dev libglu1-mesa-dev libgl1-mesa-dri libpng-dev libopenmpt-dev
)
case "$mode" in
  all) packages+=(libfreetype-dev fonts-dejavu-core libgtest-dev xvfb xauth ffmpeg parallel
                 emscripten chromium dpkg-dev lintian man-db) ;;
  play) [ "$video" = video ] && packages+=(ffmpeg) ;;
  web) packages+=(ffmpeg emscripten) ;;
  # The icons are drawn by the program (on Xvfb without a display); dpkg-shlibdeps
  # (dpkg-dev) works out the package's dependencies; lintian checks the package.
  package) packages+=(xvfb xauth dpkg-dev lintian) ;;
  *) echo "setup.sh: unknown mode '$mode' (all, play, web or package)" >&2; exit 2 ;;
esac

missing=()
for p in "${packages[@]}"; do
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

# package.sh configures and builds a tree of its own.
[ "$mode" = package ] && exit 0

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build="$root/build"
type="${QUENVALE_BUILD_TYPE:-RelWithDebInfo}"
if [ "$mode" = all ]; then
  cmake -S "$root" -B "$build" -DQUENVALE_ALL=ON -DCMAKE_BUILD_TYPE="$type" \
    -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g -DNDEBUG" >/dev/null
  cmake --build "$build" -j "$(nproc)"
  "$root/scripts/web_build.sh"
  # The browser tests drive Chromium with playwright-core, at the version the
  # lock file names.
  (cd "$root/tests/web" && npm ci --silent --no-audit --no-fund >/dev/null) ||
    echo "quenvale: the browser test bed did not install (npm); the browser tests will say so and skip" >&2
else
  # A build tree that exists keeps its configuration (a full one after ./test.sh);
  # a new one is configured for the demo alone, without debug information, which
  # takes a sixth of the compile time and changes no instruction. Either way only
  # the demo is built.
  if [ ! -f "$build/CMakeCache.txt" ]; then
    cmake -S "$root" -B "$build" -DQUENVALE_ALL=OFF -DCMAKE_BUILD_TYPE="$type" \
      -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -DNDEBUG" >/dev/null
  fi
  cmake --build "$build" -j "$(nproc)" --target quenvale
  if [ "$mode" = web ]; then "$root/scripts/web_build.sh"; fi
fi
