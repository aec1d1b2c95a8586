#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the Debian package, checks its dependencies and contents, judges it with lintian,
# and starts the unpacked program on a virtual screen.
# Usage: test_package.sh <build dir> <app id>
set -euo pipefail
build=$1
app_id=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cd "$build"
cpack -G DEB -B "$work/out" >/dev/null
deb=$(ls "$work"/out/*.deb)
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
for needed in libqt6widgets6 libqt6gui6 qt6-qpa-plugins fonts-liberation2; do
    grep -q "$needed" <<<"$depends" || { echo "missing dependency: $needed"; exit 1; }
done
# The pictures are replayed by Qt Gui: the SVG library is only for building.
if grep -q libqt6svg <<<"$depends"; then
    echo "the program should not need the SVG library at run time"
    exit 1
fi

dpkg-deb -x "$deb" "$work/root"
for file in usr/bin/dimerello \
    "usr/share/applications/$app_id.desktop" \
    "usr/share/metainfo/$app_id.metainfo.xml" \
    "usr/share/icons/hicolor/32x32/apps/$app_id.png" \
    "usr/share/icons/hicolor/scalable/apps/$app_id.svg" \
    usr/share/doc/dimerello/copyright \
    usr/share/doc/dimerello/changelog.Debian.gz \
    usr/share/man/man1/dimerello.1.gz \
    usr/share/man/it/man1/dimerello.1.gz; do
    [ -f "$work/root/$file" ] || { echo "missing from the package: $file"; exit 1; }
done
[ "$(identify -format '%wx%h' "$work/root/usr/share/icons/hicolor/32x32/apps/$app_id.png")" = 32x32 ]

recommends=$(dpkg-deb -f "$deb" Recommends)
for package in qt6-wayland speech-dispatcher speech-dispatcher-espeak-ng; do
    case ", $recommends, " in *", $package, "*) ;; *) echo "$package not recommended"; exit 1 ;; esac
done
# The desktop menu's other entries read the exercise aloud, and show it larger.
grep -qx 'Exec=dimerello --voce' "$work/root/usr/share/applications/$app_id.desktop" ||
    { echo "no desktop action for the voice"; exit 1; }
grep -qx 'Exec=dimerello --grande' "$work/root/usr/share/applications/$app_id.desktop" ||
    { echo "no desktop action for the larger window"; exit 1; }

# Debian's own judgement: no error and no warning. Each line names its tag.
if ! lintian --fail-on error,warning --display-info "$deb" >"$work/lintian.txt" 2>&1; then
    cat "$work/lintian.txt"
    echo "lintian found errors or warnings:"
    grep -E '^[EW]: ' "$work/lintian.txt" | sed 's/^/    /'
    exit 1
fi
cat "$work/lintian.txt"

# The unpacked program answers on the command line without a display.
env -u DISPLAY -u WAYLAND_DISPLAY "$work/root/usr/bin/dimerello" --version | grep -q '^dimerello '

# The unpacked program starts and shows its window.
cat >"$work/start.sh" <<SCRIPT
#!/usr/bin/env bash
set -eu
"$work/root/usr/bin/dimerello" &
pid=\$!
timeout 30 xdotool search --sync --onlyvisible --name '^Dimerello\$' >/dev/null
kill \$pid
SCRIPT
chmod +x "$work/start.sh"
env -u QT_QPA_PLATFORM xvfb-run -a -s "-screen 0 1024x768x24 -noreset" "$work/start.sh"
echo "the packaged program started"
