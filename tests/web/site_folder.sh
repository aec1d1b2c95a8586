#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Puts a page together, with a stand-in program, in each kind of folder that a school's web
# administrator may name: a new one, an empty one, one with an earlier page, one with
# other sites' files, the clone and a folder that holds it, one with the server's own
# .htaccess, a symbolic link, a mount point. Only Dimerello's files may ever go, a refused
# folder is left exactly as it was, and a server reading the folder while two builds
# replace its page at once, with or without the system's exchange of two folders, sees only
# whole pages.
# Usage: site_folder.sh <source dir>
set -euo pipefail
source=$(realpath "$1")
work=$(mktemp -d)
reader=
trap '[ -z "$reader" ] || kill "$reader" 2>/dev/null; rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# A program of a few bytes: the page's assembly only copies, names and compresses it.
program=$work/program
mkdir -p "$program"
make_program() {
    for file in dimerello.js dimerello.wasm qtloader.js; do echo "$1 $file" >"$program/$file"; done
    for size in 180 192 512; do echo "$1" >"$program/icon-$size.png"; done
}
assemble() {
    cmake -DPAGE_SOURCES="$source/packaging/web" -DPROGRAM="$program/dimerello.js" \
        -DICONS_DIR="$program" -DICON_SVG="$source/assets/icon.svg" \
        -DLICENSE="$source/LICENSES/GPL-3.0-or-later.txt" -DFONTS_LICENSE="$source/README.md" \
        -DSITE="$1" -DBROTLI=true -DGZIP=gzip \
        -P "$source/packaging/web/assemble.cmake"
}
# What a folder holds, file by file, to tell that nothing changed.
listing() { find "$1" -printf '%P %s %T@\n' | sort; }
nothing_of_ours_beside() {
    ! ls -A "$(dirname "$1")" | grep -q '^\.dimerello-' || fail "left-overs beside $1"
}

make_program one
# A new folder, and an empty one.
assemble "$work/www/new" >/dev/null
[ -f "$work/www/new/index.html" ] || fail "no page in a new folder"
mkdir "$work/www/empty"
assemble "$work/www/empty" >/dev/null
[ -f "$work/www/empty/index.html" ] || fail "no page in an empty folder"

# An earlier page is replaced whole: the older build's program goes with it.
older=$(ls "$work/www/new"/dimerello-*.wasm)
make_program two
assemble "$work/www/new" >/dev/null
[ ! -e "$older" ] || fail "the older program stayed"
[ "$(ls "$work/www/new"/dimerello-*.wasm | wc -l)" -eq 1 ] || fail "not one program"
grep -q "$(basename "$(ls "$work/www/new"/dimerello-*.wasm)")" "$work/www/new/index.html" ||
    fail "the page does not name its program"
nothing_of_ours_beside "$work/www/new"

# Folders that are not Dimerello's alone are refused, as they were.
mkdir -p "$work/www/html/school"
echo "the school's page" >"$work/www/html/index.html"
echo "a photo" >"$work/www/html/school/photo.jpg"
cp -a "$work/www/new/." "$work/with-page"
echo "a note" >"$work/with-page/notes.txt"
echo "a file" >"$work/www/file"
mkdir "$work/www/plain"
echo "<title>La scuola</title>" >"$work/www/plain/index.html"
for folder in "$work/www/html" "$work/with-page" "$work/www/plain" "$work/www/file" "$source" \
    "$(dirname "$source")"; do
    # The clone changes as it builds and tests: there, nothing beside it is the sign.
    case $folder in "$source" | "$(dirname "$source")") before= ;; *) before=$(listing "$folder") ;; esac
    if message=$(assemble "$folder" 2>&1); then
        fail "$folder was taken"
    fi
    grep -q "cannot go in" <<<"$message" || fail "no word of why $folder was refused: $message"
    [ -z "$before" ] || [ "$(listing "$folder")" = "$before" ] || fail "$folder changed"
    nothing_of_ours_beside "$folder"
done
grep -q "school" <<<"$(assemble "$work/www/html" 2>&1 || true)" || fail "the other files not named"
# The server's own files stay across an update: its .htaccess (the compressed copies'
# rules) and a folder of its own.
echo "AddEncoding br .br" >"$work/www/new/.htaccess"
mkdir "$work/www/new/.well-known" && echo "key" >"$work/www/new/.well-known/key.txt"
make_program three
assemble "$work/www/new" >/dev/null || fail "a folder with the server's .htaccess was refused"
[ "$(cat "$work/www/new/.htaccess")" = "AddEncoding br .br" ] || fail "the .htaccess went"
[ -f "$work/www/new/.well-known/key.txt" ] || fail "the server's folder went"
nothing_of_ours_beside "$work/www/new"

# A symbolic link to the folder that a server serves: the page goes there, the link stays.
ln -s "$work/www/new" "$work/www/link"
make_program four
assemble "$work/www/link" >/dev/null
[ -L "$work/www/link" ] || fail "the link was replaced"
grep -q "four" "$work/www/new"/dimerello-*.wasm || fail "the page did not go where the link points"
nothing_of_ours_beside "$work/www/new"

# A mount point cannot be replaced in one step: refused, with why (as root only).
mkdir "$work/www/mounted"
if mount -t tmpfs tmpfs "$work/www/mounted" 2>/dev/null; then
    message=$(assemble "$work/www/mounted" 2>&1) && fail "a mount point was taken"
    umount "$work/www/mounted"
    # CMake wraps its messages' lines.
    grep -q "it is a mount point" <<<"$(tr -s '\n ' '  ' <<<"$message")" ||
        fail "no word of the mount point: $message"
    nothing_of_ours_beside "$work/www/mounted"
else
    echo "(no mount point tried: mounting needs root)"
fi

# Two builds at once, while a server reads the folder: every page it reads names a program
# that is there. Once with the system's exchange where it has one, once without.
# A read that finds the page without its program, and the same page still there after,
# found half a page; one that finds another page after, or none, met the update between.
whole_pages() {
    local site=$1 seen=0 page program
    while [ ! -e "$work/done" ]; do
        page=$(cat "$site/index.html" 2>/dev/null) || continue
        program=$(grep -o 'dimerello-[0-9a-f]*\.wasm' <<<"$page" | head -n 1)
        if [ ! -f "$site/$program" ] && [ "$(cat "$site/index.html" 2>/dev/null)" = "$page" ]; then
            echo "half a page: $program" >"$work/broken"
        fi
        seen=$((seen + 1))
    done
    echo "$seen" >"$work/reads"
}
# The stand-in mv knows no --exchange, as Debian 12's does not.
mkdir "$work/bin"
printf '#!/bin/sh\ncase " $* " in *" --exchange "*) exit 1 ;; esac\nexec /bin/mv "$@"\n' \
    >"$work/bin/mv"
chmod +x "$work/bin/mv"
for way in system without-exchange; do
    rm -f "$work/done" "$work/broken"
    whole_pages "$work/www/new" &
    reader=$!
    search=$PATH
    [ $way = system ] || search=$work/bin:$PATH
    for build in a b c; do
        make_program "$way-$build"
        PATH=$search assemble "$work/www/new" >/dev/null &
        first=$!
        PATH=$search assemble "$work/www/new" >/dev/null &
        second=$!
        wait $first || fail "$way: a build at once failed"
        wait $second || fail "$way: a build at once failed"
    done
    touch "$work/done"
    wait $reader
    reader=
    [ ! -e "$work/broken" ] || fail "$way: $(cat "$work/broken")"
    [ "$(cat "$work/reads")" -gt 0 ] || fail "$way: the server read no page"
    [ "$(ls "$work/www/new"/dimerello-*.wasm | wc -l)" -eq 1 ] || fail "$way: not one program"
    [ -f "$work/www/new/.htaccess" ] || fail "$way: the .htaccess went"
    nothing_of_ours_beside "$work/www/new"
done
echo "the page went only where it may"
