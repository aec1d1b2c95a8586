#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Drives the web page of Dimerello in a browser as a learner would: the mouse, a finger and
the keys, on the page served from 127.0.0.1, and judges from screenshots, from the windows
that the page draws with the browser's own elements and from what the page gives screen
readers, with no error and no breach of its Content-Security-Policy. The same paths run in
each engine, as far as its driver can go: chromium, firefox or webkit (WebKitGTK).

Usage: test_page.py ENGINE SITE_DIR OTHER_SITE_DIR ARTEFACTS_DIR [unittest arguments...]
(OTHER_SITE_DIR holds another build's page, which replaces this one on the server in the
update tests.) With DIMERELLO_WEB_SERVER=apache or nginx, the page is served as a school
serves it, by a private instance of that server with the sample settings of
packaging/web/server/, but in the update tests, which need the tests' own server.
"""
import importlib
import json
import math
import os
import pathlib
import re
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

from browser import WATCH_FAULTS as WATCH, BrowserCrashed, Server, wait_for
import web_servers

ENGINE = sys.argv[1]
Browser = importlib.import_module(ENGINE).Browser
SITE, OTHER_SITE, ARTEFACTS = (pathlib.Path(a).resolve() for a in sys.argv[2:5])
BLUE, YELLOW = (0, 84, 227), (255, 255, 0)
# The exercise window's client area and its labels, in CSS pixels (the desktop's at 96 dpi),
# from the form.
EXERCISE = (607, 393)
LABELS = {  # term: (x, y, width, height)
    "Decina": (8, 152, 89, 13),
    "Unità": (112, 144, 81, 13),
    "1 Addendo": (192, 200, 97, 13),
    "2 Addendo": (192, 256, 105, 13),
    "Somma o totale": (128, 352, 89, 13),
}
SERVED_BY = os.environ.get("DIMERELLO_WEB_SERVER")
BUTTONS = {"Nuovo": (233, 2, 81, 24), "Stop": (314, 2, 75, 24), "Chiudi": (389, 2, 59, 24),
           "Informazioni": (448, 2, 153, 24)}

# The windows shown: where each stands, its caption, what it tells screen readers. A
# window is the exercise's <section>, an open <dialog> (the credits, the boxes) or the open
# menu (no caption); those in the browser's top layer stand over the others, the modal
# boxes over all.
WINDOWS = """(() => {
  if (!document.getElementById("notice").hidden)
    return [];
  const shown = e => e.getClientRects().length > 0;
  const rect = e => (b => [b.x, b.y, b.width, b.height])(e.getBoundingClientRect());
  const described = e => (e.getAttribute("aria-describedby") || "").split(" ").filter(Boolean)
    .map(id => document.getElementById(id)?.textContent ?? "").join(" ") || null;
  return [...document.querySelectorAll("section.window, dialog.window[open], [role=menu]")]
    .filter(shown)
    .map(w => {
      const client = w.querySelector(".client, .box-client") || w;
      const [left, top] = rect(client);
      const caption = w.querySelector(".caption");
      return {
        title: caption ? caption.textContent : null,
        frame: rect(w),
        client: rect(client),
        icon: !!(caption && caption.querySelector("img")),
        zIndex: w.matches(":modal") ? 2 : w.matches("dialog") ? 1 : 0,
        texts: [...client.querySelectorAll(
            "button, input, textarea, p, label, .label, [role=menuitem]")]
          .filter(shown)
          .map(e => ({ tag: e.tagName.toLowerCase(),
                       text: e.getAttribute("aria-label") ??
                             (e.matches("input, textarea") ? e.value : e.textContent),
                       description: described(e),
                       box: (([x, y, width, height]) => [x - left, y - top, width, height])(
                         rect(e)) })),
      };
    });
})()"""

# The page's own colour, which no shown window lets through.
PAGE_COLOUR = (216, 221, 227)


def page_server(site):
    """A server of the page in site, on 127.0.0.1 until stopped."""
    return web_servers.SERVERS[SERVED_BY](site) if SERVED_BY else Server(site)


def needs(*abilities):
    """Runs a test, or a class of them, only in the engines whose driver can do all of it."""
    missing = set(abilities) - Browser.can
    return unittest.skipIf(missing, f"{ENGINE}'s driver cannot: {', '.join(sorted(missing))}")


class _Held:
    """A test's result held back, call by call, to be passed on or dropped."""

    failfast = False

    def __init__(self):
        self.calls = []
        self.crash = None

    def __getattr__(self, name):
        if not name.startswith(("start", "stop", "add")):
            raise AttributeError(name)

        def held(*arguments):
            self.calls.append((name, arguments))
            for error in arguments[1:]:
                if isinstance(error, tuple) and isinstance(error[1], BrowserCrashed):
                    self.crash = self.crash or error[1]
        return held

    def pass_on(self, result):
        for name, arguments in self.calls:
            call = getattr(result, name, None)
            if call:
                call(*arguments)


def read(browser, expression):
    """A script's value, as a list of one, or None while the page is being replaced:
    WebKitGTK's driver can then fail to read a script's result."""
    try:
        return [browser.evaluate(expression)]
    except (RuntimeError, OSError) as error:
        if "Could not parse script result" not in str(error):
            raise
        return None


class AgainAfterACrash(unittest.TestCase):
    """A test during which the browser itself crashed runs once more, in a new browser, and
    says so; a second crash fails it. A crash is the browser's fault, not the page's, but a
    fault of the page under it would show in the second run as in any other."""

    def run(self, result=None):
        if result is None:
            return super().run(result)
        first = _Held()
        super().run(first)
        if not first.crash:
            first.pass_on(result)
            return result
        print(f"\n  {self.id().rsplit('.', 1)[1]}: the browser crashed ({first.crash}); "
              "the test runs again in a new one", file=sys.stderr)
        # A class's own browser (PageTest's) went with the crash.
        if hasattr(type(self), "browser"):
            type(self).tearDownClass()
            type(self).setUpClass()
        return super().run(result)




class PageTest(AgainAfterACrash):
    """One browser for the class, a fresh page load for each test, which ends with no fault
    in the page."""

    width, height, ratio, mobile = 1024, 768, 1, False
    # What the page's address asks for after the folder ("?voce").
    query = ""

    @classmethod
    def setUpClass(cls):
        cls.server = page_server(SITE)
        cls.browser = Browser()
        if "new-document-script" in Browser.can:
            cls.browser.add_script_on_new_document(WATCH)

    @classmethod
    def tearDownClass(cls):
        cls.browser.close()
        cls.server.stop()

    def setUp(self):
        self.browser.screen(self.width, self.height, self.ratio, self.mobile)
        self.browser.open(self.server.url + self.query)
        self.exercise = self.wait_placed()
        # And the rules running, which give the selector the focus as they start: a focus
        # that a test moves before that is taken back (the window is placed before).
        wait_for(lambda: (read(self.browser, "performance.getEntriesByName("
                               "'dimerello-started').length > 0") or [False])[0],
                 "the exercise started")
        # Where the driver cannot watch the page from its start, from now on.
        if "new-document-script" not in Browser.can:
            self.browser.evaluate(WATCH)

    def tearDown(self):
        faults = (read(self.browser, "window.dimerelloFaults") or [None])[0]
        self.assertFalse(faults, "the page reported faults")

    def wait_placed(self):
        """Waits for the exercise window in the middle of the page, where the program puts
        it once it knows its frame (WebKitGTK shows it a little lower first)."""
        def placed():
            window = self.window("Dimerello")
            page = (read(self.browser, "[innerWidth, innerHeight]") or [None])[0]
            return window if window and page and all(
                abs(window["frame"][i] + window["frame"][i + 2] / 2 - page[i] / 2) <= 1
                for i in (0, 1)) else None
        return wait_for(placed, "the exercise window in the middle of the page")

    def shot(self, name):
        return self.browser.screenshot(ARTEFACTS / f"{type(self).__name__}-{name}.png")

    def voice_note(self):
        """The note below the window that tells the teacher why the voice is silent: its
        text, or None while it is hidden."""
        return self.browser.evaluate(
            "(note => note.hidden ? null : note.textContent)(document.getElementById('voice-note'))")

    def assert_note_in_sight(self):
        """The note on the screen, whole, below the window and clear of it."""
        note, frame, page = self.browser.evaluate("""[
          document.getElementById('voice-note'), document.getElementById('MainForm'),
        ].map(e => (b => [b.x, b.y, b.width, b.height])(e.getBoundingClientRect()))
         .concat([[visualViewport.width, visualViewport.height]])""")
        self.assertGreater(note[2] * note[3], 0)
        self.assertGreaterEqual(note[1], frame[1] + frame[3])
        self.assertGreaterEqual(note[0], 0)
        self.assertLessEqual(note[0] + note[2], page[0])
        self.assertLessEqual(note[1] + note[3], page[1])

    def windows(self):
        """The windows shown; none while the page is being replaced (as right after it is
        opened, where WebKitGTK's driver was seen to fail to read a script's result)."""
        value = read(self.browser, WINDOWS)
        return (value[0] if value else None) or []

    def window(self, title):
        return next((w for w in self.windows() if w["title"] == title), None)

    def wait_for_window(self, title):
        return wait_for(lambda: self.window(title), f'the window "{title}"')

    def wait_for_text(self, text):
        """Waits for a message box that shows text, and returns it."""
        def showing():
            for window in self.windows():
                if any(t["text"] == text for t in window["texts"]):
                    return window
            return None
        try:
            return wait_for(showing, f'a window that shows "{text}"')
        except AssertionError as error:
            shown = [t["text"] for w in self.windows() for t in w["texts"] if t["text"]]
            raise AssertionError(f"{error}; the windows show {shown}") from None

    def assert_painted_whole(self, image=None):
        """Every shown window painted whole: no pixel of the page's own colour inside its
        frame (a window or a control that lets the page through), a device pixel in from
        its edges, which may blend."""
        image = image or self.shot("painted")
        r = image.width / self.browser.evaluate("innerWidth")
        for window in self.windows():
            x, y, width, height = window["frame"]
            inside = image.convert("RGB").crop((math.ceil(x * r) + 1, math.ceil(y * r) + 1,
                                                math.floor((x + width) * r) - 1,
                                                math.floor((y + height) * r) - 1))
            colours = dict((colour, count) for count, colour in inside.getcolors(1 << 24))
            self.assertNotIn(PAGE_COLOUR, colours,
                             f'"{window["title"]}" lets the page through')

    def wait_gone(self, title):
        wait_for(lambda: not self.window(title), f'the window "{title}" to close')

    def at(self, box, window=None):
        """The page point at the middle of a box of the exercise window's form."""
        x, y, width, height = box
        left, top = (window or self.exercise)["client"][:2]
        return left + x + width / 2, top + y + height / 2

    def label_text(self, term):
        """The term that the label of term shows a screen reader once written, or "" while
        it is named by its place, which its description always gives."""
        box = LABELS[term]
        window = self.window("Dimerello")
        for element in window["texts"]:
            if element["tag"] == "button" and element["box"][:2] == [box[0], box[1]]:
                return "" if element["text"] == element["description"] else element["text"]
        raise AssertionError(f"no button for the label of {term}")

    def answer(self, term, typed, verdict):
        self.browser.click(*self.at(LABELS[term]))
        self.wait_for_window("Rifletti")
        self.browser.type(typed)
        self.browser.enter()
        self.wait_for_text(verdict)
        self.browser.enter()
        self.wait_gone("Rifletti")
        self.wait_text_gone(verdict)

    def play_quiz_to_report(self):
        """A new quiz, each label answered right: the fifth right answer ends it with the
        report, which is left open."""
        self.browser.click(*self.at(BUTTONS["Nuovo"]))
        *first, last = LABELS
        for term in first:
            self.answer(term, term, "Esatto")
        self.browser.click(*self.at(LABELS[last]))
        self.wait_for_window("Rifletti")
        self.browser.type(last)
        self.browser.enter()
        self.wait_for_text("Esatto")
        self.browser.enter()
        self.wait_for_text("hai dato 5 risposte esatte su 5 ")

    def wait_text_gone(self, text):
        wait_for(lambda: not any(any(t["text"] == text for t in w["texts"])
                                 for w in self.windows()), f'"{text}" to close')


class WholeAndSharp(PageTest):
    """At 1:1 on a 1024 x 768 screen, at the device's pixel ratio."""

    def check_window(self):
        window = self.exercise
        x, y, width, height = window["frame"]
        self.assertGreaterEqual(x, 0)
        self.assertGreaterEqual(y, 0)
        self.assertLessEqual(x + width, self.width)
        self.assertLessEqual(y + height, self.height)
        # At a fractional ratio, the window's device pixels round either way.
        for seen, logical in zip(window["client"][2:], EXERCISE):
            self.assertLessEqual(abs(seen - logical) * self.ratio, 0.5, (seen, logical))
        # Caption only: no logo, and the window is centred in the page.
        self.assertFalse(window["icon"])
        self.assertLessEqual(abs((x + width / 2) - self.width / 2), 1)
        image = self.shot("window")
        self.assert_painted_whole(image)
        # The first label's blue ends at its edges, to the device pixel. Where the window's
        # size is no whole number of device pixels (607 x 393 at 1.5), Firefox scales the
        # picture that much: the edge's pixel takes a few hundredths of its neighbour.
        r = self.ratio
        left0, top0 = window["client"][0] * r, window["client"][1] * r
        lx, ly, lw, lh = LABELS["Decina"]
        left, top, right, bottom = left0 + lx * r, top0 + ly * r, left0 + (lx + lw) * r, \
            top0 + (ly + lh) * r
        for px, py, colour in ((math.ceil(left), math.ceil(top) + 1, BLUE),
                               (math.floor(left) - 1, math.ceil(top) + 1, YELLOW),
                               (math.ceil(left) + 1, math.floor(top) - 1, YELLOW),
                               (math.floor(right) - 1, math.floor(bottom) - 1, BLUE),
                               (math.ceil(right), math.floor(bottom) - 1, YELLOW),
                               (math.floor(right) - 1, math.ceil(bottom), YELLOW)):
            seen = image.getpixel((px, py))
            self.assertLessEqual(max(abs(a - b) for a, b in zip(seen, colour)), 20,
                                 f"at {px},{py}: {seen} for {colour}")

    def test_window(self):
        self.check_window()


@needs("ratios")
class WholeAndSharpAtOneAndAHalf(WholeAndSharp):
    ratio = 1.5


@needs("ratios")
class WholeAndSharpAtTwo(WholeAndSharp):
    ratio = 2


@needs("ratios")
class WholeAndSharpAtThree(WholeAndSharp):
    ratio = 3


class Answering(PageTest):
    def test_typed_answers(self):
        self.browser.click(*self.at(LABELS["Decina"]))
        box = self.wait_for_window("Rifletti")
        # Over the exercise, and in front of it.
        self.assertGreater(box["zIndex"], self.window("Dimerello")["zIndex"])
        self.browser.type("Decina")
        self.assert_painted_whole(self.shot("input-box"))
        self.browser.enter()
        self.wait_for_text("Esatto")
        self.assert_painted_whole(self.shot("esatto"))
        self.browser.enter()
        wait_for(lambda: self.label_text("Decina") == "Decina", "the label written")

        self.answer("Unità", "Decina", " Hai sbagliato, riprova")
        self.assertEqual(self.label_text("Unità"), "")

    def test_accented_letters(self):
        # From a key of its own (an Italian keyboard), from an on-screen keyboard, and
        # composed from a dead key (an international one).
        ways = {"key": lambda: self.browser.type("Unità")}
        if "input-method" in Browser.can:
            ways["on-screen"] = lambda: (self.browser.type("Unit"), self.browser.insert_text("à"))
            ways["composed"] = lambda: (self.browser.type("Unit"), self.browser.compose("`"),
                                        self.browser.insert_text("à"))
        for name, typing in ways.items():
            with self.subTest(name):
                self.browser.click(*self.at(LABELS["Unità"]))
                self.wait_for_window("Rifletti")
                typing()
                self.browser.enter()
                self.wait_for_text("Esatto")
                self.browser.enter()
                self.wait_gone("Rifletti")
                wait_for(lambda: self.label_text("Unità") == "Unità", "the label written")

    @needs("touch", "new-document-script")
    def test_field_focused_within_the_tap(self):
        # Safari on an iPad raises its keyboard only for a text element focused while the
        # learner's own tap is being delivered. Each focus the page gives is noted with the
        # event being delivered at the time (the page's own listeners are wrapped before its
        # script adds them).
        noted = self.browser.add_script_on_new_document("""
          window.focusedDuring = [];
          let delivering = null;
          const listeners = new WeakMap();
          const add = EventTarget.prototype.addEventListener;
          const remove = EventTarget.prototype.removeEventListener;
          EventTarget.prototype.addEventListener = function (kind, listener, options) {
            if (listener && !listeners.has(listener))
              listeners.set(listener, function (event) {
                const outer = delivering;
                delivering = event.type;
                try {
                  return typeof listener === "function" ? listener.call(this, event)
                                                        : listener.handleEvent(event);
                } finally {
                  delivering = outer;
                }
              });
            return add.call(this, kind, listeners.get(listener) || listener, options);
          };
          EventTarget.prototype.removeEventListener = function (kind, listener, options) {
            return remove.call(this, kind, listeners.get(listener) || listener, options);
          };
          const focus = HTMLElement.prototype.focus;
          HTMLElement.prototype.focus = function (...options) {
            focusedDuring.push([this.tagName, delivering]);
            return focus.apply(this, options);
          };""")
        try:
            self.browser.reload()
            self.exercise = self.wait_placed()
            focused = lambda: self.browser.evaluate(
                "focusedDuring.splice(0).filter(([tag]) => tag === 'INPUT')")
            focused()
            self.browser.touch(*self.at(LABELS["Decina"]))
            box = self.wait_for_window("Rifletti")
            opening = wait_for(focused, "the field's focus")
            print(f"\n  a tap on a label: the field is focused during {opening}",
                  file=sys.stderr)
            # The tap's click, which the browser delivers within the learner's own tap.
            self.assertIn(["INPUT", "click"], opening)
            # A tap on the field is the browser's own: it keeps the focus there.
            field = next(t for t in box["texts"] if t["tag"] == "input")
            self.browser.touch(*self.at(field["box"], box))
            wait_for(lambda: self.browser.evaluate("document.activeElement.id")
                     == "input-box-field", "the field focused after a tap on it")
            self.browser.type("Decina")
            self.browser.enter()
            self.wait_for_text("Esatto")
        finally:
            self.browser.remove_script_on_new_document(noted)

    def test_context_menu(self):
        for name in ("mouse", "touch") if "touch" in Browser.can else ("mouse",):
            with self.subTest(name):
                before = len(self.windows())
                x, y = self.at(LABELS["Decina"])
                opened = lambda: len(self.windows()) > before and self.windows()
                if name == "mouse":
                    self.browser.click(x, y, button="right")
                    wait_for(opened, "the context menu")
                else:
                    self.browser.touch(x, y, hold=opened)
                menu = next(w for w in self.windows() if w["title"] in (None, ""))
                self.shot("menu-" + name)
                # The first word of the list.
                left, top = menu["client"][:2]
                if name == "mouse":
                    self.browser.click(left + 20, top + 12)
                else:
                    self.browser.touch(left + 20, top + 12)
                self.wait_for_text("sbagliato")
                self.browser.enter()
                self.wait_text_gone("sbagliato")
                self.assertEqual(self.label_text("Decina"), "")


# How long the focus stays on a box that it opened before it moves on (ms), at least.
HEARD_MS = 100


class Announcements(PageTest):
    """What a screen reader hears as each box opens from the keyboard: the box takes the
    focus itself, named by its caption and described by its text, and then hands it on to
    its field, its text selected, or to its OK; nothing else takes the focus between, which
    would cut the screen reader off. (Opened by a tap or a click, the field takes it at
    once: Answering.)"""

    def watch_focus(self):
        """From now on, notes each element that takes the focus, as a screen reader names
        it: its name (its labels' texts), its description."""
        self.browser.evaluate("""(() => {
          window.focusTaken = [];
          if (window.focusWatched)
            return;
          const texts = (e, attribute) => (e.getAttribute(attribute) || "").split(" ")
            .filter(Boolean).map(id => document.getElementById(id).textContent).join(" ");
          document.addEventListener("focusin", ({ target: e }) => focusTaken.push({
            id: e.id, tag: e.tagName.toLowerCase(),
            name: e.getAttribute("aria-label") || texts(e, "aria-labelledby") ||
              [...(e.labels || [])].map(l => l.textContent).join(" ") || e.textContent,
            description: texts(e, "aria-describedby"),
            selected: e.select ? [e.selectionStart, e.selectionEnd, e.value.length] : null,
            at: performance.now(),
          }), true);
          window.focusWatched = true;
        })()""")

    def focus_taken(self, *expected):
        """Waits for the focus to have ended on the last of the elements expected (id,
        name, description), having gone to each of them in this order and to nothing else
        between (before them, it may pass where the browser first puts it in a box, or
        back where it was); returns what was noted of them."""
        if not self.browser.evaluate("document.hasFocus()"):
            self.skipTest(f"{ENGINE}'s page has no focus, so no focus events")
        seen = lambda t: (t["id"], t["name"], t["description"])
        taken = wait_for(lambda: (lambda t: t and seen(t[-1]) == expected[-1] and t)(
            self.browser.evaluate("focusTaken")), f"the focus on {expected[-1][0]}")
        tail = taken[-len(expected):]
        self.assertEqual([seen(t) for t in tail], list(expected),
                         f"the focus went to {[seen(t) for t in taken]}")
        # A screen reader drops what it was saying of an element that the focus leaves
        # within a frame or two (Orca beside Firefox did, below a tenth of a second).
        for held, after in zip(tail, tail[1:]):
            self.assertGreaterEqual(after["at"] - held["at"], HEARD_MS, held["id"])
        return tail

    def test_each_box_announced(self):
        asked = [("input-box", "Rifletti", ""),
                 ("input-box-field", "Scrivi che cosa indica!", "")]
        wrong = [("message-box", "Dimerello", " Hai sbagliato, riprova"), ("", "OK", "")]
        place = "Etichetta blu 1 di 5, in alto a sinistra"
        self.browser.evaluate('document.getElementById("LabelCo").focus()')
        self.watch_focus()
        self.browser.enter()
        box, field = self.focus_taken(*asked)
        self.assertEqual(field["selected"], [0, 0, 0])
        self.watch_focus()
        self.browser.type("Unità")
        self.browser.enter()
        box, ok = self.focus_taken(*wrong)
        self.assertEqual(ok["tag"], "button")
        self.watch_focus()
        self.browser.enter()
        self.wait_text_gone(" Hai sbagliato, riprova")
        self.focus_taken(("LabelCo", place, place))
        # The same verdict again is heard again: the box takes the focus anew.
        self.watch_focus()
        self.browser.enter()
        self.focus_taken(*asked)
        self.watch_focus()
        self.browser.type("Unità")
        self.browser.enter()
        self.focus_taken(*wrong)
        self.browser.enter()
        self.wait_text_gone(" Hai sbagliato, riprova")


@needs("touch-cancel")
class CancelledTouch(PageTest):
    """The system takes a touch over (a swipe from the screen's edge, a call, a palm it
    rejects) and the browser cancels it: the touch does nothing, and the next tap answers."""

    def menu(self):
        return next((w for w in self.windows() if w["title"] in (None, "")), None)

    def tap_answers(self, term="Unità"):
        self.browser.touch(*self.at(LABELS[term]))
        self.wait_for_window("Rifletti")
        self.assertIsNone(self.menu())
        self.browser.type(term)
        self.browser.enter()
        self.wait_for_text("Esatto")
        self.browser.enter()
        self.wait_gone("Rifletti")
        wait_for(lambda: self.label_text(term) == term, "the label written")

    def test_on_a_label(self):
        self.browser.cancel_touch(*self.at(LABELS["Decina"]))
        self.tap_answers()
        self.assertEqual(self.label_text("Decina"), "")

    def test_after_a_long_press(self):
        self.browser.cancel_touch(*self.at(LABELS["Decina"]), hold=self.menu)
        wait_for(lambda: not self.menu(), "the menu to close")
        self.tap_answers()

    def test_on_the_menu(self):
        self.browser.click(*self.at(LABELS["Decina"]), button="right")
        left, top = wait_for(self.menu, "the context menu")["client"][:2]
        self.browser.cancel_touch(left + 20, top + 12)
        wait_for(lambda: not self.menu(), "the menu to close")
        self.tap_answers()
        self.assertEqual(self.label_text("Decina"), "")

    def test_on_chiudi(self):
        self.browser.cancel_touch(*self.at(BUTTONS["Chiudi"]))
        # The exercise goes on.
        self.tap_answers()
        self.assertTrue(self.browser.evaluate('document.getElementById("ended").hidden'))

    def test_on_a_box_button(self):
        self.browser.click(*self.at(LABELS["Decina"]))
        box = self.wait_for_window("Rifletti")
        cancel = next(t for t in box["texts"] if t["tag"] == "button" and t["text"] == "Cancel")
        self.browser.cancel_touch(*self.at(cancel["box"], box))
        # The box is still open: a tap on its field and the answer finish it.
        field = next(t for t in box["texts"] if t["tag"] == "input")
        self.browser.touch(*self.at(field["box"], box))
        self.browser.type("Decina")
        self.browser.enter()
        self.wait_for_text("Esatto")
        self.browser.enter()
        self.wait_gone("Rifletti")
        wait_for(lambda: self.label_text("Decina") == "Decina", "the label written")

    def test_in_the_input_box(self):
        self.browser.click(*self.at(LABELS["Decina"]))
        box = self.wait_for_window("Rifletti")
        x, y, width, height = box["client"]
        self.browser.cancel_touch(x + width / 2, y + height / 2)
        self.browser.type("Decina")
        self.browser.enter()
        self.wait_for_text("Esatto")
        self.browser.enter()
        self.wait_gone("Rifletti")
        self.tap_answers()


class Quiz(PageTest):
    def test_whole_quiz(self):
        self.play_quiz_to_report()
        self.assert_painted_whole(self.shot("report"))
        self.browser.enter()


# Every text that the page asks the browser to say, with the language and the voice asked for
# and when (the page's clock, in ms); and when the learner last lifted a finger or a button.
SPEECH_SPY = """
  window.dimerelloSaid = [];
  window.dimerelloTapped = null;
  window.addEventListener("pointerup", () => { dimerelloTapped = performance.now(); },
                          {capture: true});
  if (window.speechSynthesis) {
    const speak = speechSynthesis.speak.bind(speechSynthesis);
    speechSynthesis.speak = utterance => {
      dimerelloSaid.push({ text: utterance.text, lang: utterance.lang,
                           voice: utterance.voice && utterance.voice.name,
                           at: performance.now(), tapped: dimerelloTapped });
      speak(utterance);
    };
  }
"""
# What a child who cannot read waits for the voice after a tap, at most (ms).
AT_ONCE_MS = 1000
SPEECH_SERVICE = pathlib.Path(__file__).resolve().parent.parent / "speech_service.sh"


@needs("new-document-script")
class Voice(PageTest):
    """?voce: the browser's speech, reaching a speech-dispatcher of the test's own with
    espeak-ng's voices, as a Linux desktop's browser does."""
    query = "?voce"

    @classmethod
    def setUpClass(cls):
        cls.speech_folder = tempfile.mkdtemp(prefix="dimerello-speech-")
        cls.speech = subprocess.Popen([SPEECH_SERVICE, cls.speech_folder])
        socket = pathlib.Path(cls.speech_folder, "socket")
        wait_for(socket.exists, "the speech service")
        os.environ["SPEECHD_ADDRESS"] = f"unix_socket:{socket}"
        try:
            super().setUpClass()
        finally:
            del os.environ["SPEECHD_ADDRESS"]

    @classmethod
    def tearDownClass(cls):
        super().tearDownClass()
        cls.speech.terminate()
        cls.speech.wait()
        shutil.rmtree(cls.speech_folder, ignore_errors=True)

    def setUp(self):
        self.spy = self.browser.add_script_on_new_document(SPEECH_SPY)
        super().setUp()

    def tearDown(self):
        self.browser.remove_script_on_new_document(self.spy)

    def said(self):
        return self.browser.evaluate("window.dimerelloSaid") or []

    def texts(self):
        return [one["text"] for one in self.said()]

    def wait_for_italian_voice(self):
        """The browser's voices, among them espeak-ng's Italian, come from the service a
        moment after the page has started; a text asked for before waits for them."""
        wait_for(lambda: self.browser.evaluate(
            "speechSynthesis.getVoices().some(v => v.lang.startsWith('it'))"),
            "the browser's Italian voice")

    def test_quiz_read_aloud(self):
        self.wait_for_italian_voice()
        # A browser speaks once the page has been touched: the instruction waits for it.
        self.assertEqual(self.texts(), [])
        self.browser.click(*self.at(BUTTONS["Nuovo"]))
        instruction = "Per iniziare clicca su un'etichetta blu"
        wait_for(lambda: self.texts() == [instruction], "the instruction at the first click")
        expected = [instruction]
        *first, last = LABELS
        for term in LABELS:
            self.browser.click(*self.at(LABELS[term]))
            self.wait_for_window("Rifletti")
            expected.append("Rifletti. Scrivi che cosa indica!")
            wait_for(lambda: self.texts() == expected, "the question said")
            self.browser.type(term)
            self.browser.enter()
            # The boxes' texts, said without the blanks at their ends.
            boxes = ["Esatto"] + (["hai dato 5 risposte esatte su 5 "] if term == last else [])
            for shown in boxes:
                self.wait_for_text(shown)
                expected.append(shown.strip())
                wait_for(lambda: self.texts() == expected, f'"{shown}" said, not {self.texts()}')
                self.browser.enter()
        for one in self.said():
            self.assertTrue(one["lang"].lower().startswith("it"), one)
            self.assertIn("ital", (one["voice"] or "").lower(), one)
        # Each text is asked for as soon as the tap that brings it: the instruction at the
        # first tap, the question as a label's box opens.
        first, question = self.said()[:2]
        waits = [one["at"] - one["tapped"] for one in (first, question)]
        print(f"\n{ENGINE}: the instruction asked for {waits[0]:.0f} ms after the "
              f"first tap, the question {waits[1]:.0f} ms after the tap on a label",
              file=sys.stderr)
        for wait, one in zip(waits, (first, question)):
            self.assertLess(wait, AT_ONCE_MS, one)
        # And on to the system's speech.
        log = pathlib.Path(self.speech_folder, "log", "speech-dispatcher.log")
        wait_for(lambda: "hai dato 5 risposte esatte su 5" in log.read_text(errors="replace"),
                 "the report at the speech service")
        # Nothing for the teacher to mend.
        self.assertIsNone(self.voice_note())

    def test_silent_without_voce(self):
        self.browser.open(self.server.url)
        self.wait_placed()
        self.wait_for_italian_voice()
        self.answer("Decina", "Decina", "Esatto")
        self.assertEqual(self.said(), [])


# Why ?voce stays silent, in English and in Italian: where the browser has no speech, and
# where it has no Italian voice (the tests' browsers are in one language or the other).
NO_SPEECH_EN = ("Dimerello: this browser has no speech, so the program stays silent. A recent "
                "Chrome, Edge, Firefox or Safari has it.")
NO_SPEECH_IT = ("Dimerello: questo browser non ha la sintesi vocale, quindi il programma resta "
                "muto. Ce l'hanno Chrome, Edge, Firefox e Safari aggiornati.")
NO_ITALIAN_VOICE = {
    "Dimerello: this browser has no Italian voice, and another language's would read the "
    "words wrong, so the program stays silent. An Italian voice can be added in the speech "
    "settings of the tablet or computer.",
    "Dimerello: questo browser non ha una voce italiana, e con la voce di un'altra lingua "
    "le parole verrebbero lette male, quindi il programma resta muto. Una voce italiana si "
    "aggiunge nelle impostazioni della sintesi vocale del tablet o del computer.",
}


class VoiceWithoutItalian(PageTest):
    """?voce where the browser has no Italian voice (WebKitGTK's are Flite's English ones):
    the page says nothing rather than read Italian with another language's voice."""
    query = "?voce"

    def test_silent(self):
        voices = wait_for(lambda: self.browser.evaluate(
            "speechSynthesis.getVoices().map(v => v.lang)"), "the browser's voices")
        if any(lang.lower().startswith("it") for lang in voices):
            self.skipTest(f"{ENGINE} has an Italian voice here")
        # Listened to from before the first touch, which is when a page may first speak.
        self.browser.evaluate(f"(() => {{ {SPEECH_SPY}; return true; }})()")
        self.assertIsNone(self.voice_note())
        self.browser.click(*self.at(BUTTONS["Nuovo"]))
        self.answer("Decina", "Decina", "Esatto")
        self.assertEqual(self.browser.evaluate("window.dimerelloSaid"), [])
        # The teacher, who has no console on a tablet, reads why below the window.
        self.assertIn(wait_for(self.voice_note, "the note on the voice"), NO_ITALIAN_VOICE)
        self.assert_note_in_sight()
        self.shot("note")


@needs("new-document-script")
class VoiceWithNoVoices(PageTest):
    """?voce in a browser that lists no voice at all, as a Linux desktop's Chromium does
    without a speech service: a while after the first tap, the teacher is told."""
    query = "?voce"

    def setUp(self):
        self.script = self.browser.add_script_on_new_document(
            "if (window.speechSynthesis) speechSynthesis.getVoices = () => [];")
        super().setUp()

    def tearDown(self):
        self.browser.remove_script_on_new_document(self.script)
        super().tearDown()

    def test_told(self):
        self.browser.click(*self.at(BUTTONS["Nuovo"]))
        self.assertIn(wait_for(self.voice_note, "the note on the voice"), NO_ITALIAN_VOICE)
        self.assert_note_in_sight()
        # The window has not moved under the finger.
        self.assertEqual(self.window("Dimerello")["frame"], self.exercise["frame"])
        self.shot("note")


@needs("phone")
class VoiceWithNoVoicesOnAPhone(VoiceWithNoVoices):
    """A phone's screen, reduced to show the whole window, shows the note whole below it."""
    width, height, ratio, mobile = 390, 844, 3, True


class TeachersLanguage(PageTest):
    """What the page tells the teacher on the browser's console is in the browser's
    language where the program has it: here, why ?voce stays silent in a browser without
    speech (an old tablet's, a kiosk's)."""
    query = "?voce"

    def setUp(self):
        pass

    @needs("new-document-script")
    def test_console_in_the_browsers_language(self):
        for languages, told in [
            (["it-IT", "it"], NO_SPEECH_IT),
            (["de-DE", "it"], NO_SPEECH_IT),
            (["en-GB", "it"], NO_SPEECH_EN),
            (["fr-FR"], NO_SPEECH_EN),
        ]:
            with self.subTest(languages[0]):
                script = self.browser.add_script_on_new_document(f"""
                  Object.defineProperty(navigator, "languages", {{ get: () => {languages} }});
                  Object.defineProperty(navigator, "language", {{ get: () => "{languages[0]}" }});
                  Object.defineProperty(window, "speechSynthesis", {{ value: undefined }});
                  window.dimerelloWarned = [];
                  const warn = console.warn;
                  console.warn = (...told) => {{ dimerelloWarned.push(told.join(" "));
                                                 warn(...told); }};""")
                try:
                    super().setUp()
                    # Other warnings, for developers, may go there too, in English.
                    ours = 'window.dimerelloWarned.filter(t => t.startsWith("Dimerello"))'
                    wait_for(lambda: self.browser.evaluate(ours), "the reason on the console")
                    self.assertEqual(self.browser.evaluate(ours), [told])
                    # And below the window, for a tablet's teacher.
                    self.assertEqual(self.voice_note(), told)
                    # The exercise itself stays Italian.
                    wait_for(lambda: any(t["text"].startswith("Per iniziare clicca su")
                                         for t in self.window("Dimerello")["texts"]),
                             "the instruction in Italian")
                finally:
                    self.browser.remove_script_on_new_document(script)


class Windows(PageTest):
    def test_credits_and_end(self):
        self.browser.click(*self.at(BUTTONS["Informazioni"]))
        credits = self.wait_for_window("Autore")
        self.assert_painted_whole(self.shot("credits"))
        close = next(t for t in credits["texts"] if t["tag"] == "button" and t["text"] == "Chiudi")
        self.browser.click(*self.at(close["box"], credits))
        self.wait_gone("Autore")

        self.browser.click(*self.at(BUTTONS["Chiudi"]))
        wait_for(lambda: self.browser.evaluate(
            '!document.getElementById("ended").hidden'), "the ended page")
        self.assertIn("L'esercizio è finito.", self.browser.evaluate("document.body.innerText"))
        self.shot("ended")
        # Ricomincia brings the exercise back.
        self.browser.evaluate('document.getElementById("again").click()')
        self.wait_for_window("Dimerello")


@needs("service-worker")
class Offline(PageTest):
    def test_second_visit_without_network(self):
        # A server of its own, to be stopped.
        server = page_server(SITE)
        try:
            self.browser.open(server.url)
            self.wait_for_window("Dimerello")
            wait_for(lambda: self.browser.evaluate(
                "navigator.serviceWorker.ready.then(r => !!r.active)"), "the service worker")
        finally:
            server.stop()
        self.browser.reload()
        self.wait_for_window("Dimerello")
        self.shot("offline")


@needs("phone")
class Phone(PageTest):
    """A phone held upright: the page is shown reduced, the window whole."""

    width, height, ratio, mobile = 390, 844, 3, True

    def test_whole_window(self):
        x, y, width, height = self.exercise["frame"]
        page = self.browser.evaluate("[innerWidth, innerHeight, visualViewport.scale]")
        self.assertGreaterEqual(x, 0)
        self.assertGreaterEqual(y, 0)
        self.assertLessEqual(x + width, page[0])
        self.assertLessEqual(y + height, page[1])
        self.assertLess(page[2], 1)
        image = self.shot("phone")
        self.assertEqual(image.size, (390 * 3, 844 * 3))
        # On the screen: a row through the picture is yellow inside, with the page's own
        # colour on both sides of the window.
        row = round((y + height / 2) / page[1] * image.height)
        yellow = [px for px in range(image.width) if image.getpixel((px, row)) == YELLOW]
        self.assertTrue(yellow)
        self.assertGreater(min(yellow), 0)
        self.assertLess(max(yellow), image.width - 1)


@needs("accessibility-tree")
class ScreenReader(PageTest):
    """What the page gives a screen reader: Chromium's accessibility tree."""

    def nodes(self):
        found = []
        for node in self.browser.page("Accessibility.getFullAXTree")["nodes"]:
            if not node.get("ignored"):
                found.append(tuple(node.get(key, {}).get("value", "")
                                   for key in ("role", "name", "description", "value")))
        return found

    def test_labels_buttons_and_messages(self):
        nodes = self.nodes()
        # An empty label is named by its place.
        for number in range(1, 6):
            self.assertTrue(any(role == "button" and name.startswith(f"Etichetta blu {number} di 5, ")
                                for role, name, description, _ in nodes), number)
        for name in BUTTONS:
            self.assertIn(("button", name, "", ""), nodes)
        self.assertIn("Elenco dei termini: sceglierne uno lo scrive nella sua etichetta",
                      [description for _, _, description, _ in nodes])

        self.browser.click(*self.at(LABELS["Decina"]))
        self.wait_for_window("Rifletti")
        self.browser.type("Decina")
        self.browser.enter()
        self.wait_for_text("Esatto")
        nodes = self.nodes()
        # The verdict, as text, and its button; and once the box, which is modal and keeps
        # the window from the screen reader while open, is closed, the label, now named
        # with its term.
        self.assertIn(("StaticText", "Esatto", "", ""), nodes)
        self.assertIn(("button", "OK", "", ""), nodes)
        self.browser.enter()
        wait_for(lambda: ("button", "Decina", "Etichetta blu 1 di 5, in alto a sinistra", "")
                 in self.nodes(), "the label named with its term")

    def test_boxes_named_by_caption_and_text(self):
        # A box is a dialog, named by its caption and, for a message, described by its text,
        # which a screen reader says as the box takes the focus.
        self.browser.click(*self.at(LABELS["Decina"]))
        self.wait_for_window("Rifletti")
        self.assertIn(("dialog", "Rifletti", "", ""), self.nodes())
        self.browser.type("Decina")
        self.browser.enter()
        self.wait_for_text("Esatto")
        nodes = self.nodes()
        self.assertIn(("dialog", "Dimerello", "Esatto", ""), nodes)
        # Nothing of the window under the modal box is read meanwhile.
        self.assertNotIn(("button", "Nuovo", "", ""), nodes)

    def test_typed_text_stays_text(self):
        # What the learner types reaches screen readers as the field's value: markup typed
        # into the input box is never run.
        typed = '<img src=x onerror="window.dimerelloRan=1">'
        self.browser.click(*self.at(LABELS["Decina"]))
        self.wait_for_window("Rifletti")
        self.browser.type(typed)
        wait_for(lambda: ("textbox", "Scrivi che cosa indica!", "", typed) in self.nodes(),
                 "the typed text as the field's value")
        self.browser.enter()
        self.wait_for_text(" Hai sbagliato, riprova")
        self.assertFalse(self.browser.evaluate("!!window.dimerelloRan"))

    def test_label_pressed_by_screen_reader(self):
        # A screen reader presses a label's button for the learner: the input box opens,
        # as for a click.
        self.browser.evaluate("""[...document.querySelectorAll("button[aria-describedby]")]
            .find(b => document.getElementById(b.getAttribute("aria-describedby"))
                         .textContent.startsWith("Etichetta blu 2 di 5"))
            .click()""")
        self.wait_for_window("Rifletti")
        self.browser.type("Unità")
        self.browser.enter()
        self.wait_for_text("Esatto")


# axe-core, the web's own accessibility checker, which Lighthouse runs too: its script,
# fetched from the npm registry by scripts/axe-core.sh (web-test.sh gives its path).
AXE = os.environ.get("DIMERELLO_AXE", "")
# Run through the driver, as the page's Content-Security-Policy lets no script in that is not
# one of its own files.
AXE_INJECT = """(() => {
  if (!window.axe) {
%s
  }
  return !!window.axe;
})()"""
AXE_RUN = """axe.run(document, { resultTypes: ["violations"] }).then(r => r.violations.map(
  v => ({ id: v.id, elements: v.nodes.map(n => n.html.slice(0, 160)) })))"""


class Checked(PageTest):
    """Each state a child meets, as axe-core judges it: no violation anywhere."""

    def setUp(self):
        super().setUp()
        self.found = {}
        # The controls reach screen readers once the first frame is out.
        wait_for(lambda: any(t["tag"] == "button" and t["text"] == "Nuovo"
                             for t in self.window("Dimerello")["texts"]),
                 "the controls given to screen readers")

    def check(self, state):
        self.assertTrue(AXE, "DIMERELLO_AXE names no axe-core script")
        source = pathlib.Path(AXE).read_text(encoding="utf-8")
        self.assertTrue(self.browser.evaluate(AXE_INJECT % source))
        violations = self.browser.evaluate(AXE_RUN)
        if violations:
            self.found[state] = violations

    def test_each_state(self):
        self.check("the exercise")
        self.browser.click(*self.at(LABELS["Unità"]), button="right")
        menu = wait_for(lambda: next((w for w in self.windows() if w["title"] in (None, "")),
                                     None), "the list of words")
        self.check("the list of words")
        left, top = menu["client"][:2]
        self.browser.click(left + 20, top + 12)
        self.wait_for_text("sbagliato")
        self.browser.enter()
        self.wait_text_gone("sbagliato")
        self.browser.click(*self.at(LABELS["Decina"]))
        self.wait_for_window("Rifletti")
        self.check("the input box")
        self.browser.type("Decina")
        self.browser.enter()
        self.wait_for_text("Esatto")
        self.check("a verdict")
        self.browser.enter()
        self.wait_gone("Rifletti")
        self.wait_text_gone("Esatto")
        self.check("an answered label")

        self.play_quiz_to_report()
        self.check("the report")
        self.browser.enter()
        self.wait_text_gone("hai dato 5 risposte esatte su 5 ")

        self.browser.click(*self.at(BUTTONS["Informazioni"]))
        credits = self.wait_for_window("Autore")
        self.check("the credits")
        close = next(t for t in credits["texts"] if t["tag"] == "button" and t["text"] == "Chiudi")
        self.browser.click(*self.at(close["box"], credits))
        self.wait_gone("Autore")

        self.browser.click(*self.at(BUTTONS["Chiudi"]))
        wait_for(lambda: self.browser.evaluate('!document.getElementById("ended").hidden'),
                 "the ended page")
        self.check("the ended page")
        findings = json.dumps(self.found, indent=1, ensure_ascii=False)
        (ARTEFACTS / "axe-core.json").write_text(findings, encoding="utf-8")
        self.assertEqual(self.found, {}, "axe-core's findings:\n" + findings)


def program_file(site):
    """The file name of the program that a build's page runs: the one that its index.html
    names, as the folder keeps the build before's too, for pages still loading it."""
    index = (pathlib.Path(site) / "index.html").read_text(encoding="utf-8")
    return re.search(r"dimerello-[0-9a-f]+\.wasm", index)[0]


def serve_copy(site, folder, age):
    """Puts a build's page in folder, as a server holds it: files last changed age seconds
    ago, which a browser keeps as fresh for a tenth of that where the server sends no
    Cache-Control."""
    shutil.rmtree(folder, ignore_errors=True)
    shutil.copytree(site, folder)
    changed = time.time() - age
    for file in pathlib.Path(folder).rglob("*"):
        os.utime(file, (changed, changed))


DAY = 24 * 3600
WHOLE = ("exercise", "other")

# What the page shows once a build is whole on the screen: the exercise, or the other build's
# (its window's caption says so); or that the page failed.
SHOWN = """(() => {
  const failed = document.getElementById("failed");
  if (!failed)
    return document.readyState === "complete" ? "failed" : null;
  if (!failed.hidden)
    return "failed";
  if (!document.getElementById("notice").hidden)
    return null;
  // A build is seen once its page has told its worker that it runs (a page left before
  // would leave its store needed for a minute): once its first frame is up, which a tab in
  // the background never draws.
  if (document.visibilityState === "visible" &&
      !performance.getEntriesByName("dimerello-kept").length)
    return null;
  const caption = document.getElementById("MainForm-caption").textContent;
  return caption === "Dimerello" ? "exercise" : "other";
})()"""

# Each store's name, whether it is whole, and the addresses of the programs that it holds.
STORES = """(async () => Promise.all((await caches.keys()).map(async name => {
  const cache = await caches.open(name);
  const keys = (await cache.keys()).map(r => r.url);
  return [name, keys.some(k => k.endsWith("/.dimerello-whole")),
          keys.filter(k => k.endsWith(".wasm"))];
})))()"""


# The program of the store that visits are answered from: the newest whole one.
NEWEST_WHOLE = """(async () => {
  let newest = null, last = 0;
  for (const name of await caches.keys()) {
    const cache = await caches.open(name);
    const marker = await cache.match(new URL(".dimerello-whole", location).href);
    const place = marker ? Number(await marker.text()) : 0;
    if (place > last) {
      last = place;
      newest = (await cache.keys()).map(r => r.url).find(url => url.endsWith(".wasm"));
    }
  }
  return newest;
})()"""


@needs("service-worker")
@unittest.skipIf(SERVED_BY, "the update tests change what the tests' own server sends")
class Visits(AgainAfterACrash):
    """A tablet that has opened the page, on a school's plain static server, as its network
    comes and goes."""

    def setUp(self):
        self.folder = pathlib.Path(tempfile.mkdtemp(prefix="dimerello-server-")) / "site"
        self.server = None
        self.browser = Browser()
        self.browser.screen(1024, 768)
        self.seen = []

    def tearDown(self):
        print(f"\n  {self.id().rsplit('.', 1)[1]}: {'; '.join(self.seen)}", file=sys.stderr)
        self.browser.close()
        if self.server:
            self.server.stop()
        shutil.rmtree(self.folder.parent)

    def visit(self, what, url=None):
        """Opens the page (or reloads it) and returns what it shows."""
        if url is None:
            self.browser.reload()
        else:
            self.browser.open(url)
        shown = wait_for(lambda: self.shown(), f"a program: {what}", 60)
        # A visit repeated until it shows something else is noted once.
        if not self.seen or self.seen[-1] != f"{what}: {shown}":
            self.seen.append(f"{what}: {shown}")
        return shown

    def read(self, expression):
        return read(self.browser, expression)

    def shown(self):
        """What the page shows, or None while it is being replaced."""
        value = self.read(SHOWN)
        return value[0] if value else None

    def kept(self):
        """The folder's stores, read once the page answers."""
        return wait_for(lambda: self.read(STORES), "the page to say what it keeps")[0]

    def wait_kept_whole(self, site, folder=""):
        """Waits until the build of site is whole in a store of its own, for the folder
        of the server's site."""
        wasm = self.server.url + folder + program_file(site)
        wait_for(lambda: any(whole and wasm in programs for _, whole, programs in self.kept()),
                 f"{site.name}'s build kept whole", 60)

    def programs_kept(self):
        """The programs of the stores that hold one, whole or not."""
        return sorted(p.rsplit("/", 1)[1] for _, _, programs in self.kept() for p in programs)

    def first_visit(self, path="", **options):
        """The older build, opened once online at path and kept."""
        serve_copy(SITE, self.folder, 2 * DAY)
        # Without it, a browser's own freshness reckoning could open the server's files
        # from its HTTP cache, offline too, and hide a page that lost its store.
        self.server = Server(self.folder, no_cache=True, **options)
        self.assertEqual(self.visit("first visit", self.server.url + path), "exercise")
        self.wait_kept_whole(SITE)

    def update(self):
        serve_copy(OTHER_SITE, self.folder, DAY)

    def test_offline_after_one_visit_online(self):
        self.first_visit()
        self.update()
        self.assertIn(self.visit("online after the update", self.server.url), WHOLE)
        self.server.stop()
        self.assertIn(self.visit("offline"), WHOLE)
        self.server.restart()
        self.assertIn(self.visit("online again"), WHOLE)
        # Once the newer build is whole in its store, every visit shows it, offline too.
        self.wait_kept_whole(OTHER_SITE)
        self.assertEqual(self.visit("online, the new build kept"), "other")
        self.server.stop()
        self.assertEqual(self.visit("offline, the new build kept"), "other")
        # The older build's store went once a page had started with the newer one.
        wait_for(lambda: self.programs_kept() == [program_file(OTHER_SITE)], "one store")

    def test_slow_server(self):
        # The new service worker takes the server seconds to send, on every visit.
        delay = 6
        self.first_visit(delays={"service-worker.js": delay})
        self.update()
        self.assertEqual(self.visit("online after the update", self.server.url), "exercise")
        # The kept program started without waiting for the server: a page that waited would
        # ask for it after the whole delay. Half of it leaves room for a busy machine, where
        # WebKitGTK alone took 1.7 s to get that far.
        asked = self.browser.evaluate("""performance.getEntriesByType("resource")
            .find(e => /dimerello-[0-9a-f]+\\.js$/.test(e.name)).startTime""")
        self.seen.append(f"program asked at {asked:.0f} ms")
        self.assertLess(asked, delay * 1000 / 2)
        # The newer build arrives beside the lesson, whole, and the next visit shows it,
        # offline too.
        self.wait_kept_whole(OTHER_SITE)
        self.server.stop()
        self.assertEqual(self.visit("offline"), "other")

    @needs("tabs")
    def test_two_tabs(self):
        self.first_visit()
        first = self.browser.tab()
        second = self.browser.new_tab()
        self.browser.screen(1024, 768)
        self.assertEqual(self.visit("second tab", self.server.url), "exercise")
        self.update()
        # The update reaches the first tab while the second still runs the older build.
        self.browser.use(first)
        self.assertIn(self.visit("first tab online"), WHOLE)
        self.wait_kept_whole(OTHER_SITE)
        self.server.stop()
        self.browser.use(second)
        self.assertEqual(self.visit("second tab offline"), "other")
        self.browser.use(first)
        self.assertEqual(self.visit("first tab offline"), "other")

    def test_two_folders_on_one_site(self):
        # A school's site with a folder per class, or one for a newer build being tried:
        # first with a build of each, then with the same build in both, one of them updated.
        shows = lambda build: "exercise" if build == SITE else "other"
        for builds in ((SITE, OTHER_SITE), (SITE, SITE)):
            with self.subTest(builds=[b.name for b in builds]):
                if self.server:
                    self.server.stop()
                site = self.folder / "scuola"
                folders = ("dimerello/", "dimerello-prova/")
                for name, build in zip(folders, builds):
                    serve_copy(build, site / name, 2 * DAY)
                # A new address each time, and with it a new origin with nothing kept.
                self.server = Server(site, no_cache=True)
                url = lambda name: self.server.url + name
                # Each folder opened, kept, and opened again from its store, so that its
                # worker tidies.
                for name, build in zip(folders, builds):
                    self.assertEqual(self.visit(f"{name} online", url(name)), shows(build))
                    self.wait_kept_whole(build, name)
                    self.assertEqual(self.visit(f"{name} kept"), shows(build))
                expected = dict(zip(folders, map(shows, builds)))
                if builds[0] == builds[1]:
                    updated = folders[0]
                    serve_copy(OTHER_SITE, site / updated, DAY)
                    self.visit(f"{updated} updated", url(updated))
                    self.wait_kept_whole(OTHER_SITE, updated)
                    self.assertEqual(self.visit(f"{updated} updated, kept"), "other")
                    expected[updated] = "other"
                self.server.stop()
                for name in folders:
                    self.assertEqual(self.visit(f"{name} offline", url(name)), expected[name])

    @needs("tabs")
    def test_page_that_never_answers(self):
        # A tab left open on the older build that answers no message, as a page of an
        # earlier version or one frozen in the background: the older store goes all the
        # same once the newer build runs in another tab.
        self.first_visit()
        first = self.browser.tab()
        self.assertEqual(self.visit("first tab online, from the store"), "exercise")
        self.browser.evaluate("(navigator.serviceWorker.onmessage = null, true)")
        second = self.browser.new_tab()
        self.browser.screen(1024, 768)
        self.update()
        self.assertIn(self.visit("second tab online", self.server.url), WHOLE)
        self.wait_kept_whole(OTHER_SITE)
        self.assertEqual(self.visit("second tab, the new build kept"), "other")
        wait_for(lambda: self.programs_kept() == [program_file(OTHER_SITE)],
                 "the older build's store gone")
        self.browser.use(first)
        self.server.stop()
        self.assertEqual(self.visit("first tab offline"), "other")
        self.browser.use(second)

    @needs("tabs", "new-document-script")
    def test_store_kept_for_a_page_still_loading(self):
        # A tab opened from the older build's store whose program has not arrived yet (its
        # download held for ever): the older store stays while the newer build runs in
        # another tab and tidies, which takes a store that was given up.
        self.first_visit()
        held = self.browser.add_script_on_new_document("""const fetched = window.fetch;
            window.fetch = (what, ...rest) => /\\.wasm$/.test(String(what))
                ? new Promise(() => {}) : fetched(what, ...rest);""")
        self.browser.reload()
        wait_for(lambda: self.browser.evaluate(
            'performance.getEntriesByType("resource").some(e => /dimerello-[0-9a-f]+\\.js$/.test(e.name))'),
            "the held tab asking for its script")
        self.browser.remove_script_on_new_document(held)
        self.seen.append("a tab held loading the older build")
        self.browser.new_tab()
        self.browser.screen(1024, 768)
        self.update()
        self.visit("another tab online", self.server.url)
        self.wait_kept_whole(OTHER_SITE)
        given_up = "dimerello " + self.server.url + " 0000000000000000"
        self.browser.evaluate(f'caches.open("{given_up}").then(() => true)')
        self.assertEqual(self.visit("the other tab, the newer build kept"), "other")
        # Asked without opening it: opening would make it again, as empty as it was. As
        # long as a store may take to fill: the tidying deletes whole stores, behind any
        # tidying before it.
        wait_for(lambda: not self.browser.evaluate(f'caches.has("{given_up}")'),
                 "the given-up store tidied", 60)
        self.assertEqual(self.programs_kept(),
                         sorted([program_file(SITE), program_file(OTHER_SITE)]))

    def program_asked_at(self):
        """When the page asked for its script, in ms from the start of its visit."""
        return self.browser.evaluate("""performance.getEntriesByType("resource")
            .find(e => /dimerello-[0-9a-f]+\\.js$/.test(e.name)).startTime""")

    @needs("tabs")
    def test_reload_while_the_newer_worker_activates(self):
        # With a tab open on the older build that answers nothing, a reload that comes as
        # the newer build's worker takes over starts its program as soon as any other.
        self.first_visit()
        self.visit("a tab left on the older build")
        self.browser.evaluate("(navigator.serviceWorker.onmessage = null, true)")
        self.browser.new_tab()
        self.browser.screen(1024, 768)
        self.assertEqual(self.visit("from the store", self.server.url), "exercise")
        usual = self.program_asked_at()
        self.update()
        self.visit("online after the update")
        newer = self.server.url + program_file(OTHER_SITE)

        # As soon as the newer worker is activating, or once it has taken over (its store
        # whole, and no worker waiting or being installed).
        def taking_over():
            state = self.browser.evaluate("""navigator.serviceWorker.getRegistration()
                .then(r => r && r.active && !r.installing && !r.waiting && r.active.state)""")
            if state == "activating":
                return state
            whole = any(w and newer in programs for _, w, programs in self.kept())
            return whole and state == "activated" and "taken over"
        when = wait_for(taking_over, "the newer worker taking over", 60)
        self.visit(f"reloaded, the newer worker {when}")
        asked = self.program_asked_at()
        self.seen.append(f"program asked at {asked:.0f} ms, usually {usual:.0f} ms")
        # A visit that waits for the newer worker's start takes Chromium 0.8 s more; one
        # that waited for the pages to answer took 2 s more again.
        self.assertLess(asked, usual + 1700)

    def test_older_build_put_back(self):
        # A newer build withdrawn from the server, the older one put back: tablets that had
        # the newer one go back to the older one, offline too. Where tabs can be had, one
        # stays open on the older build answering nothing, which may keep its store whole.
        self.first_visit()
        if "tabs" in Browser.can:
            self.visit("a tab left on the older build")
            self.browser.evaluate("(navigator.serviceWorker.onmessage = null, true)")
            self.browser.new_tab()
            self.browser.screen(1024, 768)
            self.browser.open(self.server.url)
        self.update()
        self.visit("online after the update", self.server.url)
        self.wait_kept_whole(OTHER_SITE)
        self.assertEqual(self.visit("the newer build kept"), "other")
        serve_copy(SITE, self.folder, 0)
        self.visit("the older build put back")
        # That page, once it runs, has the browser look for a newer worker: the older
        # build's comes back and keeps its build as the newest.
        wasm = self.server.url + program_file(SITE)
        wait_for(lambda: self.browser.evaluate(NEWEST_WHOLE) == wasm,
                 "the older build kept as the newest", 60)
        self.assertEqual(self.visit("the older build again"), "exercise")
        self.server.stop()
        self.assertEqual(self.visit("offline"), "exercise")

    def tried_to_keep_the_newer_build(self):
        """Has the browser look for a newer worker, as it does at a visit, and waits until
        that worker has kept its build, or failed to."""
        self.assertEqual(self.browser.evaluate("""(async () => {
          const registration = await navigator.serviceWorker.getRegistration();
          await registration.update().catch(() => {});
          while (registration.installing)
            await new Promise(resolve => setTimeout(resolve, 50));
          return "done";
        })()"""), "done")

    def test_newer_build_that_cannot_be_kept(self):
        # A server that refuses one file of the newer build, as IIS answers 404 for a type
        # that it does not know (.webmanifest): the older build goes on being shown, online
        # and offline; the newer build is tried a few times, no more, and what it kept goes.
        self.first_visit()
        self.update()
        for name in ("dimerello.webmanifest", "dimerello.webmanifest.br",
                     "dimerello.webmanifest.gz"):
            (self.folder / name).unlink(missing_ok=True)
        self.server.asked.clear()
        for visit in range(5):
            self.assertEqual(self.visit(f"online, visit {visit + 1}"), "exercise")
            self.tried_to_keep_the_newer_build()
        tries = self.server.asked["dimerello.webmanifest"]
        self.seen.append(f"the refused file asked {tries} times")
        self.assertEqual(tries, 3)
        self.assertEqual(self.programs_kept(), [program_file(SITE)])
        self.server.stop()
        self.assertEqual(self.visit("offline"), "exercise")

    def test_folder_half_replaced(self):
        # An update of the server's folder stopped half way, until the next one: the page of
        # one build beside the worker of the other, either way round, each with its program.
        # The page runs; the worker asks for its own program in vain at no visit, and counts
        # no try: once the folder is whole, its build is kept at once.
        for page, worker in ((SITE, OTHER_SITE), (OTHER_SITE, SITE)):
            with self.subTest(page=page.name, worker=worker.name):
                if self.server:
                    self.server.stop()
                serve_copy(worker, self.folder, DAY)
                for file in page.iterdir():
                    if file.name.startswith(("index.html", "dimerello-")):
                        shutil.copy(file, self.folder)
                # A new address, and with it a new origin with nothing kept.
                self.server = Server(self.folder, no_cache=True)
                shows = "exercise" if page == SITE else "other"
                for visit in range(4):
                    self.assertEqual(self.visit(f"page of {page.name}, visit {visit + 1}",
                                                self.server.url), shows)
                    self.assertEqual(self.worker_tried(), "redundant")
                self.assertEqual(self.server.asked[program_file(worker)], 0)
                serve_copy(worker, self.folder, 0)
                self.visit("the folder whole")
                self.wait_kept_whole(worker)
                self.assertEqual(self.visit("kept"), "exercise" if worker == SITE else "other")

    def worker_tried(self):
        """Has the page register its worker again, and waits until that worker has taken
        over or was given up: its last state."""
        return self.browser.evaluate("""(async () => {
          const registration = await navigator.serviceWorker.register("service-worker.js");
          const worker = registration.installing || registration.waiting || registration.active;
          while (!["activated", "redundant"].includes(worker.state))
            await new Promise(resolve => worker.addEventListener("statechange", resolve,
                                                                 { once: true }));
          return worker.state;
        })()""")

    @needs("storage-quota")
    def test_storage_full(self):
        # A tablet whose storage is full of photos: the kept page is still shown, online
        # and offline, while the newer build on the server cannot be kept.
        self.first_visit()
        used = self.browser.evaluate("navigator.storage.estimate().then(e => e.usage)")
        self.browser.limit_storage(self.server.url.rstrip("/"), used)
        self.assertEqual(self.visit("online, the storage full"), "exercise")
        self.update()
        self.assertEqual(self.visit("online after the update, the storage full"), "exercise")
        self.tried_to_keep_the_newer_build()
        self.assertEqual(self.visit("online, the newer build tried"), "exercise")
        self.assertEqual(self.programs_kept(), [program_file(SITE)])
        self.server.stop()
        self.assertEqual(self.visit("offline, the storage full"), "exercise")

    def test_bookmark_of_the_page_itself(self):
        # A bookmark of .../index.html, on a host that sends it on to the folder, and on one
        # that does not.
        for redirects in (True, False):
            with self.subTest(redirects=redirects):
                if self.server:
                    self.server.stop()
                self.first_visit("index.html", redirect_index=redirects)
                bookmark = self.server.url + "index.html"
                self.assertEqual(self.visit(f"redirects {redirects}: online", bookmark),
                                 "exercise")
                self.server.stop()
                self.assertEqual(self.visit(f"redirects {redirects}: offline", bookmark),
                                 "exercise")
                self.assertEqual(self.visit(f"redirects {redirects}: the folder offline",
                                            self.server.url), "exercise")


class Loading(AgainAfterACrash):
    """The page while the program arrives, and when it cannot run."""

    @classmethod
    def setUpClass(cls):
        cls.browser = Browser()
        cls.browser.screen(1024, 768, 1)

    @classmethod
    def tearDownClass(cls):
        cls.browser.close()

    def notice(self, part):
        return self.browser.evaluate(
            f'(e => e && !e.hidden && e.innerText)(document.getElementById("{part}"))')

    @needs("network")
    def test_slow_line(self):
        server = page_server(SITE)
        try:
            # At 10 kB/s the page's 50 kB take seconds: after a moment the page says that
            # it is on its way, over a window that cannot be used yet.
            self.browser.page("Network.emulateNetworkConditions", offline=False, latency=20,
                              downloadThroughput=10e3, uploadThroughput=10e3)
            self.browser.open(server.url)
            wait_for(lambda: self.browser.evaluate(
                'getComputedStyle(document.getElementById("notice")).opacity === "1"'),
                "the notice seen", 60)
            self.assertIn("Caricamento", self.notice("loading"))
            self.assertTrue(self.browser.evaluate('document.getElementById("screen").inert'))
            self.browser.page("Network.emulateNetworkConditions", offline=False, latency=0,
                              downloadThroughput=-1, uploadThroughput=-1)
            wait_for(lambda: self.browser.evaluate('document.getElementById("notice").hidden'),
                     "the exercise", 60)
            self.assertFalse(self.browser.evaluate('document.getElementById("screen").inert'))
        finally:
            self.browser.page("Network.emulateNetworkConditions", offline=False, latency=0,
                              downloadThroughput=-1, uploadThroughput=-1)
            server.stop()

    @needs("new-document-script", "service-worker")
    def test_kept_for_good(self):
        # Once the program runs, the page asks to keep its stores for good where the browser
        # decides alone, and not in Firefox, which would ask the child.
        server = page_server(SITE)
        added = self.browser.add_script_on_new_document("""window.persistAsked = 0;
            if (navigator.storage) {
              const persist = navigator.storage.persist.bind(navigator.storage);
              navigator.storage.persist = () => (window.persistAsked++, persist());
            }""")
        try:
            self.browser.open(server.url)
            wait_for(lambda: self.browser.evaluate(
                "navigator.serviceWorker.getRegistration().then(r => !!r)"),
                "the page kept for offline use", 60)
            if ENGINE == "firefox":
                self.assertEqual(self.browser.evaluate("window.persistAsked"), 0)
            else:
                wait_for(lambda: self.browser.evaluate("window.persistAsked") == 1,
                         "the browser asked to keep the page for good")
        finally:
            self.browser.remove_script_on_new_document(added)
            server.stop()

    def test_messages(self):
        cases = {
            # A browser without WebAssembly.
            "no WebAssembly": ("delete window.WebAssembly;", None,
                               "Questo browser non può aprire Dimerello."),
            # A server that lost the program.
            "no program": ("", program_file(SITE),
                           "Non è stato possibile scaricare Dimerello."),
        }
        for name, (script, missing, message) in cases.items():
            with self.subTest(name):
                if script and "new-document-script" not in Browser.can:
                    self.skipTest(f"{ENGINE}'s driver cannot: new-document-script")
                folder = pathlib.Path(tempfile.mkdtemp(prefix="dimerello-site-"))
                shutil.copytree(SITE, folder, dirs_exist_ok=True)
                for file in folder.glob(f"{missing}*") if missing else ():
                    file.unlink()
                server = page_server(folder)
                added = None
                try:
                    if script:
                        added = self.browser.add_script_on_new_document(script)
                    self.browser.open(server.url)
                    text = wait_for(lambda: self.notice("failed"), "the message")
                    self.assertIn(message, text)
                    self.assertIn("Riprova", text)
                    self.browser.screenshot(ARTEFACTS / f"Loading-{name.replace(' ', '-')}.png")
                finally:
                    if added:
                        self.browser.remove_script_on_new_document(added)
                    server.stop()
                    shutil.rmtree(folder)


if __name__ == "__main__":
    ARTEFACTS.mkdir(parents=True, exist_ok=True)
    unittest.main(argv=[sys.argv[0]] + sys.argv[5:], verbosity=2)
