#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the page that the browser draws with its own elements, into build-page/page/ (the
# build in build-page/, or $DIMERELLO_PAGE_BUILD_DIR, inside the clone): the windows made
# from the forms, the page's script, and the exercise's rules over the page's window,
# compiled without Qt by Debian 13's Emscripten in a Debian 13 root (scripts/in-root.sh),
# whichever Debian this machine runs: one compiler, so one module wherever it is built.
# Usage: page.sh [cmake configure arguments...]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)

build=$(realpath -m "${DIMERELLO_PAGE_BUILD_DIR:-$top/build-page}")
if [ "${DIMERELLO_ROOT:-}" != 13 ]; then
    case $build/ in
    "$top"/*) ;;
    *)
        echo "The page is built in a Debian 13 root that sees only this clone:" \
            "DIMERELLO_PAGE_BUILD_DIR must be inside $top." >&2
        exit 2 ;;
    esac
    DIMERELLO_PAGE_BUILD_DIR=$build exec "$top/scripts/in-root.sh" 13 "$top/scripts/page.sh" "$@"
fi

"$top/scripts/deps.sh" page
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DDIMERELLO_PAGE=ON \
    -DCMAKE_TOOLCHAIN_FILE=/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake \
    "$@" >/dev/null
cmake --build "$build"
echo "built the page in $build/page"
