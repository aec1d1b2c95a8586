#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs a Windows program under Wine with the QT_ settings of the calling environment (the
# platform, the scale factor), which Wine does not hand on to the programs it starts: a
# batch file sets them on the Windows side, then starts the program.
# Usage: wine_run.sh PROGRAM [ARGUMENTS...]
set -euo pipefail
batch=$(mktemp --suffix=.bat)
output=$(mktemp)
trap 'rm -f "$batch" "$output"' EXIT
{
    echo '@echo off'
    while IFS= read -r -d '' setting; do
        case $setting in
        QT_*) echo "set \"$setting\"" ;;
        esac
    done < <(env -0)
    line="\"$(winepath -w "$1")\""
    shift
    for argument in "$@"; do
        line+=" \"$argument\""
    done
    echo "$line"
    echo 'exit /b %errorlevel%'
} | sed 's/$/\r/' >"$batch"
run() {
    wine cmd /c "$(winepath -w "$batch")" 2>&1 | tee "$output"
    return "${PIPESTATUS[0]}"
}
status=0
run || status=$?
# On a busy machine Wine once failed to create the program's process at all ("Application
# could not be started ... ShellExecuteEx failed: Internal error"): the program never ran,
# so it is started once more. A program that cannot start fails the second time too.
if [ "$status" -ne 0 ] && grep -q "Application could not be started" "$output"; then
    echo "wine_run.sh: Wine could not start $1; starting it once more" >&2
    status=0
    run || status=$?
fi
exit "$status"
