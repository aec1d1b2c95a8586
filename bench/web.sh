#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the web page with the bench's bare Qt window beside it (scripts/web.sh) and prints
# the table of bytes and first frames in Debian's headless Chromium: on this machine's own
# fast line, then over a line of 0.8 Mbit/s (a class of 25 sharing 20 Mbit/s), for the
# first visits. Given the folder of an earlier build of the page (a copy of its build-web/),
# it is timed beside them.
# Usage: bench/web.sh [EARLIER_SITE] [ROUNDS]  (three rounds over the slow line)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=$top/build-wasm-bench
DIMERELLO_WASM_BUILD_DIR=$build "$top/scripts/web.sh" --target web --target web_bare_window \
    -DDIMERELLO_BENCHMARKS=ON
"$top/scripts/deps.sh" web-test
earlier=()
if [ -n "${1:-}" ] && [ -d "$1" ]; then
    earlier=("$(realpath "$1")")
    shift
fi
sites=("${DIMERELLO_WEB_DIR:-$top/build-web}" "$build/web-bare-window" "${earlier[@]}")
/usr/bin/python3 "$top/bench/web_bench.py" "${sites[@]}" "${1:-7}"
echo
/usr/bin/python3 "$top/bench/web_bench.py" --line 800 "${sites[@]}" 3
