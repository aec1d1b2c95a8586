#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Makes, once, a build root of a Debian release (12 or 13), kept in the cache and reused by
# later runs, and prints its path: the Windows program and the web page are built in Debian
# 13's whichever Debian this machine runs (one toolchain, so one result), and a release's
# Debian packages each in its own release's. Beside each root a bare copy of it is kept, so
# that a package can be tried on a brand-new machine of that release.
# Usage: root.sh 12|13 [--bare]   (--bare: the bare copy's path)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
release=${1:?usage: root.sh 12|13 [--bare]}
case $release in
12) suite=bookworm ;;
13) suite=trixie ;;
*) echo "usage: root.sh 12|13 [--bare]" >&2; exit 2 ;;
esac
cache=${DIMERELLO_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/dimerello}
root=$cache/debian-$release-root
bare=$cache/debian-$release-bare
wanted=$root
[ "${2:-}" != --bare ] || wanted=$bare
if [ -f "$bare/.complete" ] && [ -f "$root/.complete" ]; then
    echo "$wanted"
    exit 0
fi
if [ "$(id -u)" -ne 0 ]; then
    echo "Making the Debian $release build root needs root (debootstrap, chroot): run this as root." >&2
    exit 1
fi
if ! command -v debootstrap >/dev/null; then
    as_root=()
    . "$here/apt.sh"
    DEBIAN_FRONTEND=noninteractive apt_get install -y -q --no-install-recommends debootstrap >&2
fi
mirror=$("$here/debian-mirror.sh")

# One maker at a time: a second run waits for the first's root.
mkdir -p "$cache"
. "$here/turns.sh"
take_turn "$cache/debian-$release-root.lock" "the making of the Debian $release root"
if [ ! -f "$bare/.complete" ]; then
    echo "Making a bare Debian $release root in $bare (once)" >&2
    rm -rf --one-file-system "$bare"
    debootstrap --variant=minbase --include=ca-certificates "$suite" "$bare" "$mirror" >&2
    # Security updates too, as on an installed Debian.
    cat >"$bare/etc/apt/sources.list.d/debian.sources" <<SOURCES
Types: deb
URIs: $mirror
Suites: $suite $suite-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg

Types: deb
URIs: http://security.debian.org/debian-security
Suites: $suite-security
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
SOURCES
    rm -f "$bare/etc/apt/sources.list"
    touch "$bare/.complete"
fi
if [ ! -f "$root/.complete" ]; then
    # A build that was stopped short could have left the clone or /dev mounted in it.
    if grep -q " $root/" /proc/mounts; then
        echo "$root still has file systems mounted in it; unmount them and run this again." >&2
        exit 1
    fi
    echo "Making a Debian $release build root in $root (once)" >&2
    rm -rf --one-file-system "$root"
    cp -a --one-file-system "$bare" "$root"
fi
echo "$wanted"
