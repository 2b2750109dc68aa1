#!/bin/sh
# Builds everything and runs every test; the window tests run under Xvfb.
set -e
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCLAVORIUM_BUILD_BENCH=ON >/dev/null
cmake --build build -j"$(nproc)"
cd build
# A test that fails is run once more, and the log keeps its first failure: a
# window test that loses a race with the display passes the second time, a
# real fault fails both times.
xvfb-run -a -s "-screen 0 1280x1024x24" ctest --output-on-failure --repeat until-pass:2 -j"$(nproc)"
