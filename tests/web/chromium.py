# SPDX-License-Identifier: GPL-3.0-or-later
"""Debian's headless Chromium, driven through its DevTools protocol, and a static web
server on 127.0.0.1 that sends the page's files as a web server with compression does:
the brotli or gzip copy that the browser accepts, with the right media types."""
import base64
import http.server
import io
import itertools
import json
import pathlib
import re
import shutil
import subprocess
import tempfile
import threading
import time

import websocket
from PIL import Image

WAIT = 30.0

MEDIA_TYPES = {
    ".html": "text/html; charset=utf-8",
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


class _Handler(http.server.BaseHTTPRequestHandler):
    def log_message(self, *args):
        pass

    def do_GET(self):
        path = self.path.split("?", 1)[0]
        if path.endswith("/"):
            path += "index.html"
        file = (self.server.root / path.lstrip("/")).resolve()
        if self.server.root not in file.parents or not file.is_file():
            self.send_error(404)
            return
        accepted = self.headers.get("Accept-Encoding", "")
        body, encoding = file.read_bytes(), None
        for name, suffix in (("br", ".br"), ("gzip", ".gz")):
            compressed = file.with_name(file.name + suffix)
            if self.server.compress and re.search(rf"\b{name}\b", accepted) and compressed.is_file():
                body, encoding = compressed.read_bytes(), name
                break
        self.send_response(200)
        self.send_header("Content-Type", MEDIA_TYPES.get(file.suffix, "application/octet-stream"))
        self.send_header("Content-Length", str(len(body)))
        self.send_header("Last-Modified", self.date_time_string(int(file.stat().st_mtime)))
        if encoding:
            self.send_header("Content-Encoding", encoding)
        self.end_headers()
        self.wfile.write(body)
        with self.server.lock:
            self.server.sent += len(body)


class Server:
    """Serves a folder on 127.0.0.1 until stopped; stopping it takes the page offline."""

    def __init__(self, root, compress=True):
        self.httpd = http.server.ThreadingHTTPServer(("127.0.0.1", 0), _Handler)
        self.httpd.root = pathlib.Path(root).resolve()
        self.httpd.compress = compress
        self.httpd.sent = 0
        self.httpd.lock = threading.Lock()
        self.url = f"http://127.0.0.1:{self.httpd.server_port}/"
        self.thread = threading.Thread(target=self.httpd.serve_forever, daemon=True)
        self.thread.start()

    def take_sent(self):
        """The bytes of the files sent since the last call, as they went on the wire."""
        with self.httpd.lock:
            sent, self.httpd.sent = self.httpd.sent, 0
        return sent

    def stop(self):
        self.httpd.shutdown()
        self.httpd.server_close()


class Browser:
    """One headless Chromium with a profile of its own, and one page in it."""

    def __init__(self):
        self.profile = tempfile.mkdtemp(prefix="dimerello-chromium-")
        # As root, without the sandbox; without the background connections that this
        # machine's closed network would refuse.
        self.process = subprocess.Popen(
            ["chromium", "--headless", "--no-sandbox", "--disable-gpu", "--disable-quic",
             "--no-first-run", "--disable-background-networking", "--disable-component-update",
             "--disable-sync", "--remote-debugging-port=0", "--user-data-dir=" + self.profile,
             "about:blank"],
            stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
        address = None
        for line in self.process.stderr:
            found = re.search(r"DevTools listening on (ws://\S+)", line)
            if found:
                address = found.group(1)
                break
        if not address:
            raise RuntimeError("Chromium did not start")
        threading.Thread(target=lambda: [None for _ in self.process.stderr], daemon=True).start()
        self.socket = websocket.create_connection(address, timeout=WAIT, suppress_origin=True)
        self.ids = itertools.count(1)
        self.replies = {}
        self.lock = threading.Lock()
        self.reader = threading.Thread(target=self._read, daemon=True)
        self.reader.start()
        target = self.call("Target.createTarget", url="about:blank")["targetId"]
        self.session = self.call("Target.attachToTarget", targetId=target, flatten=True)["sessionId"]
        for domain in ("Page", "Network"):
            self.page(domain + ".enable")

    def _read(self):
        while True:
            try:
                message = json.loads(self.socket.recv())
            except Exception:
                return
            # Events (console messages and the like) are not needed: only replies are kept.
            if "id" in message:
                with self.lock:
                    self.replies[message["id"]] = message

    def call(self, method, session=None, **params):
        """Sends a command and returns its result."""
        number = next(self.ids)
        message = {"id": number, "method": method, "params": params}
        if session:
            message["sessionId"] = session
        self.socket.send(json.dumps(message))
        reply = wait_for(lambda: self.replies.pop(number, None), method)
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
        try:
            self.process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.process.kill()
        shutil.rmtree(self.profile, ignore_errors=True)

    # What the page holds.

    def evaluate(self, expression):
        result = self.page("Runtime.evaluate", expression=expression, awaitPromise=True,
                           returnByValue=True)
        if "exceptionDetails" in result:
            raise RuntimeError(f"{expression}: {result['exceptionDetails']}")
        return result["result"].get("value")

    def screen(self, width, height, ratio, mobile=False):
        self.page("Emulation.setDeviceMetricsOverride", width=width, height=height,
                  deviceScaleFactor=ratio, mobile=mobile)
        self.page("Emulation.setTouchEmulationEnabled", enabled=mobile, maxTouchPoints=5)

    def open(self, url):
        self.page("Page.navigate", url=url)

    def screenshot(self, path=None):
        data = base64.b64decode(self.page("Page.captureScreenshot", format="png")["data"])
        if path:
            pathlib.Path(path).write_bytes(data)
        return Image.open(io.BytesIO(data)).convert("RGB")

    # What a learner does, in CSS pixels of the page.

    def click(self, x, y, button="left"):
        self.page("Input.dispatchMouseEvent", type="mouseMoved", x=x, y=y)
        for kind in ("mousePressed", "mouseReleased"):
            self.page("Input.dispatchMouseEvent", type=kind, x=x, y=y, button=button,
                      clickCount=1)

    def touch(self, x, y, hold=None):
        """A tap, or a finger held until hold() gives a true value."""
        point = [{"x": x, "y": y}]
        self.page("Input.dispatchTouchEvent", type="touchStart", touchPoints=point)
        if hold:
            wait_for(hold, "the held finger's effect")
        self.page("Input.dispatchTouchEvent", type="touchEnd", touchPoints=[])

    def key(self, key, code=None, text=None, key_code=0):
        params = {"key": key, "code": code or key, "windowsVirtualKeyCode": key_code}
        down = dict(params, type="keyDown", text=text) if text else dict(params, type="rawKeyDown")
        self.page("Input.dispatchKeyEvent", **down)
        self.page("Input.dispatchKeyEvent", type="keyUp", **params)

    def type(self, text):
        """Types text on a keyboard that has each of its letters on a key of its own."""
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

    def enter(self):
        self.key("Enter", text="\r", key_code=13)
