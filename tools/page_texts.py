#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Puts the teacher's texts that the page's script asks for into it, from the translations,
as lrelease puts them into the program: {/*@TEACHERS_TEXTS@*/} in SCRIPT becomes, by
language, by context, each English text's translation. Only the contexts that the script
names (qsTranslate("CONTEXT", ...)) travel with the page.

Usage: page_texts.py SCRIPT OUT TS...
"""
import json
import re
import sys
import xml.etree.ElementTree as ElementTree

PLACE = "{/*@TEACHERS_TEXTS@*/}"
# qsTranslate("CONTEXT", "a text" + "that goes on"), as the page's script asks for a text.
STRING = r'"(?:[^"\\]|\\.)*"'
CALL = re.compile(r'qsTranslate\(\s*"([^"\\]+)"\s*,\s*(' + STRING + r'(?:\s*\+\s*' + STRING
                  + r')*)\s*\)')
LITERAL = re.compile(STRING)


def asked(source):
    """The (context, text) of every text that a script asks for."""
    return [(context, "".join(json.loads(part) for part in LITERAL.findall(texts)))
            for context, texts in CALL.findall(source)]


def main():
    if len(sys.argv) < 4:
        raise SystemExit(__doc__.strip().splitlines()[-1])
    script, out, translations = sys.argv[1], sys.argv[2], sys.argv[3:]
    with open(script, encoding="utf-8") as file:
        source = file.read()
    if source.count(PLACE) != 1:
        raise SystemExit(f"{script} has no single place for the teacher's texts ({PLACE})")
    wanted = {context for context, _ in asked(source)}
    texts = {}
    for path in translations:
        root = ElementTree.parse(path).getroot()
        language = root.get("language").split("_")[0]
        for context in root.iter("context"):
            name = context.findtext("name")
            if name not in wanted:
                continue
            for message in context.iter("message"):
                translation = message.find("translation")
                if translation.get("type") or not translation.text:
                    continue
                texts.setdefault(language, {}).setdefault(name, {})[
                    message.findtext("source")] = translation.text
    filled = json.dumps(texts, ensure_ascii=False, sort_keys=True, separators=(",", ":"))
    with open(out, "w", encoding="utf-8") as file:
        file.write(source.replace(PLACE, filled))


if __name__ == "__main__":
    main()
