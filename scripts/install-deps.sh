#!/bin/sh
# Installs the Debian packages the build and the tests need. Quiet and quick
# when everything is there already.
set -e
packages="cmake g++ make pkg-config libwxgtk3.2-dev libwxsqlite3-3.2-dev libsqlite3-dev
libgtk-3-dev libgtest-dev libgmock-dev libbenchmark-dev libssl-dev libcurl4-openssl-dev libsodium-dev gettext zip
xvfb xauth xdotool xclip imagemagick"
missing=""
for p in $packages; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
[ -z "$missing" ] && exit 0
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends $missing >/dev/null
