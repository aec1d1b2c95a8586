#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# While another program holds the package manager (both of its locks, as an installation
# does), the scripts' apt_get waits for it, says so once, and goes on when it is free,
# instead of failing as apt-get alone does on the package lists' lock.
# Usage: apt_lock.sh TOP   (as root: it updates the machine's package lists)
set -euo pipefail
top=$1
[ "$(id -u)" -eq 0 ] || { echo "needs root, to take the package manager's locks"; exit 77; }
work=$(mktemp -d)
holder=
trap '[ -z "$holder" ] || kill "$holder" 2>/dev/null; rm -rf "$work"' EXIT

# Holds the locks as apt and dpkg take them (fcntl), until told to let go.
python3 - "$work" <<'PYTHON' &
import fcntl, os, sys, time
work = sys.argv[1]
held = [open(path, "w") for path in ("/var/lib/apt/lists/lock", "/var/lib/dpkg/lock-frontend")]
for lock in held:
    fcntl.lockf(lock, fcntl.LOCK_EX)
open(os.path.join(work, "held"), "w").close()
while not os.path.exists(os.path.join(work, "let-go")):
    time.sleep(0.05)
PYTHON
holder=$!
timeout 30 sh -c "until [ -e '$work/held' ]; do sleep 0.05; done"

(
    as_root=()
    . "$top/scripts/apt.sh"
    apt_get -q update
) >"$work/out" 2>&1 &
runner=$!
# Until it says that it waits, or ends without waiting.
until grep -q 'Waiting for the package manager' "$work/out"; do
    if ! kill -0 "$runner" 2>/dev/null || [ "$SECONDS" -gt 60 ]; then
        cat "$work/out"
        echo "apt_get did not say that it waits"
        exit 1
    fi
    sleep 0.05
done
touch "$work/let-go"
wait "$holder"
holder=
status=0
wait "$runner" || status=$?
cat "$work/out"
[ "$status" -eq 0 ] || { echo "apt_get failed once the package manager was free"; exit 1; }
said=$(grep -c 'Waiting for the package manager' "$work/out")
[ "$said" -eq 1 ] || { echo "apt_get said it waits $said times, not once"; exit 1; }
echo "waited for the package manager, then updated"
