#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""The page that the browser draws with its own elements, driven as a learner drives it, by
the mouse and the keys, in one engine (chromium, firefox or webkit): the rules' module
answers through the page's boxes, the labels, the selector, the menu, the quiz's controls
and the credits window, which Tab visits in the form's order, all under the page's
Content-Security-Policy, with no error and no policy violation.
Usage: drawn_page_test.py ENGINE PAGE_DIR ARTEFACTS_DIR [unittest arguments...]
"""
import importlib
import json
import pathlib
import sys
import unittest
from xml.etree import ElementTree

from browser import WATCH_FAULTS as WATCH, Server, wait_for

ENGINE = sys.argv[1]
Browser = importlib.import_module(ENGINE).Browser
PAGE, ARTEFACTS = (pathlib.Path(a).resolve() for a in sys.argv[2:4])
TERMS = ["Decina", "Unità", "1 Addendo", "2 Addendo", "Somma o totale"]
LABELS = ["LabelCo", "LabelEv", "LabelEa", "LabelEs", "LabelFl"]
# The exercise window's form, whose tab order the page's is.
FORM = pathlib.Path(__file__).resolve().parents[2] / "src" / "MainUnit.ui"


def needs(*abilities):
    """Runs a test, or a class of them, only in the engines whose driver can do all of it."""
    missing = set(abilities) - Browser.can
    return unittest.skipIf(missing, f"{ENGINE}'s driver cannot: {', '.join(sorted(missing))}")


class PageCase(unittest.TestCase):
    """One browser for a class's tests, and the page served from its folder."""

    @classmethod
    def setUpClass(cls):
        cls.server = Server(PAGE)
        cls.browser = Browser()
        cls.browser.screen(1024, 768)
        if "new-document-script" in Browser.can:
            cls.browser.add_script_on_new_document(WATCH)

    @classmethod
    def tearDownClass(cls):
        cls.browser.close()
        cls.server.stop()

    def read(self, expression):
        return self.browser.evaluate(expression)


class DrawnPage(PageCase):
    def setUp(self):
        self.open_page()

    def open_page(self):
        """Opens the page anew, once the one before (a row's of a table) reported no fault."""
        self.assertEqual(self.read("window.dimerelloFaults || []"), [],
                         "the page before reported faults")
        self.browser.open(self.server.url + "index.html")
        if "new-document-script" not in Browser.can:
            self.browser.evaluate(WATCH)
        wait_for(lambda: self.read("document.getElementById('ComboBox1-list').children.length")
                 == len(TERMS), "the selector's list, from the rules")
        # And the selector focused, as the rules give it the focus once they run: a focus
        # that a test moves before that is taken back.
        wait_for(lambda: self.focused() == "ComboBox1", "the selector focused")

    def tearDown(self):
        faults = self.read("window.dimerelloFaults")
        self.assertEqual(faults, [], "the page reported faults")

    def key(self, key, key_code, *held):
        """A key that types nothing, pressed with the modifier keys held."""
        self.browser.key(key, code=key, key_code=key_code, held=held)

    def centre(self, ident):
        box = json.loads(self.read(
            f"JSON.stringify(document.getElementById('{ident}').getBoundingClientRect())"))
        return box["x"] + box["width"] / 2, box["y"] + box["height"] / 2

    def click(self, ident, button="left"):
        self.browser.click(*self.centre(ident), button=button)

    def box_open(self, ident):
        return self.read(f"document.getElementById('{ident}').open")

    def focused(self):
        return self.read("document.activeElement && document.activeElement.id")

    def message(self):
        wait_for(lambda: self.box_open("message-box"), "the message box")
        return self.read("document.getElementById('message-box-text').textContent")

    def close_message(self, by="mouse"):
        """Takes OK, by the mouse or by Enter on it, or Esc, which answers the same: the box
        closes, or shows the message that follows at once."""
        # The text is written anew for each message, even the same one twice.
        text = "document.getElementById('message-box-text').firstChild"
        shown = self.read(f"{text}.textContent")
        self.read(f"{text}.dimerelloSeen = true")
        if by == "mouse":
            self.browser.click(*self.centre_of("#message-box button[value=ok]"))
        elif by == "Enter":
            # On OK, where the box hands the focus on once it has been heard.
            wait_for(lambda: self.read("document.activeElement.value") == "ok", "the focus on OK")
            self.browser.enter()
        else:
            self.key("Escape", 27)
        wait_for(lambda: not self.box_open("message-box")
                 or not self.read(f"{text} && {text}.dimerelloSeen"),
                 "the box after " + repr(shown))

    def answer(self, label, typed):
        """Clicks a label, types into the box, takes OK: the verdict."""
        self.click(label)
        wait_for(lambda: self.box_open("input-box"), "the input box")
        wait_for(lambda: self.focused() == "input-box-field", "the focus in the field")
        self.browser.type(typed)
        self.browser.enter()
        verdict = self.message()
        self.close_message()
        return verdict

    def label_text(self, label):
        return self.read(f"document.getElementById('{label}').textContent")

    def test_typed_answers(self):
        for label, typed, verdict, written in [
            ("LabelCo", "decina", "Esatto", "Decina"),
            ("LabelEa", "1 addendo", "Esatto", "1 Addendo"),
            ("LabelEs", "1 Addendo", " Hai sbagliato, riprova", ""),
            ("LabelFl", "Somma o totale ", " Hai sbagliato, riprova", ""),
        ]:
            with self.subTest(label=label, typed=typed):
                self.assertEqual(self.answer(label, typed), verdict)
                self.assertEqual(self.label_text(label), written)
                # Named by its term once it has one, as on the desktop; else by its place.
                name = self.read(f"document.getElementById('{label}').getAttribute('aria-label')")
                if written:
                    self.assertIsNone(name)
                else:
                    self.assertTrue(name.startswith("Etichetta blu "), name)
                # The focus goes back to the label that was clicked.
                self.assertEqual(self.focused(), label)
        self.browser.screenshot(ARTEFACTS / "answered.png")

    def test_typed_as_the_box_opens(self):
        # The box holds the focus itself for a moment, to be heard; keys typed meanwhile
        # go to its field all the same.
        self.click("LabelCo")
        self.browser.type("decina")
        self.assertEqual(self.read("document.getElementById('input-box-field').value"), "decina")
        self.browser.enter()
        self.assertEqual(self.message(), "Esatto")
        self.close_message()
        self.assertEqual(self.focused(), "LabelCo")

    def test_input_box_cancelled(self):
        # The caption's close button answers as Cancel: the empty default text (and Esc,
        # test_boxes_from_the_keyboard).
        self.click("LabelEv")
        wait_for(lambda: self.box_open("input-box"), "the input box")
        self.browser.type("Unità")
        self.browser.click(*self.centre_of("#input-box .close"))
        self.assertEqual(self.message(), " Hai sbagliato, riprova")
        self.close_message()
        self.assertEqual(self.read("document.getElementById('input-box-field').maxLength"), 255)

    @needs("keys")
    def test_boxes_from_the_keyboard(self):
        # Enter on a label asks for its term; in the input box Esc answers as Cancel (the
        # empty default text), Enter as OK; the message box takes Enter on its OK, and Esc
        # as OK; the focus goes back to the label.
        for answer, verdict, close, written in [
            ("Escape", " Hai sbagliato, riprova", "Enter", ""),
            ("Enter", "Esatto", "Escape", "Unità"),
        ]:
            with self.subTest(answer=answer, close=close):
                self.open_page()
                self.read("document.getElementById('LabelEv').focus()")
                self.browser.enter()
                wait_for(lambda: self.box_open("input-box"), "the input box")
                wait_for(lambda: self.focused() == "input-box-field", "the focus in the field")
                self.browser.type("Unità")
                if answer == "Enter":
                    self.browser.enter()
                else:
                    self.key("Escape", 27)
                self.assertEqual(self.message(), verdict)
                self.close_message(by=close)
                self.assertFalse(self.box_open("message-box"))
                self.assertEqual(self.focused(), "LabelEv")
                self.assertEqual(self.label_text("LabelEv"), written)

    def centre_of(self, selector):
        box = json.loads(self.read(
            f"JSON.stringify(document.querySelector('{selector}').getBoundingClientRect())"))
        return box["x"] + box["width"] / 2, box["y"] + box["height"] / 2

    def test_menu(self):
        # By the right button: the first word is current at once; a word answers.
        self.click("LabelEa", button="right")
        wait_for(lambda: not self.read("document.getElementById('PopupMenu1').hidden"), "the menu")
        self.assertEqual(self.focused(), "C1")
        self.browser.screenshot(ARTEFACTS / "menu.png")
        self.click("Flamme1")
        self.assertEqual(self.message(), "sbagliato")
        self.close_message()
        self.assertTrue(self.read("document.getElementById('PopupMenu1').hidden"))

    @needs("keys")
    def test_menu_from_the_keyboard(self):
        # The menu key or Shift+F10 opens the menu of the focused label at its first word;
        # the arrows go round the words; Esc or Tab closes it with no verdict, the focus
        # back on the label; Enter answers with the current word.
        words = self.read("[...document.querySelectorAll('#PopupMenu1 [role=menuitem]')]"
                          ".map(item => item.id)")
        menu_shown = "!document.getElementById('PopupMenu1').hidden"
        for opener, closer in [
            (("ContextMenu", 93), ("Escape", 27)),
            (("F10", 121, "Shift"), ("Escape", 27)),
            (("ContextMenu", 93), ("Tab", 9)),
        ]:
            with self.subTest(opener=opener, closer=closer[0]):
                self.open_page()
                self.read("document.getElementById('LabelEa').focus()")
                self.key(*opener)
                wait_for(lambda: self.focused() == words[0], "the menu from the keyboard")
                self.assertTrue(self.read(menu_shown))
                for arrow, key_code, word in [("ArrowDown", 40, 1), ("ArrowUp", 38, 0),
                                              ("ArrowUp", 38, -1), ("ArrowDown", 40, 0)]:
                    self.key(arrow, key_code)
                    self.assertEqual(self.focused(), words[word], arrow)
                self.key(*closer)
                wait_for(lambda: self.focused() == "LabelEa", "the focus back on the label")
                self.assertFalse(self.read(menu_shown))
                self.assertFalse(self.box_open("message-box"))
                # Again, and a word answers.
                self.key(*opener)
                wait_for(lambda: self.focused() == words[0], "the menu again")
                for _ in range(words.index("Flamme1")):
                    self.key("ArrowDown", 40)
                self.browser.enter()
                self.assertEqual(self.message(), "sbagliato")
                self.assertFalse(self.read(menu_shown))
                self.close_message(by="Enter")
                self.assertEqual(self.focused(), "LabelEa")

    @needs("keys")
    def test_selector_from_the_keyboard(self):
        # Alt+Down opens the list at its first term, the arrows move in it, Enter takes the
        # term, Esc closes it and takes none; with the list closed, an arrow takes the next
        # term at once. The focus stays in the field.
        field = "document.getElementById('ComboBox1')"
        current = f"{field}.getAttribute('aria-expanded') === 'true' ? " \
                  f"{field}.getAttribute('aria-activedescendant') : null"
        unchosen = self.read(f"{field}.value")
        for name, keys, chosen in [
            ("Alt+Down, Down, Enter", [(("ArrowDown", 40, "Alt"), 0), (("ArrowDown", 40), 1),
                                       (("Enter", 13), None)], 1),
            ("Alt+Down, Down, Up, Esc", [(("ArrowDown", 40, "Alt"), 0), (("ArrowDown", 40), 1),
                                         (("ArrowUp", 38), 0), (("Escape", 27), None)], None),
            ("Down", [(("ArrowDown", 40), None)], 0),
        ]:
            with self.subTest(name):
                self.open_page()
                self.assertEqual(self.focused(), "ComboBox1")
                for key, highlighted in keys:
                    self.key(*key)
                    self.assertEqual(self.read(current),
                                     None if highlighted is None
                                     else f"ComboBox1-option-{highlighted}", key)
                self.assertTrue(self.read("document.getElementById('ComboBox1-list').hidden"))
                self.assertEqual(self.focused(), "ComboBox1")
                self.assertEqual(self.read(f"{field}.value"),
                                 unchosen if chosen is None else TERMS[chosen])
                self.assertEqual([self.label_text(label) for label in LABELS],
                                 [TERMS[i] if i == chosen else "" for i in range(len(LABELS))])

    @needs("keys")
    def test_tab_order(self):
        # Tab visits the window's controls in the form's order, passing the disabled ones
        # by; Shift+Tab comes back the same way.
        order = [stop.text for stop in ElementTree.parse(FORM).iter("tabstop")]
        for name, start, disabled in [
            ("at the start", lambda: None, {"cdmStop"}),
            ("in the quiz", lambda: self.click("cdmPlay"), {"ComboBox1", "cdmPlay"}),
        ]:
            with self.subTest(name):
                self.open_page()
                start()
                stops = [ident for ident in order if ident not in disabled]
                self.read(f"document.getElementById('{stops[0]}').focus()")
                for before, after in zip(stops, stops[1:]):
                    self.key("Tab", 9)
                    self.assertEqual(self.focused(), after, f"Tab from {before}")
                for before, after in zip(stops[::-1], stops[-2::-1]):
                    self.key("Tab", 9, "Shift")
                    self.assertEqual(self.focused(), after, f"Shift+Tab from {before}")

    def test_browsing(self):
        self.click("ComboBox1-button")
        wait_for(lambda: not self.read("document.getElementById('ComboBox1-list').hidden"),
                 "the list")
        self.click("ComboBox1-option-1")
        self.assertEqual(self.label_text("LabelEv"), "Unità")
        self.assertEqual(self.read("document.getElementById('ComboBox1').value"), "Unità")
        # The next term clears the one before; an edited field is written as it reads.
        self.click("ComboBox1-button")
        self.click("ComboBox1-option-4")
        self.assertEqual(self.label_text("LabelEv"), "")
        self.assertEqual(self.read("document.getElementById('LabelEv').getAttribute('aria-label')"),
                         "Etichetta blu 2 di 5, in alto al centro")
        self.assertEqual(self.label_text("LabelFl"), "Somma o totale")
        self.browser.type("!")
        self.assertEqual(self.label_text("LabelFl"), "Somma o totale!")

    def test_quiz(self):
        self.click("cdmPlay")
        self.assertEqual(self.focused(), "LabelCo")
        states = "['ComboBox1', 'cdmPlay', 'cdmStop'].map(i => document.getElementById(i).disabled)"
        self.assertEqual(self.read(states), [True, True, False])
        for label, term in zip(LABELS[:-1], TERMS[:-1]):
            self.assertEqual(self.answer(label, term), "Esatto")
        # The fifth right answer: its verdict, then the report.
        self.click(LABELS[-1])
        wait_for(lambda: self.box_open("input-box"), "the input box")
        self.browser.type(TERMS[-1])
        self.browser.enter()
        self.assertEqual(self.message(), "Esatto")
        self.close_message()
        self.assertEqual(self.message(), "hai dato 5 risposte esatte su 5 ")
        self.browser.screenshot(ARTEFACTS / "report.png")
        self.close_message()
        self.assertEqual(self.read(states), [False, False, True])
        self.assertEqual([self.label_text(label) for label in LABELS], TERMS)

    def test_credits(self):
        self.click("Button1")
        wait_for(lambda: self.box_open("Form1"), "the credits window")
        self.assertEqual(self.focused(), "Memo1")
        self.browser.screenshot(ARTEFACTS / "credits.png")
        self.click("Form1-Button1")
        wait_for(lambda: not self.box_open("Form1"), "the credits window to close")


class TeachersLanguage(PageCase):
    """Why the page is silent, on the console, in the browser's language: a browser without
    speech, asked for the voice."""

    SILENT = """(() => {
      Object.defineProperty(navigator, "languages", { get: () => LANGUAGES });
      delete window.speechSynthesis;
      window.dimerelloWarned = [];
      const warn = console.warn;
      console.warn = (...said) => { window.dimerelloWarned.push(said.join(" ")); warn(...said); };
    })()"""

    @needs("new-document-script")
    def test_console(self):
        for languages, said in [
            (["it-IT", "en"], "Dimerello: questo browser non ha la sintesi vocale, quindi il "
                              "programma resta muto. Ce l'hanno Chrome, Edge, Firefox e "
                              "Safari aggiornati."),
            (["de-DE", "en-GB"], "Dimerello: this browser has no speech, so the program "
                                 "stays silent. A recent Chrome, Edge, Firefox or Safari has "
                                 "it."),
        ]:
            with self.subTest(languages=languages):
                script = self.browser.add_script_on_new_document(
                    self.SILENT.replace("LANGUAGES", json.dumps(languages)))
                try:
                    self.browser.open(self.server.url + "index.html?voce")
                    wait_for(lambda: self.read("window.dimerelloWarned.length"), "a word")
                    self.assertEqual(self.read("window.dimerelloWarned"), [said])
                finally:
                    self.browser.remove_script_on_new_document(script)


if __name__ == "__main__":
    ARTEFACTS.mkdir(parents=True, exist_ok=True)
    unittest.main(argv=[sys.argv[0]] + sys.argv[4:], verbosity=2)
