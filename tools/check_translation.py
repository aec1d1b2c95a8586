#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Checks that a translation of the teacher's texts is whole, or brings it up to date.

Usage: check_translation.py LUPDATE SOURCE... TS [--update]

The texts are read from the sources (the program's C++, the page's script) as Qt's lupdate
reads them, into a copy of TS; the
check fails, naming each text, where one is new and not yet translated, marked unfinished,
empty, no longer in the sources, or where a translation loses or adds a %1 or a line break
at its end (which the help's layout and its filled-in values need). With --update, TS
itself is brought up to date: new texts are added unfinished, for a translator to finish
(in Qt Linguist, or by hand), and texts gone from the sources are dropped.
"""
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ElementTree

import page_texts

# The forms hold the exercise's own texts, which are never translated.
LUPDATE_OPTIONS = ["-extensions", "cpp,h", "-locations", "none", "-no-obsolete",
                   "-source-language", "en"]


def lupdate(program, sources, ts):
    """The texts of the C++ sources, and of the page's scripts among them, into ts."""
    language = ElementTree.parse(ts).getroot().get("language")
    with tempfile.TemporaryDirectory() as work:
        # lupdate's own reading of JavaScript stops at today's syntax (an arrow function
        # that is async): the scripts' texts reach it as C++ that says the same.
        scripts = [os.path.join(folder, name) for folder in sources if os.path.isdir(folder)
                   for name in sorted(os.listdir(folder)) if name.endswith(".js")]
        with open(os.path.join(work, "scripts.cpp"), "w", encoding="utf-8") as stand_in:
            for script in scripts:
                with open(script, encoding="utf-8") as file:
                    for context, text in page_texts.asked(file.read()):
                        stand_in.write(f"QT_TRANSLATE_NOOP({json.dumps(context)}, "
                                       f"{json.dumps(text, ensure_ascii=False)});\n")
        subprocess.run([program, *LUPDATE_OPTIONS, "-target-language", language, *sources,
                        work, "-ts", ts], check=True, stdout=subprocess.DEVNULL)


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
    update = sys.argv[-1:] == ["--update"]
    arguments = sys.argv[1:len(sys.argv) - update]
    if len(arguments) < 3 or "--update" in arguments:
        raise SystemExit(__doc__.strip().splitlines()[2])
    program, sources, ts = arguments[0], arguments[1:-1], arguments[-1]
    if update:
        lupdate(program, sources, ts)
        return
    with tempfile.TemporaryDirectory() as work:
        copy = os.path.join(work, os.path.basename(ts))
        shutil.copyfile(ts, copy)
        lupdate(program, sources, copy)
        found = faults(messages(ts), messages(copy))
    if found:
        raise SystemExit(f"{ts} is not whole:\n  " + "\n  ".join(found)
                         + f"\nBring it up to date with: {sys.argv[0]} {program} "
                         f"{' '.join(sources)} {ts} "
                         "--update, then translate the texts marked unfinished.")
    print(f"{ts}: {len(messages(ts))} texts, all translated")


if __name__ == "__main__":
    main()
