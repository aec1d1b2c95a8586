#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds Qt for Windows (x86-64, static, release) once, from Debian's own source of the
# same Qt version as this machine's, into a cache outside the clone that later runs reuse.
# Prints the install prefix. Usage: windows-qt.sh
# The cache is $DIMERELLO_CACHE (default ~/.cache/dimerello), keyed by Qt's version.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)

version=$(dpkg-query -W -f='${Version}' qt6-base-dev)
upstream=${version%%+*}
cache=${DIMERELLO_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/dimerello}
prefix=$cache/qt-$upstream-mingw64
if [ -f "$prefix/.complete" ]; then
    echo "$prefix"
    exit 0
fi
work=$cache/qt-$upstream-work
rm -rf "$work" "$prefix"
mkdir -p "$work"

source_dir=$("$top/scripts/qt-source.sh" "$work")

# Static, so that the program is one file; without the modules and features that Dimerello
# does not use. Debian's source leaves out the Wintab header, whose licence allows no
# changes, so there are no tablet events: a pen then acts as the mouse does. Qt 6.4's
# Windows plugin does not compile with OpenGL off and dynamic OpenGL on. The same options
# build Debian 12's Qt 6.4 and Debian 13's Qt 6.8.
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
echo "$prefix"
