#!/bin/sh
# From a start to the drawn password prompt, 10 and 100,000 classic sites,
# against a bare wx frame, side by side in one run under Xvfb; then the CPU
# the frame, the prompt and the unlocked window use over 5 s left alone.
# Usage: bench/prompt.sh [build folder] [rounds]
set -e
build="${1:-build}"
run() { xvfb-run -a -s "-screen 0 1280x1024x24" "$build/prompt_bench" "$@"; }
run "${2:-7}" || status=$?
run --idle || status=$?
exit "${status:-0}"
