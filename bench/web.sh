#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the web page with the bench's bare Qt window beside it (scripts/web.sh) and prints
# the table of bytes and first frames in Debian's headless Chromium.
# Usage: bench/web.sh [ROUNDS]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=$top/build-wasm-bench
DIMERELLO_WASM_BUILD_DIR=$build "$top/scripts/web.sh" --target web --target web_bare_window \
    -DDIMERELLO_BENCHMARKS=ON
"$top/scripts/deps.sh" web-test
/usr/bin/python3 "$top/bench/web_bench.py" "${DIMERELLO_WEB_DIR:-$top/build-web}" \
    "$build/web-bare-window" "${1:-7}"
