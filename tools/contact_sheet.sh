#!/usr/bin/env bash
# Renders one frame every 10 seconds with --frame and tiles them into docs/contact_sheet.png.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
run=()
[ -n "${DISPLAY:-}" ] || run=(xvfb-run -a -s "-screen 0 1024x768x24")
for ms in $(seq 0 10000 290000); do
  "${run[@]}" "$root/build/quenvale" --frame "$ms" --out "$tmp/f_$(printf %06d "$ms").png"
done
ffmpeg -v error -y -framerate 1 -pattern_type glob -i "$tmp/f_*.png" \
  -vf "scale=160:120,tile=6x5:padding=2:color=gray" -frames:v 1 "$root/docs/contact_sheet.png"
