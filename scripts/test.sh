#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what is missing, builds Dimerello with warnings as errors and runs every test.
# With --sanitizers, builds in build-sanitize/ with AddressSanitizer, UndefinedBehavior-
# Sanitizer and leak detection, and runs the whole suite under them.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/deps.sh" test

if [ "${1:-}" = --sanitizers ]; then
    export DIMERELLO_BUILD_DIR=${DIMERELLO_BUILD_DIR:-$top/build-sanitize}
    "$top/scripts/build.sh" -DBUILD_TESTING=ON -DDIMERELLO_WERROR=ON -DDIMERELLO_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug
    export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0
    export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
    export LSAN_OPTIONS=suppressions=$top/tests/lsan.supp
else
    "$top/scripts/build.sh" -DBUILD_TESTING=ON -DDIMERELLO_WERROR=ON
fi
# The suites expect the teacher's texts in English, but where a test names a language.
export LANG=C.UTF-8
unset LANGUAGE LC_ALL LC_MESSAGES
cd "${DIMERELLO_BUILD_DIR:-$top/build}"
ctest --output-on-failure --timeout 300 -j "$(nproc)"
