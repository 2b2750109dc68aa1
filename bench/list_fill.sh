#!/bin/sh
# From the password to the drawn site list, 10 sites against 100,000, side by
# side in one run under Xvfb, for a classic file and for a sealed one; then
# the memory held after unlocking 10 and 100,000 sites, each in its own run.
# Usage: bench/list_fill.sh [build folder] [rounds]
set -e
build="${1:-build}"
run() { xvfb-run -a -s "-screen 0 1280x1024x24" "$build/list_fill_bench" "$@"; }
run "${2:-7}" || status=$?
run "${2:-7}" --sealed || status=$?
few=$(run --memory 10 | sed -n 's/.*: \([0-9]*\) KiB.*/\1/p')
many=$(run --memory 100000 | sed -n 's/.*: \([0-9]*\) KiB.*/\1/p')
echo "resident after unlock: 10 sites $few KiB, 100000 sites $many KiB"
echo "per site above 10 sites: $(( (many - few) * 1024 / 99990 )) bytes (aim 1536 or less)"
exit "${status:-0}"
