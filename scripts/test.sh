#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what is missing, builds Dimerello with warnings as errors and runs every test.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/deps.sh" test
"$top/scripts/build.sh" -DDIMERELLO_WERROR=ON
cd "${DIMERELLO_BUILD_DIR:-$top/build}"
ctest --output-on-failure --timeout 300 -j "$(nproc)"
