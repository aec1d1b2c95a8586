# SPDX-License-Identifier: GPL-3.0-or-later
"""Firefox ESR, headless, driven through WebDriver BiDi, which Firefox speaks itself: no
geckodriver is needed. A key of its own (key()) comes from Firefox's own window, as a
keyboard's does, for the menu key, which WebDriver has no name for."""
import base64
import json
import pathlib
import re
import shutil
import subprocess
import tempfile

from browser import MODIFIERS, Channel, Engine, start, stop, wait_for

# A quiet profile: no first-run pages, no updates or reports over this machine's closed
# network; touch events for the touch tests.
PREFERENCES = {
    "browser.shell.checkDefaultBrowser": False,
    "browser.startup.homepage_override.mstone": "ignore",
    "datareporting.policy.dataSubmissionEnabled": False,
    "app.update.disabledForTesting": True,
    "browser.region.network.url": "",
    "dom.w3c_touch_events.enabled": 1,
}

KEYS = {"\n": "\uE007"}

# The window's focus given to the tab's page, as a learner's page holds it, not to the
# address bar, where a tab opened on nothing leaves it: a page without the focus presses no
# button for Enter. The page learns it has the focus a while later, from another process.
WINDOW_FOCUS = "gBrowser.selectedBrowser.focus()"

# A key pressed in Firefox's own window, which hands it to the page as it hands a keyboard's
# (WebDriver's keys have no menu key).
WINDOW_KEY = """(() => {
  const keys = Cc["@mozilla.org/text-input-processor;1"]
    .createInstance(Ci.nsITextInputProcessor);
  if (!keys.beginInputTransactionForTests(window))
    throw new Error("the window takes no keys");
  const [pressed, held] = PRESSED;
  for (const init of held)
    keys.keydown(new KeyboardEvent("", init));
  keys.keydown(new KeyboardEvent("", pressed));
  keys.keyup(new KeyboardEvent("", pressed));
  for (const init of held.reverse())
    keys.keyup(new KeyboardEvent("", init));
})()"""


def _major_version():
    said = subprocess.run(["firefox-esr", "--version"], capture_output=True, text=True).stdout
    found = re.search(r"(\d+)\.", said)
    return int(found[1]) if found else 0


# Firefox ESR 153 lets its own window be reached, which presses keys as a keyboard does;
# ESR 140 (Debian 12's) gives its pages only, and WebDriver's own keys leave the page without
# the focus, where Enter presses no button: there the keyboard's paths are left to the other
# engines, and Enter answers a box as its default button does.
WINDOW_REACHED = _major_version() >= 153


class Browser(Engine):
    can = frozenset({"ratios", "touch", "new-document-script", "service-worker", "tabs"}
                    | ({"keys"} if WINDOW_REACHED else set()))

    def __init__(self):
        self.profile = tempfile.mkdtemp(prefix="dimerello-firefox-")
        pathlib.Path(self.profile, "user.js").write_text("".join(
            f"user_pref({json.dumps(name)}, {json.dumps(value)});\n"
            for name, value in PREFERENCES.items()))
        # Its own window's scripts are reached too, for the keys (WINDOW_KEY).
        self.process, address = start(
            ["firefox-esr", "--headless", "--no-remote", "--profile", self.profile,
             "--remote-debugging-port", "0", "--remote-allow-system-access", "about:blank"],
            r"WebDriver BiDi listening on (ws://\S+)")
        self.channel = Channel(address + "/session")
        self.call("session.new", capabilities={})
        self.context = self.call("browsingContext.getTree")["contexts"][0]["context"]
        self.window = self.call("browsingContext.getTree",
                                **{"moz:scope": "chrome"})["contexts"][0]["context"] \
            if WINDOW_REACHED else None

    def call(self, method, **params):
        """Sends a command and returns its result."""
        reply = self.channel.send(method, params=params)
        if reply.get("type") != "success":
            raise RuntimeError(f"{method}: {reply.get('error')}: {reply.get('message')}")
        return reply["result"]

    def close(self):
        try:
            self.call("browser.close")
        except Exception:
            pass
        self.channel.close()
        stop(self.process)
        shutil.rmtree(self.profile, ignore_errors=True)

    def evaluate(self, expression):
        # The value crosses as JSON text: BiDi's own form of values is not needed.
        result = self.call("script.evaluate", target={"context": self.context}, awaitPromise=True,
                           expression=f"(async () => JSON.stringify(await ({expression})))()")
        if result["type"] != "success":
            raise RuntimeError(f"{expression}: {result['exceptionDetails']}")
        text = result["result"].get("value")
        return None if text is None else json.loads(text)

    def screen(self, width, height, ratio=1, mobile=False):
        self.call("browsingContext.setViewport", context=self.context,
                  viewport={"width": width, "height": height}, devicePixelRatio=ratio)

    # The driver's own waits are not asked for: every engine waits for the new document
    # the same way (browser.py).
    def _navigate(self, url):
        self.call("browsingContext.navigate", context=self.context, url=url, wait="none")

    def _reload(self):
        self.call("browsingContext.reload", context=self.context, wait="none")

    def new_tab(self):
        self.context = self.call("browsingContext.create", type="tab")["context"]
        return self.context

    def tab(self):
        return self.context

    def use(self, tab):
        self.context = tab

    def add_script_on_new_document(self, source):
        return self.call("script.addPreloadScript", functionDeclaration=f"() => {{ {source} }}",
                         contexts=[self.context])["script"]

    def remove_script_on_new_document(self, script):
        self.call("script.removePreloadScript", script=script)

    def png(self):
        return base64.b64decode(self.call("browsingContext.captureScreenshot",
                                          context=self.context)["data"])

    def _pointer(self, kind, actions):
        self.call("input.performActions", context=self.context, actions=[{
            "type": "pointer", "id": kind, "parameters": {"pointerType": kind},
            "actions": actions}])

    def click(self, x, y, button="left"):
        number = {"left": 0, "right": 2}[button]
        self._pointer("mouse", [{"type": "pointerMove", "x": round(x), "y": round(y)},
                                {"type": "pointerDown", "button": number},
                                {"type": "pointerUp", "button": number}])

    def touch(self, x, y, hold=None):
        self._pointer("touch", [{"type": "pointerMove", "x": round(x), "y": round(y)},
                                {"type": "pointerDown", "button": 0}])
        if hold:
            wait_for(hold, "the held finger's effect")
        self._pointer("touch", [{"type": "pointerUp", "button": 0}])

    def type(self, text):
        actions = []
        for letter in text:
            key = KEYS.get(letter, letter)
            actions += [{"type": "keyDown", "value": key}, {"type": "keyUp", "value": key}]
        self.call("input.performActions", context=self.context,
                  actions=[{"type": "key", "id": "keyboard", "actions": actions}])

    def key(self, key, code=None, text=None, key_code=0, held=()):
        pressed = {"key": text or key, "code": code or key, "keyCode": key_code}
        down = [{"key": name, "code": MODIFIERS[name][0], "keyCode": MODIFIERS[name][1]}
                for name in held]
        # The window's tab is the one driven, and the page takes the keys a while after
        # the window has sent them; a key sent before the page has the focus goes to the
        # window.
        self.call("browsingContext.activate", context=self.context)
        self._in_window(WINDOW_FOCUS)
        wait_for(lambda: self.evaluate("document.hasFocus()"), "the page to have the focus")
        self.inputs_seen(1 + len(held), lambda: self._in_window(
            WINDOW_KEY.replace("PRESSED", json.dumps([pressed, down]))))

    def _in_window(self, expression):
        result = self.call("script.evaluate", target={"context": self.window},
                           awaitPromise=True, expression=expression)
        if result["type"] != "success":
            raise RuntimeError(f"{expression}: {result['exceptionDetails']}")

    def enter(self):
        if WINDOW_REACHED:
            self.key("Enter", key_code=13)
            return
        # What Enter does in a box: its field answers OK, its focused button is pressed;
        # the box itself, before it hands the focus on, as its field or OK would.
        self.evaluate("""(() => {
          let focused = document.activeElement;
          if (focused.matches("dialog"))
            focused = focused.querySelector("input") || focused.querySelector("[value=ok]");
          if (focused.matches("input") && focused.form)
            focused.form.requestSubmit();
          else
            focused.click();
        })()""")
