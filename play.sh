#!/usr/bin/env bash
# Installs and builds what the demo needs (the demo alone: ./test.sh builds the
# rest) and plays it with data/music.xm as it is now. Options go to the program
# (./build/quenvale --help), for example:
#   ./play.sh --start 120000           play from two minutes in
#   ./play.sh --capture quenvale.mp4   capture the whole demo to a video with its music
set -euo pipefail
root=$(cd "$(dirname "$0")" && pwd)
video=""     # a video needs ffmpeg; playing, single frames and PNG folders do not
music=(--music "$root/data/music.xm")
for a in "$@"; do
  case "$a" in
    *.mp4 | *.mkv | --join) video=video ;;
    --music | --no-music) music=() ;;
  esac
done
"$root/scripts/setup.sh" play $video
exec "$root/build/quenvale" "${music[@]+"${music[@]}"}" "$@"
