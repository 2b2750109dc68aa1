#!/bin/sh
# From the password's Return (and from a click on OK) to the drawn site list,
# 10 sites against 100,000, side by side in one run under Xvfb, for a classic
# file and for a sealed one; then the memory held after unlocking 10 and
# 100,000 sites of each layout, and by a bare wx frame, each in its own run.
# Usage: bench/list_fill.sh [build folder] [rounds]
set -e
build="${1:-build}"
run() { xvfb-run -a -s "-screen 0 1280x1024x24" "$build/list_fill_bench" "$@"; }
kib() { run --memory "$@" | sed -n 's/.*: \([0-9]*\) KiB.*/\1/p'; }
run "${2:-7}" || status=$?
run "${2:-7}" --sealed || status=$?
bare=$(kib 0)
for layout in classic sealed; do
    flag=$([ "$layout" = sealed ] && echo --sealed || true)
    few=$(kib 10 $flag)
    many=$(kib 100000 $flag)
    echo "$layout: resident after unlock: 10 sites $few KiB, 100000 sites $many KiB; bare wx frame $bare KiB"
    echo "$layout: 10 sites over a bare frame: $(echo "scale=2; $few / $bare" | bc) (aim 1.5 or less)"
    echo "$layout: per site above 10 sites: $(( (many - few) * 1024 / 99990 )) bytes (aim 1200 or less)"
done
exit "${status:-0}"
