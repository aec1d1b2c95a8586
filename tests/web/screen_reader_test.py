#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""A page of the exercise's kind heard through Orca beside Firefox ESR (orca.py), driven by
the keys alone, as a blind learner or one who cannot read yet goes through it: every Tab
stop says its name, the input box says its title and its question as it opens, the message
after an answer is read as it comes, and the live region tells the answer written.

The page is screen_reader_page.html, made of the browser's own elements as the exercise's
page is. Usage: screen_reader_test.py [unittest arguments...]
"""
import pathlib
import sys
import unittest

import orca
from orca import hears

PAGE = pathlib.Path(__file__).resolve().with_name("screen_reader_page.html")
TITLE = "Dimerello, prova"
LABELS = [
    "Etichetta blu 1 di 5, in alto a sinistra",
    "Etichetta blu 2 di 5, in alto al centro",
    "Etichetta blu 3 di 5, accanto alla prima riga di numeri",
    "Etichetta blu 4 di 5, accanto alla seconda riga di numeri",
    "Etichetta blu 5 di 5, accanto all'ultima riga di numeri",
]
# Orca's words for the roles, in Italian.
BUTTON, ENTRY = "pulsante", "campo inserimento"


class HeardThroughOrca(unittest.TestCase):
    def setUp(self):
        self.session = orca.Session(PAGE.as_uri())
        self.addCleanup(self.session.close)
        # The learner waits for the page to be told loaded, and its first line read.
        self.session.wait_to_hear(hears(f"Caricamento di {TITLE} completato",
                                        "Addizione in colonna"), "the page told loaded")

    def focus_on(self, role, name):
        """The focus must come to an object of role named name, as the browser names it:
        Orca guesses some names that are missing, which other screen readers do not."""
        try:
            orca.wait_for(lambda: (self.session.focus() or {}).get("name") == name
                          and self.session.focus()["role"] == role, f"the focus on {name}")
        except orca.Failed as failure:
            self.fail(f"{failure}; it is on {self.session.focus()}")

    def hear(self, key, *words):
        """Presses key; Orca must say words, in that order, before the next key."""
        try:
            return self.session.press(key, until=hears(*words), what=" ... ".join(words))
        except orca.Failed as failure:
            self.fail(f"after {key}: {failure}")

    def test_every_label_says_its_name_on_tab(self):
        for label in LABELS:
            with self.subTest(label):
                said = self.hear("Tab", label, BUTTON)
                # In the Italian voice: the page is Italian.
                self.assertEqual({s.language for s in said if label in s.text}, {"it"})
        # And back, with Shift+Tab.
        for label in reversed(LABELS[:-1]):
            with self.subTest("back to " + label):
                self.hear("shift+Tab", label, BUTTON)

    def test_an_answer_through_the_input_box(self):
        for label in LABELS[:3]:
            self.hear("Tab", label)
        # The box says its title and its question as it opens, before any other key.
        self.hear("Return", "Rifletti", "Scrivi che cosa indica!")
        self.focus_on("dialog", "Rifletti")
        # Its stops: the field named by the question, then OK and Annulla, and back.
        for key, words in (("Tab", ("Scrivi che cosa indica!", ENTRY)),
                           ("Tab", ("OK", BUTTON)), ("Tab", ("Annulla", BUTTON)),
                           ("shift+Tab", ("OK", BUTTON)),
                           ("shift+Tab", ("Scrivi che cosa indica!", ENTRY))):
            with self.subTest(f"{key} to {words[0]}"):
                self.hear(key, *words)
        self.focus_on("entry", "Scrivi che cosa indica!")
        self.session.type("unità")
        # The message is read as it opens; then OK, and the live region tells the answer
        # with the label that has the focus again.
        self.hear("Return", "Hai scritto unità. Premi OK per continuare.")
        self.hear("Tab", "OK", BUTTON)
        self.hear("Return", LABELS[2], "Nell'etichetta 3 c'è scritto unità")

    def test_escape_leaves_the_input_box_for_its_label(self):
        self.hear("Tab", LABELS[0])
        self.hear("Return", "Rifletti", "Scrivi che cosa indica!")
        self.hear("Escape", LABELS[0], BUTTON)


if __name__ == "__main__":
    unittest.main(argv=sys.argv, verbosity=2)
