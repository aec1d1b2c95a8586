#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds Qt for WebAssembly once, from Debian's own source of this machine's Qt (6.8 on
# Debian 13) and with Debian's Emscripten, into a cache outside the clone that later runs
# reuse. Runs on Debian 13 (scripts/web.sh brings it there). Prints the install prefix.
# The cache is $DIMERELLO_CACHE (default ~/.cache/dimerello), keyed by Qt's version and by
# this recipe: a change to this script or to one of its patches builds Qt again.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)

version=$(dpkg-query -W -f='${Version}' qt6-base-dev)
upstream=${version%%+*}
# Qt's web platform gets a fix for each fault met in it, one patch each.
patches=("$here"/web-qt-*.patch)
recipe=$(cat "$here/web-qt.sh" "${patches[@]}" | sha256sum | cut -c1-8)
cache=${DIMERELLO_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/dimerello}
prefix=$cache/qt-$upstream-wasm-$recipe
if [ -f "$prefix/.complete" ]; then
    echo "$prefix"
    exit 0
fi
work=$cache/qt-$upstream-wasm-$recipe-work
rm -rf "$work" "$prefix"
mkdir -p "$work"

# Qt looks for an Emscripten SDK through EMSDK: a folder whose .emscripten names where
# Emscripten is, relative to it. Debian's is in /usr/share/emscripten.
emsdk=$cache/emsdk
mkdir -p "$emsdk"
ln -sfn /usr/share/emscripten "$emsdk/emscripten"
echo "EMSCRIPTEN_ROOT = 'emscripten'" >"$emsdk/.emscripten"
export EMSDK=$emsdk

source_dir=$("$here/qt-source.sh" "$work")
# Qt's own resources are dated as Debian dates its build of this source, by its newest
# changelog entry, not by the commit that first needed this Qt: the same Qt, byte for
# byte, whichever build makes it.
SOURCE_DATE_EPOCH=$(dpkg-parsechangelog --file "$source_dir/debian/changelog" --show-field Timestamp)
export SOURCE_DATE_EPOCH
for fix in "${patches[@]}"; do
    patch --directory="$source_dir" --strip=1 --forward <"$fix" >&2
done
# Qt's web platform carries the DejaVu fonts for programs that bring none; Dimerello brings
# the Liberation fonts its forms are laid out in, so DejaVu's 1 MB would be downloaded for
# nothing at every first visit. Without them Qt's own start-up finds no bundled font and
# goes on.
plugin_cmake=$source_dir/src/plugins/platforms/wasm/CMakeLists.txt
sed -i '/^qt_internal_add_resource(QWasmIntegrationPlugin "wasmfonts"/,/^)/d' "$plugin_cmake"
if grep -q wasmfonts_resource_files "$plugin_cmake" && grep -q '"wasmfonts"' "$plugin_cmake"; then
    echo "Could not take the DejaVu fonts out of Qt's web platform" >&2
    exit 1
fi

# Static and optimised for size, as a page is downloaded at every first visit, and without
# what Dimerello never shows or does, which the widgets, the text and the painting code
# would otherwise bring along: the widgets and dialogs it has none of, the style-sheet
# style and the CSS parser, graphics views and effects, gestures, scrolling physics, the
# Markdown and ODF text formats, the built-in copy of the MIME database, the image formats
# other than its own, and painting at 16 bits and in floating point per channel. It keeps
# accessibility, text shaping, touch, the plain-text and input widgets, the menu, the
# selector's list and its pictures.
off=(
    # Modules
    dbus sql network testlib printsupport concurrent xml
    # Widgets and dialogs
    style-windows style-stylesheet effects treewidget listwidget tablewidget
    commandlinkbutton datetimeedit textbrowser splashscreen splitter formlayout lcdnumber
    radiobutton spinbox tabbar tabwidget fontcombobox toolbar toolbox groupbox mainwindow
    dockwidget mdiarea statusbar menubar progressbar dial scroller graphicsview
    graphicseffect syntaxhighlighter rubberband sizegrip calendarwidget keysequenceedit
    colordialog filedialog fontdialog progressdialog inputdialog errormessage wizard
    tableview treeview datawidgetmapper columnview completer fscompleter undoview
    statustip whatsthis
    # Text, images and painting
    cssparser textmarkdownreader textmarkdownwriter textodfwriter movie desktopservices
    systemtrayicon sessionmanager png imageformat_bmp imageformat_ppm imageformat_xbm
    raster-64bit raster-fp
    # The program's own kernel
    gestures mimetype-database jalalicalendar hijricalendar islamiccivilcalendar
)
features=()
for feature in "${off[@]}"; do
    features+=("-DFEATURE_${feature//-/_}=OFF")
done
echo "Building Qt $upstream for WebAssembly in $work (this takes a while)" >&2
cmake -S "$source_dir" -B "$work/build" -G Ninja \
    -DQT_QMAKE_TARGET_MKSPEC=wasm-emscripten \
    -DCMAKE_TOOLCHAIN_FILE=/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake \
    -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=OFF \
    -DFEATURE_optimize_size=ON \
    -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF -DQT_BUILD_BENCHMARKS=OFF \
    "${features[@]}" >&2
cmake --build "$work/build" >&2
cmake --install "$work/build" >&2
touch "$prefix/.complete"
rm -rf "$work"
# Builds of earlier recipes are of no more use.
find "$cache" -mindepth 1 -maxdepth 1 -name "qt-$upstream-wasm-*" ! -name "qt-$upstream-wasm-$recipe" \
    -exec rm -rf {} +
echo "$prefix"
