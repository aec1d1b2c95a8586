#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Fetches Debian's own source of this machine's Qt (qt6-base, Debian's patches applied) into
# a folder, through a private apt configuration: the machine's own apt sources stay as they
# are. Prints the source folder; with --download-only, fetches the source package's files
# only, as Debian's archive holds them, and prints nothing.
# Usage: qt-source.sh FOLDER [--download-only]
set -euo pipefail
work=${1:?usage: qt-source.sh FOLDER [--download-only]}
only=()
[ "${2:-}" != --download-only ] || only=(--download-only)
version=$(dpkg-query -W -f='${Version}' qt6-base-dev)

. /etc/os-release
mirror=$("$(dirname "$0")/debian-mirror.sh")
apt_dir=$work/apt
mkdir -p "$apt_dir/sources.list.d" "$apt_dir/lists/partial"
# Security updates of Qt come through their own suite.
cat >"$apt_dir/sources.list.d/qt-source.list" <<LIST
deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] $mirror $VERSION_CODENAME main
deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] http://security.debian.org/debian-security $VERSION_CODENAME-security main
LIST
apt_options=(-o "Dir::Etc::SourceList=/dev/null" -o "Dir::Etc::SourceParts=$apt_dir/sources.list.d"
    -o "Dir::State::Lists=$apt_dir/lists" -o "APT::Sandbox::User=root")
echo "Fetching the source of Qt $version" >&2
apt-get "${apt_options[@]}" -q update >&2
(cd "$work" && apt-get "${apt_options[@]}" -q source "${only[@]}" "qt6-base=$version" >&2)
[ ${#only[@]} -eq 0 ] || exit 0
find "$work" -mindepth 1 -maxdepth 1 -type d -name 'qt6-base-*' | head -n 1
