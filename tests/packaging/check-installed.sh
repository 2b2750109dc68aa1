#!/bin/sh
# Installs the build into a temporary prefix and checks what a desktop gets:
# valid menu entry and AppStream file, icons, manual pages, and a program that
# finds its French catalogue and its help books there, not in the build tree.
set -eu
build="$1"
prefix="$(mktemp -d /tmp/clavorium-prefix-XXXXXX)"
trap 'rm -rf "$prefix"' EXIT
fail() { echo "FAILED: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$prefix" >/dev/null
share="$prefix/share"
app=org.clavorium.Clavorium

for f in bin/clavorium bin/clavorium-cli \
         share/applications/$app.desktop share/metainfo/$app.metainfo.xml \
         share/icons/hicolor/scalable/apps/clavorium.svg \
         share/icons/hicolor/16x16/apps/clavorium.png share/icons/hicolor/256x256/apps/clavorium.png \
         share/man/man1/clavorium.1.gz share/man/man1/clavorium-cli.1.gz \
         share/doc/clavorium/copyright share/doc/clavorium/changelog.gz \
         share/clavorium/fr/fr_FR.mo share/clavorium/en/en_US.htb share/clavorium/fr/fr_FR.htb; do
    [ -f "$prefix/$f" ] || fail "$f is not installed"
done

desktop-file-validate "$share/applications/$app.desktop" || fail "desktop entry"
appstreamcli validate --no-net "$share/metainfo/$app.metainfo.xml" || fail "AppStream file"
grep -q '^Icon=clavorium$' "$share/applications/$app.desktop" || fail "icon name"
grep -q '^Name\[fr\]=\|^GenericName\[fr\]=' "$share/applications/$app.desktop" || fail "French entry"
for page in clavorium clavorium-cli; do
    out="$(gzip -dc "$share/man/man1/$page.1.gz" | groff -man -Tutf8 -ww -z 2>&1)"
    [ -z "$out" ] || fail "manual page $page: $out"
done

# Run from the prefix, in a folder of its own, with no build tree in sight.
cd "$prefix"
fr="$(LANG=fr_FR.UTF-8 LC_ALL= LC_MESSAGES= "$prefix/bin/clavorium" --check-resources)" ||
    fail "French resources not found: $fr"
echo "$fr"
echo "$fr" | grep -qx "resources: $share/clavorium" || fail "resource folder"
echo "$fr" | grep -qx "Help: Aide" || fail "French catalogue not used"
echo "$fr" | grep -qx "help book: $share/clavorium/fr/fr_FR.htb (found)" || fail "French book"

en="$(LANG=C.UTF-8 LC_ALL= LC_MESSAGES= "$prefix/bin/clavorium" --check-resources)" ||
    fail "English resources not found: $en"
echo "$en"
echo "$en" | grep -qx "Help: Help" || fail "English texts"
echo "$en" | grep -qx "help book: $share/clavorium/en/en_US.htb (found)" || fail "English book"

# A language the program does not ship shows English, the toolkit's texts too.
de="$(LANG=de_DE.UTF-8 LC_ALL= LC_MESSAGES= LANGUAGE= "$prefix/bin/clavorium" --check-resources)" ||
    fail "German locale: $de"
echo "$de"
echo "$de" | grep -qx "Help: Help" || fail "German texts in an English window"
echo "$de" | grep -qx "help book: $share/clavorium/en/en_US.htb (found)" || fail "English book for German"

# Without the books the check reports it and fails.
rm "$share/clavorium/fr/fr_FR.htb" "$share/clavorium/en/en_US.htb"
if LANG=fr_FR.UTF-8 LC_ALL= "$prefix/bin/clavorium" --check-resources >/dev/null; then
    fail "a missing book went unnoticed"
fi
