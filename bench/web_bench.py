#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Times page folders side by side in Debian's headless Chromium: each folder of static
files served from 127.0.0.1 as a web server with compression serves it (the .br copy where
the folder has one), the folders visited in turn, round by round, in one run, each visit in
a browser profile of its own, at 1024 x 768 CSS pixels and ratio 1.

A visit opens the folder's page and waits until its program runs (the page's
"dimerello-started" mark) and the screen holds still for a second; that last painted frame
is the exercise as the child sees it. The browser's screencast gives every frame that it
paints, with the time it was painted: the exercise is on the screen from the frame of the
new document from which on every frame differs from that last one in fewer than one pixel
in 285 of the window (its yellow), the caret's blinking and the focus ring of the selector
aside; a window drawn and then hidden by the page's notice of a slow line is not on the
screen yet. Measured per visit:

- bytes on the wire (headers included, as the browser counts them) of the page's own
  requests finished by the frame in which the exercise is on the screen;
- the time from navigation start to that frame, and to the page's "dimerello-started" mark
  (the program runs, and the window answers);
- what the page keeps for offline use: the bytes of every Cache Storage entry once its
  service worker says its store is whole (an entry ending in "/.dimerello-whole"), or
  "none" where the page registers no worker;
- its memory once the store is whole: the script heap in use, and the proportional set
  size of the renderer process that runs the page (the one whose processor time grows while
  the page computes);
- then the returning visit offline: the network down (the server stopped and the browser
  told so), the page reloaded, and the time to the exercise on the screen again from the
  kept store.

By default the line has no limit and the processor runs 4 times slower, as a school's
tablet; with --line KBIT, a line of that many kilobits a second with 40 ms of latency (800:
a class of 25 sharing 20 Mbit/s) and the processor at its own speed. Prints, per folder,
the median and the spread (lowest to highest) of each figure, and the ratio of the medians
against the first folder's.

Usage: web_bench.py [--line KBIT] [--latency MS] [--cpu RATE] PAGE_FOLDER... [ROUNDS]
"""
import argparse
import base64
import io
import json
import pathlib
import statistics
import sys
import time
import urllib.request

from PIL import Image, ImageChops

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent.parent / "tests" / "web"))
from browser import Channel, Server, wait_for  # noqa: E402
from chromium import Browser  # noqa: E402

WIDTH, HEIGHT = 1024, 768
# The window's yellow and the answer labels' blue, as the forms give them.
YELLOW, BLUE = (255, 255, 0), (0, 84, 227)
# A frame holds the exercise once it differs from the settled one in fewer pixels than this
# share of the window (its yellow), halfway between the focus ring that the selector takes
# as the program starts, one pixel in 420, and the least that a face coming late leaves
# out: the regular face's texts (the caption, the buttons, the selector) are one in 195, the
# bold face's one in 57.
DRAWN_SHARE = 1 / 285
# A pixel differs where a channel differs by more than this (the edges of text).
TOLERANCE = 24
# The page holds still once its screen has not changed for this many seconds, but for at
# most this many pixels (a blinking caret is a dozen or two).
STILL = 1.0
CARET = 100
# The Qt page's program alone is 2 MB with brotli, 20 seconds at 800 kbit/s.
LOAD_WAIT = 300


class Events(Channel):
    """A second connection to the browser that also keeps its events, and acknowledges each
    screencast frame at once so that the next one comes."""

    def __init__(self, address):
        self.events = []
        super().__init__(address)

    def event(self, message):
        if message["method"] == "Page.screencastFrame":
            self.socket.send(json.dumps({
                "id": next(self.ids), "method": "Page.screencastFrameAck",
                "sessionId": message["sessionId"],
                "params": {"sessionId": message["params"]["sessionId"]}}))
            message["received"] = time.monotonic()
        with self.lock:
            self.events.append(message)

    def take(self):
        with self.lock:
            events, self.events = self.events, []
        return events

    def frames(self):
        with self.lock:
            events = [e for e in self.events if e["method"] == "Page.screencastFrame"]
        # Each frame is decoded once, however often the waits look at it.
        for event in events:
            event.setdefault("frame", Frame(event))
        return [e["frame"] for e in events]


class Frame:
    def __init__(self, event):
        self.painted = event["params"]["metadata"]["timestamp"]
        self.received = event["received"]
        self._data = event["params"]["data"]
        self._image = None

    @property
    def image(self):
        if self._image is None:
            self._image = Image.open(io.BytesIO(base64.b64decode(self._data))).convert("RGB")
        return self._image


def differing(a, b):
    """How many pixels differ between two frames."""
    red, green, blue = ImageChops.difference(a, b).split()
    most = ImageChops.lighter(ImageChops.lighter(red, green), blue)
    return most.point(lambda v: 255 if v > TOLERANCE else 0).histogram()[255]


def count(image, colour):
    """How many pixels are (about) of a colour."""
    target = Image.new("RGB", image.size, colour)
    return image.size[0] * image.size[1] - differing(image, target)


class Visitor:
    """A fresh browser profile with the page's tab watched over a connection of its own:
    painted frames, requests and the page's life."""

    def __init__(self, cpu, line, latency):
        self.browser = Browser()
        try:
            self._watch(cpu, line, latency)
        except BaseException:
            self.browser.close()
            raise

    def _watch(self, cpu, line, latency):
        port = self.browser.channel.socket.sock.getpeername()[1]
        with urllib.request.urlopen(f"http://127.0.0.1:{port}/json/version") as answer:
            address = json.load(answer)["webSocketDebuggerUrl"]
        self.events = Events(address)
        target = self.browser.page("Target.getTargetInfo")["targetInfo"]["targetId"]
        self.session = self.command("Target.attachToTarget", targetId=target,
                                    flatten=True, session=None)["sessionId"]
        self.browser.screen(WIDTH, HEIGHT, 1)
        for domain in ("Page", "Network", "Performance"):
            self.command(domain + ".enable")
        self.command("Page.setLifecycleEventsEnabled", enabled=True)
        self.command("Emulation.setCPUThrottlingRate", rate=cpu)
        self.line = None
        if line:
            rate = line * 1000 / 8
            self.line = dict(latency=latency, downloadThroughput=rate, uploadThroughput=rate)
            self.network(online=True)
        self.command("Page.startScreencast", format="png", maxWidth=WIDTH, maxHeight=HEIGHT,
                     everyNthFrame=1)

    def command(self, method, session="", **params):
        fields = {"params": params}
        if session is not None:
            fields["sessionId"] = session or self.session
        reply = self.events.send(method, **fields)
        if "error" in reply:
            raise RuntimeError(f"{method}: {reply['error']}")
        return reply.get("result", {})

    def network(self, online):
        conditions = self.line or dict(latency=0, downloadThroughput=-1, uploadThroughput=-1)
        self.command("Network.emulateNetworkConditions", offline=not online, **conditions)

    def close(self):
        self.events.close()
        self.browser.close()

    def visit(self, go):
        """Goes to the page (go() navigates) and returns, once it is settled, the times from
        navigation start to the exercise on the screen ("drawn") and to the program running
        ("running"), and the bytes asked for until the first; None where the program never
        runs."""
        self.events.take()
        go()
        try:
            wait_for(lambda: self.browser.evaluate(
                "document.readyState === 'complete'"
                " && performance.getEntriesByName('dimerello-started').length > 0"),
                "the page's program", LOAD_WAIT)
        except AssertionError:
            return None
        settled = self.settle()
        start = self.browser.evaluate("performance.timeOrigin") / 1000
        running = self.browser.evaluate(
            "performance.getEntriesByName('dimerello-started')[0].startTime")
        events = self.events.take()
        # Monotonic times (requests, the page's life) against the frames' wall clock.
        sent = [e["params"] for e in events if e["method"] == "Network.requestWillBeSent"]
        offset = sent[0]["wallTime"] - sent[0]["timestamp"]
        begun = max(e["params"]["timestamp"] for e in events
                     if e["method"] == "Page.lifecycleEvent" and e["params"]["name"] == "init")
        # Frames of the document before are not the new one's, however alike.
        frames = [e.get("frame") or Frame(e) for e in events
                  if e["method"] == "Page.screencastFrame"]
        frames = [f for f in frames if f.painted >= begun + offset]
        limit = count(settled.image, YELLOW) * DRAWN_SHARE
        drawn = settled
        for frame in reversed(frames):
            if differing(frame.image, settled.image) >= limit:
                break
            drawn = frame
        bytes_sent = sum(e["params"]["encodedDataLength"] for e in events
                         if e["method"] == "Network.loadingFinished"
                         and e["params"]["timestamp"] + offset <= drawn.painted)
        return {"drawn": (drawn.painted - start) * 1000, "running": running, "bytes": bytes_sent}

    def settle(self):
        """The frame on the screen once the page holds still: no new frame for a second, or
        none that differs from the one a second before (a blinking caret aside)."""
        def still():
            frames = self.events.frames()
            if not frames:
                return None
            last = frames[-1]
            if count(last.image, BLUE) == 0:
                return None
            now = time.monotonic()
            if now - last.received >= STILL:
                return last
            before = [f for f in frames if f.received <= now - STILL]
            if before and differing(before[-1].image, last.image) <= CARET:
                return last
            return None
        return wait_for(still, "the page to hold still", LOAD_WAIT)

    def kept(self):
        """The bytes in the page's Cache Storage once its worker says the store is whole, or
        None where it registers no worker."""
        if not self.browser.evaluate(
                "navigator.serviceWorker.getRegistrations().then(r => r.length > 0)"):
            return None
        wait_for(lambda: self.browser.evaluate(
            "caches.keys().then(k => Promise.all(k.map(n => caches.open(n).then(c => c.keys()))))"
            ".then(l => l.flat().some(r => r.url.endsWith('/.dimerello-whole')))"),
            "the kept page", LOAD_WAIT)
        return self.browser.evaluate("""
            (async () => {
              let total = 0;
              for (const name of await caches.keys()) {
                const cache = await caches.open(name);
                for (const request of await cache.keys())
                  total += (await (await cache.match(request)).arrayBuffer()).byteLength;
              }
              return total;
            })()""")

    def memory(self):
        """The script heap in use, and the proportional set size of the page's renderer."""
        metrics = {m["name"]: m["value"] for m in self.command("Performance.getMetrics")["metrics"]}
        return metrics["JSHeapUsedSize"], self.renderer_size()

    def renderer_size(self):
        def renderers():
            info = self.command("SystemInfo.getProcessInfo", session=None)["processInfo"]
            return {p["id"]: p["cpuTime"] for p in info if p["type"] == "renderer"}
        before = renderers()
        # A quarter of a second's work in the page marks out its process.
        self.browser.evaluate("(() => { const end = performance.now() + 250;"
                              " while (performance.now() < end); })()")
        grown = [pid for pid, cpu in renderers().items() if cpu - before.get(pid, cpu) > 0.15]
        if len(grown) != 1:
            return None
        try:
            rollup = pathlib.Path(f"/proc/{grown[0]}/smaps_rollup").read_text()
        except OSError:
            return None
        for line in rollup.splitlines():
            if line.startswith("Pss:"):
                return int(line.split()[1]) * 1024
        return None


def round_of(folder, server, options):
    visitor = Visitor(options.cpu, options.line, options.latency)
    try:
        first = visitor.visit(lambda: visitor.browser.open(server.url))
        if first is None:
            raise RuntimeError(f"{folder}: the page's program never ran")
        figures = {"first": first["drawn"], "running": first["running"], "bytes": first["bytes"]}
        figures["kept"] = visitor.kept()
        figures["heap"], figures["process"] = visitor.memory()
        figures["offline"] = None
        if figures["kept"] is not None:
            server.stop()
            visitor.network(online=False)
            try:
                again = visitor.visit(visitor.browser.reload)
                figures["offline"] = again and again["drawn"]
            finally:
                server.restart()
        return figures
    finally:
        visitor.close()


ROWS = (
    ("bytes", "bytes on the wire until the exercise is on the screen", 1e3, "kB", 1),
    ("first", "first visit: navigation to the exercise on the screen", 1, "ms", 0),
    ("running", "first visit: navigation to the program running", 1, "ms", 0),
    ("kept", "kept for offline use (Cache Storage)", 1e3, "kB", 1),
    ("offline", "returning visit offline: reload to the exercise on the screen", 1, "ms", 0),
    ("heap", "script heap in use", 1e6, "MB", 2),
    ("process", "renderer process (proportional set size)", 1e6, "MB", 1),
)


def arguments():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--line", type=int, metavar="KBIT")
    parser.add_argument("--latency", type=int, default=40, metavar="MS")
    parser.add_argument("--cpu", type=float, metavar="RATE")
    parser.add_argument("folders", nargs="+", metavar="PAGE_FOLDER")
    options = parser.parse_args()
    options.rounds = 7
    if options.folders[-1].isdigit():
        options.rounds = int(options.folders.pop())
    if not options.folders:
        parser.error("no page folder")
    for folder in options.folders:
        if not (pathlib.Path(folder) / "index.html").is_file():
            parser.error(f"{folder} holds no index.html")
    if options.cpu is None:
        options.cpu = 1 if options.line else 4
    return options


def main():
    options = arguments()
    folders = [str(pathlib.Path(f).resolve()) for f in options.folders]
    servers = {folder: Server(folder) for folder in folders}
    results = {folder: [] for folder in folders}
    try:
        for turn in range(options.rounds):
            # Each folder goes first in its turn, so that none is always the warm one.
            shift = turn % len(folders)
            for folder in folders[shift:] + folders[:shift]:
                results[folder].append(round_of(folder, servers[folder], options))
    finally:
        for server in servers.values():
            server.stop()
    print_table(options, folders, results)


def print_table(options, folders, results):
    if options.line:
        where = f"a line of {options.line} kbit/s, {options.latency} ms latency"
    else:
        where = "a line without limit"
    print(f"{options.rounds} rounds, {WIDTH} x {HEIGHT} at ratio 1, served with brotli from "
          f"127.0.0.1 over {where}, the processor {options.cpu:g} x slower; "
          "median (lowest to highest), ratio of medians against the first folder")
    print()
    for number, folder in enumerate(folders, 1):
        print(f"{number}. {folder}")
    print()
    print("| | " + " | ".join(f"{n}" + (" | ratio" if n > 1 else "")
                               for n in range(1, len(folders) + 1)) + " |")
    print("|---" * (2 * len(folders)) + "|")
    for key, words, scale, unit, digits in ROWS:
        cells = [words]
        first = None
        for folder in folders:
            values = [r[key] for r in results[folder] if r[key] is not None]
            if not values:
                cells.append("none")
                median = None
            else:
                median = statistics.median(values)
                low, high = (f"{v / scale:.{digits}f}" for v in (min(values), max(values)))
                cells.append(f"{median / scale:.{digits}f} {unit} ({low}–{high})")
            if folder == folders[0]:
                first = median
            else:
                cells.append(f"{median / first:.2f}" if median and first else "")
        print("| " + " | ".join(cells) + " |")


if __name__ == "__main__":
    main()
