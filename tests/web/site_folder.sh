#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Puts a page together, with a stand-in program, in each kind of folder that a school's web
# administrator may name: a new one, an empty one, one with an earlier page, one with
# other sites' files, the clone and a folder that holds it. Only Dimerello's files may ever
# go, and a refused folder is left exactly as it was.
# Usage: site_folder.sh <source dir>
set -euo pipefail
source=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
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
echo "the page went only where it may"
