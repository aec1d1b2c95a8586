#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Cross-builds Dimerello and its unit suites for Windows (scripts/windows.sh, in the Debian
# 13 root) in build-windows-tests/, and runs them under this machine's Wine: the suites on
# Qt's offscreen platform, the program and its installer as a user meets them. Wine draws
# even a hidden window through a display, so they run on a virtual X server, in a Wine
# prefix of their own.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/deps.sh" windows-test
export DIMERELLO_WINDOWS_BUILD_DIR=${DIMERELLO_WINDOWS_BUILD_DIR:-$top/build-windows-tests}
# The suites give Qt this machine's Liberation fonts (Debian 13 keeps them in "liberation",
# Debian 12 in "liberation2"), which Wine shows them at.
fonts=$(dirname "$(find /usr/share/fonts/truetype/liberation2 /usr/share/fonts/truetype/liberation \
    -name LiberationSans-Regular.ttf -print -quit 2>/dev/null)")
"$top/scripts/windows.sh" -DBUILD_TESTING=ON -DDIMERELLO_WERROR=ON -DLIBERATION_DIR="$fonts" \
    -DCMAKE_CROSSCOMPILING_EMULATOR="$top/tests/windows/wine_run.sh"
# Without Wine's .NET and browser, and without its entries in this machine's menus.
export WINEPREFIX=$DIMERELLO_WINDOWS_BUILD_DIR/wine WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
# The suites expect the teacher's texts in English, but where a test names a language.
export LANG=C.UTF-8
unset LANGUAGE LC_ALL LC_MESSAGES
cd "$DIMERELLO_WINDOWS_BUILD_DIR"
# A key is repeated only when held 5 s, not 0.66 s: on a busy machine, xdotool's release
# can come late enough to type a letter twice.
xvfb-run -a -s "-screen 0 1280x1024x24 -noreset -ardelay 5000" \
    sh -c 'wineboot -i && ctest --output-on-failure --timeout 300 "$@"; status=$?; wineserver -k; exit $status' \
    windows-test "$@"
