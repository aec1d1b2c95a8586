#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds what a school installs twice from this clone's commit, as two different builders
# would, and compares every byte: in two clones at different paths (one with a blank in
# it), with another umask, time zone, language and home folder, and without the compiler
# cache, a few minutes apart. On a difference it prints diffoscope's account of it.
# The parts: deb (this machine's Debian package), page (the web page), windows (the
# portable program and the installer). As root, for the build roots of page and windows.
# Usage: reproducible-test.sh [deb] [page] [windows]   (all three by default)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
parts=("$@")
[ ${#parts[@]} -gt 0 ] || parts=(deb page windows)
"$top/scripts/deps.sh" reproducible-test

work=$(mktemp -d)
trap 'rm -rf --one-file-system "$work"' EXIT
cache=${DIMERELLO_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/dimerello}
first=$work/first/dimerello
second="$work/second builder/dimerello clone"
git clone -q "$top" "$first"
git clone -q "$top" "$second"
mkdir -p "$work/home-first" "$work/home-second"

# build CLONE OUT PART: one builder's build of one part, its files put in OUT.
build() {
    local clone=$1 out=$2 part=$3
    mkdir -p "$out"
    case $part in
    deb)
        DIMERELLO_BUILD_DIR="$clone/build-deb" "$clone/scripts/build.sh" -DBUILD_TESTING=OFF
        (cd "$clone/build-deb" && cpack -G DEB -B "$clone/build-deb/package" >/dev/null)
        cp "$clone"/build-deb/package/*.deb "$out/" ;;
    page)
        "$clone/scripts/web.sh"
        cp -a "$clone/build-web/." "$out/" ;;
    windows)
        "$clone/scripts/windows.sh"
        cp "$clone/build-windows/dimerello.exe" "$clone"/build-windows/Dimerello-*-x64.msi "$out/" ;;
    esac
}
# The two builders; the caches of Qt and the roots are shared (DIMERELLO_CACHE): they are
# built at a fixed place inside the roots, so where they are kept does not reach a file.
builder() {
    local which=$1 part=$2 clone
    clone=$first
    [ "$which" = first ] || clone=$second
    if [ "$which" = first ]; then
        (umask 022 && HOME=$work/home-first TZ=UTC LANG=C.UTF-8 CCACHE_DISABLE=1 \
            DIMERELLO_CACHE=$cache build "$clone" "$work/out-$which/$part" "$part")
    else
        (umask 007 && HOME=$work/home-second TZ=Pacific/Kiritimati LANG=it_IT.UTF-8 \
            CCACHE_DISABLE=1 DIMERELLO_CACHE=$cache build "$clone" "$work/out-$which/$part" "$part")
    fi >"$work/$which-$part.log" 2>&1 || { cat "$work/$which-$part.log"; return 1; }
}

failed=()
for part in "${parts[@]}"; do
    echo "== $part: building twice"
    builder first "$part"
    builder second "$part"
    if diff -r "$work/out-first/$part" "$work/out-second/$part" >/dev/null; then
        (cd "$work/out-first/$part" && find . -type f | LC_ALL=C sort | xargs -d '\n' sha256sum)
        echo "$part: the same bytes, file by file"
    else
        echo "$part: the two builds differ:"
        (cd "$work" && diffoscope --text - --exclude-directory-metadata=yes \
            "out-first/$part" "out-second/$part") || true
        failed+=("$part")
    fi
done
if [ ${#failed[@]} -gt 0 ]; then
    echo "Not reproducible: ${failed[*]}" >&2
    exit 1
fi
