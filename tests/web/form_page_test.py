#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""The page's windows, made from the forms (web_forms), held against the desktop program's:
each control where the desktop puts it, in the window's own area, at the size of font that
the desktop draws, with its text exactly and a label in its colours; Tab through them in
the desktop's order; every text inside its control; and no finding of axe-core, the web's
accessibility checker. Screenshots at device pixel ratios 1 and 2 go to ARTEFACTS_DIR.

Usage: form_page_test.py ENGINE PREVIEW_DIR FORM_GEOMETRY ARTEFACTS_DIR [unittest arguments]
(FORM_GEOMETRY: the program that prints where the desktop puts each control; the axe-core
script is scripts/axe-core.sh's, or $DIMERELLO_AXE's)"""
import importlib
import json
import os
import pathlib
import subprocess
import sys
import unittest

from browser import Server, wait_for

ENGINE = sys.argv[1]
Browser = importlib.import_module(ENGINE).Browser
PREVIEW = pathlib.Path(sys.argv[2]).resolve()
FORM_GEOMETRY = sys.argv[3]
ARTEFACTS = pathlib.Path(sys.argv[4]).resolve()
SOURCE = pathlib.Path(__file__).resolve().parents[2]

# Where the page's element for a control of the desktop's differs from its name: the
# selector's box holds its field and button; the credits window's button shares a name
# with the exercise window's.
PAGE_IDS = {("MainForm", "ComboBox1"): "ComboBox1-box", ("Form1", "Button1"): "Form1-Button1"}

# The push buttons, whose texts may mark a shortcut.
BUTTONS = {"cdmPlay", "cdmStop", "BitBtn1", "Button1"}

# The labels that take the size of their texts (MainUnit.cpp).
SIZED_TO_TEXT = {"Label1", "Label3"}

# Each element's rectangle in its window's own area, and its font's size, as drawn.
READ_PLACES = """(() => {
  const hex = css => {
    const [r, g, b, a = 1] = css.match(/[\\d.]+/g).map(Number);
    return a === 0 ? null : "#" + [r, g, b].map(c => c.toString(16).padStart(2, "0")).join("");
  };
  const places = {};
  for (const window of document.querySelectorAll(".window")) {
    const client = document.getElementById(window.id + "-client").getBoundingClientRect();
    for (const element of window.querySelectorAll("[id]")) {
      const box = element.getBoundingClientRect();
      // The selector's text is its field's.
      const shown = element.querySelector(":scope.selector > input") || element;
      places[element.id] = { rect: [box.left - client.left, box.top - client.top,
                                    box.width, box.height],
                             fontPixels: parseFloat(getComputedStyle(element).fontSize),
                             text: "value" in shown && shown.localName !== "button"
                                 ? shown.value : shown.textContent,
                             shown: element.getClientRects().length > 0,
                             colour: hex(getComputedStyle(element).color),
                             fill: hex(getComputedStyle(element).backgroundColor) };
    }
  }
  return places;
})()"""

# Every text that does not fit its control: a control whose content is larger than its
# box, or a line of text that leaves it.
READ_OVERFLOWS = """(() => {
  const overflows = [];
  const texts = document.querySelectorAll(
    ".window .placed, .window .placed > span, .caption");
  for (const element of texts) {
    if (!element.getClientRects().length)
      continue;
    const name = element.id || element.parentElement.id + " > span";
    const box = (element.closest(".placed") || element).getBoundingClientRect();
    if (element.scrollWidth > element.clientWidth || element.scrollHeight > element.clientHeight)
      overflows.push(`${name}: ${element.scrollWidth}x${element.scrollHeight} in ` +
                     `${element.clientWidth}x${element.clientHeight}`);
    const range = document.createRange();
    range.selectNodeContents(element);
    for (const line of range.getClientRects()) {
      if (line.width === 0)
        continue;
      if (line.left < box.left - 0.5 || line.right > box.right + 0.5 ||
          line.top < box.top - 0.5 || line.bottom > box.bottom + 0.5)
        overflows.push(`${name}: a line at ${line.left - box.left},${line.top - box.top} ` +
                       `${line.width}x${line.height} leaves ${box.width}x${box.height}`);
    }
  }
  // A field's text, wider than the field, scrolls inside it.
  for (const field of document.querySelectorAll(".window input, .window textarea"))
    if (field.scrollWidth > field.clientWidth || field.scrollHeight > field.clientHeight)
      overflows.push(`${field.id}: ${field.scrollWidth}x${field.scrollHeight} in ` +
                     `${field.clientWidth}x${field.clientHeight}`);
  return overflows;
})()"""

# The device pixel ratios that the engine's driver can give a page.
RATIOS = (1, 2) if "ratios" in Browser.can else (1,)

AXE_RUN = """axe.run(document, { resultTypes: ["violations"] }).then(r => r.violations.map(
  v => ({ id: v.id, elements: v.nodes.map(n => n.html.slice(0, 160)) })))"""


def desktop_windows():
    """What FORM_GEOMETRY prints of the desktop's windows."""
    environment = dict(os.environ, QT_QPA_PLATFORM="offscreen")
    output = subprocess.run([FORM_GEOMETRY], env=environment, check=True, text=True,
                            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL).stdout
    return json.loads(output)


def axe_script():
    path = os.environ.get("DIMERELLO_AXE") or subprocess.run(
        [SOURCE / "scripts/axe-core.sh"], check=True, text=True,
        stdout=subprocess.PIPE).stdout.strip()
    return pathlib.Path(path).read_text(encoding="utf-8")


class FormPage(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.desktop = desktop_windows()
        cls.server = Server(PREVIEW)
        cls.browser = Browser()
        ARTEFACTS.mkdir(parents=True, exist_ok=True)

    @classmethod
    def tearDownClass(cls):
        cls.browser.close()
        cls.server.stop()

    def open(self, ratio=1, credits=True):
        self.browser.screen(800, 600, ratio)
        self.browser.open(self.server.url)
        # Every face that the page asks for, loaded or failed.
        wait_for(lambda: self.browser.evaluate(
            "document.fonts.ready.then(f => f.status === 'loaded')"), "the page's faces")
        if credits:
            # As the exercise window's Informazioni does: beside it, not waiting.
            self.browser.evaluate("document.getElementById('Form1').show()")
            wait_for(lambda: self.browser.evaluate(
                "document.getElementById('Form1').open"), "the credits window")

    def test_each_control_as_the_desktop_has_it(self):
        self.open()
        page = self.browser.evaluate(READ_PLACES)
        for window, desktop_window in self.desktop.items():
            for name, desktop in desktop_window["controls"].items():
                if not desktop["shown"]:
                    continue
                with self.subTest(window=window, control=name):
                    element = page.get(PAGE_IDS.get((window, name), name))
                    self.assertIsNotNone(element, f"the page has no {name}")
                    self.assertTrue(element["shown"])
                    for side, want, got in zip("xywh", desktop["rect"], element["rect"]):
                        # The heading and the name under the figure take the width of their
                        # texts: Qt lays them out in whole pixels, hinted, and a browser to
                        # its own fraction of one.
                        close = max(1.5, want * 0.05) if side == "w" and name in SIZED_TO_TEXT \
                            else 1
                        self.assertLess(abs(got - want), close, f"{side}: {element['rect']}")
                    self.assertLess(abs(element["fontPixels"] - desktop["fontPixels"]), 0.5)
                    if "text" in desktop:
                        # A button's "&" marks its shortcut's letter, which the page
                        # underlines.
                        shown = desktop["text"]
                        if name in BUTTONS:
                            shown = shown.replace("&&", "\0").replace("&", "").replace("\0", "&")
                        self.assertEqual(element["text"], shown)
                    for colour in ("colour", "fill"):
                        if colour in desktop:
                            self.assertEqual(element[colour], desktop[colour], colour)

    @unittest.skipUnless("keys" in Browser.can, f"{ENGINE}'s driver cannot: keys")
    def test_tab_order_as_the_desktops(self):
        for window, credits in (("MainForm", False), ("Form1", True)):
            with self.subTest(window=window):
                self.open(credits=credits)
                order = self.desktop[window]["tabOrder"]
                names = {PAGE_IDS.get((window, name), name): name for name in order}
                focused = 'document.activeElement.id || document.activeElement.localName'

                def on_first():
                    now = self.browser.evaluate(focused)
                    return now if names.get(now, now) == order[0] else None
                # WebKitGTK gives the autofocus a while after the page has loaded.
                visited = [wait_for(on_first, "the focus on the first tab stop")]

                def moved():
                    now = self.browser.evaluate(focused)
                    return now if now != visited[-1] else None
                while len(visited) < len(order):
                    self.browser.key("Tab", code="Tab", key_code=9)
                    visited.append(wait_for(moved, "the focus to move on"))
                self.assertEqual([names.get(ident, ident) for ident in visited], order)

    def test_every_text_fits(self):
        for ratio in RATIOS:
            with self.subTest(ratio=ratio):
                self.open(ratio)
                self.assertEqual(self.browser.evaluate(READ_OVERFLOWS), [])

    def test_drawn_in_the_pages_faces(self):
        self.open()
        faces = self.browser.evaluate(
            "[...document.fonts].map(f => [f.family.replace(/\"/g, ''), f.weight, f.status])")
        self.assertEqual(sorted(faces), [["Dimerello Sans", "400", "loaded"],
                                         ["Dimerello Sans", "700", "loaded"]])

    def test_opens_with_the_selector_focused_and_the_credits_hidden(self):
        # The screenshots are for a person to hold beside the desktop's.
        for ratio in RATIOS:
            self.open(ratio)
            self.browser.screenshot(ARTEFACTS / f"{ENGINE}-both-ratio-{ratio}.png")
            self.open(ratio, credits=False)
            self.browser.screenshot(ARTEFACTS / f"{ENGINE}-exercise-ratio-{ratio}.png")
            # Before the page's script, the credits window waits hidden.
            self.assertFalse(self.browser.evaluate(
                "document.getElementById('Form1').checkVisibility()"))
        self.assertEqual(self.browser.evaluate("document.activeElement.id"), "ComboBox1")

    def test_accessible(self):
        source = axe_script()
        for credits in (False, True):
            with self.subTest(credits=credits):
                self.open(credits=credits)
                # Given as the body of a function, not as a script element, which the
                # page's own Content-Security-Policy refuses.
                self.assertTrue(self.browser.evaluate(
                    f"(() => {{\n{source}\n;return !!window.axe; }})()"))
                violations = self.browser.evaluate(AXE_RUN)
                findings = json.dumps(violations, indent=1, ensure_ascii=False)
                self.assertEqual(violations, [], "axe-core's findings:\n" + findings)


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0]] + sys.argv[5:], verbosity=2)
