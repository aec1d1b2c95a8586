#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""The link check of the README and docs/ (tools/check_links.py), on a small tree of its own:
which links it takes for broken, and which it lets be."""
import pathlib
import subprocess
import sys
import tempfile
import unittest

TOOL = pathlib.Path(__file__).resolve().parent.parent / "tools" / "check_links.py"

GUIDE = """# Guida per chi insegna
## Più di una classe, e più sezioni
## Installare
## Installare
"""
# Each case: the README's text, and the broken links that the check must name (none: it
# passes).
CASES = {
    "a file that exists": ("[guida](docs/guida.md)", []),
    "a folder that exists": ("[docs](docs/)", []),
    "a file that does not": ("[tecnico](docs/tecnico.md)", ["docs/tecnico.md"]),
    "a heading with accents and a comma": ("[c](docs/guida.md#più-di-una-classe-e-più-sezioni)", []),
    "a repeated heading's second anchor": ("[i](docs/guida.md#installare-1)", []),
    "a heading that does not exist": ("[x](docs/guida.md#installazione)", ["docs/guida.md#installazione"]),
    "an anchor of the file itself": ("# Dimerello\n[su](#dimerello)", []),
    "a missing anchor of the file itself": ("[su](#avvio)", ["#avvio"]),
    "a picture that does not exist": ("![finestra](docs/finestra.png)", ["docs/finestra.png"]),
    "an escaped blank in the address": ("[g](docs/guida%20vecchia.md)", ["docs/guida%20vecchia.md"]),
    "another site": ("[Qt](https://doc.qt.io/)", []),
    "inside inline code": ("`[x](nowhere.md)`", []),
    "inside a fenced block": ("```\n[x](nowhere.md)\n```", []),
}


class Links(unittest.TestCase):
    def test_cases(self):
        for name, (readme, named) in CASES.items():
            with self.subTest(name), tempfile.TemporaryDirectory() as top:
                (pathlib.Path(top) / "docs").mkdir()
                (pathlib.Path(top) / "docs" / "guida.md").write_text(GUIDE, encoding="utf-8")
                (pathlib.Path(top) / "README.md").write_text(readme + "\n", encoding="utf-8")
                run = subprocess.run([sys.executable, TOOL, top], capture_output=True,
                                     text=True)
                said = [line.split(": ", 1)[1].split(" (")[0] for line in run.stdout.splitlines()]
                self.assertEqual(said, named, run.stdout)
                self.assertEqual(run.returncode, 1 if named else 0)


if __name__ == "__main__":
    unittest.main(verbosity=2)
