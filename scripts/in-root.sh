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
# What the command needs of this machine in the root, mounted where not already there.
enter() {
    local root=$1 top=$2
    mountpoint -q "$root$top" || mount --bind "$top" "$root$top"
    mountpoint -q "$root/dev" || mount --bind /dev "$root/dev"
    mountpoint -q "$root/dev/pts" || mount --bind /dev/pts "$root/dev/pts"
    mountpoint -q "$root/proc" || mount -t proc proc "$root/proc"
    mountpoint -q "$root/sys" || mount -t sysfs sys "$root/sys"
    # Replaced whole, never rewritten under another run's name lookups.
    if ! cmp -s /etc/resolv.conf "$root/etc/resolv.conf"; then
        cp /etc/resolv.conf "$root/etc/resolv.conf.new"
        mv -f "$root/etc/resolv.conf.new" "$root/etc/resolv.conf"
    fi
}

# Everything mounted in the root, the last mounted first (findmnt escapes blanks as \x20).
leave() {
    local root=$1 target
    findmnt --raw --noheadings --output TARGET | tac | while read -r target; do
        target=$(printf '%b' "$target")
        case $target in "$root"/*) umount --lazy "$target" 2>/dev/null || true ;; esac
    done
}

run() {
    chroot "$root" /usr/bin/env -i HOME=/root LANG=C.UTF-8 \
        PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin "$@"
}

if unshare --mount --propagation private true 2>/dev/null; then
    # In a mount namespace of its own, whatever it mounts goes when it ends.
    exec unshare --mount --propagation private bash -c "set -e; $(declare -f enter run)
        root=\$1 top=\$2; shift 2; enter \"\$root\" \"\$top\"; run \"\$@\"" \
        in-root "$root" "$top" "${handed[@]}" "$@"
fi
# Where there is none (inside a chroot, / is no mount point), the runs in one root share its
# mounts: each mounts what is missing as it comes in, and the last to leave unmounts them
# all. Coming and going take turns (the root's .in-root.lock); the runs inside hold the root
# itself, shared, and the one leaving that can hold it alone is the last.
. "$top/scripts/turns.sh"
take_turn "$root/.in-root.lock" "the Debian $release root in $root"
doors=$turn
enter "$root" "$top"
take_turn "$root" "the Debian $release root in $root" -s
inside=$turn
exec {doors}<&-
status=0
# Nothing started inside (a server left running) holds the root once this run is over.
run "${handed[@]}" "$@" {inside}<&- || status=$?
take_turn "$root/.in-root.lock" "the Debian $release root in $root"
flock -u "$inside"
! flock -x -n "$inside" || leave "$root"
exit "$status"
