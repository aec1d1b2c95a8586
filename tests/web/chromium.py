# SPDX-License-Identifier: GPL-3.0-or-later
"""Debian's headless Chromium, driven through its DevTools protocol, which also gives the
tests what no other engine's driver does: touch cancelled by the system, the accessibility
tree, network conditions, text from an on-screen keyboard or an input method."""
import base64
import shutil
import tempfile

from browser import MODIFIERS, Channel, Engine, start, stop, wait_for

# The bit of each modifier key in the protocol's key events.
MODIFIER_BITS = {"Alt": 1, "Control": 2, "Shift": 8}


class Browser(Engine):
    can = frozenset({"ratios", "phone", "touch", "touch-cancel", "input-method", "network",
                     "new-document-script", "accessibility-tree", "service-worker", "tabs",
                     "storage-quota", "keys"})

    def __init__(self):
        self.profile = tempfile.mkdtemp(prefix="dimerello-chromium-")
        # As root, without the sandbox; without the background connections that this
        # machine's closed network would refuse.
        self.process, address = start(
            ["chromium", "--headless", "--no-sandbox", "--disable-gpu", "--disable-quic",
             "--no-first-run", "--disable-background-networking", "--disable-component-update",
             "--disable-sync", "--enable-speech-dispatcher", "--remote-debugging-port=0",
             "--user-data-dir=" + self.profile,
             "about:blank"], r"DevTools listening on (ws://\S+)")
        self.channel = Channel(address)
        self.new_tab()

    def call(self, method, session=None, **params):
        """Sends a command and returns its result."""
        reply = self.channel.send(method, params=params, **({"sessionId": session} if session else {}))
        if "error" in reply:
            raise RuntimeError(f"{method}: {reply['error']}")
        return reply.get("result", {})

    def page(self, method, **params):
        return self.call(method, session=self.session, **params)

    def close(self):
        try:
            self.call("Browser.close")
        except Exception:
            pass
        stop(self.process)
        shutil.rmtree(self.profile, ignore_errors=True)

    # What the page holds.

    def evaluate(self, expression):
        result = self.page("Runtime.evaluate", expression=expression, awaitPromise=True,
                           returnByValue=True)
        if "exceptionDetails" in result:
            raise RuntimeError(f"{expression}: {result['exceptionDetails']}")
        return result["result"].get("value")

    def limit_storage(self, origin, size):
        """Gives the origin's storage size bytes in all, as a tablet full of photos has."""
        self.page("Storage.overrideQuotaForOrigin", origin=origin, quotaSize=size)

    def screen(self, width, height, ratio=1, mobile=False):
        self.page("Emulation.setDeviceMetricsOverride", width=width, height=height,
                  deviceScaleFactor=ratio, mobile=mobile)
        self.page("Emulation.setTouchEmulationEnabled", enabled=mobile, maxTouchPoints=5)

    def _navigate(self, url):
        self.page("Page.navigate", url=url)

    def _reload(self):
        self.page("Page.reload")

    def new_tab(self):
        target = self.call("Target.createTarget", url="about:blank")["targetId"]
        self.session = self.call("Target.attachToTarget", targetId=target, flatten=True)["sessionId"]
        for domain in ("Page", "Network"):
            self.page(domain + ".enable")
        return self.session

    def tab(self):
        return self.session

    def use(self, tab):
        self.session = tab

    def png(self):
        return base64.b64decode(self.page("Page.captureScreenshot", format="png")["data"])

    # What a learner does, in CSS pixels of the page.

    def click(self, x, y, button="left"):
        self.page("Input.dispatchMouseEvent", type="mouseMoved", x=x, y=y)
        for kind in ("mousePressed", "mouseReleased"):
            self.page("Input.dispatchMouseEvent", type=kind, x=x, y=y, button=button,
                      clickCount=1)

    def _finger(self, x, y, hold, end):
        self.page("Emulation.setTouchEmulationEnabled", enabled=True, maxTouchPoints=5)
        self.page("Input.dispatchTouchEvent", type="touchStart", touchPoints=[{"x": x, "y": y}])
        if hold:
            wait_for(hold, "the held finger's effect")
        self.page("Input.dispatchTouchEvent", type=end, touchPoints=[])

    def touch(self, x, y, hold=None):
        self._finger(x, y, hold, "touchEnd")

    def cancel_touch(self, x, y, hold=None):
        """A finger put down (and held until hold() gives a true value), then taken over by
        the system: the browser cancels the touch."""
        self._finger(x, y, hold, "touchCancel")

    def key(self, key, code=None, text=None, key_code=0, held=()):
        # The modifier keys go down first and come up last, each event saying which are down.
        modifiers = 0
        for name in held:
            modifiers |= MODIFIER_BITS[name]
            self.page("Input.dispatchKeyEvent", type="rawKeyDown", key=name,
                      code=MODIFIERS[name][0], windowsVirtualKeyCode=MODIFIERS[name][1],
                      modifiers=modifiers)
        params = {"key": key, "code": code or key, "windowsVirtualKeyCode": key_code,
                  "modifiers": modifiers}
        down = dict(params, type="keyDown", text=text) if text else dict(params, type="rawKeyDown")
        self.page("Input.dispatchKeyEvent", **down)
        self.page("Input.dispatchKeyEvent", type="keyUp", **params)
        for name in reversed(held):
            modifiers &= ~MODIFIER_BITS[name]
            self.page("Input.dispatchKeyEvent", type="keyUp", key=name, code=MODIFIERS[name][0],
                      windowsVirtualKeyCode=MODIFIERS[name][1], modifiers=modifiers)

    def type(self, text):
        for letter in text:
            if letter == " ":
                code, key_code = "Space", 32
            elif letter.isascii() and letter.isdigit():
                code, key_code = "Digit" + letter, ord(letter)
            elif letter.isascii() and letter.isalpha():
                code, key_code = "Key" + letter.upper(), ord(letter.upper())
            else:  # the key right of L on an Italian keyboard, say
                code, key_code = "Quote", 0xDE
            self.key(letter, code=code, text=letter, key_code=key_code)

    def insert_text(self, text):
        """Text as an on-screen keyboard or an input method gives it, without keys."""
        self.page("Input.insertText", text=text)

    def compose(self, text):
        """Text being composed, as from a dead key."""
        self.page("Input.imeSetComposition", text=text, selectionStart=len(text),
                  selectionEnd=len(text))

    def add_script_on_new_document(self, source):
        return self.page("Page.addScriptToEvaluateOnNewDocument", source=source)["identifier"]

    def remove_script_on_new_document(self, script):
        self.page("Page.removeScriptToEvaluateOnNewDocument", identifier=script)

    def enter(self):
        self.key("Enter", text="\r", key_code=13)
