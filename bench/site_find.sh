#!/bin/sh
# From a key in the find field to the redrawn site list, 10 sites against
# 100,000, side by side in one run under Xvfb.
# Usage: bench/site_find.sh [build folder] [rounds]
set -e
build="${1:-build}"
xvfb-run -a -s "-screen 0 1280x1024x24" "$build/site_find_bench" "${2:-7}"
