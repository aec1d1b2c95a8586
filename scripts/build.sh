#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what building needs, if it is missing, then configures and builds Dimerello in
# build/ (or $DIMERELLO_BUILD_DIR).
# Usage: build.sh [--target NAME]... [cmake configure arguments...]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${DIMERELLO_BUILD_DIR:-$top/build}
"$top/scripts/deps.sh" run
. "$top/scripts/compiler-cache.sh"
. "$top/scripts/source-date.sh"
target=()
while [ "${1:-}" = --target ]; do
    target+=(--target "$2")
    shift 2
done
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
cmake --build "$build" "${target[@]}"
