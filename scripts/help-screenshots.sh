#!/bin/sh
# Takes the pictures of the help books from the real windows, in English and
# in French, under a virtual display, into resources/help/<language>/images.
# Rerun after changing a window, then rebuild: the books are zipped by the build.
set -e
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)" --target help_screenshots clavorium translations
for pair in en:C.UTF-8 fr:fr_FR.UTF-8; do
    language="${pair%%:*}"
    folder="$PWD/resources/help/$language/images"
    mkdir -p "$folder"
    CLAVORIUM_HELP_IMAGES="$folder" LC_ALL="${pair#*:}" LANG="${pair#*:}" LANGUAGE= \
        xvfb-run -a -s "-screen 0 1280x1024x24" ./build/help_screenshots
done
