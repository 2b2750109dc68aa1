#!/bin/sh
# Renders the program's icon from its drawing: the PNGs installed for the
# desktop and the pictures compiled into the program. Rerun after changing
# resources/icons/clavorium.svg (needs rsvg-convert and ImageMagick).
set -e
cd "$(dirname "$0")/../resources"
for size in 16 32 48 64 128 256; do
    rsvg-convert -w "$size" -h "$size" icons/clavorium.svg -o "icons/clavorium-$size.png"
done
for size in 16 32 48; do
    convert "icons/clavorium-$size.png" xpm:- |
        sed -e "s/^static const char \*_\[\] = {/static const char* const clavorium${size}_xpm[] = {/" \
            >"clavorium$size.xpm"
done
