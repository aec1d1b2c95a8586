#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs a Windows program under Wine with the QT_ settings of the calling environment (the
# platform, the scale factor), which Wine does not hand on to the programs it starts: a
# batch file sets them on the Windows side, then starts the program.
# Usage: wine_run.sh PROGRAM [ARGUMENTS...]
set -euo pipefail
batch=$(mktemp --suffix=.bat)
trap 'rm -f "$batch"' EXIT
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
wine cmd /c "$(winepath -w "$batch")"
