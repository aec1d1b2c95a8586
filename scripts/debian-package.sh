#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the Debian package for this machine's Debian release, against its own Qt, in
# build-deb-<release>/ (or $DIMERELLO_BUILD_DIR), has it judged by that release's lintian
# (no error and no warning), and puts it in a folder. The release runs
# it in a build root of each release (scripts/release.sh), in a new build folder.
# Usage: debian-package.sh FOLDER [cmake configure arguments...]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
out=${1:?usage: debian-package.sh FOLDER [cmake configure arguments...]}
shift
"$top/scripts/deps.sh" debian-package
. /etc/os-release
build=${DIMERELLO_BUILD_DIR:-$top/build-deb-${VERSION_ID%%.*}}
DIMERELLO_BUILD_DIR=$build "$top/scripts/build.sh" -DBUILD_TESTING=OFF "$@"
rm -rf "$build/package"
(cd "$build" && cpack -G DEB -B "$build/package" >/dev/null)
lintian --fail-on error,warning "$build"/package/*.deb
mkdir -p "$out"
cp "$build"/package/*.deb "$out/"
