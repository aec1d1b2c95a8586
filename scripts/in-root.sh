#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs a command of the clone in the build root of a Debian release (scripts/root.sh makes
# it), as root: the clone appears there at its own path, so that paths printed inside hold
# outside too, and a folder outside the clone is not seen. The command gets a bare
# environment: the root's own home and language, and only what the build is to be given of
# this one (the commit's date and name, the language, time zone and compiler cache, which
# reproducible builds vary to show that they do not matter). The umask is this one's.
# The mounts are undone when it ends, and are seen by nothing else where a mount namespace
# of its own can be made (not inside a chroot, where / is no mount point).
# Usage: in-root.sh [--root FOLDER] 12|13 COMMAND [ARGUMENTS...]   (COMMAND: a path in the
# clone; --root: another root of that release, such as a copy of its bare one)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
root=
if [ "${1:-}" = --root ]; then
    root=$2
    shift 2
fi
release=${1:?usage: in-root.sh [--root FOLDER] 12|13 COMMAND [ARGUMENTS...]}
shift
[ -n "$root" ] || root=$("$top/scripts/root.sh" "$release")
mkdir -p "$root$top"

# What the root cannot find out by itself: it has no git to read the commit with.
. "$top/scripts/source-date.sh"
handed=(DIMERELLO_ROOT="$release" SOURCE_DATE_EPOCH="$SOURCE_DATE_EPOCH"
    DIMERELLO_SOURCE_COMMIT="${DIMERELLO_SOURCE_COMMIT:-$("$top/scripts/commit.sh")}")
for name in TZ LANG LC_ALL CCACHE_DISABLE DIMERELLO_WASM_BUILD_DIR DIMERELLO_WINDOWS_BUILD_DIR \
    DIMERELLO_WEB_DIR DIMERELLO_WEB_PAGE_ONLY DIMERELLO_BUILD_DIR; do
    [ -z "${!name:-}" ] || handed+=("$name=${!name}")
done
isolate=()
if unshare --mount --propagation private true 2>/dev/null; then
    isolate=(unshare --mount --propagation private)
fi
"${isolate[@]}" bash -c '
    set -e
    root=$1 top=$2
    shift 2
    mounts=("$root$top" "$root/dev/pts" "$root/dev" "$root/proc" "$root/sys")
    unmount() {
        for mount in "${mounts[@]}"; do umount --lazy "$mount" 2>/dev/null || true; done
    }
    unmount
    trap unmount EXIT
    mount --bind "$top" "$root$top"
    mount --bind /dev "$root/dev"
    mount --bind /dev/pts "$root/dev/pts"
    mount -t proc proc "$root/proc"
    mount -t sysfs sys "$root/sys"
    cp /etc/resolv.conf "$root/etc/resolv.conf"
    chroot "$root" /usr/bin/env -i HOME=/root LANG=C.UTF-8 \
        PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin "$@"' \
    in-root "$root" "$top" "${handed[@]}" "$@"
