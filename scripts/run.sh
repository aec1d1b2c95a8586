#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what is missing, builds Dimerello and starts it.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
# Only the program: a first run waits for nothing that it does not use.
"$top/scripts/build.sh" --target dimerello -DBUILD_TESTING=OFF
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    . "$top/scripts/say.sh"
    say "Dimerello is built, but there is no display to show its window on." \
        "Dimerello è pronto, ma non c'è uno schermo su cui mostrare la sua finestra."
    say "Start it from a desktop session, or give it a virtual screen:" \
        "Avvialo da una sessione desktop, o usa uno schermo virtuale:"
    echo "    apt-get install xvfb && xvfb-run -a $top/scripts/run.sh" >&2
    exit 1
fi
exec "${DIMERELLO_BUILD_DIR:-$top/build}/src/dimerello"
