#!/usr/bin/env bash
# farm.sh: renders a capture in chunks on several machines with GNU parallel
# (Debian package parallel), brings the parts back and joins them here with the
# music and chapters.
#
#   scripts/farm.sh LOGINS CHUNKS OUT.mp4|OUT.mkv [--start MS] [--end MS] [--fps N] [--size WxH]
#
# LOGINS is GNU parallel's --sshlogin list: "2/alpha,2/beta" runs two chunks at a
# time on each of alpha and beta over ssh, ":" is this machine. Every host has the
# demo built (./play.sh --help builds it) in a checkout at the same path as this
# one, or at $QUENVALE_FARM_DIR (relative to the home directory on each host).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
if [ $# -lt 3 ]; then
  sed -n '2,12p' "$0" >&2
  exit 2
fi
logins=$1
chunks=$2
out=$3
shift 3
if ! [[ $chunks =~ ^[1-9][0-9]{0,5}$ ]] || [ "$chunks" -gt 100000 ]; then
  echo "farm.sh: '$chunks' is not a number of chunks from 1 to 100000" >&2
  exit 2
fi
case "$out" in
  *.mp4) ext=mp4 ;;
  *.mkv) ext=mkv ;;
  *) echo "farm.sh: $out: the output must end in .mp4 or .mkv" >&2; exit 2 ;;
esac
case "$out" in
  /*) ;;
  *) out="$PWD/$out" ;;
esac
workdir=${QUENVALE_FARM_DIR:-$root}
parts="farm-$$"

# GNU parallel runs each job through a shell, over ssh on a remote host, so every
# option travels quoted as one word: printf %q escapes what a shell would act on,
# and braces too, so that no option is taken for one of parallel's {} fields.
quoted=
if [ $# -gt 0 ]; then
  quoted=$(printf ' %q' "$@")
fi

cd "$root"
trap 'rm -f "$root/$parts"-*."$ext"' EXIT
seq -w 1 "$chunks" | parallel --will-cite --halt now,fail=1 -S "$logins" --workdir "$workdir" \
  --return "$parts-{}.$ext" --cleanup \
  "scripts/chunk.sh --capture ../$parts-{}.$ext --chunk {}/$chunks$quoted"
cd "$root/data"
../build/quenvale --join "$out" "$root/$parts"-*."$ext" "$@"
