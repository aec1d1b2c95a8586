# SPDX-License-Identifier: GPL-3.0-or-later
# Sourced by the scripts that install packages: apt_get ARGUMENTS runs apt-get (through sudo
# where the array as_root says so) and, while another program holds the package manager (an
# update or an installation, or another of our scripts), waits for it, saying so once,
# instead of failing. apt waits for an installation's lock by itself, but not for the
# package lists', so a refusal that names a lock is tried again.
apt_get() {
    local errors status said=
    errors=$(mktemp)
    while :; do
        status=0
        "${as_root[@]}" apt-get -o DPkg::Lock::Timeout=3600 "$@" 2>"$errors" || status=$?
        if [ "$status" -ne 0 ] && grep -q 'Could not get lock' "$errors"; then
            if [ -z "$said" ]; then
                echo "Waiting for the package manager, which another program is using:" >&2
                grep -m 1 'Could not get lock' "$errors" >&2
                said=1
            fi
            sleep 2
            continue
        fi
        cat "$errors" >&2
        rm -f "$errors"
        return "$status"
    done
}
