#!/usr/bin/env bash
# The demo as a web page. Installs what is missing (emscripten, ffmpeg, the
# native demo's packages), builds into build-web/, and serves it on this machine:
#   ./web.sh                 build, then serve on http://127.0.0.1:8000/ (PORT=... for another port)
#   ./web.sh build           only build
# build-web/ is then a static site: index.html, choose.js, player.js,
# quenvale.js and quenvale.wasm (quenvale-plain.* for browsers without
# WebAssembly SIMD) and music.ogg, for any web host.
set -euo pipefail
root=$(cd "$(dirname "$0")" && pwd)
case "${1:-serve}" in
  build | serve) ;;
  *) echo "web.sh: unknown command '$1' (build, or nothing to build and serve)" >&2; exit 2 ;;
esac
"$root/scripts/setup.sh" web
[ "${1:-serve}" = build ] && exit 0
port=${PORT:-8000}
echo "quenvale: serving build-web/ on http://127.0.0.1:$port/ (Ctrl-C stops)"
exec python3 -m http.server --bind 127.0.0.1 --directory "$root/build-web" "$port"
