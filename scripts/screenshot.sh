#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Makes docs/screenshot.png: the built program's exercise window on a virtual screen.
# Needs xvfb, xdotool and imagemagick (scripts/deps.sh test installs them).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
program=${DIMERELLO_BUILD_DIR:-$top/build}/src/dimerello
out=${1:-$top/docs/screenshot.png}

if [ -z "${DIMERELLO_ON_VIRTUAL_SCREEN:-}" ]; then
    mkdir -p "$(dirname "$out")"
    DIMERELLO_ON_VIRTUAL_SCREEN=1 exec xvfb-run -a -s "-screen 0 1024x768x24 -noreset" "$0" "$out"
fi

"$program" &
pid=$!
trap 'kill $pid 2>/dev/null' EXIT
window=$(xdotool search --sync --onlyvisible --name '^Dimerello$' | head -n 1)
# Wait for the first painted frame: LabelCo's blue bar at (50, 158).
for _ in $(seq 1 200); do
    import -window "$window" -strip "$out"
    [ "$(convert "$out" -format '%[hex:p{50,158}]' info:)" = 0054E3 ] && break
done
echo "wrote $out"
