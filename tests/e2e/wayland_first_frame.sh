#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Starts the real program on a headless Wayland compositor (weston, drawing in memory) at
# output scale 2, natively through Qt's Wayland plugin, and waits for its first frame: the
# window's yellow and the five blue answer labels, drawn at the output's density.
# Usage: wayland_first_frame.sh <program> <artefacts dir>
set -euo pipefail
program=$1
artefacts=$2
work=$(mktemp -d)
trap 'kill $(jobs -p) 2>/dev/null; wait 2>/dev/null; rm -rf "$work"' EXIT
mkdir -p "$artefacts"
chmod 700 "$work"
export XDG_RUNTIME_DIR=$work

# A plain black desktop, so that only the program's own colours count.
cat >"$work/weston.ini" <<INI
[shell]
background-color=0xff000000
panel-position=none
INI
weston --backend=headless-backend.so --use-pixman --width=1600 --height=1200 --scale=2 \
    --socket=dimerello-test --config="$work/weston.ini" --debug --idle-time=0 \
    >"$work/weston.log" 2>&1 &
for _ in $(seq 1 200); do
    [ -S "$work/dimerello-test" ] && break
    sleep 0.05
done
[ -S "$work/dimerello-test" ] || { cat "$work/weston.log"; echo "weston did not start"; exit 1; }
export WAYLAND_DISPLAY=dimerello-test

env -u DISPLAY QT_QPA_PLATFORM=wayland "$program" >"$work/program.log" 2>&1 &

count() { convert "$1" -fill black +opaque "$2" -fill white -opaque "$2" -format '%[fx:int(mean*w*h+0.5)]' info:; }
# At scale 2 the window is 1214 x 786 device pixels; its labels are blue bars of
# (89 + 81 + 97 + 105 + 89) x 13 logical pixels, four device pixels each.
labels=$(((89 + 81 + 97 + 105 + 89) * 13 * 4))
for _ in $(seq 1 100); do
    (cd "$work" && rm -f wayland-screenshot-*.png && weston-screenshooter >/dev/null 2>&1) || true
    shot=$(ls "$work"/wayland-screenshot-*.png 2>/dev/null | head -n 1)
    if [ -n "$shot" ]; then
        blue=$(count "$shot" '#0054e3')
        yellow=$(count "$shot" '#ffff00')
        if [ "$blue" -ge $((labels * 9 / 10)) ] && [ "$yellow" -ge 400000 ]; then
            cp "$shot" "$artefacts/wayland-scale-2.png"
            echo "first frame: $blue blue and $yellow yellow device pixels"
            exit 0
        fi
    fi
    if ! kill -0 %2 2>/dev/null; then
        cat "$work/program.log"
        echo "the program ended before its first frame"
        exit 1
    fi
    sleep 0.1
done
[ -n "${shot:-}" ] && cp "$shot" "$artefacts/wayland-scale-2-timeout.png"
cat "$work/program.log"
echo "no first frame: ${blue:-0} blue and ${yellow:-0} yellow device pixels (want $labels and 400000)"
exit 1
