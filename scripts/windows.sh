#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds Dimerello for Windows 10 and 11 (x86-64) on a Debian 12 or 13 machine: installs
# what it needs, builds Qt for Windows once (scripts/windows-qt.sh keeps it in a cache),
# builds the build-time tools natively in build/, and cross-builds the program in
# build-windows/ (or $DIMERELLO_WINDOWS_BUILD_DIR): the portable dimerello.exe and the
# installer Dimerello-<version>-x64.msi.
# Usage: windows.sh [cmake configure arguments...]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/deps.sh" windows

qt=$("$top/scripts/windows-qt.sh")
. "$top/scripts/compiler-cache.sh"
# The build-time tools run here, so they are built for this machine.
"$top/scripts/build.sh" --target record_picture --target make_icon

build=${DIMERELLO_WINDOWS_BUILD_DIR:-$top/build-windows}
# Debian 13's Qt (6.8) leaves the platform and style plugins out of a static program unless
# asked for them; Debian 12's (6.4) links them anyway.
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
    -DCMAKE_TOOLCHAIN_FILE="$qt/lib/cmake/Qt6/qt.toolchain.cmake" \
    -DQT_CHAINLOAD_TOOLCHAIN_FILE="$top/cmake/mingw-w64-x86_64.cmake" \
    -DQT_SKIP_AUTO_PLUGIN_INCLUSION=OFF \
    -DDIMERELLO_HOST_TOOLS="${DIMERELLO_BUILD_DIR:-$top/build}/tools" "$@" >/dev/null
cmake --build "$build" --target all --target msi
echo "built $build/dimerello.exe and $(ls "$build"/Dimerello-*-x64.msi)"
