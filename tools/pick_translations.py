#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Writes a translation holding only the texts of some contexts, for a program that can
show no others: the web page tells the teacher only why the voice is silent, and every
tablet of a class downloads what it carries.

Usage: pick_translations.py TS OUT CONTEXT...
"""
import sys
import xml.etree.ElementTree as ElementTree


def main():
    if len(sys.argv) < 4:
        raise SystemExit(__doc__.strip().splitlines()[-1])
    source, out, wanted = sys.argv[1], sys.argv[2], set(sys.argv[3:])
    tree = ElementTree.parse(source)
    root = tree.getroot()
    found = set()
    for context in list(root.iter("context")):
        name = context.findtext("name")
        if name in wanted:
            found.add(name)
        else:
            root.remove(context)
    if found != wanted:
        raise SystemExit(f"{source} has no context {', '.join(sorted(wanted - found))}")
    tree.write(out, encoding="utf-8", xml_declaration=True)


if __name__ == "__main__":
    main()
