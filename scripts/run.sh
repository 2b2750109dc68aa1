#!/bin/sh
# Builds the program and starts it on a development data folder inside the
# build tree, so trying it out never touches the user's own data file.
set -e
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)" --target clavorium
XDG_DATA_HOME="$PWD/build/dev-data"
export XDG_DATA_HOME
mkdir -p "$XDG_DATA_HOME"
echo "Development data folder: $XDG_DATA_HOME/ClavoriumData"
exec ./build/clavorium "$@"
