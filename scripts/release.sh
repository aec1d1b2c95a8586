#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Makes, into dist/, every file a school installs, for the version in CMakeLists.txt: the
# Debian packages for Debian 12 and 13 (each built in a root of its own release and tried
# with apt on a brand-new one), the Windows installer and portable program, the web page
# as a .zip for the school's site, the source, the source of the Qt that the Windows
# program carries, the licences, the packages that each root was made from, a note and
# SHA256SUMS. The same commit gives the same bytes wherever it is built.
# Runs on Debian 12 or 13, as root or with sudo. Long steps say so; the caches that they
# fill (Qt for Windows, the roots) are reused by the next run.
#
# Usage: release.sh [--trial]
# The addresses the release names come from these settings, and a release with the
# placeholders (dimerello.invalid) is refused unless it is a trial (--trial):
#   DIMERELLO_AUTHOR_NAME        the author or school shown in the credits and packages
#   DIMERELLO_AUTHOR_FIRST_NAME  the name under the cartoon figure in the credits
#   DIMERELLO_HOME_PAGE          the home page in the credits, metainfo and packages
#   DIMERELLO_EMAIL              the e-mail address in the credits and the packages
#   DIMERELLO_DOWNLOAD           where the school downloads these files
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
. "$top/scripts/say.sh"

trial=
case "${1:-}" in
--trial) trial=1 ;;
"") ;;
*) echo "usage: $0 [--trial]" >&2; exit 2 ;;
esac
if [ "$(id -u)" -ne 0 ]; then
    command -v sudo >/dev/null || { say "The release needs root (build roots): run it as root." \
        "Per preparare la versione da distribuire servono i permessi di root (per gli ambienti di compilazione): esegui lo script come root."; exit 1; }
    exec sudo --preserve-env=DIMERELLO_AUTHOR_NAME,DIMERELLO_AUTHOR_FIRST_NAME,DIMERELLO_HOME_PAGE,DIMERELLO_EMAIL,DIMERELLO_DOWNLOAD,DIMERELLO_CACHE,SOURCE_DATE_EPOCH "$0" "$@"
fi

"$top/scripts/deps.sh" release

author=${DIMERELLO_AUTHOR_NAME:-Progetto Dimerello}
first_name=${DIMERELLO_AUTHOR_FIRST_NAME:-Dimerello}
home_page=${DIMERELLO_HOME_PAGE:-https://dimerello.invalid/}
email=${DIMERELLO_EMAIL:-dimerello@dimerello.invalid}
download=${DIMERELLO_DOWNLOAD:-https://dimerello.invalid/download/}
if [ -z "$trial" ]; then
    for setting in "$home_page" "$email" "$download"; do
        case $setting in *dimerello.invalid*)
            say "The home page, e-mail and download addresses are placeholders (dimerello.invalid)." \
                "Gli indirizzi del sito web, dell'e-mail e della pagina di download sono solo segnaposto (dimerello.invalid)."
            say "Set DIMERELLO_HOME_PAGE, DIMERELLO_EMAIL and DIMERELLO_DOWNLOAD, or make a trial: $0 --trial" \
                "Imposta DIMERELLO_HOME_PAGE, DIMERELLO_EMAIL e DIMERELLO_DOWNLOAD, o fai una prova: $0 --trial"
            exit 1 ;;
        esac
    done
fi
# A release is of a commit: what is not committed would be in its files but not in its source.
if [ -n "$(git -C "$top" -c safe.directory="$top" status --porcelain --untracked-files=no)" ]; then
    say "The clone has changes that are not committed: commit them first." \
        "Nella copia locale ci sono modifiche non ancora salvate in un commit: esegui prima git commit."
    exit 1
fi

# Never through the compiler cache: ccache rewrites the sources' paths relative to the clone
# when it compiles (for its hits across clones) and leaves them whole when it does not, and
# the debug information's file names, so the package's build ID, would depend on which.
export CCACHE_DISABLE=1
settings=(-DDIMERELLO_AUTHOR_NAME="$author" -DDIMERELLO_AUTHOR_FIRST_NAME="$first_name"
    -DDIMERELLO_HOME_PAGE="$home_page" -DDIMERELLO_EMAIL="$email")
. "$top/scripts/source-date.sh"
# Every step builds this commit, even if another is made in the clone meanwhile.
DIMERELLO_SOURCE_COMMIT=$("$top/scripts/commit.sh")
export DIMERELLO_SOURCE_COMMIT
commit=${DIMERELLO_SOURCE_COMMIT%% *}
dist=$top/dist
# Every build of the release is made in a new folder under build-release/: a build folder
# made at another commit keeps that commit's dates in what it does not build again.
work=$top/build-release
rm -rf "$dist" "$work"
mkdir -p "$dist" "$work"
logs=$work/logs
mkdir -p "$logs"
step() { echo "== $*" >&2; }
# A step's own words go to its log, which is shown if it fails.
quietly() {
    local log
    log=$logs/$(printf '%02d' "$(find "$logs" -type f | wc -l)")-$(basename "$1").log
    "$@" >"$log" 2>&1 || { cat "$log" >&2; echo "failed: $*" >&2; return 1; }
}

for release in 12 13; do
    step "The Debian $release package, built in a Debian $release root (the first time, the root is made and Qt's packages installed: minutes)"
    DIMERELLO_BUILD_DIR=$work/deb-build-$release quietly "$top/scripts/in-root.sh" "$release" \
        "$top/scripts/debian-package.sh" "$work/deb-$release" "${settings[@]}"
    cp "$work/deb-$release"/*.deb "$dist/"
done
version=$(cat "$work/deb-build-12/package-version.txt")

step "The Windows program and installer, built in the Debian 13 root (the first time, Qt for Windows is built: 15 to 40 minutes)"
DIMERELLO_WINDOWS_BUILD_DIR=$work/windows quietly "$top/scripts/windows.sh" "${settings[@]}"
cp "$work/windows/Dimerello-$version-x64.msi" "$dist/"
cp "$work/windows/dimerello.exe" "$dist/Dimerello-$version-x64-portable.exe"

step "The web page, built in the Debian 13 root"
DIMERELLO_WASM_BUILD_DIR=$work/wasm DIMERELLO_WEB_DIR=$work/web quietly "$top/scripts/web.sh" "${settings[@]}"
/usr/bin/python3 "$top/packaging/web/zip_page.py" "$work/web" "$top/packaging/web/server" \
    "$dist/dimerello-$version-web.zip" "$SOURCE_DATE_EPOCH"

step "The source"
git -C "$top" -c safe.directory="$top" archive --format=tar --prefix="dimerello-$version/" "$commit" |
    xz -9 --threads=1 >"$dist/dimerello-$version.tar.xz"

step "The source of Qt as Debian 13 holds it, which the Windows program carries, and the licences"
mkdir -p "$dist/qt6-base" "$dist/licenses" "$dist/buildinfo"
quietly "$top/scripts/in-root.sh" 13 "$top/scripts/qt-source.sh" "$work/qt-source" --download-only
cp "$work"/qt-source/qt6-base_*.dsc "$work"/qt-source/qt6-base_*.tar.* "$dist/qt6-base/"
# Dimerello's own; Qt's, which the Windows program carries; the fonts' that it and the page
# carry; MinGW-w64's run-time libraries', which the Windows program carries.
mkdir -p "$dist/licenses/dimerello" "$dist/licenses/qt6-base"
cp "$top"/LICENSES/* "$dist/licenses/dimerello/"
tar -xJf "$dist"/qt6-base/qt6-base_*.orig.tar.xz -C "$work" --wildcards '*/LICENSES/*'
cp "$work"/qtbase-*/LICENSES/* "$dist/licenses/qt6-base/"
root13=$("$top/scripts/root.sh" 13)
for package in qt6-base-dev fonts-liberation2 mingw-w64-common gcc-mingw-w64-base; do
    cp "$root13/usr/share/doc/$package/copyright" "$dist/licenses/$package.copyright"
done

step "What each root was made from"
for release in 12 13; do
    root=$("$top/scripts/root.sh" "$release")
    chroot "$root" dpkg-query -W -f='${Package}:${Architecture} ${Version}\n' |
        LC_ALL=C sort >"$dist/buildinfo/debian-$release-root.txt"
done

step "The release note and SHA256SUMS"
note=Dimerello-$version-LEGGIMI-README.txt
deb12=$(cd "$dist" && ls dimerello_*~deb12u1_amd64.deb)
deb13=$(cd "$dist" && ls dimerello_*~deb13u1_amd64.deb)
cmake -DPROJECT_SOURCE_DIR="$top" \
    -DPROJECT_VERSION="$(sed -n 's/^project(Dimerello VERSION \([0-9.]*\).*/\1/p' "$top/CMakeLists.txt")" \
    -DPACKAGE_VERSION="$version" -DCOMMIT="$commit" -DDOWNLOAD="$download" \
    -DDEB12="$deb12" -DDEB13="$deb13" -DEXE="Dimerello-$version-x64-portable.exe" \
    -DMSI="Dimerello-$version-x64.msi" -DZIP="dimerello-$version-web.zip" \
    -DSOURCE="dimerello-$version.tar.xz" -DOUT="$dist/$note" -P "$top/packaging/ReleaseNote.cmake"
(cd "$dist" && find . -type f ! -name SHA256SUMS -printf '%P\n' | LC_ALL=C sort |
    xargs -d '\n' sha256sum >SHA256SUMS)
# Readable by everyone whatever the builder's umask, and dated by the commit, as they are
# put on a download server.
find "$dist" -exec touch --no-dereference --date="@$SOURCE_DATE_EPOCH" {} +
chmod -R u=rwX,go=rX "$dist"

for release in 12 13; do
    step "Trying the Debian $release package with apt on a brand-new Debian $release root"
    bare=$("$top/scripts/root.sh" "$release" --bare)
    fresh=$(mktemp -d "$(dirname "$bare")/try-$release.XXXXXX")
    cp -a --one-file-system "$bare/." "$fresh/"
    deb=$deb12
    [ "$release" = 12 ] || deb=$deb13
    status=0
    "$top/scripts/in-root.sh" --root "$fresh" "$release" "$top/packaging/try_package.sh" "$dist/$deb" ||
        status=$?
    rm -rf --one-file-system "$fresh"
    [ "$status" -eq 0 ] || { echo "The Debian $release package did not install and start" >&2; exit 1; }
done

step "Made in $dist:"
(cd "$dist" && ls -l --time-style=+ . | tail -n +2)
