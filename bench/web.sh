#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the web page (scripts/web.sh, in build-web-bench/) and times it in Debian's headless
# Chromium beside an earlier page folder, if given (a copy of an earlier build-web/, the Qt
# page's say), each visited in turn in fresh browser profiles (bench/web_bench.py): bytes on
# the wire until the exercise is on the screen, the time to its first painted frame, what
# the page keeps for offline use, its returning visit offline and its memory. First over
# this machine's own line with the processor 4 times slower (ROUNDS rounds, 7 by default),
# then over a line of 800 kbit/s with 40 ms latency (a class of 25 sharing 20 Mbit/s; three
# rounds, or ROUNDS if fewer). Ratios are against the page built here.
# Run by hand, not by CI. A quick look: bench/web.sh EARLIER_FOLDER 1
# Usage: bench/web.sh [EARLIER_FOLDER] [ROUNDS]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
# The page that ships, as scripts/web.sh puts it together (the line below builds it).
page=$top/build-web-bench
folders=("$page")
if [ -n "${1:-}" ] && [[ ! $1 =~ ^[0-9]+$ ]]; then
    if [ ! -f "$1/index.html" ]; then
        echo "$1 is not a page folder (no index.html)" >&2
        exit 2
    fi
    folders+=("$(realpath "$1")")
    shift
fi
rounds=${1:-7}
DIMERELLO_WASM_BUILD_DIR=$top/build-wasm-bench DIMERELLO_WEB_DIR=$page "$top/scripts/web.sh"
"$top/scripts/deps.sh" web-test
/usr/bin/python3 "$top/bench/web_bench.py" --cpu 4 "${folders[@]}" "$rounds"
echo
/usr/bin/python3 "$top/bench/web_bench.py" --line 800 --latency 40 "${folders[@]}" \
    "$((rounds < 3 ? rounds : 3))"
