#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs a speech-dispatcher of a test's own, as a Linux session has one, until stopped:
# espeak-ng's voices (or, with "none", the dummy module's, of no language; with "italian",
# one Italian voice and no other, as a school may install), their sound sent to ALSA's null
# device (the test machines have no sound card). Its socket is FOLDER/socket
# (programs reach it with SPEECHD_ADDRESS=unix_socket:FOLDER/socket), and its log,
# FOLDER/log/speech-dispatcher.log, records every request that reaches it.
# Usage: speech_service.sh FOLDER [espeak-ng|none|italian] [ARGUMENTS...]
# With ARGUMENTS, the service is the one a program starts where none runs yet (as
# speech-dispatcher's client library does, with "--spawn" and the socket's path): it is
# started with them, and its process number lands in FOLDER/pid.
set -eu
folder=$1
voices=${2:-espeak-ng}
shift $(($# < 2 ? $# : 2))
mkdir -p "$folder/config/modules" "$folder/log"
case $voices in
espeak-ng) module='AddModule "espeak-ng" "sd_espeak-ng" "espeak-ng.conf"
DefaultModule espeak-ng' ;;
none) module='AddModule "dummy" "sd_dummy" ""
DefaultModule dummy' ;;
# speech-dispatcher's generic module, whose voices are those its configuration lists; the
# log records each text all the same.
italian) module='AddModule "italian" "sd_generic" "italian.conf"
DefaultModule italian'
    cat >"$folder/config/modules/italian.conf" <<'CONF'
GenericExecuteSynth "true"
GenericLanguage "it" "it" "utf-8"
AddVoice "it" "FEMALE1" "Italian"
CONF
    ;;
*) echo "usage: $0 FOLDER [espeak-ng|none|italian]" >&2; exit 2 ;;
esac
# The socket's path is said in the configuration too: a service that a program starts
# refuses any path but its configuration's.
printf 'AudioOutputMethod "alsa"\nAudioALSADevice "null"\nSocketPath "%s"\n%s\n' \
    "$folder/socket" "$module" >"$folder/config/speechd.conf"
: >"$folder/config/modules/espeak-ng.conf"
if [ $# -gt 0 ]; then
    exec speech-dispatcher -l 5 -C "$folder/config" -L "$folder/log" -P "$folder/pid" "$@"
fi
# -s: one service for this test, whoever connects; -t 0: kept until stopped.
exec speech-dispatcher -s -t 0 -l 5 -C "$folder/config" -L "$folder/log" \
    -S "$folder/socket" -P "$folder/pid" >/dev/null 2>&1
