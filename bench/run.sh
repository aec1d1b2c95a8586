#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds a release tree in build-bench/ and prints the start-up tables: Dimerello against a
# bare Qt window and against the content floor, on X11 (under Xvfb) and on the offscreen
# platform; then the long session of answers through the real dialogs.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/deps.sh" test
export DIMERELLO_BUILD_DIR=$top/build-bench
"$top/scripts/build.sh" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DDIMERELLO_BENCHMARKS=ON
bench=$DIMERELLO_BUILD_DIR/bench
xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" \
    "$bench/startup_bench" "$bench/bare_window" "$bench/content_floor" "$bench/dimerello_probed" \
    "$DIMERELLO_BUILD_DIR/src/dimerello" "${1:-21}"
echo
echo "Long session:"
echo
xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" "$bench/long_session" 2>/dev/null
QT_QPA_PLATFORM=offscreen "$bench/long_session" 2>/dev/null | tail -n 1
