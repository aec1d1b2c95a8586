#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs a command inside GNOME's compositor, as a GNOME session on Wayland starts programs:
# mutter nested on the X server in DISPLAY (Xvfb in the test suite), one monitor at the
# given scale, a session bus, WAYLAND_DISPLAY and DISPLAY (mutter's XWayland) both set,
# XDG_SESSION_TYPE=wayland and XDG_CURRENT_DESKTOP=GNOME, and the scale told to X11
# programs through Xft.dpi, as GNOME's settings daemon does. The outer X server still
# takes the pointer and the keys and shows the compositor's output: the command finds it
# in DIMERELLO_INPUT_DISPLAY and DIMERELLO_INPUT_XAUTHORITY. Usage: with_mutter.sh <scale> <command> [arguments...]
set -euo pipefail
scale=$1
shift
[ -n "${DISPLAY:-}" ] || { echo "needs an X server to nest in: run it under xvfb-run"; exit 1; }

if [ -z "${DIMERELLO_IN_SESSION_BUS:-}" ]; then
    DIMERELLO_IN_SESSION_BUS=1 exec dbus-run-session -- "$0" "$scale" "$@"
fi

runtime=$(mktemp -d)
chmod 700 "$runtime"
log=$runtime/mutter.log
cleanup() {
    [ -n "${mutter:-}" ] && kill "$mutter" 2>/dev/null && wait "$mutter" 2>/dev/null
    rm -rf "$runtime"
}
trap cleanup EXIT

# The compositor takes the keyboard's map from the outer server as it starts: the accented
# letter of "unità" goes on it first. (Debian 13's mutter resets the map as it starts;
# tst_program maps the letter again afterwards.)
xmodmap -e "keycode any = agrave Agrave"

# GNOME's settings daemon tells the title bars their buttons: the close button alone, by
# default. GNOME 48 draws its X11 title bars with GTK, which reads the same from here.
mkdir -p "$runtime/config/gtk-4.0" "$runtime/config/gtk-3.0"
for version in 3.0 4.0; do
    printf '[Settings]\ngtk-decoration-layout=appmenu:close\n' >"$runtime/config/gtk-$version/settings.ini"
done

# A classroom projector's 1024 x 768 in logical pixels, at the scale asked for. (The
# compositor draws in software here: a smaller screen keeps it light on a shared machine.)
width=$(awk -v s="$scale" 'BEGIN { printf "%d", 1024 * s }')
height=$(awk -v s="$scale" 'BEGIN { printf "%d", 768 * s }')
XDG_RUNTIME_DIR=$runtime XDG_CONFIG_HOME=$runtime/config MUTTER_DEBUG_DUMMY_MODE_SPECS=${width}x${height} \
    MUTTER_DEBUG_DUMMY_MONITOR_SCALES=$scale \
    mutter --nested --wayland --wayland-display=dimerello-gnome --sm-disable >"$log" 2>&1 &
mutter=$!

xwayland=
for _ in $(seq 1 300); do
    xwayland=$(sed -n 's/.*Using public X11 display \(:[0-9]*\).*/\1/p' "$log")
    auth=$(ls "$runtime"/.mutter-Xwaylandauth.* 2>/dev/null | head -n 1 || true)
    [ -n "$xwayland" ] && [ -n "$auth" ] && [ -S "$runtime/dimerello-gnome" ] && break
    kill -0 "$mutter" 2>/dev/null || break
    sleep 0.1
done
if [ -z "$xwayland" ] || [ -z "${auth:-}" ]; then
    cat "$log"
    echo "mutter did not start"
    exit 1
fi

export DIMERELLO_INPUT_DISPLAY=$DISPLAY DIMERELLO_INPUT_XAUTHORITY=${XAUTHORITY:-}
export DISPLAY=$xwayland XAUTHORITY=$auth XDG_RUNTIME_DIR=$runtime
export WAYLAND_DISPLAY=dimerello-gnome XDG_SESSION_TYPE=wayland XDG_CURRENT_DESKTOP=GNOME
export DIMERELLO_SCALE=$scale
# The manager is ready once it publishes the work area on XWayland's screen.
for _ in $(seq 1 300); do
    xprop -root _NET_WORKAREA 2>/dev/null | grep -q '^_NET_WORKAREA(' && break
    sleep 0.1
done
dpi=$(awk -v s="$scale" 'BEGIN { printf "%d", 96 * s }')
echo "Xft.dpi: $dpi" | xrdb -nocpp -merge
"$@"
