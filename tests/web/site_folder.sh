#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Puts a page together, with a stand-in program, in each kind of folder that a school's web
# administrator may name, and into folders whose updates meet the faults a school's server
# meets: a full disk, a file that cannot be read or written, a kill at each step, a mount
# inside, two builds at once. Every byte of every file that is not Dimerello's stays as it
# was; a refused folder is left exactly as it was; a server reading the folder sees a whole
# page at every moment; nothing is left beside the folder, nor in it once a build is over.
# Usage: site_folder.sh <source dir>
set -euo pipefail
# The messages in English, whatever the machine's language, but where said.
export LC_ALL=C.UTF-8
unset LANGUAGE LC_MESSAGES
source=$(realpath "$1")
work=$(mktemp -d)
chmod 755 "$work"
reader=
mounts=()
cleanup() {
    [ -z "$reader" ] || kill "$reader" 2>/dev/null || true
    for mount in "${mounts[@]}"; do umount --lazy "$mount" 2>/dev/null || true; done
    rm -rf "$work"
}
trap cleanup EXIT
[ -z "${KEEP:-}" ] || trap - EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
as_root() { [ "$(id -u)" -eq 0 ]; }

# What the page's build makes, of a few bytes: the page's assembly only copies, names and
# compresses it. Its index.html names the files that the assembly renames by what they hold.
program=$work/program
mkdir -p "$program"
make_program() {
    printf '%s\n' '<!doctype html>' '<title>Dimerello</title>' \
        '<link rel="stylesheet" href="forms.css">' '<link rel="stylesheet" href="page.css">' \
        '<link rel="preload" id="rules" href="dimerello_rules.wasm" as="fetch">' \
        '<script src="page.js" defer></script>' "<p>$1</p>" >"$program/index.html"
    for file in page.js forms.css page.css dimerello_rules.wasm DimerelloSans-Regular.woff2 \
        DimerelloSans-Bold.woff2 exercise.svg figure.svg close.svg icon.svg; do
        echo "$1 $file" >"$program/$file"
    done
    [ -z "${2:-}" ] || head -c "$2" /dev/urandom >>"$program/dimerello_rules.wasm"
    for size in 180 192 512; do echo "$1" >"$program/icon-$size.png"; done
}
made=0
# The page made whole in a folder of its own, as the build's "web" target makes it.
make_page() {
    made=$((made + 1))
    page=$work/pages/$made
    /usr/bin/python3 "$source/packaging/web/assemble.py" "$program" "$page" \
        "$source/packaging/web" "$program" "$source/LICENSES/GPL-3.0-or-later.txt" \
        "$source/README.md" true gzip >/dev/null
    chmod -R a+rX "$work/pages"
}
publish() { /usr/bin/python3 "$source/packaging/web/publish.py" "$@"; }
build() { make_page && publish "$page" "$1"; }

# Every byte of what is not Dimerello's in a folder: all but the files that its list names
# and those on their way in.
others() {
    local site=$1 ours=()
    [ ! -f "$site/dimerello-files.txt" ] ||
        mapfile -t ours < <(awk '!/^#/ {print $NF}' "$site/dimerello-files.txt")
    (cd "$site" && find . -mindepth 1 \( -type f -o -type l -o -type d \) -printf '%P %y %m %s %l\n' |
        while read -r name rest; do
            case " dimerello-files.txt ${ours[*]} " in *" $name "*) continue ;; esac
            # A file on its way in, left by a build that was killed.
            case $name in .dimerello-part-*) continue ;; esac
            echo "$name $rest $( [ ! -f "$name" ] || [ -L "$name" ] || sha256sum <"$name")"
        done | sort)
}
# Every byte of every file in a folder.
contents() { (cd "$1" && find . -mindepth 1 -printf '%P %y %m %s\n' && find . -type f -exec sha256sum {} +) | sort; }
# A whole page: its index.html, and the rules, script and style that it names, of one build.
whole_page() {
    local site=$1 id
    id=$(grep -o 'dimerello-[0-9a-f]*\.wasm' "$site/index.html" | head -n 1) || return 1
    id=${id#dimerello-}
    id=${id%.wasm}
    for file in "dimerello-$id.wasm" "dimerello-$id.js" "dimerello-$id.css" service-worker.js \
        dimerello.webmanifest; do
        [ -f "$site/$file" ] || return 1
    done
}
# Only the page, its list and the server's own files: no part, and no program but the page's
# and the one of the build before, which its list keeps for pages still loading it.
nothing_left() {
    local site=$1 program
    ! ls -A "$(dirname "$site")" | grep -q '^\.dimerello-' || fail "left-overs beside $site"
    ! ls -A "$site" | grep -q '^\.dimerello-' || fail "parts left in $site: $(ls -A "$site")"
    [ "$(ls "$site"/dimerello-*.wasm | wc -l)" -le 2 ] || fail "more than two programs in $site"
    for program in "$site"/dimerello-*.wasm; do
        grep -q "^[a-z]* [0-9a-f]* ${program##*/}\$" "$site/dimerello-files.txt" ||
            fail "${program##*/} is not in the list of $site"
    done
    whole_page "$site" || fail "no whole page in $site"
}

make_program one
# A new folder, an empty one, and a folder whose name holds what shells and CMake read as
# patterns, and accents.
for site in "$work/www/new" "$work/www/empty" "$work/www/Classe [B] *? è"; do
    [ "$site" != "$work/www/empty" ] || mkdir -p "$site"
    build "$site" || fail "no page in $site"
    nothing_left "$site"
done

# An earlier page is replaced: the older build's program stays, for pages still loading it,
# until the next update; the list names the new files as the page's.
older=$(ls "$work/www/new"/dimerello-*.wasm)
make_program two
build "$work/www/new"
[ -e "$older" ] || fail "the older program went with the update"
nothing_left "$work/www/new"
listed=$(awk '$1 == "page" {print $3}' "$work/www/new/dimerello-files.txt" | sort)
[ "$listed" = "$(ls "$page" | sort)" ] || fail "the list does not name the page's files"
# A page of a build that kept no list is Dimerello's by its names and title.
cp -a "$work/www/new" "$work/www/earlier"
rm "$work/www/earlier/dimerello-files.txt"
make_program three
build "$work/www/earlier" || fail "a page without a list was refused"
nothing_left "$work/www/earlier"

# A list edited to name a file elsewhere names nothing: that file stays.
echo "outside" >"$work/www/outside.txt"
printf '../outside.txt\n' >>"$work/www/new/dimerello-files.txt"
make_program list-edited
build "$work/www/new"
[ "$(cat "$work/www/outside.txt")" = outside ] || fail "a file outside the folder went"
[ ! -e "$older" ] || fail "the program of two builds before stayed"
nothing_left "$work/www/new"

# Folders that are not Dimerello's alone are refused and left exactly as they were: a
# school's site, one whose name CMake would read as a pattern, a page with a note beside it,
# a school's own index.html, a file, a page whose program someone made a link.
mkdir -p "$work/www/html/school" "$work/www/Classe [A]/foto"
echo "the school's page" >"$work/www/html/index.html"
echo "a photo" >"$work/www/html/school/photo.jpg"
echo "<title>Classe A</title>" >"$work/www/Classe [A]/index.html"
echo "una foto" >"$work/www/Classe [A]/foto/gita.jpg"
echo "compiti" >"$work/www/Classe [A]/compiti.pdf"
cp -a "$work/www/new/." "$work/with-note"
echo "a note" >"$work/with-note/notes.txt"
mkdir "$work/www/plain"
echo "<title>La scuola</title>" >"$work/www/plain/index.html"
echo "a file" >"$work/www/file"
cp -a "$work/www/new/." "$work/linked"
program_file=$(grep -o 'dimerello-[0-9a-f]*\.wasm' "$work/linked/index.html" | head -n 1)
mv "$work/linked/$program_file" "$work/school-program"
ln -s "$work/school-program" "$work/linked/$program_file"
make_program four
make_page
listing() { find "$1" -printf '%P %y %s %T@\n' | sort; }
for folder in "$work/www/html" "$work/www/Classe [A]" "$work/with-note" "$work/www/plain" \
    "$work/www/file" "$work/linked" "$source" "$(dirname "$source")"; do
    # The clone changes as it builds and tests: there, nothing beside it is the sign.
    case $folder in "$source" | "$(dirname "$source")") before= ;; *) before=$(listing "$folder") ;; esac
    if message=$(publish "$page" "$folder" 2>&1); then
        fail "$folder was taken"
    fi
    grep -q "cannot go in" <<<"$message" || fail "no word of why $folder was refused: $message"
    [ -z "$before" ] || [ "$(listing "$folder")" = "$before" ] || fail "$folder changed"
    ! ls -A "$(dirname "$folder")" | grep -q '^\.dimerello-' || fail "left-overs beside $folder"
done
grep -q "school" <<<"$(publish "$page" "$work/www/html" 2>&1 || true)" || fail "the other files not named"
grep -q "foto" <<<"$(publish "$page" "$work/www/Classe [A]" 2>&1 || true)" ||
    fail "the other files not named"
# In Italian where the shell speaks Italian.
for language in "LANG=it_IT.UTF-8" "LANGUAGE=it:en LANG=en_GB.UTF-8"; do
    message=$(env -u LC_ALL -u LC_MESSAGES -u LANGUAGE $language /usr/bin/python3 \
        "$source/packaging/web/publish.py" "$page" "$work/www/Classe [A]" 2>&1 || true)
    grep -q "non può essere messa in .*Classe \[A\].*non sono di Dimerello (compiti.pdf, foto, index.html)" \
        <<<"$message" || fail "not told in Italian with $language: $message"
done

# The server's own files stay, byte for byte: its .htaccess, a folder of its own, and a
# password file that the builder cannot read.
site=$work/www/new
echo "AddEncoding br .br" >"$site/.htaccess"
mkdir "$site/.well-known" && echo "key" >"$site/.well-known/key.txt"
echo "maestra:secret" >"$site/.htpasswd"
if as_root; then
    chown -R nobody:nogroup "$site"
    chown root:root "$site/.htpasswd"
    chmod 0640 "$site/.htpasswd"
fi
before=$(others "$site")
make_program five
make_page
if as_root; then
    setpriv --reuid=nobody --regid=nogroup --clear-groups \
        /usr/bin/python3 "$source/packaging/web/publish.py" "$page" "$site" ||
        fail "a folder with a file the builder cannot read was refused"
else
    publish "$page" "$site" || fail "a folder with the server's files was refused"
fi
[ "$(others "$site")" = "$before" ] || fail "the server's files changed"
nothing_left "$site"

# A symbolic link to the folder that a server serves: the page goes there, the link stays.
ln -s "$site" "$work/www/link"
make_program six
build "$work/www/link"
[ -L "$work/www/link" ] || fail "the link was replaced"
grep -q "six" "$site"/dimerello-*.wasm || fail "the page did not go where the link points"
nothing_left "$site"

if as_root; then
    # A folder that is a mount point, with another mounted inside it (where certificate
    # tools keep their tokens): the page is updated, both mounts stay, with what they hold.
    mounted=$work/www/mounted
    mkdir -p "$mounted" "$work/tokens"
    mount -t tmpfs tmpfs "$mounted" && mounts=("$mounted" "${mounts[@]}")
    make_program seven
    build "$mounted"
    mkdir "$mounted/.well-known"
    echo "token" >"$work/tokens/acme"
    mount --bind "$work/tokens" "$mounted/.well-known" && mounts=("$mounted/.well-known" "${mounts[@]}")
    before=$(others "$mounted")
    make_program eight
    build "$mounted" || fail "a mount point was refused"
    mountpoint -q "$mounted" && mountpoint -q "$mounted/.well-known" || fail "a mount went"
    [ "$(others "$mounted")" = "$before" ] || fail "the mounted folder changed"
    [ "$(cat "$work/tokens/acme")" = token ] || fail "the token went"
    nothing_left "$mounted"

    # A small filesystem that the update fills: the build fails and says why, the older
    # page stays whole, byte for byte, with the server's files, and nothing of the new one.
    small=$work/www/small
    mkdir -p "$small"
    mount -t tmpfs -o size=1m tmpfs "$small" && mounts=("$small" "${mounts[@]}")
    make_program nine
    build "$small"
    echo "AddEncoding br .br" >"$small/.htaccess"
    before=$(contents "$small")
    make_program ten 1100000
    if message=$(build "$small" 2>&1); then
        fail "an update that fills the disk succeeded"
    fi
    grep -q "No space left on device" <<<"$message" || fail "no word of the full disk: $message"
    [ "$(contents "$small")" = "$before" ] ||
        fail "the older page changed as the disk filled"
    ! ls -A "$small" | grep -q '^\.dimerello-' || fail "parts left on the full disk"
    # Once there is room, the next build puts its page in.
    make_program eleven
    build "$small" || fail "no page once there was room"
    nothing_left "$small"
else
    echo "(no mounts nor full disk tried: they need root)"
fi

# A build killed, or meeting an error, at each step that writes to the folder: at each
# file made whole on the disk, each rename into place, each file removed. A server sees a
# whole page after each; a failed build says why; the next build finishes the page, with
# nothing left over, and the server's files as they were.
site=$work/www/steps
mkdir -p "$site"
make_program twelve
build "$site"
echo "AddEncoding br .br" >"$site/.htaccess"
before=$(others "$site")
# Two builds' pages, each put in turn over the other.
make_program thirteen
make_page
pages=("$page")
make_program fourteen
make_page
pages+=("$page")
tried=0
# publish.py renames and removes relative to the folder: renameat and unlinkat.
for syscall in fsync renameat unlinkat; do
    for fault in signal=KILL error=EIO; do
        step=1
        while :; do
            page=${pages[$((tried % 2))]}
            status=0
            message=$(strace -f -qq -o /dev/null -e trace="$syscall" \
                -e inject="$syscall:$fault:when=$step" \
                /usr/bin/python3 "$source/packaging/web/publish.py" "$page" "$site" 2>&1) || status=$?
            whole_page "$site" || fail "no whole page after a $fault at $syscall $step"
            [ "$(others "$site")" = "$before" ] || fail "the server's files changed at $syscall $step"
            # Every step of this update has been tried once the build ends without meeting one.
            [ $status -ne 0 ] || break
            [ $fault = signal=KILL ] || grep -q "could not be put in" <<<"$message" ||
                fail "no word of the error at $syscall $step: $message"
            tried=$((tried + 1))
            step=$((step + 1))
        done
    done
done
[ $tried -gt 20 ] || fail "only $tried steps tried"
echo "$tried steps tried" >&2
make_program after-the-faults
build "$site"
nothing_left "$site"
[ "$(others "$site")" = "$before" ] || fail "the server's files changed"

# Two builds at once, while a server reads the folder: every page it reads names a program
# that is there. A read that finds the page without its program, and the same page still
# there after, found half a page; one that finds another page after met the update between.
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
site=$work/www/new
before=$(others "$site")
rm -f "$work/done" "$work/broken"
whole_pages "$site" &
reader=$!
for round in a b c; do
    make_program "at-once-$round-1"
    make_page
    first_page=$page
    make_program "at-once-$round-2"
    make_page
    publish "$first_page" "$site" &
    first=$!
    publish "$page" "$site" &
    second=$!
    wait $first || fail "a build at once failed"
    wait $second || fail "a build at once failed"
done
touch "$work/done"
wait $reader
reader=
[ ! -e "$work/broken" ] || fail "$(cat "$work/broken")"
[ "$(cat "$work/reads")" -gt 0 ] || fail "the server read no page"
[ "$(others "$site")" = "$before" ] || fail "the server's files changed"
nothing_left "$site"
echo "the page went only where it may"
