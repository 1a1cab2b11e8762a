#!/usr/bin/env bash
# chunk.sh: runs the demo from data/ with the given options (one chunk of a
# capture, for farm.sh). Every host draws with the CPU renderer unless the
# options say otherwise: no display is needed, and every machine draws the same
# bytes, so the parts join into the video one machine would make.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root/data"
exec ../build/quenvale --renderer cpu "$@"
