# SPDX-License-Identifier: GPL-3.0-or-later
# Sourced by the build scripts, with $top set to the clone: every date that the tools write
# into what they build (Qt's resource compiler, the cut fonts, the packages and archives) is
# the commit's, as Debian's reproducible builds set it, unless SOURCE_DATE_EPOCH is set
# already. So a commit gives the same bytes whenever it is built.
if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
    SOURCE_DATE_EPOCH=$("$top/scripts/commit.sh" | cut -d ' ' -f 2)
    export SOURCE_DATE_EPOCH
fi
