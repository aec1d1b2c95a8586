#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the Debian packages that building, running, packaging or testing Dimerello
# needs, only those that are missing.
# Usage: deps.sh run|test|windows|windows-test|web|web-publish|web-test|debian-package|release|reproducible-test
set -euo pipefail

# Qt's translation tools compile the teacher's texts into the program.
run_packages=(cmake ninja-build g++ qt6-base-dev qt6-base-dev-tools qt6-svg-dev qt6-l10n-tools
    libfontconfig-dev libxcb1-dev qt6-qpa-plugins fonts-liberation2 dpkg-dev file)
# The voice on Linux (dimerello --voce): speech-dispatcher and espeak-ng's voices.
voice_packages=(speech-dispatcher speech-dispatcher-espeak-ng)
# Testing, on desktops and with the sanitizers; ccache, as the tests build in fresh folders;
# fontTools, to check the web page's cut fonts, and Python's brotli, for the WOFF2 faces of
# the page's windows made from the forms; strace, to stop the page's update in a server's
# folder at each of its steps; Node.js, to run the page's service worker; brotli, for the
# pages that the folder's tests put together.
test_packages=(xvfb xauth xdotool x11-utils x11-xserver-utils imagemagick desktop-file-utils appstream
    xfwm4 dbus-daemon openbox weston qt6-wayland mutter xwayland python3 python3-gi gir1.2-atspi-2.0
    at-spi2-core lintian qt6-base-private-dev ccache python3-fonttools python3-brotli strace nodejs
    brotli)
# Building for Windows, in the Debian 13 root: the cross compiler, fetching Qt's source
# through apt, the installer builder (wixl, with a clock set to the commit's date, and
# msitools to set its package code), and ccache, as the tests build in fresh folders.
windows_packages=(g++-mingw-w64-x86-64-posix dpkg-dev wixl msitools faketime ccache)
# Testing it, on this machine: CTest, Wine on a virtual X server, driven with xdotool and
# looked at with ImageMagick; msitools reads the installer back and MinGW's objdump the
# program's imports; the fonts that the suites give Qt.
windows_test_packages=(cmake wine wine64 xvfb xauth xdotool x11-xserver-utils imagemagick python3
    msitools binutils-mingw-w64-x86-64 fonts-liberation2)
# Building the web page, on Debian 13 (in a Debian 13 root on Debian 12): Emscripten, without
# Qt, for the rules' module; Python, the fonts the page carries, fontTools and Python's brotli
# to cut them to WOFF2; brotli and gzip for the compressed copies; with run_packages, which
# build the desktop tool that draws the page's icons from the icon's SVG.
web_packages=(emscripten python3 fonts-liberation2 python3-fonttools python3-brotli brotli
    gzip)
# Putting the page in a folder outside the clone from Debian 12, outside the Debian 13 root.
web_publish_packages=(python3)
# Testing it in three engines, from Python, which also serves the page and reads the
# screenshots: Debian's Chromium through its DevTools protocol, Firefox ESR through WebDriver
# BiDi, and WebKitGTK's MiniBrowser through WebKitWebDriver on a virtual X screen, with real
# X input (xdotool, with xmodmap for its keyboard) and the X screen's pictures (ImageMagick);
# the browsers' speech goes to a speech-dispatcher of the tests' own, with espeak-ng's voices;
# the certificates to fetch the web's accessibility checker from the npm registry; the Orca
# screen reader beside Firefox, on a session bus with the accessibility bus, whose focus
# the tests follow through AT-SPI from Python; Node.js for the module of the page that the
# browser draws.
web_test_packages=(chromium firefox-esr webkit2gtk-driver libwebkit2gtk-4.1-0 xvfb xdotool
    x11-xserver-utils imagemagick python3 python3-websocket python3-pil speech-dispatcher
    speech-dispatcher-espeak-ng ca-certificates orca dbus-daemon at-spi2-core python3-gi
    gir1.2-atspi-2.0 procps nodejs)
# The sample server settings of packaging/web/server/, tried on private instances of the
# servers that schools host the page with (Debian's own services, which installing them may
# start, are left alone): Apache, and nginx with Debian's brotli module; Python's brotli
# decodes what they send.
web_server_test_packages=(apache2 nginx libnginx-mod-http-brotli-static python3-brotli)
# The page's windows made from the forms, which the desktop build's tests hold against the
# desktop's windows in the same three engines.
forms_test_packages=(chromium firefox-esr webkit2gtk-driver libwebkit2gtk-4.1-0 xvfb xdotool
    x11-xserver-utils python3-websocket python3-pil ca-certificates)

# Packaging for a Debian release, in its root: Debian's own checker judges the package.
debian_package_packages=(lintian)
# Making a release, on this machine (the builds run in roots): the roots, the .zip of the
# page, the source archive and the release note.
release_packages=(debootstrap python3 git xz-utils cmake)
# Comparing two builds: diffoscope says what differs; reprotest varies a build as Debian's
# checker does, with faketime for the clock and disorderfs for the order of files.
reproducible_test_packages=(diffoscope-minimal git reprotest faketime disorderfs fuse3)

case "${1:-run}" in
run) wanted=("${run_packages[@]}" "${voice_packages[@]}") ;;
test) wanted=("${run_packages[@]}" "${voice_packages[@]}" "${test_packages[@]}"
    "${forms_test_packages[@]}") ;;
windows) wanted=("${run_packages[@]}" "${windows_packages[@]}") ;;
windows-test) wanted=("${windows_test_packages[@]}") ;;
web) wanted=("${run_packages[@]}" "${web_packages[@]}") ;;
web-publish) wanted=("${web_publish_packages[@]}") ;;
web-test) wanted=("${web_test_packages[@]}" "${web_server_test_packages[@]}") ;;
debian-package) wanted=("${run_packages[@]}" "${debian_package_packages[@]}") ;;
release) wanted=("${release_packages[@]}") ;;
reproducible-test) wanted=("${run_packages[@]}" "${reproducible_test_packages[@]}") ;;
*) echo "usage: $0 run|test|windows|windows-test|web|web-publish|web-test|debian-package|release|reproducible-test" >&2
    exit 2 ;;
esac

missing=()
for package in "${wanted[@]}"; do
    status=$(dpkg-query -W -f='${db:Status-Status}' "$package" 2>/dev/null || true)
    [ "$status" = installed ] || missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -eq 0 ]; then
    as_root=()
elif command -v sudo >/dev/null; then
    as_root=(sudo)
else
    . "$(dirname "$0")/say.sh"
    say "Dimerello needs these Debian packages: ${missing[*]}" \
        "Dimerello ha bisogno di questi pacchetti Debian: ${missing[*]}"
    say "Install them as root (apt-get install ${missing[*]}) and run this again." \
        "Installali come root (apt-get install ${missing[*]}) e poi esegui di nuovo questo comando."
    exit 1
fi

echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
. "$(dirname "$0")/apt.sh"
apt_get update -q
apt_get install -y -q --no-install-recommends "${missing[@]}"
