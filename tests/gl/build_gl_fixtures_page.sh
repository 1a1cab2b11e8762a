#!/bin/sh
# build_gl_fixtures_page.sh OUTDIR: the GL fixtures as a web page (gl_fixtures.html,
# .js and .wasm in OUTDIR), drawn through the WebGL layer, built with em++.
set -eu
root=$(cd "$(dirname "$0")/../.." && pwd)
out=$1
mkdir -p "$out/obj"
export NODE_PATH="${NODE_PATH:-/usr/share/nodejs}"   # em++'s JavaScript optimiser's packages on Debian
flags="-std=c++17 -O2"
# The layer's own files see the real GLES 2 header; the fixtures see ours.
for f in "$root"/src/gl/*.cpp; do
  em++ $flags -c "$f" -o "$out/obj/$(basename "$f" .cpp).o"
done
em++ $flags -I"$root/src/gl/include" -I"$root/tests" -c "$root/tests/gl/gl_fixtures_page_main.cpp" -o "$out/obj/page.o"
em++ $flags "$out"/obj/*.o -o "$out/gl_fixtures.js" -sMIN_WEBGL_VERSION=1 -sMAX_WEBGL_VERSION=1 -sEXIT_RUNTIME=0 \
  -sALLOW_MEMORY_GROWTH=1 -sEXPORTED_RUNTIME_METHODS=stringToUTF8,UTF8ToString
cp "$root/tests/gl/gl_fixtures.html" "$out/gl_fixtures.html"
