# SPDX-License-Identifier: GPL-3.0-or-later
"""What the page's tests share whatever the browser: a static web server on 127.0.0.1
that sends the page's files as a web server with compression does (the brotli or gzip copy
that the browser accepts, with the right media types), waiting for a condition, and what a
browser's driver offers the tests (chromium.py, firefox.py, webkit.py)."""
import collections
import http.server
import io
import itertools
import json
import pathlib
import re
import subprocess
import threading
import time

import websocket
from PIL import Image

WAIT = 30.0

# The modifier keys that a key can be pressed with (Engine.key), with the code and the
# Windows key code of the left one.
MODIFIERS = {"Shift": ("ShiftLeft", 16), "Control": ("ControlLeft", 17), "Alt": ("AltLeft", 18)}

# How many releases of a button or a key the page has seen, for a driver whose input
# reaches the page a while after it is sent (inputs_seen).
SEEN = """(() => {
  if (!window.dimerelloInputSeen) {
    window.dimerelloInputSeen = { count: 0 };
    for (const kind of ["pointerup", "keyup"])
      addEventListener(kind, () => window.dimerelloInputSeen.count++, true);
  }
  return window.dimerelloInputSeen.count;
})()"""

MEDIA_TYPES = {
    ".html": "text/html; charset=utf-8",
    ".css": "text/css; charset=utf-8",
    ".woff2": "font/woff2",
    ".js": "text/javascript; charset=utf-8",
    ".wasm": "application/wasm",
    ".webmanifest": "application/manifest+json",
    ".svg": "image/svg+xml",
    ".png": "image/png",
    ".txt": "text/plain; charset=utf-8",
}


def wait_for(condition, what, timeout=WAIT):
    """Waits until condition() gives a true value, and returns it."""
    deadline = time.monotonic() + timeout
    while True:
        value = condition()
        if value:
            return value
        if time.monotonic() > deadline:
            raise AssertionError("waited in vain for " + what)
        time.sleep(0.05)


# What goes wrong in a page, kept where a test reads it (window.dimerelloFaults): an error, a
# promise that nothing waited for, a breach of the page's Content-Security-Policy.
WATCH_FAULTS = """(() => {
  window.dimerelloFaults = [];
  const keep = what => window.dimerelloFaults.push(what);
  addEventListener("error", event => keep(`error: ${event.message}`));
  addEventListener("unhandledrejection", event => keep(`rejected: ${event.reason}`));
  document.addEventListener("securitypolicyviolation", event =>
    keep(`policy: ${event.violatedDirective} ${event.blockedURI}`));
})()"""


class _Handler(http.server.BaseHTTPRequestHandler):
    def log_message(self, *args):
        pass

    def do_GET(self):
        server = self.server.owner
        path, _, query = self.path.partition("?")
        # A host that sends the page's own address on to its folder.
        if server.redirect_index and path.endswith("/index.html"):
            self.send_response(301)
            self.send_header("Location", path[:-len("index.html")] + ("?" + query if query else ""))
            self.send_header("Content-Length", "0")
            self.end_headers()
            return
        if path.endswith("/"):
            path += "index.html"
        with server.lock:
            server.asked[path.rsplit("/", 1)[1]] += 1
        file = (server.root / path.lstrip("/")).resolve()
        if server.root not in file.parents or not file.is_file():
            self.send_error(404)
            return
        # A busy line: the answer comes late, or, where the network went meanwhile, never.
        delay = server.delays.get(file.name, server.delays.get("*"))
        if delay and server.network_down.wait(delay):
            self.close_connection = True
            return
        held = server.held.get(file.name)
        while held and not held.wait(0.05):
            if server.network_down.is_set():
                self.close_connection = True
                return
        accepted = self.headers.get("Accept-Encoding", "")
        body, encoding = file.read_bytes(), None
        for name, suffix in (("br", ".br"), ("gzip", ".gz")):
            compressed = file.with_name(file.name + suffix)
            if server.compress and re.search(rf"\b{name}\b", accepted) and compressed.is_file():
                body, encoding = compressed.read_bytes(), name
                break
        self.send_response(200)
        self.send_header("Content-Type", MEDIA_TYPES.get(file.suffix, "application/octet-stream"))
        self.send_header("Content-Length", str(len(body)))
        self.send_header("Last-Modified", self.date_time_string(int(file.stat().st_mtime)))
        if server.no_cache:
            self.send_header("Cache-Control", "no-cache")
        if encoding:
            self.send_header("Content-Encoding", encoding)
        self.end_headers()
        self.wfile.write(body)
        with server.lock:
            server.sent += len(body)


class Server:
    """Serves a folder on 127.0.0.1 until stopped; stopping it takes the page offline, and
    restarting it brings the network back at the same address. As a plain static server
    does, it sends Last-Modified and no Cache-Control. It can answer some files late
    (delays: file name, or "*" for every file, to seconds), or hold a file's answer until the
    test lets it go (hold), and send index.html on to the folder with a redirect, as many
    hosts do. With no_cache, it sends Cache-Control:
    no-cache, and a browser asks it again for every file rather than opening its own copy."""

    def __init__(self, root, compress=True, redirect_index=False, delays=None, no_cache=False):
        self.root = pathlib.Path(root).resolve()
        self.compress = compress
        self.no_cache = no_cache
        self.redirect_index = redirect_index
        self.delays = dict(delays or {})
        self.held = {}
        self.sent = 0
        # How often each file was asked for, by name.
        self.asked = collections.Counter()
        self.lock = threading.Lock()
        self.network_down = threading.Event()
        self.httpd = None
        self._listen(0)
        self.url = f"http://127.0.0.1:{self.httpd.server_port}/"

    def _listen(self, port):
        self.httpd = http.server.ThreadingHTTPServer(("127.0.0.1", port), _Handler)
        self.httpd.owner = self
        self.network_down.clear()
        threading.Thread(target=self.httpd.serve_forever, daemon=True).start()

    def hold(self, name):
        """Holds the answers for the file name until the event returned is set."""
        self.held[name] = threading.Event()
        return self.held[name]

    def take_sent(self):
        """The bytes of the files sent since the last call, as they went on the wire."""
        with self.lock:
            sent, self.sent = self.sent, 0
        return sent

    def stop(self):
        """The network goes down: no connection is taken, and no late answer comes."""
        if self.httpd:
            self.network_down.set()
            self.httpd.shutdown()
            self.httpd.server_close()
            self.httpd = None

    def restart(self):
        if not self.httpd:
            self._listen(int(self.url.rstrip("/").rsplit(":", 1)[1]))


def start(command, listening, **options):
    """Starts a browser and returns it with the address that it prints once it listens
    (the first group of the pattern listening)."""
    process = subprocess.Popen(command, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                               text=True, **options)
    for line in process.stderr:
        found = re.search(listening, line)
        if found:
            # The rest of what it prints is read, so that it never waits on a full pipe.
            threading.Thread(target=lambda: [None for _ in process.stderr], daemon=True).start()
            return process, found.group(1)
    raise RuntimeError(f"{command[0]} did not start")


def stop(process):
    try:
        process.wait(timeout=10)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait()


class Channel:
    """Commands to a browser over a WebSocket, each answered by a reply with its number.
    Sent without an Origin header, which Firefox refuses."""

    def __init__(self, address):
        self.socket = websocket.create_connection(address, timeout=WAIT, suppress_origin=True)
        self.ids = itertools.count(1)
        self.replies = {}
        self.lock = threading.Lock()
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        while True:
            try:
                message = json.loads(self.socket.recv())
            except Exception:
                return
            if message.get("id") is not None:
                with self.lock:
                    self.replies[message["id"]] = message
            else:
                self.event(message)

    def event(self, message):
        """An event (a console message, a frame painted): the tests need none; a channel
        that does keeps them."""

    def send(self, method, **fields):
        """Sends a command and returns the whole reply."""
        number = next(self.ids)
        self.socket.send(json.dumps(dict(fields, id=number, method=method)))
        return wait_for(lambda: self.replies.pop(number, None), method)

    def close(self):
        self.socket.close()


class BrowserCrashed(Exception):
    """The browser itself ended or lost its page, whatever the page did (WebKitGTK's now and
    then on a busy machine). Not a RuntimeError or an OSError, which the waits take for a
    page still on its way."""


class Engine:
    """One browser with a profile of its own and one page in it, as the tests drive it:
    points are in CSS pixels of the page. Each engine says what else its driver can do
    (`can`): the tests that need more than the learner's path ask for it."""

    can = frozenset()

    def screen(self, width, height, ratio=1, mobile=False):
        """Gives the page a screen of width x height CSS pixels at a device pixel ratio."""
        raise NotImplementedError

    def open(self, url):
        """Opens url, and returns once the new document answers, not the one before."""
        self._leaving()
        self._navigate(url)
        self._arrived()

    def reload(self):
        self._leaving()
        self._reload()
        self._arrived()

    def _leaving(self):
        try:
            self.evaluate("window.dimerelloLeft = true")
        except RuntimeError:
            pass

    def _arrived(self):
        def arrived():
            try:
                return self.evaluate("!window.dimerelloLeft && document.readyState !== 'loading'")
            except RuntimeError:
                return False
        wait_for(arrived, "the new document")

    def _navigate(self, url):
        raise NotImplementedError

    def _reload(self):
        raise NotImplementedError

    def tab(self):
        """The tab being driven."""
        raise NotImplementedError

    def new_tab(self):
        """Opens a tab of its own and drives it from now on; returns it."""
        raise NotImplementedError

    def use(self, tab):
        """Drives tab from now on."""
        raise NotImplementedError

    def evaluate(self, expression):
        """The value of a script expression (awaited if a promise), as JSON gives it."""
        raise NotImplementedError

    def png(self):
        """The page as the learner sees it, in device pixels, as PNG bytes."""
        raise NotImplementedError

    def click(self, x, y, button="left"):
        raise NotImplementedError

    def touch(self, x, y, hold=None):
        """A tap, or a finger held until hold() gives a true value."""
        raise NotImplementedError

    def type(self, text):
        """Types text on a keyboard that has each of its letters on a key of its own."""
        raise NotImplementedError

    def key(self, key, code=None, text=None, key_code=0, held=()):
        """Presses and releases a key of the keyboard as the learner does, the modifier
        keys held (names of MODIFIERS) down around it: key and code as the page reads them
        (code defaults to key), the text that it types if any, and its Windows key code.
        Only where the driver "can" "keys"."""
        raise NotImplementedError

    def enter(self):
        """The Enter key: a box's field or its focused button answers to it."""
        raise NotImplementedError

    def inputs_seen(self, releases, send):
        """Calls send(), which sends input that releases that many buttons or keys, and
        returns once the page has seen them all."""
        before = self.evaluate(SEEN)
        send()
        wait_for(lambda: self.evaluate(SEEN) >= before + releases, "the page to take the input")

    def close(self):
        raise NotImplementedError

    def screenshot(self, path=None):
        data = self.png()
        if path:
            pathlib.Path(path).write_bytes(data)
        return Image.open(io.BytesIO(data)).convert("RGB")
