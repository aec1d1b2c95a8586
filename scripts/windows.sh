#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds Dimerello for Windows 10 and 11 (x86-64) on a Debian 12 or 13 machine, in a Debian
# 13 root (scripts/in-root.sh) whichever Debian this machine runs: one toolchain (Debian
# 13's MinGW-w64, its Qt's source, its wixl), so one program wherever it is built. There it
# installs what it needs, builds Qt for Windows once (scripts/windows-qt.sh keeps it in a
# cache), builds the build-time tools in build-windows-tools/, and cross-builds the program
# in build-windows/ (or $DIMERELLO_WINDOWS_BUILD_DIR, inside the clone): the portable
# dimerello.exe and the installer Dimerello-<version>-x64.msi.
# Usage: windows.sh [cmake configure arguments...]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)

build=$(realpath -m "${DIMERELLO_WINDOWS_BUILD_DIR:-$top/build-windows}")
if [ "${DIMERELLO_ROOT:-}" != 13 ]; then
    case $build/ in
    "$top"/*) ;;
    *)
        echo "The Windows build runs in a Debian 13 root that sees only this clone:" \
            "DIMERELLO_WINDOWS_BUILD_DIR must be inside $top." >&2
        exit 2 ;;
    esac
    DIMERELLO_WINDOWS_BUILD_DIR=$build exec "$top/scripts/in-root.sh" 13 "$top/scripts/windows.sh" "$@"
fi

"$top/scripts/deps.sh" windows
qt=$("$top/scripts/windows-qt.sh")
. "$top/scripts/compiler-cache.sh"
. "$top/scripts/source-date.sh"
# The build-time tools run here, so they are built for this machine.
tools=$top/build-windows-tools
DIMERELLO_BUILD_DIR=$tools "$top/scripts/build.sh" --target record_picture --target make_icon \
    -DBUILD_TESTING=OFF

# A build made against another Qt for Windows starts again.
toolchain=$qt/lib/cmake/Qt6/qt.toolchain.cmake
if [ -f "$build/CMakeCache.txt" ] && ! grep -q "^CMAKE_TOOLCHAIN_FILE:.*=$toolchain\$" "$build/CMakeCache.txt"; then
    rm -rf "$build"
fi
# Qt leaves the platform and style plugins out of a static program unless asked for them.
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DQT_CHAINLOAD_TOOLCHAIN_FILE="$top/cmake/mingw-w64-x86_64.cmake" \
    -DQT_SKIP_AUTO_PLUGIN_INCLUSION=OFF \
    -DDIMERELLO_HOST_TOOLS="$tools/tools" "$@" >/dev/null
cmake --build "$build" --target all --target msi
echo "built $build/dimerello.exe and $(ls "$build"/Dimerello-*-x64.msi)"
