#!/usr/bin/env bash
# Sets everything up, builds, and runs the whole test suite (under a virtual X
# server when there is no display).
set -euo pipefail
root=$(cd "$(dirname "$0")" && pwd)
"$root/scripts/setup.sh" all
cd "$root/build"
if [ -n "${DISPLAY:-}" ]; then
  exec ctest --output-on-failure -j "$(nproc)" "$@"
else
  exec xvfb-run -a -s "-screen 0 1280x1024x24" ctest --output-on-failure -j "$(nproc)" "$@"
fi
