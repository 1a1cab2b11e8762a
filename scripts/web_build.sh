#!/usr/bin/env bash
# web_build.sh: builds the web page into build-web/ (the packages are setup.sh's
# job): the music rendered by the native demo's capture code and encoded to Ogg
# Opus, then the demo compiled to WebAssembly with emscripten.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
out="$root/build-web"
mkdir -p "$out"

# Debian's emscripten runs its JavaScript optimizer with the system's node, which
# may not be Debian's: point it at Debian's node modules.
export NODE_PATH="${NODE_PATH:-/usr/share/nodejs}"

music="$out/music.ogg"
if [ ! -s "$music" ] || [ "$root/data/music.xm" -nt "$music" ] || [ "$root/src/shell/capture.cpp" -nt "$music" ]; then
  echo "quenvale: rendering the music for the page" >&2
  scratch=$(mktemp -d)
  trap 'rm -rf "$scratch"' EXIT
  (cd "$root/data" && "$root/build/quenvale" --join "$scratch/")
  ffmpeg -v error -y -i "$scratch/music.wav" -c:a libopus -b:a 128k "$music.partial.ogg"
  mv "$music.partial.ogg" "$music"
fi

if [ ! -f "$out/CMakeCache.txt" ]; then
  emcmake cmake -S "$root/web" -B "$out" -DCMAKE_BUILD_TYPE=Release >/dev/null
fi
cmake --build "$out" -j "$(nproc)"
