#!/usr/bin/env bash
# chunk.sh: runs the demo from data/ with the given options (one chunk of a
# capture, for farm.sh), under a virtual X display when there is none.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root/data"
if [ -n "${DISPLAY:-}" ]; then
  exec ../build/quenvale "$@"
else
  exec xvfb-run -a ../build/quenvale "$@"
fi
