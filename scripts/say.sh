# SPDX-License-Identifier: GPL-3.0-or-later
# Sourced by the scripts that speak to a newcomer: say ENGLISH ITALIAN writes the line in
# Italian where the shell's language is Italian (read as gettext reads it), in English
# elsewhere, on the standard error.
say() {
    local locale=${LC_ALL:-${LC_MESSAGES:-${LANG:-}}} language
    language=$locale
    case ${locale%%.*} in '' | C | POSIX) ;; *) [ -z "${LANGUAGE:-}" ] || language=${LANGUAGE%%:*} ;; esac
    case $language in
    it | it_* | it.* | it-* | it@*) echo "$2" >&2 ;;
    *) echo "$1" >&2 ;;
    esac
}
