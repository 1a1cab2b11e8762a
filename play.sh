#!/usr/bin/env bash
# Sets everything up and plays the demo. Extra arguments go to the program
# (see ./build/quenvale --help).
set -euo pipefail
root=$(cd "$(dirname "$0")" && pwd)
"$root/scripts/setup.sh"
cd "$root/data"   # the demo reads music.xm from its working directory
exec "$root/build/quenvale" "$@"
