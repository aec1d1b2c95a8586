#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Run in a brand-new root of a Debian release: installs a Dimerello package with apt, as a
# school's technician would, with what it depends on from Debian, and starts the installed
# program on a virtual screen until its window shows.
# Usage: try_package.sh PACKAGE.deb
set -euo pipefail
package=$(realpath "$1")
export DEBIAN_FRONTEND=noninteractive
apt-get -q update >/dev/null
apt-get install -y -q "$package" >/dev/null
dpkg-query -W -f='installed ${Package} ${Version}\n' dimerello
# Only what shows the window and looks for it; the package's own dependencies came above.
apt-get install -y -q --no-install-recommends xvfb xauth xdotool >/dev/null
cat >/tmp/start.sh <<'SCRIPT'
#!/bin/sh
set -eu
dimerello &
pid=$!
timeout 60 xdotool search --sync --onlyvisible --name '^Dimerello$' >/dev/null
kill "$pid"
SCRIPT
chmod +x /tmp/start.sh
xvfb-run -a -s "-screen 0 1024x768x24" /tmp/start.sh
echo "the installed program showed its window"
