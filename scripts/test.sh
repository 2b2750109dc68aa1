#!/bin/sh
# Builds everything and runs every test; the window tests run under Xvfb.
set -e
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCLAVORIUM_BUILD_BENCH=ON >/dev/null
cmake --build build -j"$(nproc)"
cd build
mkdir -p Testing/Temporary
output=Testing/Temporary/test-sh-output.log
# A test that fails is run once more, so that one lost race does not hide
# the rest of the run; but a test that passes only the second time has a race
# to mend, and is named at the end.
{
    xvfb-run -a -s "-screen 0 1280x1024x24" \
        ctest --output-on-failure --repeat until-pass:2 -j"$(nproc)" 2>&1 && rc=0 || rc=$?
    echo "$rc" >"$output.status"
} | tee "$output"
status=$(cat "$output.status")
# ctest marks every failed run "***Failed", "***Timeout", "***Exception" (and a
# skipped one "***Skipped", which is no failure);
# those still failing are listed under "The following tests FAILED:".
sed -n 's/^.*Test *#[0-9]*: \([^ ]*\) .*\*\*\*\(Failed\|Timeout\|Exception\).*$/\1/p' "$output" |
    sort -u >"$output.failed-once"
sed -n '/^The following tests FAILED:/,$ s/^[[:space:]]*[0-9]* - \([^ ]*\) .*$/\1/p' "$output" |
    sort -u >"$output.failed-twice"
second=$(comm -23 "$output.failed-once" "$output.failed-twice")
echo
if [ -n "$second" ]; then
    echo "Passed only on a second run (a race to mend):"
    echo "$second" | sed 's/^/    /'
else
    echo "No test needed a second run."
fi
exit "$status"
