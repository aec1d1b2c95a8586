#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds Qt for Windows (x86-64, static, release) once, from Debian's own source of the
# same Qt version as this machine's, into a cache outside the clone that later runs reuse.
# Runs in the Debian 13 root (scripts/windows.sh brings it there), where the cache is always
# at the same place, so no path of the machine that builds reaches a program.
# Prints the install prefix. Usage: windows-qt.sh
# The cache is $DIMERELLO_CACHE (default ~/.cache/dimerello), keyed by Qt's version and by
# this recipe: a change to this script or to the cross toolchain builds Qt again.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)

version=$(dpkg-query -W -f='${Version}' qt6-base-dev)
upstream=${version%%+*}
recipe=$(cat "$top/scripts/windows-qt.sh" "$top/cmake/mingw-w64-x86_64.cmake" | sha256sum | cut -c1-8)
cache=${DIMERELLO_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/dimerello}
prefix=$cache/qt-$upstream-mingw64-$recipe
if [ -f "$prefix/.complete" ]; then
    echo "$prefix"
    exit 0
fi
# One build at a time in a cache: a second run (another clone's, say) waits for the first's,
# then uses it, instead of building in the same work folder.
mkdir -p "$cache"
. "$top/scripts/turns.sh"
take_turn "$cache/qt-mingw64.lock" "the build of Qt $upstream for Windows in $cache"
if [ -f "$prefix/.complete" ]; then
    echo "$prefix"
    exit 0
fi
work=$cache/qt-$upstream-mingw64-$recipe-work
rm -rf "$work" "$prefix"
mkdir -p "$work"

source_dir=$("$top/scripts/qt-source.sh" "$work")
# Qt's own resources are dated as Debian dates its build of this source, by its newest
# changelog entry, not by the commit that first needed this Qt: the same Qt, byte for
# byte, whichever build makes it.
SOURCE_DATE_EPOCH=$(dpkg-parsechangelog --file "$source_dir/debian/changelog" --show-field Timestamp)
export SOURCE_DATE_EPOCH

# Static, so that the program is one file; without the modules and features that Dimerello
# does not use. Debian's source leaves out the Wintab header, whose licence allows no
# changes, so there are no tablet events: a pen then acts as the mouse does. Qt's
# Windows plugin does not compile with OpenGL off and dynamic OpenGL on.
echo "Building Qt $upstream for Windows in $work (this takes a while)" >&2
cmake -S "$source_dir" -B "$work/build" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$top/cmake/mingw-w64-x86_64.cmake" \
    -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=OFF \
    -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF -DQT_BUILD_BENCHMARKS=OFF \
    -DFEATURE_dbus=OFF -DFEATURE_sql=OFF -DFEATURE_network=OFF -DFEATURE_icu=OFF \
    -DFEATURE_opengl=OFF -DINPUT_opengl=no -DFEATURE_dynamicgl=OFF \
    -DFEATURE_printsupport=OFF -DFEATURE_concurrent=OFF -DFEATURE_xml=OFF \
    -DFEATURE_vulkan=OFF -DFEATURE_tabletevent=OFF >&2
cmake --build "$work/build" >&2
cmake --install "$work/build" >&2
touch "$prefix/.complete"
rm -rf "$work"
# Builds of earlier recipes are of no more use.
find "$cache" -mindepth 1 -maxdepth 1 -name "qt-$upstream-mingw64-*" ! -name "qt-$upstream-mingw64-$recipe" \
    -exec rm -rf {} +
echo "$prefix"
