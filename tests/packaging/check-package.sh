#!/bin/sh
# Builds the Debian package and checks its files and its dependencies.
set -eu
build="$1"
fail() { echo "FAILED: $*" >&2; exit 1; }

out="$(mktemp -d /tmp/clavorium-deb-XXXXXX)"
trap 'rm -rf "$out"' EXIT
(cd "$build" && cpack -G DEB -B "$out" >/dev/null) || fail "cpack"
deb="$(ls "$out"/clavorium_*.deb)"
[ -f "$deb" ] || fail "no package"

files="$(dpkg-deb -c "$deb" | awk '{print $6}' | sed 's|^\./|/|')"
for f in /usr/bin/clavorium /usr/bin/clavorium-cli \
         /usr/share/applications/org.clavorium.Clavorium.desktop \
         /usr/share/metainfo/org.clavorium.Clavorium.metainfo.xml \
         /usr/share/icons/hicolor/scalable/apps/clavorium.svg \
         /usr/share/icons/hicolor/48x48/apps/clavorium.png \
         /usr/share/man/man1/clavorium.1 /usr/share/man/man1/clavorium-cli.1 \
         /usr/share/clavorium/fr/fr_FR.mo /usr/share/clavorium/en/en_US.htb \
         /usr/share/clavorium/fr/fr_FR.htb; do
    echo "$files" | grep -qx "$f" || fail "$f is not in the package"
done
# Nothing of the build or the tests.
if echo "$files" | grep -E 'test|bench|/include/|\.a$'; then
    fail "the package carries build files"
fi

depends="$(dpkg-deb -f "$deb" Depends)"
echo "Depends: $depends"
for lib in libwxgtk3.2 libwxbase3.2 libwxsqlite3-3.2 libsodium; do
    echo "$depends" | grep -q "$lib" || fail "no dependency on $lib"
done
# The package installs on this system as it is (simulated: nothing changes).
apt-get install -s -q "$deb" >"$out/install.log" 2>&1 || {
    cat "$out/install.log"
    fail "the package would not install"
}
grep -q "^Inst clavorium " "$out/install.log" || fail "apt would not install the package"
