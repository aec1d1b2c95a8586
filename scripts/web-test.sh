#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the web page (scripts/web.sh) and drives it in Debian's headless Chromium as a
# learner would, served from 127.0.0.1. Screenshots go to build-web-test/.
# Usage: web-test.sh [unittest arguments, such as a test's name]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/web.sh" -DDIMERELLO_WERROR=ON
"$top/scripts/deps.sh" web-test
site=${DIMERELLO_WEB_DIR:-$top/build-web}
artefacts=$top/build-web-test
rm -rf "$artefacts"
# Debian's own Python, which has the packages above, whatever else is first on the PATH.
/usr/bin/python3 "$top/tests/web/test_page.py" "$site" "$artefacts" "$@"
