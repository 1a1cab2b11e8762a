#!/usr/bin/env bash
# Runs the reference-frame test and prints each scene's worst visual-sameness
# measure against its stored pictures as a table (the numbers tests/README.md quotes).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
run=()
[ -n "${DISPLAY:-}" ] || run=(xvfb-run -a -s "-screen 0 1024x768x24")
cd "$root/build"
"${run[@]}" ctest -R ReferenceFrames -j "$(nproc)" -V 2>&1 | awk '
  /worst: / {
    sub(/.*worst: /, "")
    # scene MS ms: visible V px, block B, unexplained U px (by up to E), clustered C px (by up to CE), max M
    gsub(/[:,()]/, " ")
    rows[$1] = sprintf("%-10s %8s ms %8s %6s %12s %9s %10s %5s", $1, $2, $5, $8, $10, $15, $17, $24)
    order[++n] = $1
  }
  /Skipped|Failed|\*\*\*/ { problems = problems $0 "\n" }
  END {
    printf "%-10s %11s %8s %6s %12s %9s %10s %5s\n", "scene", "worst at", "visible", "block", "unexplained", "by up to", "clustered", "max"
    for (i = 1; i <= n; i++) print rows[order[i]]
    if (problems != "") printf "\n%s", problems
  }'
