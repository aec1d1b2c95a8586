#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Makes, once, the Debian 13 root that the web build runs in on a Debian 12 machine: Debian
# 12's Emscripten is too old for Qt 6, Debian 13's is not. The root is kept in the cache
# beside Qt for Windows and is reused by later runs. Prints its path.
# Usage: web-root.sh
set -euo pipefail

cache=${DIMERELLO_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/dimerello}
root=$cache/debian-13-root
if [ -f "$root/.complete" ]; then
    echo "$root"
    exit 0
fi
if [ "$(id -u)" -ne 0 ]; then
    echo "Making the Debian 13 build root needs root (debootstrap, chroot): run this as root." >&2
    exit 1
fi
if ! command -v debootstrap >/dev/null; then
    as_root=()
    . "$(dirname "$0")/apt.sh"
    DEBIAN_FRONTEND=noninteractive apt_get install -y -q --no-install-recommends debootstrap >&2
fi
mirror=$("$(dirname "$0")/debian-mirror.sh")

# A build that was stopped short could have left the clone or /dev mounted in it.
if grep -q " $root/" /proc/mounts; then
    echo "$root still has file systems mounted in it; unmount them and run this again." >&2
    exit 1
fi
echo "Making a Debian 13 build root in $root (once)" >&2
rm -rf "$root"
mkdir -p "$cache"
debootstrap --variant=minbase --include=ca-certificates trixie "$root" "$mirror" >&2
# Security updates too, as on an installed Debian 13.
cat >"$root/etc/apt/sources.list.d/debian.sources" <<EOF
Types: deb
URIs: $mirror
Suites: trixie trixie-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg

Types: deb
URIs: http://security.debian.org/debian-security
Suites: trixie-security
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
EOF
rm -f "$root/etc/apt/sources.list"
touch "$root/.complete"
echo "$root"
