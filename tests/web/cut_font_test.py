#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""The page's cut faces keep every letter that the page shows or that a learner types: the
texts of the forms and the program, the credits, each letter with an accent of an
Italian keyboard and the rest of Latin-1; kerning stays, and the face has a name of its
own. Cuts the machine's Liberation Sans with tools/cut_font.py, as the web build does.

Usage: cut_font_test.py SOURCE_DIR FONT_DIR"""
import pathlib
import re
import sys
import tempfile
import unittest

from fontTools.ttLib import TTFont

SOURCE = pathlib.Path(sys.argv.pop(1))
FONTS = pathlib.Path(sys.argv.pop(1))
sys.path.insert(0, str(SOURCE / "tools"))
import cut_font  # noqa: E402

CREDITS = "Niccolò Dvořák Šťastný https://scuola.example/ maestra@scuola.example"


def shown_texts():
    """Every text of the forms and every string literal of the program's code."""
    texts = []
    for form in (SOURCE / "src").glob("*.ui"):
        texts += re.findall(r"<string>([^<]*)</string>", form.read_text(encoding="utf-8"))
    for code in (SOURCE / "src").rglob("*.cpp"):
        texts += re.findall(r'u"((?:[^"\\]|\\.)*)"', code.read_text(encoding="utf-8"))
    return "".join(texts)


class CutFont(unittest.TestCase):
    def cut(self, style, kind="ttf"):
        source = FONTS / f"LiberationSans-{style}.ttf"
        with tempfile.TemporaryDirectory() as folder:
            output = pathlib.Path(folder) / f"cut.{kind}"
            sys.argv = ["cut_font.py", str(source), str(output), "Dimerello Sans", CREDITS]
            cut_font.main()
            self.size = output.stat().st_size
            return TTFont(output), TTFont(source)

    def test_keeps_what_the_page_shows(self):
        typed = "àèéìíîòóùúÀÈÉÌÒÙ«»’“”€"
        latin1 = "".join(chr(c) for c in range(0xA0, 0x100))
        wanted = set(shown_texts() + typed + latin1 + CREDITS) - set("\n\t")
        for style in ("Regular", "Bold"):
            with self.subTest(style=style):
                cut, whole = self.cut(style)
                missing = sorted(c for c in wanted if ord(c) in whole.getBestCmap()
                                 and ord(c) not in cut.getBestCmap())
                self.assertEqual(missing, [])
                self.assertLess(len(cut.getGlyphOrder()), len(whole.getGlyphOrder()) / 4)

    def test_layout_and_name(self):
        for style in ("Regular", "Bold"):
            with self.subTest(style=style):
                cut, _ = self.cut(style)
                self.assertIn("GPOS", cut)
                self.assertIn("fpgm", cut)
                self.assertEqual(cut["name"].getDebugName(1), "Dimerello Sans")
                names = [r.toUnicode() for r in cut["name"].names if r.nameID in (1, 4, 6, 16)]
                self.assertFalse([n for n in names if "Liberation" in n], names)

    def test_web_font(self):
        """The new page's faces, as WOFF2 without the hints that only Qt's layout uses: the
        same letters, advances and kerning, at a quarter of the size."""
        for style in ("Regular", "Bold"):
            with self.subTest(style=style):
                cut, _ = self.cut(style)
                size = self.size
                web, _ = self.cut(style, "woff2")
                self.assertEqual(web.flavor, "woff2")
                self.assertEqual(web.getBestCmap(), cut.getBestCmap())
                self.assertEqual(web["hmtx"].metrics, cut["hmtx"].metrics)
                self.assertIn("GPOS", web)
                self.assertNotIn("fpgm", web)
                self.assertLess(self.size, size / 3)


if __name__ == "__main__":
    unittest.main(verbosity=2)
