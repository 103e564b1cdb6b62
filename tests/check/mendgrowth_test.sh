#!/bin/bash
# The check and the mends grow no faster than the map: each growth shape is checked and
# mended at half and all of its size under callgrind, which counts the instructions of
# torvanel_measured_fix alone (the same on every run of one build, however busy the machine),
# and the count may grow at most 2^1.25 times when the size doubles: a mend that searches the
# whole map for each of its records grows 4 times.
set -euo pipefail
mendgrowth=$1
if ! command -v valgrind >/dev/null; then
  echo "skipped: valgrind is not installed"
  exit 77
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The instructions counted in one run of shape $1 at size $2.
count() {
  valgrind --tool=callgrind --toggle-collect=torvanel_measured_fix \
    --callgrind-out-file="$work/out" "$mendgrowth" "$1" "$2" 2>"$work/log" ||
    { cat "$work/log" >&2; return 1; }
  awk '/^summary:/ { print $2 }' "$work/out"
}
bound=2.378  # 2^1.25
failed=0
printf '%-44s %14s %14s %6s\n' shape "half: instr." "all: instr." growth
while IFS=$'\t' read -r k size name; do
  half=$(count "$k" $((size / 2)))
  all=$(count "$k" "$size")
  growth=$(awk -v a="$all" -v h="$half" 'BEGIN { printf "%.2f", a / h }')
  over=$(awk -v g="$growth" -v b="$bound" 'BEGIN { print (g > b) ? "  OVER" : "" }')
  printf '%-44s %14s %14s %6s%s\n' "$name" "$half" "$all" "$growth" "$over"
  [ -z "$over" ] || failed=1
done < <("$mendgrowth" --list)
exit $failed
