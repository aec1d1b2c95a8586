# SPDX-License-Identifier: GPL-3.0-or-later
# Sourced by the scripts that share something with other runs on the machine (a cached build
# of Qt, a build root): take_turn FILE WHAT [-s] locks FILE (made if missing; a folder is
# locked as it is), exclusively or shared (-s), and while another run holds it says once
# what it waits for, instead of waiting in silence. The lock stays on the descriptor
# $turn until the script ends, or until turn_over; a run that is killed lets go with it.
take_turn() {
    local file=$1 what=$2 mode=${3:--x}
    if [ -d "$file" ]; then
        exec {turn}<"$file"
    else
        exec {turn}>>"$file"
    fi
    if ! flock "$mode" -n "$turn"; then
        echo "Waiting for $what, which another build on this machine is using." >&2
        flock "$mode" "$turn"
    fi
}

turn_over() {
    exec {turn}<&-
}
