#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Two builds at once on one machine, as two clones' (or the Windows and the web build of one
# clone) meet them, over stand-ins small enough to run in seconds:
# - Qt for Windows, built by windows-qt.sh into a shared cache with a stand-in for Qt's own
#   build: both runs get the same Qt, built once; the second says what it waits for.
# - A build root (in-root.sh over a root that holds a shell and little else), with and
#   without a mount namespace of its own: a run that ends first leaves the other's clone,
#   /dev and /proc mounted, and the last leaves nothing mounted.
# Usage: taking_turns.sh TOP   (as root: the roots are chroots and mounts)
set -euo pipefail
top=$(realpath "$1")
[ "$(id -u)" -eq 0 ] || { echo "needs root, to mount and chroot"; exit 77; }
work=$(mktemp -d)
chmod 755 "$work"
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    for target in $(findmnt --raw --noheadings --output TARGET | grep "^$work/" | tac); do
        umount --lazy "$target" 2>/dev/null || true
    done
    rm -rf --one-file-system "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
# Waits for a condition, for at most a minute.
until_true() {
    local what=$1 deadline=$((SECONDS + 60))
    shift
    until "$@"; do
        [ "$SECONDS" -lt "$deadline" ] || fail "$what, after a minute"
        sleep 0.05
    done
}

# --- Qt for Windows in one cache ---
# A clone holding the real recipe, and stand-ins for what it runs: Debian's Qt version, its
# source, and a CMake whose build of Qt waits until told to finish.
clone=$work/clone
mkdir -p "$clone/scripts" "$clone/cmake" "$work/bin"
cp "$top/scripts/windows-qt.sh" "$top/scripts/turns.sh" "$clone/scripts/"
cp "$top/cmake/mingw-w64-x86_64.cmake" "$clone/cmake/"
cat >"$clone/scripts/qt-source.sh" <<'EOF'
#!/bin/sh
mkdir -p "$1/source/debian" && echo "$1/source"
EOF
cat >"$work/bin/dpkg-query" <<'EOF'
#!/bin/sh
echo 6.8.2+dfsg-9
EOF
cat >"$work/bin/dpkg-parsechangelog" <<'EOF'
#!/bin/sh
echo 1700000000
EOF
cat >"$work/bin/cmake" <<EOF
#!/bin/bash
set -e
log=$work/qt-builds.log
case \$1 in
-S) for argument; do case \$argument in -DCMAKE_INSTALL_PREFIX=*) prefix=\${argument#*=} ;; esac; done
    mkdir -p "\$4" && echo "\$prefix" >"\$4/prefix" ;;
--build) echo "build \$2" >>"\$log"
    until [ -e $work/finish-qt ]; do sleep 0.05; done
    [ -d "\$2" ] || { echo "its work folder went" >>"\$log"; exit 1; } ;;
--install) prefix=\$(cat "\$2/prefix"); mkdir -p "\$prefix/lib/cmake/Qt6"
    echo "installed \$prefix" >>"\$log" ;;
esac
EOF
chmod +x "$clone/scripts/"*.sh "$work/bin/"*
qt_for_windows() {
    PATH=$work/bin:$PATH DIMERELLO_CACHE=$work/cache "$clone/scripts/windows-qt.sh" \
        >"$work/qt-$1.out" 2>"$work/qt-$1.err"
}
qt_for_windows first &
first=$!
pids+=("$first")
until_true "the first build of Qt did not begin" grep -qs "^build" "$work/qt-builds.log"
qt_for_windows second &
second=$!
pids+=("$second")
# Until it says that it waits, or begins a build of its own.
second_waits() {
    grep -q 'Waiting for the build of Qt' "$work/qt-second.err" ||
        [ "$(grep -c '^build' "$work/qt-builds.log")" -gt 1 ]
}
until_true "the second run neither waited nor built" second_waits
touch "$work/finish-qt"
wait "$first" || { cat "$work/qt-first.err"; fail "the first build of Qt failed"; }
wait "$second" || { cat "$work/qt-second.err"; fail "the second build of Qt failed"; }
pids=()
[ "$(grep -c '^build' "$work/qt-builds.log")" -eq 1 ] || { cat "$work/qt-builds.log"; fail "Qt was built more than once"; }
grep -q 'Waiting for the build of Qt' "$work/qt-second.err" || fail "the second run did not say what it waited for"
! grep -q "went" "$work/qt-builds.log" || fail "a build's work folder was removed under it"
prefix=$(cat "$work/qt-first.out")
[ -f "$prefix/.complete" ] && [ "$(cat "$work/qt-second.out")" = "$prefix" ] ||
    fail "the two runs got different Qts: $prefix, $(cat "$work/qt-second.out")"
! grep -q Waiting "$work/qt-first.err" || fail "the first run said that it waits"
[ "$(find "$work/cache" -mindepth 1 -maxdepth 1 -name '*-work')" = "" ] || fail "a work folder was left"
echo "ok: Qt for Windows, two runs at once, built once"

# --- Two runs in one build root ---
# A root with a shell and what it links, and the folders that in-root.sh mounts over.
root=$work/root
mkdir -p "$root"/{usr/bin,etc,dev,proc,sys,turns}
ln -s usr/bin "$root/bin"
for program in bash env sleep; do
    path=$(command -v "$program")
    cp "$path" "$root/usr/bin/"
    for library in $(ldd "$path" | grep -o '/[^ ]*'); do
        cp --parents -L "$library" "$root"
    done
done
# The run inside: says it is in, waits until told, then says whether it still has the clone,
# /dev and /proc.
inside() {
    local name=$1
    "$top/scripts/in-root.sh" --root "$root" 13 /bin/bash -c '
        echo in >/turns/$1.in
        until [ -e /turns/$1.go ]; do sleep 0.05; done
        if [ -e "$2/scripts/in-root.sh" ] && [ -e /proc/self/status ] && [ -e /dev/null ]; then
            echo whole >/turns/$1.out
        else
            echo "lost its mounts" >/turns/$1.out
        fi' inside "$name" "$top" >"$work/$name.log" 2>&1
}
without_namespace=$work/no-namespace
mkdir -p "$without_namespace"
printf '#!/bin/sh\necho "unshare: not in a chroot" >&2\nexit 1\n' >"$without_namespace/unshare"
chmod +x "$without_namespace/unshare"
for how in "with a mount namespace" "without a mount namespace"; do
    path=$PATH
    [ "$how" = "with a mount namespace" ] || path=$without_namespace:$PATH
    rm -f "$root"/turns/*
    PATH=$path inside first &
    first=$!
    pids=("$first")
    until_true "$how: the first run did not come in" test -e "$root/turns/first.in"
    touch "$root/turns/second.go"
    PATH=$path inside second || { cat "$work/second.log"; fail "$how: the second run failed"; }
    touch "$root/turns/first.go"
    wait "$first" || { cat "$work/first.log"; fail "$how: the first run failed"; }
    pids=()
    [ "$(cat "$root/turns/first.out")" = whole ] ||
        fail "$how: the first run $(cat "$root/turns/first.out") when the second ended"
    left=$(findmnt --raw --noheadings --output TARGET | grep "^$root/" || true)
    [ -z "$left" ] || fail "$how: still mounted in the root: $left"
    echo "ok: two runs in one root $how"
done
