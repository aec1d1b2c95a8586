#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds what a school installs twice from this clone's commit, as two different builders
# would, and compares every byte: in two clones at different paths (one with a blank in
# it), with another umask, time zone, language and home folder, and without the compiler
# cache, a few minutes apart. On a difference it prints diffoscope's account of it.
# The parts: deb (this machine's Debian package), page (the web page), windows (the
# portable program and the installer), and reprotest: Debian's own checker on the package
# build, with every variation it has but the builder's user, which it cannot vary here (its
# "sudo -h localhost" is refused by Debian 12's and 13's sudo). As root, for the build
# roots of page and windows.
# Usage: reproducible-test.sh [deb] [page] [windows] [reprotest]   (all by default)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
parts=("$@")
[ ${#parts[@]} -gt 0 ] || parts=(deb page windows reprotest)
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

# reprotest builds twice in copies of a clone, the second with the time, the folder and its
# order of files, the kernel, the processors, the host name, the home, the language, the
# PATH, the time zone, the umask and the environment varied, and compares with diffoscope.
debian_checker() {
    local variations=+all,-user_group
    # Shuffling a folder's order needs FUSE.
    [ -e /dev/fuse ] || { variations+=,-fileordering; echo "no FUSE here: the order of files is not varied"; }
    (cd "$first" && reprotest --min-cpus="$(nproc)" --store-dir="$work/reprotest" \
        --vary="$variations" \
        'CCACHE_DISABLE=1 DIMERELLO_BUILD_DIR=$PWD/build-reprotest scripts/build.sh -DBUILD_TESTING=OFF && cd build-reprotest && cpack -G DEB -B "$PWD/package" >/dev/null && mkdir -p ../reprotest-out && cp package/*.deb ../reprotest-out/' \
        'reprotest-out/*.deb') >"$work/reprotest.log" 2>&1
}

failed=()
for part in "${parts[@]}"; do
    if [ "$part" = reprotest ]; then
        echo "== reprotest: the package build, varied"
        if debian_checker; then
            grep -E '^Reproduction successful|^[0-9a-f]{64} ' "$work/reprotest.log"
        else
            grep -v '^\[' "$work/reprotest.log"
            failed+=(reprotest)
        fi
        continue
    fi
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
