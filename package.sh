#!/usr/bin/env bash
# Builds the Debian package quenvale_VERSION_amd64.deb into this folder and shows
# its Depends line and what lintian says of it. The demo is built in a tree of
# its own, build-package/, configured as play.sh's (the demo alone, no debug
# information: the same code the tests ran), whose install CPack packs for /usr,
# stripped. Install it with: sudo apt-get install ./quenvale_*.deb
set -euo pipefail
root=$(cd "$(dirname "$0")" && pwd)
"$root/scripts/setup.sh" package   # the packages it needs, when missing
start=$(date +%s)
pkg="$root/build-package"
if [ ! -f "$pkg/CMakeCache.txt" ]; then
  cmake -S "$root" -B "$pkg" -DQUENVALE_ALL=OFF -DCMAKE_BUILD_TYPE="${QUENVALE_BUILD_TYPE:-RelWithDebInfo}" \
    -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -DNDEBUG" >/dev/null
fi
cmake --build "$pkg" -j "$(nproc)"
rm -f "$pkg"/package/quenvale_*.deb
cpack --config "$pkg/CPackConfig.cmake" -B "$pkg/package" >/dev/null
deb=$(ls "$pkg"/package/quenvale_*.deb)
cp "$deb" "$root/"
deb="$root/$(basename "$deb")"
echo "quenvale: $(basename "$deb"): $(stat -c %s "$deb") bytes, built in $(($(date +%s) - start)) s" >&2
dpkg-deb -f "$deb" Depends Recommends >&2
echo "quenvale: lintian:" >&2
lintian "$deb" >&2 || true
