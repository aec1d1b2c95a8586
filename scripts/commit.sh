#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Prints the commit that the sources are of, its date (seconds since 1970, UTC) and the
# release tag it is, or is after, as "HASH DATE TAG-DESCRIPTION" (the last may be empty):
# from git in a clone, from packaging/commit.txt in a source archive made by git archive.
# Every date a build writes is this one, so that a commit always gives the same bytes.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
format='%H %ct %(describe:tags,match=v*)'
# Handed on into a build root, which has no git (scripts/in-root.sh).
if [ -n "${DIMERELLO_SOURCE_COMMIT:-}" ]; then
    echo "$DIMERELLO_SOURCE_COMMIT"
    exit 0
fi
if [ -e "$top/.git" ] && command -v git >/dev/null; then
    git -C "$top" -c safe.directory="$top" log -1 --format="$format"
    exit 0
fi
read -r line <"$top/packaging/commit.txt"
case $line in
'$Format'*)
    echo "Cannot tell which commit these sources are: not a clone, nor an archive made by git archive" >&2
    exit 1 ;;
esac
echo "$line"
