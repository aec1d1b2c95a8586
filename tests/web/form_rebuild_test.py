#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""A change to a form reaches the page's windows: in a copy of the source tree, built in a
folder of its own, a text and a place changed in the exercise window's form, then a text
in the credits window's, each show in the preview (web_forms) at the next build.

Usage: form_rebuild_test.py SOURCE_DIR"""
import os
import pathlib
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

SOURCE = pathlib.Path(sys.argv.pop(1)).resolve()


def copy_tree(destination):
    """The sources without the builds that may lie in the tree."""
    def ignored(folder, names):
        return [n for n in names
                if n == ".git" or (folder == str(SOURCE) and n.startswith("build"))]
    shutil.copytree(SOURCE, destination, ignore=ignored)


def edit(path, old, new):
    text = path.read_text(encoding="utf-8")
    if old not in text:
        raise AssertionError(f"{path.name} has no {old!r}")
    path.write_text(text.replace(old, new, 1), encoding="utf-8")


class FormChange(unittest.TestCase):
    def setUp(self):
        folder = tempfile.mkdtemp(prefix="dimerello-forms-")
        self.addCleanup(shutil.rmtree, folder, ignore_errors=True)
        self.source = pathlib.Path(folder) / "source"
        self.build = pathlib.Path(folder) / "build"
        copy_tree(self.source)
        # The copy is of the tree's commit, which it cannot tell without the clone's history.
        commit = subprocess.run([SOURCE / "scripts/commit.sh"], check=True, text=True,
                                stdout=subprocess.PIPE).stdout.strip()
        environment = dict(os.environ, DIMERELLO_SOURCE_COMMIT=commit)
        subprocess.run(["cmake", "-S", self.source, "-B", self.build, "-G", "Ninja",
                        "-DBUILD_TESTING=OFF"], check=True, stdout=subprocess.DEVNULL,
                       env=environment)
        self.make()

    def assertShows(self, made, piece):
        self.assertTrue(re.search(piece, made), f"no {piece!r} in what was made")

    def assertShowsNot(self, made, piece):
        self.assertFalse(re.search(piece, made), f"{piece!r} still in what was made")

    def make(self):
        subprocess.run(["cmake", "--build", self.build, "--target", "web_forms"], check=True,
                       stdout=subprocess.DEVNULL)
        made = self.build / "web-forms"
        return ((made / "forms.html").read_text(encoding="utf-8"),
                (made / "forms.css").read_text(encoding="utf-8"),
                (made / "index.html").read_text(encoding="utf-8"))

    def test_each_form_change_is_made_again(self):
        markup, style, page = self.make()
        self.assertShows(markup, "<span>Per iniziare clicca su  un&#x27;etichetta blu  </span>")
        self.assertShows(style, r"#LabelCo\{left:8px;top:152px;")
        self.assertTrue(markup in page, "the preview has not the windows made")

        forms = self.source / "src"
        edit(forms / "MainUnit.ui", "<string>Per iniziare clicca su  un'etichetta blu  </string>",
             "<string> Clicca su un'etichetta blu</string>")
        edit(forms / "MainUnit.ui", "<rect><x>8</x><y>152</y><width>89</width>",
             "<rect><x>12</x><y>150</y><width>89</width>")
        markup, style, page = self.make()
        self.assertShows(markup, "<span> Clicca su un&#x27;etichetta blu</span>")
        self.assertShowsNot(markup, "Per iniziare")
        self.assertShows(style, r"#LabelCo\{left:12px;top:150px;")
        self.assertTrue(markup in page, "the preview has not the windows made")

        edit(forms / "Unit1.ui", "<string>Chiudi</string>", "<string>Torna all'esercizio</string>")
        markup, _, page = self.make()
        self.assertShows(markup, '<button [^>]*id="Form1-Button1"[^>]*>'
                                 "<span>Torna all&#x27;esercizio</span>")
        self.assertTrue(markup in page, "the preview has not the windows made")


if __name__ == "__main__":
    unittest.main(verbosity=2)
