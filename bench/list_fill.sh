#!/bin/sh
# From the password to the drawn site list, 10 sites against 10,000, side by
# side in one run under Xvfb. Usage: bench/list_fill.sh [build folder] [rounds]
set -e
build="${1:-build}"
exec xvfb-run -a -s "-screen 0 1280x1024x24" "$build/list_fill_bench" "${2:-7}"
