#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""The exercise's page heard through Orca beside Firefox ESR (orca.py), driven by the keys
alone, as a blind learner or one who cannot read yet goes through it: every Tab stop says
the name that the page gives it; a blue label's box says its caption and its question as
it opens and leaves the learner in its field, ready to type; the verdict is read as its
box opens; the label that has the focus again says the term it now holds; and a quiz of
five, from "Nuovo", ends with its report heard.

The page's folder is served as a web server serves it; the stops and their names are read
from its index.html, the names that the browser gives them from the accessibility bus.
Usage: screen_reader_test.py PAGE_DIR [unittest arguments...]
"""
import html.parser
import pathlib
import re
import sys
import unittest

import browser
import orca
from orca import hears

PAGE = pathlib.Path(sys.argv.pop(1)).resolve()
# The exercise's words, which the rules say: the box's caption and question, the verdicts,
# the terms in the labels' order, and the report of a whole quiz.
CAPTION, PROMPT = "Rifletti", "Scrivi che cosa indica!"
RIGHT, WRONG = "Esatto", "Hai sbagliato, riprova"
TERMS = ["Decina", "Unità", "1 Addendo", "2 Addendo", "Somma o totale"]
LABELS = ["LabelCo", "LabelEv", "LabelEa", "LabelEs", "LabelFl"]
REPORT = "hai dato 5 risposte esatte su 5"
# Orca's words for the roles of the page's stops, in Italian.
ROLE_WORDS = {"button": "pulsante", "combobox": "casella combinata", "textbox": "campo inserimento"}
VOID = {"area", "base", "br", "col", "embed", "hr", "img", "input", "link", "meta", "source",
        "track", "wbr"}


class Element:
    def __init__(self, tag, attributes, parent):
        self.tag, self.attributes, self.parent = tag, dict(attributes), parent
        self.children = []  # elements and texts, in order

    def get(self, name, default=None):
        return self.attributes.get(name, default)

    def text(self):
        """The words inside, as a name from content takes them (a picture by its alt)."""
        if self.tag == "img":
            return self.get("alt", "")
        return "".join(c if isinstance(c, str) else c.text() for c in self.children)

    def elements(self):
        for child in self.children:
            if isinstance(child, Element):
                yield child
                yield from child.elements()


class Markup(html.parser.HTMLParser):
    """The page's elements as its index.html writes them."""

    def __init__(self, source):
        super().__init__(convert_charrefs=True)
        self.root = self.at = Element("#document", {}, None)
        self.feed(source)
        self.close()

    def handle_starttag(self, tag, attributes):
        element = Element(tag, attributes, self.at)
        self.at.children.append(element)
        if tag not in VOID:
            self.at = element

    def handle_endtag(self, tag):
        at = self.at
        while at is not self.root and at.tag != tag:
            at = at.parent
        if at is not self.root:
            self.at = at.parent

    def handle_data(self, data):
        self.at.children.append(data)


def words(text):
    return re.sub(r"\s+", " ", text).strip()


class Page:
    """The stops that Tab goes through as the page opens, and their names, from the page's
    own markup: the browser's rules for a name, in the few forms that the page uses."""

    def __init__(self, folder):
        self.elements = list(Markup((folder / "index.html").read_text(encoding="utf-8"))
                             .root.elements())
        self.by_id = {e.get("id"): e for e in self.elements if e.get("id")}

    def name(self, element):
        if element.get("aria-labelledby"):
            return words(" ".join(self.by_id[i].text()
                                  for i in element.get("aria-labelledby").split()
                                  if i in self.by_id))
        if element.get("aria-label") is not None:
            return words(element.get("aria-label"))
        if element.tag in ("input", "textarea"):
            return words(" ".join(e.text() for e in self.elements
                                  if e.tag == "label" and e.get("for") == element.get("id")))
        return words(element.text())

    @staticmethod
    def shown(element):
        # Closed boxes and hidden parts are out of the Tab order.
        while element:
            if "hidden" in element.attributes or element.tag in ("dialog", "template"):
                return False
            element = element.parent
        return True

    def stops(self):
        """(id, name, role) of each stop, in the order of Tab."""
        def stop(e):
            if "disabled" in e.attributes or not self.shown(e):
                return False
            if e.get("tabindex") is not None:
                return int(e.get("tabindex")) >= 0
            return e.tag in ("button", "select", "textarea") or (e.tag == "a" and e.get("href")) \
                or (e.tag == "input" and e.get("type") != "hidden")
        found = [e for e in self.elements if stop(e)]
        # Positive tab indexes first, by their number; then the others, as they come.
        found.sort(key=lambda e: (int(e.get("tabindex", 0)) or sys.maxsize))
        return [(e.get("id"), self.name(e), e.get("role") or
                 ("textbox" if e.tag in ("input", "textarea") else e.tag)) for e in found]


class HeardThroughOrca(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.page = Page(PAGE)
        cls.stops = cls.page.stops()
        cls.page_names = {ident: name for ident, name, _ in cls.stops}

    def setUp(self):
        # The names as they are now: a label's changes with its term.
        self.names = dict(self.page_names)
        server = browser.Server(PAGE)
        self.addCleanup(server.stop)
        self.session = orca.Session(server.url)
        self.addCleanup(self.session.close)
        # The page's first stop takes the focus as the exercise starts, and is heard.
        first = self.stops[0][0]
        self.at = 0
        self.session.wait_to_hear(hears(self.names[first]), "the page's first stop")
        self.focus_on(self.names[first])

    def focus_on(self, name, role=None):
        """The focus must come to an object named name (of role, if given), as the browser
        names it: Orca guesses some names that are missing, which other screen readers do
        not."""
        def there():
            focus = self.session.focus() or {}
            return focus.get("name") == name and role in (None, focus.get("role"))
        try:
            orca.wait_for(there, f"the focus on {name}")
        except orca.Failed as failure:
            self.fail(f"{failure}; it is on {self.session.focus()}")

    def hear(self, key, *said):
        """Presses key; Orca must say said, in that order, before the next key, and cut
        none of its words off itself."""
        try:
            texts = self.session.press(key, until=hears(*said), what=" ... ".join(said))
        except orca.Failed as failure:
            self.fail(f"after {key}: {failure}")
        self.assertEqual(orca.cut_off(texts), [], f"words cut off after {key}")
        return texts

    def tab_to(self, ident):
        """Tab, or Shift+Tab, to the stop ident, each stop heard by its page's name (which
        a label's term replaces)."""
        ids = [i for i, _, _ in self.stops]
        while ids[self.at] != ident:
            step = 1 if ids.index(ident) > self.at else -1
            self.at += step
            name = self.names[ids[self.at]]
            self.hear("Tab" if step > 0 else "shift+Tab", name)
            self.focus_on(name)

    def answer(self, label, typed, verdict, key="Return"):
        """Opens label's box with Enter and leaves it by key (after typing typed, if
        given): the box and its verdict must be heard."""
        self.tab_to(label)
        # The box says its caption and its question as it opens; the learner is left in
        # its field, named by the question, and can type at once (which Orca's browse
        # mode would not let through).
        self.hear("Return", CAPTION, PROMPT, ROLE_WORDS["textbox"])
        self.focus_on(PROMPT, "entry")
        if typed:
            self.session.type(typed)
        # The verdict is read as its box opens, which leaves the focus on its OK.
        self.hear(key, verdict, "OK", ROLE_WORDS["button"])
        self.focus_on("OK", "push button")

    def back_on(self, label, name, *said):
        """OK: the focus is back on label, heard as named."""
        self.hear("Return", *said, name, ROLE_WORDS["button"])
        self.focus_on(name, "push button")
        self.names[label] = name

    def test_every_stop_says_its_name_on_tab(self):
        self.assertGreater(len(self.stops), len(LABELS))
        self.assertEqual([ident for ident, name, _ in self.stops if not name], [],
                         "stops without a name")
        for ident, name, role in self.stops[self.at + 1:]:
            with self.subTest(ident):
                said = self.hear("Tab", name, ROLE_WORDS[role])
                self.focus_on(name)
                # In the Italian voice: the page is Italian.
                self.assertEqual({s.language for s in said if name in s.text}, {"it"})
        # And back, with Shift+Tab.
        for ident, name, role in reversed(self.stops[:-1]):
            with self.subTest("back to " + ident):
                self.hear("shift+Tab", name, ROLE_WORDS[role])
                self.focus_on(name)

    def test_answers_through_the_input_box(self):
        # A label is named by its term once it holds one, by its place while it holds none.
        for label, typed, key, verdict, written in [
            ("LabelCo", "decina", "Return", RIGHT, "Decina"),
            ("LabelEv", "Decina", "Return", WRONG, ""),
            ("LabelEa", "1 Addendo", "Escape", WRONG, ""),
            ("LabelEs", "2 addendo", "Return", RIGHT, "2 Addendo"),
        ]:
            with self.subTest(label=label, typed=typed, key=key):
                self.answer(label, typed, verdict, key)
                self.back_on(label, written or self.names[label])

    def test_a_whole_quiz(self):
        self.tab_to("cdmPlay")
        # "Nuovo" takes the learner to the first label, emptied.
        self.hear("Return", self.names[LABELS[0]], ROLE_WORDS["button"])
        self.at = [ident for ident, _, _ in self.stops].index(LABELS[0])
        for label, term in zip(LABELS[:-1], TERMS[:-1]):
            self.answer(label, term, RIGHT)
            self.back_on(label, term)
        # The fifth: its verdict, then the report, and back to "Nuovo" for the next quiz.
        self.answer(LABELS[-1], TERMS[-1], RIGHT)
        self.hear("Return", REPORT, "OK", ROLE_WORDS["button"])
        self.focus_on("OK", "push button")
        self.hear("Return", self.names["cdmPlay"], ROLE_WORDS["button"])
        self.focus_on(self.names["cdmPlay"], "push button")


if __name__ == "__main__":
    unittest.main(argv=sys.argv, verbosity=2)
