#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds a release tree in build-bench/ and prints what a child waits for the voice on
# Linux (bench/voice_bench.py): the instruction after the window's first frame and the
# question after a click, against spd-say's floor, with speech-dispatcher running or started
# by the first request, on a quiet and on a busy machine; then, where the web page has been
# built (scripts/web.sh), the same in Chromium from the first tap.
# Usage: bench/voice.sh [STARTS]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/deps.sh" test
export DIMERELLO_BUILD_DIR=$top/build-bench
"$top/scripts/build.sh" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DDIMERELLO_BENCHMARKS=ON
site=${DIMERELLO_WEB_DIR:-$top/build-web}
web=()
if [ -f "$site/index.html" ]; then
    "$top/scripts/deps.sh" web-test
    web=("$site")
fi
xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" \
    /usr/bin/python3 "$top/bench/voice_bench.py" "$DIMERELLO_BUILD_DIR/bench/dimerello_probed" \
    "${1:-7}" "${web[@]}"
