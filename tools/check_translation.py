#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Checks that a translation of the teacher's texts is whole, or brings it up to date.

Usage: check_translation.py LUPDATE SOURCES TS [--update]

The texts are read from the sources as Qt's lupdate reads them, into a copy of TS; the
check fails, naming each text, where one is new and not yet translated, marked unfinished,
empty, no longer in the sources, or where a translation loses or adds a %1 or a line break
at its end (which the help's layout and its filled-in values need). With --update, TS
itself is brought up to date: new texts are added unfinished, for a translator to finish
(in Qt Linguist, or by hand), and texts gone from the sources are dropped.
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ElementTree

# The forms hold the exercise's own texts, which are never translated.
LUPDATE_OPTIONS = ["-extensions", "cpp,h", "-locations", "none", "-no-obsolete",
                   "-source-language", "en"]


def lupdate(program, sources, ts):
    language = ElementTree.parse(ts).getroot().get("language")
    subprocess.run([program, *LUPDATE_OPTIONS, "-target-language", language, sources,
                    "-ts", ts], check=True, stdout=subprocess.DEVNULL)


def messages(ts):
    """(context, source) -> (translation, its type) of every text in the file."""
    found = {}
    for context in ElementTree.parse(ts).getroot().iter("context"):
        name = context.findtext("name")
        for message in context.iter("message"):
            translation = message.find("translation")
            found[(name, message.findtext("source"))] = (translation.text or "",
                                                         translation.get("type"))
    return found


def shape(text):
    return sorted(re.findall(r"%\d", text)), len(text) - len(text.rstrip("\n"))


def faults(kept, current):
    found = []
    for (context, source), (translation, kind) in current.items():
        text = f"{context}: {source!r}"
        if (context, source) not in kept:
            found.append(f"new, not yet translated: {text}")
        elif kind or not translation:
            found.append(f"{kind or 'empty'}: {text}")
        elif shape(translation) != shape(source):
            found.append(f"its %1s or its closing line breaks differ: {text}")
    found += [f"no longer in the sources: {context}: {source!r}"
              for context, source in kept if (context, source) not in current]
    return found


def main():
    if len(sys.argv) not in (4, 5) or sys.argv[4:] not in ([], ["--update"]):
        raise SystemExit(__doc__.strip().splitlines()[2])
    program, sources, ts = sys.argv[1:4]
    if sys.argv[4:]:
        lupdate(program, sources, ts)
        return
    with tempfile.TemporaryDirectory() as work:
        copy = os.path.join(work, os.path.basename(ts))
        shutil.copyfile(ts, copy)
        lupdate(program, sources, copy)
        found = faults(messages(ts), messages(copy))
    if found:
        raise SystemExit(f"{ts} is not whole:\n  " + "\n  ".join(found)
                         + f"\nBring it up to date with: {sys.argv[0]} {program} {sources} {ts} "
                         "--update, then translate the texts marked unfinished.")
    print(f"{ts}: {len(messages(ts))} texts, all translated")


if __name__ == "__main__":
    main()
