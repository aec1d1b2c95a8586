#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Takes the teachers' guide's pictures of the page as a tablet shows it (1024 x 768, two
device pixels to the CSS pixel, in Italian), in Debian's headless Chromium, so that they
show the program as it is:
  elenco-parole.png  a label's list of words, opened by a finger held on the label;
  voce-muta.png      the note below the window that says why ?voce stays silent, where the
                     tablet has no Italian voice.
Usage: guide_pictures.py SITE OUTPUT (SITE: a built page, such as build-web/; OUTPUT: a
folder, such as docs/guida/)
"""
import io
import json
import pathlib
import sys

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent.parent / "tests" / "web"))
from browser import Server, wait_for  # noqa: E402
from chromium import Browser  # noqa: E402
from PIL import Image  # noqa: E402

RATIO = 2
# A tablet in Italian; for the silent voice, one whose only voice is English.
ITALIAN = """
  Object.defineProperty(navigator, "languages", { get: () => ["it-IT", "it"] });
  Object.defineProperty(navigator, "language", { get: () => "it-IT" });
"""
ENGLISH_VOICE_ONLY = """
  if (window.speechSynthesis)
    speechSynthesis.getVoices = () => [{ lang: "en-US", name: "English", localService: true,
                                         default: true, voiceURI: "English" }];
"""


def box(browser, ident):
    return browser.evaluate(f"(b => [b.left, b.top, b.right, b.bottom])"
                            f"(document.getElementById('{ident}').getBoundingClientRect())")


def save(browser, area, path):
    """The page's picture cut to area (CSS pixels: left, top, right, bottom), a few pixels
    more on each side for the window's shadow."""
    image = Image.open(io.BytesIO(browser.png())).convert("RGB")
    left, top, right, bottom = (round(v * RATIO) for v in area)
    margin = 4 * RATIO
    # In a palette of its own: a third of the bytes, and no difference an eye can see.
    image.crop((max(0, left - margin), max(0, top - margin), right + margin, bottom + margin)) \
        .quantize(128).save(path, optimize=True)
    print(path)


def opened(browser, server, query=""):
    browser.open(server.url + query)
    wait_for(lambda: browser.evaluate("document.getElementById('ComboBox1-list')"
                                      ".children.length > 0"), "the exercise")


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__.strip().splitlines()[-2])
    site, output = (pathlib.Path(a) for a in sys.argv[1:])
    server = Server(site)
    browser = Browser()
    try:
        browser.screen(1024, 768, RATIO, mobile=True)
        browser.add_script_on_new_document(ITALIAN)

        opened(browser, server)
        left, top, right, bottom = box(browser, "LabelCo")
        menu_shown = "!document.getElementById('PopupMenu1').hidden"
        browser.touch((left + right) / 2, (top + bottom) / 2,
                      hold=lambda: browser.evaluate(menu_shown))
        save(browser, box(browser, "MainForm"), output / "elenco-parole.png")

        voices = browser.add_script_on_new_document(ENGLISH_VOICE_ONLY)
        opened(browser, server, "?voce")
        # The first touch, on the page beside the window, is when the page would speak.
        browser.touch(4, 4)
        note = "!document.getElementById('voice-note').hidden"
        wait_for(lambda: browser.evaluate(note), "the note on the voice")
        frame, said = box(browser, "MainForm"), box(browser, "voice-note")
        save(browser, (frame[0], frame[1], frame[2], said[3]), output / "voce-muta.png")
        print(json.dumps(browser.evaluate("document.getElementById('voice-note').textContent"),
                         ensure_ascii=False))
        browser.remove_script_on_new_document(voices)
    finally:
        browser.close()
        server.stop()


if __name__ == "__main__":
    main()
