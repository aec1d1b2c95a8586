# SPDX-License-Identifier: GPL-3.0-or-later
"""WebKitGTK, the engine of Safari, in its MiniBrowser on a virtual X screen of its own.
WebKitWebDriver opens pages and runs scripts; the learner's mouse and keys are real X
events (xdotool), and what the learner sees is read off the X screen: the driver's own
pointer actions lose the pointer once a context menu has opened."""
import json
import os
import shutil
import socket
import subprocess
import tempfile
import urllib.error
import urllib.request

from browser import WAIT, BrowserCrashed, Engine, stop, wait_for

MINIBROWSER = "/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser"
SCREEN = (1600, 1200)
# The X keys for the keys that the page names otherwise, and for the modifier keys.
KEYSYMS = {"Enter": "Return", "ContextMenu": "Menu", "ArrowDown": "Down", "ArrowUp": "Up",
           "ArrowLeft": "Left", "ArrowRight": "Right", " ": "space",
           "Shift": "shift", "Control": "ctrl", "Alt": "alt"}


def free_port():
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


class Browser(Engine):
    can = frozenset({"service-worker", "keys"})

    def __init__(self):
        self.home = tempfile.mkdtemp(prefix="dimerello-webkit-")
        read, write = os.pipe()
        # A key is repeated only when held 5 s, not 0.66 s: on a busy machine, xdotool's
        # release can come late enough to type a letter twice ("Unitàà"). The server keeps
        # its keyboard map when its last client leaves (xmodmap, below).
        self.xvfb = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write), "-nolisten", "tcp", "-noreset",
             "-ardelay", "5000", "-screen", "0", f"{SCREEN[0]}x{SCREEN[1]}x24"],
            pass_fds=[write], stderr=subprocess.DEVNULL)
        os.close(write)
        with os.fdopen(read) as display:
            self.env = dict(os.environ, DISPLAY=":" + display.readline().strip(),
                            HOME=self.home, XDG_CACHE_HOME=self.home, XDG_DATA_HOME=self.home)
        # The accented letter that the tests type has a key of its own before anything is
        # typed: left to xdotool, it would remap a key while typing, and a browser busy
        # beside other browsers could read that key under the old map and lose the letter.
        subprocess.run(["xmodmap", "-e", "keycode any = agrave Agrave"], env=self.env,
                       check=True)
        keys = subprocess.run(["xmodmap", "-pke"], env=self.env, check=True,
                              capture_output=True, text=True).stdout
        if "agrave" not in keys:
            raise RuntimeError("the X screen has no key for à")
        port = free_port()
        # What the driver and MiniBrowser print, to say why, should the browser crash.
        self.log = os.path.join(self.home, "driver.log")
        with open(self.log, "w") as log:
            self.driver = subprocess.Popen(["WebKitWebDriver", f"--port={port}"],
                                           env=self.env, stdout=log, stderr=log)
        self.address = f"http://127.0.0.1:{port}"
        options = {"binary": MINIBROWSER, "args": ["--automation"]}
        self.session = wait_for(lambda: self._new_session(options), "WebKitWebDriver")
        self.address += "/session/" + self.session
        self.origin = (0, 0)

    def _new_session(self, options):
        try:
            return self._send("POST", "/session", {"capabilities": {"alwaysMatch": {
                "webkitgtk:browserOptions": options}}})["sessionId"]
        except OSError:
            return None

    def _send(self, method, path, body=None):
        request = urllib.request.Request(
            self.address + path, method=method,
            data=None if body is None else json.dumps(body).encode(),
            headers={"Content-Type": "application/json"})
        try:
            with urllib.request.urlopen(request, timeout=WAIT) as reply:
                return json.load(reply)["value"]
        except urllib.error.HTTPError as refused:
            # The driver says why in its body ("unknown error" and a message). It says
            # nothing when MiniBrowser has gone, and deletes the session when its page's
            # process has.
            why = refused.read().decode("utf-8", "replace")
            error = json.loads(why).get("value", {}) if why.startswith("{") else {}
            if (error.get("error") == "unknown error" and not error.get("message")) or \
                    "page crash" in error.get("message", ""):
                with open(self.log, errors="replace") as log:
                    printed = log.read().strip().splitlines()[-3:]
                raise BrowserCrashed(f"{method} {path}: {why}; the browser printed: "
                                     f"{' / '.join(printed) or 'nothing'}") from None
            raise urllib.error.HTTPError(refused.url, refused.code, f"{method} {path}: {why}",
                                         refused.headers, None) from None

    def _x(self, *arguments):
        subprocess.run(["xdotool", *arguments], env=self.env, check=True)

    def _input(self, releases, *arguments):
        """Sends X input that releases at least that many buttons or keys, and waits until
        the page has seen them: X events reach the page a while after they are sent (the
        first one over a second)."""
        try:
            self.inputs_seen(releases, lambda: self._x(*arguments))
        except AssertionError:
            # MiniBrowser's own menu, which a context menu that the page did not take opens,
            # holds the keys and the pointer, whatever page comes next, until Esc closes it.
            self._x("key", "Escape")
            raise

    def close(self):
        try:
            self._send("DELETE", "")
        except Exception:
            pass
        for process in (self.driver, self.xvfb):
            process.terminate()
            stop(process)
        shutil.rmtree(self.home, ignore_errors=True)

    def evaluate(self, expression):
        script = ("const done = arguments[0];"
                  f"(async () => JSON.stringify(await ({expression})))()"
                  ".then(done, error => done(JSON.stringify({thrown: String(error)})));")
        text = self._send("POST", "/execute/async", {"script": script, "args": []})
        value = None if text is None else json.loads(text)
        if isinstance(value, dict) and "thrown" in value:
            raise RuntimeError(f"{expression}: {value['thrown']}")
        return value

    def screen(self, width, height, ratio=1, mobile=False):
        if ratio != 1 or mobile:
            raise NotImplementedError("MiniBrowser shows pages at 1:1 only")
        # The window holds the page and MiniBrowser's tool bar above it.
        self._send("POST", "/window/rect", {"x": 0, "y": 0, "width": width, "height": height})
        bar = self.evaluate("outerHeight - innerHeight")
        self._send("POST", "/window/rect",
                   {"x": 0, "y": 0, "width": width, "height": height + bar})
        # Where the page stands on the X screen: the pointer, moved over it, says.
        self.evaluate("""(window.pointerSeen = null, addEventListener("mousemove",
            e => window.pointerSeen = [e.screenX - e.clientX, e.screenY - e.clientY]), true)""")
        for x in (width // 2, width // 2 + 1):
            self._x("mousemove", str(x), str(bar + height // 2))
        self.origin = tuple(wait_for(lambda: self.evaluate("window.pointerSeen"), "the pointer"))

    def _navigate(self, url):
        self._send("POST", "/url", {"url": url})

    def _reload(self):
        self._send("POST", "/refresh", {})

    def png(self):
        # The X screen shows a frame a little after the page has made it.
        size = self.evaluate("""new Promise(shown => requestAnimationFrame(() =>
            requestAnimationFrame(() => shown([innerWidth, innerHeight]))))""")
        return subprocess.run(
            ["import", "-window", "root", "-crop",
             f"{size[0]}x{size[1]}+{self.origin[0]}+{self.origin[1]}", "+repage", "png:-"],
            env=self.env, check=True, capture_output=True).stdout

    def click(self, x, y, button="left"):
        self._input(1, "mousemove", str(round(x + self.origin[0])),
                    str(round(y + self.origin[1])), "click", {"left": "1", "right": "3"}[button])

    def touch(self, x, y, hold=None):
        raise NotImplementedError("no touch screen on the X screen")

    def type(self, text):
        self._input(len(text), "type", "--delay", "20", text)

    def key(self, key, code=None, text=None, key_code=0, held=()):
        # The X screen's keyboard map makes the rest of the event.
        chord = "+".join(KEYSYMS.get(name, name) for name in (*held, key))
        self._input(1 + len(held), "key", chord)

    def enter(self):
        self.key("Enter")
