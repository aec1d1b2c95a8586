#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Times the web page in Debian's headless Chromium, served from 127.0.0.1 with brotli as
a web server with compression sends it: Dimerello against a bare Qt window built with the
same Qt and the same options in the same page, and, where given, against an earlier build
of the page, in turn, each first visit in a new browser profile. Prints the bytes sent,
the time from navigation to the first frame of the window, and the same for the later
visits served by the page's service worker: with the server fast, with the server
answering every file 2 seconds late (a crowded school line), and with the network down,
which is the kept program's limit. With --line KBIT, the first visits only, each over a
line of that many kilobits a second (800: a class of 25 sharing 20 Mbit/s).

Usage: web_bench.py [--line KBIT] DIMERELLO_SITE BARE_WINDOW_SITE [EARLIER_SITE] [ROUNDS]
"""
import argparse
import pathlib
import statistics
import sys

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent.parent / "tests" / "web"))
from browser import Server, wait_for  # noqa: E402
from chromium import Browser  # noqa: E402

# The first frame: once the page has handed the screen to the program, the first animation
# frame in which the middle of a window's canvas is painted. The same for both programs.
PROBE = """
(() => {
  const probe = () => {
    const notice = document.getElementById("notice");
    const host = document.getElementById("qt-shadow-container");
    const canvas = host && host.shadowRoot && host.shadowRoot.querySelector(".qt-window canvas");
    if (notice && notice.hidden && canvas && canvas.width > 0) {
      const pixel = canvas.getContext("2d")
        .getImageData(canvas.width >> 1, canvas.height >> 1, 1, 1).data;
      if (pixel[3] > 0) {
        window.firstFrameMs = performance.now();
        return;
      }
    }
    requestAnimationFrame(probe);
  };
  requestAnimationFrame(probe);
})();
"""


# Where the time goes: the marks that the page sets as it loads the program.
MARKS = ("dimerello-fetched", "dimerello-compiled", "dimerello-started")


SLOW_SERVER = 2.0


def visit(browser, server, marks, kept=True):
    server.take_sent()
    browser.open(server.url)
    ms = wait_for(lambda: browser.evaluate("window.firstFrameMs"), "the first frame", 120)
    for mark in MARKS:
        marks[mark].append(browser.evaluate(
            f'performance.getEntriesByName("{mark}")[0].startTime'))
    # What the service worker still stores once the frame is up counts for the visit too.
    if kept:
        wait_for(lambda: browser.evaluate(
            "caches.keys().then(k => Promise.all(k.map(n => caches.open(n).then(c => c.keys()))))"
            ".then(l => l.flat().some(r => r.url.endsWith('.dimerello-whole')))"),
            "the kept program", 120)
    return ms, server.take_sent()


# A shared line's round trip, on top of its rate.
LINE_LATENCY_MS = 20


def arguments():
    parser = argparse.ArgumentParser()
    parser.add_argument("--line", type=int, metavar="KBIT")
    parser.add_argument("sites", nargs="+")
    parsed = parser.parse_args()
    rounds = 7
    if parsed.sites[-1].isdigit():
        rounds = int(parsed.sites.pop())
    if not 2 <= len(parsed.sites) <= 3:
        parser.error("two or three sites")
    names = ["Dimerello", "bare window", "earlier build"]
    return dict(zip(names, parsed.sites)), rounds, parsed.line


def limit_line(browser, kbit):
    rate = kbit * 1000 / 8
    browser.page("Network.emulateNetworkConditions", offline=False, latency=LINE_LATENCY_MS,
                 downloadThroughput=rate, uploadThroughput=rate)


def main():
    sites, rounds, line = arguments()
    servers = {name: Server(site) for name, site in sites.items()}
    later = () if line else ("fast", "slow", "offline")
    results = {name: {"first": [], "bytes": [], "second bytes": [], **{k: [] for k in later}}
               for name in sites}
    marks = {name: {mark: [] for mark in MARKS} for name in sites}
    for round in range(rounds):
        order = list(sites)[round % len(sites):] + list(sites)[:round % len(sites)]
        for name in order:
            browser = Browser()
            try:
                browser.screen(1024, 768, 1)
                browser.page("Page.addScriptToEvaluateOnNewDocument", source=PROBE)
                if line:
                    limit_line(browser, line)
                ms, sent = visit(browser, servers[name], marks[name], kept=not line)
                results[name]["first"].append(ms)
                results[name]["bytes"].append(sent)
                if line:
                    continue
                server = servers[name]
                ms, sent = visit(browser, server, {mark: [] for mark in MARKS})
                results[name]["fast"].append(ms)
                results[name]["second bytes"].append(sent)
                server.delays["*"] = SLOW_SERVER
                results[name]["slow"].append(visit(browser, server, {m: [] for m in MARKS})[0])
                server.delays.clear()
                server.stop()
                results[name]["offline"].append(
                    visit(browser, server, {m: [] for m in MARKS}, kept=False)[0])
                server.restart()
            finally:
                browser.close()
    for server in servers.values():
        server.stop()

    median = {name: {k: statistics.median(v) if v else 0 for k, v in r.items()}
              for name, r in results.items()}
    d, b = median["Dimerello"], median["bare window"]
    e = median.get("earlier build")
    where = f"over a {line} kbit/s line" if line else "served with brotli from 127.0.0.1"
    print(f"Medians of {rounds} rounds, 1024 x 768 at ratio 1, {where}")
    print()
    if e:
        print("| | Dimerello | bare Qt window | ratio | earlier build | ratio |")
        print("|---|---|---|---|---|---|")
    else:
        print("| | Dimerello | bare Qt window | ratio |")
        print("|---|---|---|---|")

    def ratio(a, b):
        return f"{a / b:.2f}" if b else ""

    def row(words, key, unit, scale, digits):
        cells = f"| {words} | {d[key] / scale:.{digits}f} {unit} | {b[key] / scale:.{digits}f} {unit} "
        cells += f"| {ratio(d[key], b[key])} |"
        if e:
            cells += f" {e[key] / scale:.{digits}f} {unit} | {ratio(d[key], e[key])} |"
        print(cells)

    row("first visit: bytes sent", "bytes", "MB", 1e6, 2)
    row("first visit: navigation to first frame", "first", "ms", 1, 0)
    if line:
        return
    for kind, words in (("fast", "server fast"), ("slow", f"server {SLOW_SERVER:g} s late"),
                        ("offline", "network down")):
        row(f"later visit, {words}: navigation to first frame", kind, "ms", 1, 0)
    row("second visit: bytes sent", "second bytes", "kB", 1e3, 1)
    print()
    print("Later visits against the kept program's limit (network down), Dimerello: "
          f"server fast {d['fast'] / d['offline']:.2f}, "
          f"server {SLOW_SERVER:g} s late {d['slow'] / d['offline']:.2f}")
    print()
    print("First visit, from navigation (medians):")
    print()
    print("| | program fetched | compiled | started (windows made) | first frame |")
    print("|---|---|---|---|---|")
    for name in sites:
        m = [statistics.median(marks[name][mark]) for mark in MARKS]
        print(f"| {name} | {m[0]:.0f} ms | {m[1]:.0f} ms | {m[2]:.0f} ms "
              f"| {median[name]['first']:.0f} ms |")


if __name__ == "__main__":
    main()
