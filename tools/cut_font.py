#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Cuts a font down to the letters that a page of Dimerello can show, and names it anew.

A page brings its own fonts, downloaded at every first visit: all of Latin-1 and Latin
Extended-A (every letter an Italian keyboard types, and the names of most of Europe),
the combining accents, typographic punctuation, and every letter of the texts given, such
as the credits. Kerning, ligatures and the hinting stay, so that the texts are drawn and
laid out as with the whole font. A cut font is a modified version under its licence (the
SIL Open Font License), which keeps its reserved name for the original, so the cut one
takes a name of its own; its copyright and licence notices stay as they are.

Usage: cut_font.py FONT OUTPUT FAMILY TEXT (OUTPUT.woff2 for a web font)
"""
import sys

from fontTools import subset
from fontTools.ttLib import TTFont

KEPT_RANGES = [
    (0x0020, 0x007E),  # ASCII
    (0x00A0, 0x017F),  # Latin-1 and Latin Extended-A
    (0x0300, 0x036F),  # combining accents, for letters typed as a letter and an accent
    (0x2010, 0x2027),  # dashes, quotation marks, bullet, ellipsis
    (0x2030, 0x203A),  # per mille, primes, angle quotation marks
    (0x20AC, 0x20AC),  # euro
    (0x2122, 0x2122),  # trade mark
]

# The name table's entries that carry the font's own name: family, unique identifier, full
# name, PostScript name, typographic family, compatible full name.
NAMING_IDS = {1, 3, 4, 6, 16, 18}


def rename(font, old_family, family):
    compact_old = old_family.replace(" ", "")
    compact = family.replace(" ", "")
    for record in font["name"].names:
        if record.nameID not in NAMING_IDS:
            continue
        text = record.toUnicode()
        renamed = text.replace(old_family, family).replace(compact_old, compact)
        if renamed == text and record.nameID in (1, 16):
            renamed = family
        record.string = renamed


def main():
    if len(sys.argv) != 5:
        sys.exit(__doc__.strip().splitlines()[-1])
    source, output, family, text = sys.argv[1:]
    font = TTFont(source)
    old_family = font["name"].getDebugName(1)
    options = subset.Options()
    options.layout_features = ["*"]
    options.name_IDs = ["*"]
    options.name_languages = ["*"]
    options.notdef_outline = True
    web = output.endswith(".woff2")
    # Qt lays its text out with the hints, in whole pixels; a browser places its letters at
    # fractions of a pixel, where the hints move none of them, and draws them with its own
    # light hinting or none: a page's face without them is half the size again.
    options.hinting = not web
    options.legacy_kern = True
    # FontForge's own time stamp, which nothing reads.
    options.drop_tables += ["FFTM"]
    subsetter = subset.Subsetter(options)
    unicodes = {c for first, last in KEPT_RANGES for c in range(first, last + 1)}
    unicodes |= {ord(c) for c in text if ord(c) >= 0x20}
    subsetter.populate(unicodes=unicodes)
    subsetter.subset(font)
    rename(font, old_family, family)
    # A page's own face, as WOFF2 (brotli inside): half the size, read by every
    # browser that runs the page.
    if web:
        font.flavor = "woff2"
    # The source's own date, not the build's: a face cut again at a later commit is the
    # same bytes.
    font.recalcTimestamp = False
    font.save(output)


if __name__ == "__main__":
    main()
