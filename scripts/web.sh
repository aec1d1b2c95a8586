#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds Dimerello's web page on a Debian 12 or 13 machine: installs what it needs, builds
# the tool that draws the icons in build-web-tools/, the page in build-wasm/ (the windows
# made from the forms, the page's script, and the exercise's rules compiled by Emscripten,
# without Qt), and puts it in build-web/ (or $DIMERELLO_WEB_DIR): a folder of static files
# that any web server serves as it is. All of it runs in a Debian 13 root
# (scripts/in-root.sh), whichever Debian this machine runs: one Emscripten (Debian 13's
# 3.1.69; Debian 12's 3.1.6 predates the standalone modules the rules are built as) and one
# set of tools, so that the page is the same bytes wherever it is built.
# Usage: web.sh [--target NAME]... [cmake configure arguments...]
# (the targets default to "web"; "web_other" makes another build of the page for the tests
# of updates, in build-wasm/web-other/; the build folder is $DIMERELLO_WASM_BUILD_DIR if set)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)

inside_clone() { case $(realpath -m "$1")/ in "$top"/*) return 0 ;; *) return 1 ;; esac; }

if [ "${DIMERELLO_ROOT:-}" != 13 ]; then
    # The clone is seen in the root: a build folder elsewhere would be made inside the root,
    # and is refused.
    if [ -n "${DIMERELLO_WASM_BUILD_DIR:-}" ] && ! inside_clone "$DIMERELLO_WASM_BUILD_DIR"; then
        echo "The web build runs in a Debian 13 root that sees only this clone:" \
            "DIMERELLO_WASM_BUILD_DIR must be inside $top." >&2
        exit 2
    fi
    [ -z "${DIMERELLO_WASM_BUILD_DIR:-}" ] ||
        DIMERELLO_WASM_BUILD_DIR=$(realpath -m "$DIMERELLO_WASM_BUILD_DIR")
    # A page asked for outside the clone is made in the root and put in its folder from here,
    # where that folder is seen as it is.
    publish_outside=
    if [ -n "${DIMERELLO_WEB_DIR:-}" ]; then
        DIMERELLO_WEB_DIR=$(realpath -m "$DIMERELLO_WEB_DIR")
        case $top/ in "$DIMERELLO_WEB_DIR"/*)
            echo "The web page cannot go in $DIMERELLO_WEB_DIR: it holds this clone." >&2
            exit 2 ;;
        esac
        if ! inside_clone "$DIMERELLO_WEB_DIR"; then
            publish_outside=$DIMERELLO_WEB_DIR
            "$top/scripts/deps.sh" web-publish
        fi
    fi
    export DIMERELLO_WASM_BUILD_DIR DIMERELLO_WEB_DIR
    [ -z "$publish_outside" ] || { DIMERELLO_WEB_DIR=; export DIMERELLO_WEB_PAGE_ONLY=1; }
    "$top/scripts/in-root.sh" 13 "$top/scripts/web.sh" "$@"
    # Put in place only when the page was made: with no --target, or with "--target web".
    targets=" $* "
    if [ -n "$publish_outside" ] && { [[ $targets != *" --target "* ]] ||
        [[ $targets == *" --target web "* ]]; }; then
        build=${DIMERELLO_WASM_BUILD_DIR:-$top/build-wasm}
        /usr/bin/python3 "$top/packaging/web/publish.py" "$build/packaging/web/web-page" \
            "$publish_outside"
        echo "the web page is in $publish_outside"
    fi
    exit 0
fi

"$top/scripts/deps.sh" web
. "$top/scripts/compiler-cache.sh"
. "$top/scripts/source-date.sh"

# The tool that draws the icons runs here, in the Debian 13 root, so it is built with its
# own Qt, apart from the desktop build.
tools=$top/build-web-tools
DIMERELLO_BUILD_DIR=$tools "$top/scripts/build.sh" --target make_icon -DBUILD_TESTING=OFF

target=()
while [ "${1:-}" = --target ]; do
    target+=(--target "$2")
    shift 2
done
[ ${#target[@]} -gt 0 ] || target=(--target web)
build=${DIMERELLO_WASM_BUILD_DIR:-$top/build-wasm}
site=${DIMERELLO_WEB_DIR:-$top/build-web}
# Made only, to be put in its folder from outside the Debian 13 root.
[ -z "${DIMERELLO_WEB_PAGE_ONLY:-}" ] || site=
# A build folder made with another toolchain starts again.
toolchain=/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake
if [ -f "$build/CMakeCache.txt" ] && ! grep -q "^CMAKE_TOOLCHAIN_FILE:.*=$toolchain\$" "$build/CMakeCache.txt"; then
    rm -rf "$build"
fi
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DDIMERELLO_HOST_TOOLS="$tools/tools" -DDIMERELLO_WEB_DIR="$site" "$@" >/dev/null
cmake --build "$build" "${target[@]}"
echo "built in $build${site:+; the web page is in $site}"
