#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Prints the Debian mirror that this machine's apt sources name, from whichever of the two
# files they are in, or Debian's own when neither names one.
set -euo pipefail
mirror=$(sed -n 's/^URIs:[[:space:]]*//p' /etc/apt/sources.list.d/debian.sources 2>/dev/null \
    | head -n 1 || true)
[ -n "$mirror" ] || mirror=$(awk '$1 == "deb" { print $2; exit }' /etc/apt/sources.list 2>/dev/null \
    || true)
echo "${mirror:-http://deb.debian.org/debian}"
