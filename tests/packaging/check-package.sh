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
         /usr/share/man/man1/clavorium.1.gz /usr/share/man/man1/clavorium-cli.1.gz \
         /usr/share/doc/clavorium/copyright /usr/share/doc/clavorium/changelog.gz \
         /usr/share/clavorium/fr/fr_FR.mo /usr/share/clavorium/en/en_US.htb \
         /usr/share/clavorium/fr/fr_FR.htb; do
    echo "$files" | grep -qx "$f" || fail "$f is not in the package"
done
# Nothing of the build or the tests.
if echo "$files" | grep -E 'test|bench|/include/|\.a$'; then
    fail "the package carries build files"
fi

# Hardened programs: position-independent, relocations read-only and bound at
# start, stack protector and fortified functions.
dpkg-deb -x "$deb" "$out/root"
for program in clavorium clavorium-cli; do
    binary="$out/root/usr/bin/$program"
    readelf -h "$binary" | grep -q 'Type: *DYN' || fail "$program is not position-independent"
    readelf -lW "$binary" | grep -q GNU_RELRO || fail "$program has no RELRO"
    readelf -dW "$binary" | grep -q 'BIND_NOW' || fail "$program is not bound at start (-z now)"
    readelf -sW --dyn-syms "$binary" | grep -q '__stack_chk_fail' || fail "$program has no stack protector"
    readelf -sW --dyn-syms "$binary" | grep -q '__[a-z]*_chk@' || fail "$program has no fortified functions"
done

# lintian: no error; what it still says is printed for the record.
lintian --tag-display-limit 0 --display-info "$deb" >"$out/lintian.log" 2>&1 || true
cat "$out/lintian.log"
if grep -q '^E: ' "$out/lintian.log"; then
    fail "lintian reports errors"
fi
if grep -q 'binary-has-unneeded-section' "$out/lintian.log"; then
    fail "a packaged program keeps a section a stripped one should not"
fi

depends="$(dpkg-deb -f "$deb" Depends)"
echo "Depends: $depends"
for lib in libwxgtk3.2 libwxbase3.2 libwxsqlite3-3.2 libsodium liboath0 libzxcvbn0 libxcb1 libxss1 libxtst6 libargon2 libexpat1; do
    echo "$depends" | grep -q "$lib" || fail "no dependency on $lib"
done
# The package installs on this system as it is (simulated: nothing changes).
apt-get install -s -q "$deb" >"$out/install.log" 2>&1 || {
    cat "$out/install.log"
    fail "the package would not install"
}
grep -q "^Inst clavorium " "$out/install.log" || fail "apt would not install the package"
