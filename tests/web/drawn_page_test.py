#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""The page that the browser draws with its own elements, driven as a learner drives it, by
the mouse and the keys, in one engine (chromium, firefox or webkit): the rules' module
answers through the page's boxes, the labels, the selector, the menu, the quiz's controls
and the credits window, all under the page's Content-Security-Policy, with no error and
no policy violation.
Usage: drawn_page_test.py ENGINE PAGE_DIR ARTEFACTS_DIR [unittest arguments...]
"""
import importlib
import json
import pathlib
import sys
import unittest

from browser import Server, wait_for

ENGINE = sys.argv[1]
Browser = importlib.import_module(ENGINE).Browser
PAGE, ARTEFACTS = (pathlib.Path(a).resolve() for a in sys.argv[2:4])
TERMS = ["Decina", "Unità", "1 Addendo", "2 Addendo", "Somma o totale"]
LABELS = ["LabelCo", "LabelEv", "LabelEa", "LabelEs", "LabelFl"]
# What went wrong in the page, kept where the tests read it.
WATCH = """(() => {
  window.dimerelloFaults = [];
  const keep = what => window.dimerelloFaults.push(what);
  addEventListener("error", event => keep(`error: ${event.message}`));
  addEventListener("unhandledrejection", event => keep(`rejected: ${event.reason}`));
  document.addEventListener("securitypolicyviolation", event =>
    keep(`policy: ${event.violatedDirective} ${event.blockedURI}`));
  document.addEventListener("dimerello-failed", event => keep(`failed: ${event.detail}`));
})()"""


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
        self.browser.open(self.server.url + "index.html")
        if "new-document-script" not in Browser.can:
            self.browser.evaluate(WATCH)
        wait_for(lambda: self.read("document.getElementById('ComboBox1-list').children.length")
                 == len(TERMS), "the selector's list, from the rules")

    def tearDown(self):
        faults = self.read("window.dimerelloFaults")
        self.assertEqual(faults, [], "the page reported faults")

    def key(self, key, key_code):
        """A key of the keyboard's own, where the engine's driver sends one."""
        if not hasattr(self.browser, "key"):
            self.skipTest(f"{ENGINE}'s driver cannot: key")
        self.browser.key(key, code=key, key_code=key_code)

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

    def close_message(self):
        """Clicks OK: the box closes, or shows the message that follows at once."""
        # The text is written anew for each message, even the same one twice.
        text = "document.getElementById('message-box-text').firstChild"
        shown = self.read(f"{text}.textContent")
        self.read(f"{text}.dimerelloSeen = true")
        self.browser.click(*self.centre_of("#message-box button[value=ok]"))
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
        # Esc and the caption's close button answer as Cancel: the empty default text.
        for close in ("Escape", "button"):
            with self.subTest(close=close):
                self.click("LabelEv")
                wait_for(lambda: self.box_open("input-box"), "the input box")
                self.browser.type("Unità")
                if close == "Escape":
                    self.key("Escape", 27)
                else:
                    self.browser.click(*self.centre_of("#input-box .close"))
                self.assertEqual(self.message(), " Hai sbagliato, riprova")
                self.close_message()
        self.assertEqual(self.read("document.getElementById('input-box-field').maxLength"), 255)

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

    def test_menu_from_the_keyboard(self):
        # The menu key, and Esc: no verdict, the focus back on the label.
        self.read("document.getElementById('LabelCo').focus()")
        self.key("ContextMenu", 93)
        wait_for(lambda: self.focused() == "C1", "the menu from the keyboard")
        self.key("Escape", 27)
        wait_for(lambda: self.focused() == "LabelCo", "the focus back on the label")
        self.assertFalse(self.box_open("message-box"))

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

    def test_console(self):
        if "new-document-script" not in Browser.can:
            self.skipTest(f"{ENGINE}'s driver cannot: new-document-script")
        for languages, said in [
            (["it-IT", "en"], "Dimerello: questo browser non sa parlare, quindi il programma "
                              "resta muto."),
            (["de-DE", "en-GB"], "Dimerello: this browser has no speech, so the program "
                                 "stays silent."),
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
