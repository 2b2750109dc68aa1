#!/bin/sh
# Installs the Debian packages the build and the tests need, and the French
# locale the translated windows are tested in. Quiet and quick when everything
# is there already.
set -e
packages="cmake g++ make pkg-config libwxgtk3.2-dev libwxsqlite3-3.2-dev libsqlite3-dev
libgtk-3-dev libgtest-dev libgmock-dev libbenchmark-dev libssl-dev libcurl4-openssl-dev
libsodium-dev gettext zip openssl python3 xvfb xauth xdotool xclip imagemagick locales wx3.2-i18n
desktop-file-utils appstream groff-base dpkg-dev file"
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
missing=""
for p in $packages; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
if [ -n "$missing" ]; then
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends $missing >/dev/null
fi
if ! locale -a 2>/dev/null | grep -qix 'fr_FR.utf8'; then
    $sudo sed -i 's/^# *\(fr_FR.UTF-8 UTF-8\)/\1/' /etc/locale.gen
    grep -q '^fr_FR.UTF-8 UTF-8' /etc/locale.gen || echo 'fr_FR.UTF-8 UTF-8' | $sudo tee -a /etc/locale.gen >/dev/null
    $sudo locale-gen >/dev/null
fi
