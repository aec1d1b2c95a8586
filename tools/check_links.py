#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Checks the relative links of Markdown files: each leads to a file or folder that exists,
and each #anchor to a heading of its file (as the forge makes a heading's anchor: lower
case, no punctuation but - and _, a blank a -; a repeated heading -1, -2...). Links to
other sites are left alone; links inside code are not links.

Usage: check_links.py FILE.md|FOLDER...   (a folder: every .md file in it but the builds';
exits 1 and names each broken link)
"""
import collections
import pathlib
import re
import sys
import urllib.parse

LINK = re.compile(r"(?<!!)\[(?:[^\]\\]|\\.)*\]\(\s*<?([^)\s>]+)>?(?:\s+\"[^\"]*\")?\s*\)"
                  r"|!\[(?:[^\]\\]|\\.)*\]\(\s*<?([^)\s>]+)>?(?:\s+\"[^\"]*\")?\s*\)")
HEADING = re.compile(r"^(#{1,6})\s+(.*?)\s*#*\s*$")
FENCE = re.compile(r"^\s*(```|~~~)")
SCHEME = re.compile(r"^[a-zA-Z][a-zA-Z0-9+.-]*:")


def prose(text):
    """The lines outside fenced code, with inline code blanked out."""
    inside = False
    for number, line in enumerate(text.splitlines(), 1):
        if FENCE.match(line):
            inside = not inside
            continue
        if not inside:
            yield number, re.sub(r"`[^`]*`", "", line)


def slug(heading):
    text = re.sub(r"<[^>]+>", "", heading)
    text = re.sub(r"\[([^\]]*)\]\([^)]*\)", r"\1", text)
    text = text.replace("`", "").strip().lower()
    text = "".join(c for c in text if c.isalnum() or c in " -_")
    return text.replace(" ", "-")


def anchors(path):
    found, seen = set(), collections.Counter()
    for _, line in prose(path.read_text(encoding="utf-8")):
        heading = HEADING.match(line)
        if heading:
            name = slug(heading[2])
            found.add(name if not seen[name] else f"{name}-{seen[name]}")
            seen[name] += 1
    found |= set(re.findall(r'<a\s+(?:id|name)="([^"]+)"', path.read_text(encoding="utf-8")))
    return found


def broken(path):
    """Each broken link of the file, as "FILE:LINE: LINK (why)"."""
    for number, line in prose(path.read_text(encoding="utf-8")):
        for match in LINK.finditer(line):
            target = match[1] or match[2]
            if SCHEME.match(target):
                continue
            address, _, anchor = target.partition("#")
            address = urllib.parse.unquote(address)
            where = (path.parent / address).resolve() if address else path.resolve()
            if not where.exists():
                yield f"{path}:{number}: {target} (no such file)"
            elif anchor and where.suffix == ".md" and urllib.parse.unquote(anchor) \
                    not in anchors(where):
                yield f"{path}:{number}: {target} (no such heading in {where.name})"


def markdown(name):
    path = pathlib.Path(name)
    if not path.is_dir():
        return [path]
    return sorted(p for p in path.rglob("*.md") if not any(
        part.startswith(("build", ".", "dist")) or part == "node_modules"
        for part in p.relative_to(path).parts[:-1]))


if __name__ == "__main__":
    faults = [fault for name in sys.argv[1:] for path in markdown(name)
              for fault in broken(path)]
    for fault in faults:
        print(fault)
    sys.exit(1 if faults else 0)
