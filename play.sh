#!/usr/bin/env bash
# Sets everything up and plays the demo. Extra arguments go to the program
# (see ./build/quenvale --help), for example:
#   ./play.sh --start 120000           play from two minutes in
#   ./play.sh --capture quenvale.mp4   capture the whole demo to a video with its music
set -euo pipefail
root=$(cd "$(dirname "$0")" && pwd)
"$root/scripts/setup.sh"

# The demo reads music.xm from its working directory, data/; output paths given
# relative to where play.sh was started are made absolute first.
args=()
prev=""
for a in "$@"; do
  if { [ "$prev" = "--out" ] || [ "$prev" = "--capture" ]; } && [ "${a#/}" = "$a" ]; then
    a="$PWD/$a"
  fi
  args+=("$a")
  prev="$a"
done
cd "$root/data"
exec "$root/build/quenvale" "${args[@]+"${args[@]}"}"
