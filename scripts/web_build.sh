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

# The page's track is the native program's render of data/music.xm (the sound
# module's, at the capture's rate). Whenever the module or the program is newer
# than the track it is rendered again, and encoded again only when the render
# differs from the one the track was made from.
music="$out/music.ogg"
rendered="$out/.music.wav.sha256"   # the render the track was encoded from
if [ ! -s "$music" ] || [ ! -s "$rendered" ] || [ "$root/data/music.xm" -nt "$music" ] ||
  [ "$root/build/quenvale" -nt "$music" ]; then
  scratch=$(mktemp -d)
  trap 'rm -rf "$scratch"' EXIT
  "$root/build/quenvale" --music "$root/data/music.xm" --join "$scratch/"
  sum=$(sha256sum <"$scratch/music.wav" | cut -d' ' -f1)
  if [ -s "$music" ] && [ "$(cat "$rendered" 2>/dev/null)" = "$sum" ]; then
    touch "$music"
  else
    echo "quenvale: encoding the music for the page" >&2
    ffmpeg -v error -y -i "$scratch/music.wav" -c:a libopus -b:a 128k "$music.partial.ogg"
    mv "$music.partial.ogg" "$music"
    echo "$sum" >"$rendered"
  fi
fi

if [ ! -f "$out/CMakeCache.txt" ]; then
  emcmake cmake -S "$root/web" -B "$out" -DCMAKE_BUILD_TYPE=Release >/dev/null
fi
cmake --build "$out" -j "$(nproc)"
