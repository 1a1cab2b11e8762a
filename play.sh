#!/usr/bin/env bash
# Installs and builds what the demo needs (the demo alone: ./test.sh builds the
# rest) and plays it. Extra arguments go to the program
# (see ./build/quenvale --help), for example:
#   ./play.sh --start 120000           play from two minutes in
#   ./play.sh --capture quenvale.mp4   capture the whole demo to a video with its music
set -euo pipefail
root=$(cd "$(dirname "$0")" && pwd)

# A video capture needs ffmpeg; playing, single frames and PNG folders do not.
video=""
prev=""
for a in "$@"; do
  if [ "$prev" = "--capture" ]; then
    case "$a" in *.mp4|*.mkv) video=video ;; esac
  fi
  if [ "$a" = "--join" ]; then
    video=video
  fi
  prev="$a"
done
"$root/scripts/setup.sh" play $video

# The demo runs in data/, so that it plays data/music.xm as it is now (the program's
# built-in copy is the module as it was at the last build); file names given
# relative to where play.sh was started are made absolute first.
# Shots (S while playing) go to the folder play.sh was started from unless --shots says.
args=(--shots "$PWD")
prev=""
joining=""   # after --join: the output and its parts, up to the next option
for a in "$@"; do
  case "$a" in --*) joining="" ;; esac
  if { [ -n "$joining" ] || [ "$prev" = "--out" ] || [ "$prev" = "--capture" ] || [ "$prev" = "--shots" ] || [ "$prev" = "--music" ]; } &&
    [ "${a#/}" = "$a" ]; then
    a="$PWD/$a"
  fi
  [ "$a" = "--join" ] && joining=1
  args+=("$a")
  prev="$a"
done
cd "$root/data"
exec "$root/build/quenvale" "${args[@]+"${args[@]}"}"
