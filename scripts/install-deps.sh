#!/bin/sh
# Installs the Debian packages the build and the tests need, and the locales
# the windows are tested in (French, and German for a language the program
# does not speak). Quiet and quick when everything is there already.
set -e
packages="cmake g++ make pkg-config libwxgtk3.2-dev libwxsqlite3-3.2-dev libsqlite3-dev
libgtk-3-dev libgtest-dev libgmock-dev libbenchmark-dev libssl-dev libcurl4-openssl-dev
libsodium-dev liboath-dev libzxcvbn-dev libxcb1-dev gettext zip openssl python3 git xvfb xauth xdotool xclip imagemagick locales wx3.2-i18n
desktop-file-utils appstream groff-base dpkg-dev file lintian clang-format
libxss-dev libxtst-dev dbus-daemon python3-dbusmock python3-gi gir1.2-gtk-3.0
chromium chromium-driver
libargon2-dev libexpat1-dev zlib1g-dev keepassxc python3-pykeepass
syncthing"
locales="fr_FR de_DE"
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"

# Runs apt-get; while another package manager (an unattended upgrade, a
# software centre) holds its lock, waits for it instead of failing at once.
apt_get() {
    waited=0
    while :; do
        if out="$(DEBIAN_FRONTEND=noninteractive $sudo apt-get -o DPkg::Lock::Timeout=600 "$@" 2>&1)"; then
            return 0
        fi
        case "$out" in
            *"Could not get lock"* | *"Unable to acquire the dpkg frontend lock"* | *"Unable to lock"*)
                [ "$waited" -gt 0 ] || echo "Waiting for another package manager to finish..." >&2
                waited=$((waited + 5))
                if [ "$waited" -gt 900 ]; then
                    echo "$out" >&2
                    return 1
                fi
                sleep 5
                ;;
            *)
                echo "$out" >&2
                return 1
                ;;
        esac
    done
}

missing=""
for p in $packages; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
if [ -n "$missing" ]; then
    apt_get update -qq
    # shellcheck disable=SC2086
    apt_get install -y -qq --no-install-recommends $missing >/dev/null
fi
generate=""
for l in $locales; do
    if ! locale -a 2>/dev/null | grep -qix "$l.utf8"; then
        $sudo sed -i "s/^# *\($l.UTF-8 UTF-8\)/\1/" /etc/locale.gen
        grep -q "^$l.UTF-8 UTF-8" /etc/locale.gen || echo "$l.UTF-8 UTF-8" | $sudo tee -a /etc/locale.gen >/dev/null
        generate=yes
    fi
done
[ -z "$generate" ] || $sudo locale-gen >/dev/null
