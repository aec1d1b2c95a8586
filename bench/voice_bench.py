#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Times what a child who cannot read waits for the voice on Linux: from the exercise
window's first frame to the moment the instruction reaches speech-dispatcher, and from a
click on a label to the question, for a program run with --voce on an X server; beside the
floor, the same instruction sent straight to speech-dispatcher by its own client, spd-say.
Each with speech-dispatcher running already (espeak-ng's voices), and with none running,
so that the first request starts it; on a quiet machine, and on one whose every core is
kept busy. Medians over several starts, in milliseconds.

The times come from speech-dispatcher's own log (a service of the bench's own, through
tests/speech_service.sh), whose lines carry the time they were written.

In the browser (where a web page's folder is given): Debian's headless Chromium, its speech
through the same speech-dispatcher, the page opened with ?voce: from the first tap to the
page's asking the browser to say the instruction (browsers speak only after one), and from
a tap on a label to the question.

Usage: voice_bench.py DIMERELLO_PROBED [ROUNDS [WEB_SITE]]   (on an X server: bench/voice.sh)
"""
import datetime
import multiprocessing
import os
import pathlib
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

SERVICE = pathlib.Path(__file__).resolve().parent.parent / "tests" / "speech_service.sh"
INSTRUCTION = "Per iniziare clicca su un'etichetta blu"
QUESTION = "Rifletti. Scrivi che cosa indica!"
# The first blue label, in the window's own pixels.
LABEL = (50, 158)
WAIT = 30.0
STAMP = re.compile(r"^\[(.+) : (\d+)\]")
MARK = re.compile(r'<mark name="[^"]*"/>')


def wait_for(condition, what):
    deadline = time.monotonic() + WAIT
    while True:
        value = condition()
        if value:
            return value
        if time.monotonic() > deadline:
            raise RuntimeError("waited in vain for " + what)
        time.sleep(0.005)


class Service:
    """A speech-dispatcher of the bench's own, running or left for a program to start."""

    def __init__(self, running):
        self.folder = pathlib.Path(tempfile.mkdtemp(prefix="dimerello-voice-"))
        self.socket = self.folder / "socket"
        start = self.folder / "start"
        start.write_text(f"#!/bin/sh\nexec '{SERVICE}' '{self.folder}' espeak-ng \"$@\"\n")
        start.chmod(0o700)
        self.environment = dict(os.environ, SPEECHD_ADDRESS=f"unix_socket:{self.socket}",
                                SPEECHD_CMD=str(start))
        self.process = None
        if running:
            self.process = subprocess.Popen([SERVICE, str(self.folder)])
            wait_for(self.socket.exists, "the speech service")

    def heard(self, text):
        """When the text reached the service, in seconds since the epoch; None before."""
        log = self.folder / "log" / "speech-dispatcher.log"
        if not log.exists():
            return None
        # As sent, or with XML's escape for the apostrophe (as Qt's speech plugin sends it);
        # the service puts marks between the sentences.
        needles = [f"Incoming text: |<speak>{said}</speak>|"
                   for said in (text, text.replace("'", "&apos;"))]
        for line in log.read_text(errors="replace").splitlines():
            if any(needle in MARK.sub("", line) for needle in needles):
                match = STAMP.match(line)
                when = datetime.datetime.strptime(match.group(1).strip(), "%a %b %d %H:%M:%S %Y")
                return when.timestamp() + int(match.group(2)) / 1e6
        return None

    def close(self):
        if self.process:
            self.process.terminate()
            self.process.wait()
        pid = self.folder / "pid"
        if pid.exists():
            try:
                os.kill(int(pid.read_text().strip()), 15)
            except (ValueError, ProcessLookupError):
                pass
        shutil.rmtree(self.folder, ignore_errors=True)


def xdotool(*arguments):
    return subprocess.run(["xdotool", *arguments], check=True, capture_output=True,
                          text=True).stdout.split()


def program_run(program, running):
    """The instruction's delay after the first frame, and the question's after a click."""
    service = Service(running)
    try:
        environment = dict(service.environment, DIMERELLO_BENCH_GO_ON="1",
                           DIMERELLO_BENCH_T0=str(time.monotonic_ns()))
        started = time.time()
        process = subprocess.Popen([program, "--voce"], env=environment, stdout=subprocess.PIPE,
                                   stderr=subprocess.DEVNULL, text=True)
        try:
            first_frame = started + float(process.stdout.readline().split()[0]) / 1000
            instruction = wait_for(lambda: service.heard(INSTRUCTION), "the instruction")
            window = xdotool("search", "--sync", "--pid", str(process.pid), "--name",
                             "^Dimerello$")[0]
            clicked = time.time()
            xdotool("mousemove", "--window", window, *map(str, LABEL), "click", "1")
            question = wait_for(lambda: service.heard(QUESTION), "the question")
            return (instruction - first_frame) * 1000, (question - clicked) * 1000
        finally:
            process.kill()
            process.wait()
    finally:
        service.close()


def floor_run(running):
    """The instruction sent by spd-say: from its start to the service."""
    service = Service(running)
    try:
        started = time.time()
        subprocess.run(["spd-say", "-l", "it", INSTRUCTION], env=service.environment,
                       check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        return (wait_for(lambda: service.heard(INSTRUCTION), "spd-say's text") - started) * 1000
    finally:
        service.close()


# Each text that the page asks the browser to say, when, and when the learner last lifted a
# finger or a button (the page's clock, ms).
SPEECH_SPY = """
  window.voiceSaid = [];
  window.voiceTapped = null;
  addEventListener("pointerup", () => { voiceTapped = performance.now(); }, {capture: true});
  const speak = speechSynthesis.speak.bind(speechSynthesis);
  speechSynthesis.speak = u => {
    voiceSaid.push({ text: u.text, at: performance.now(), tapped: voiceTapped });
    speak(u);
  };
"""
# The middle of an element of the page, once the rules run (null before), in CSS pixels.
CENTRE = """(id => {
  if (document.getElementById("screen").inert) return null;
  const box = document.getElementById(id).getBoundingClientRect();
  return [box.x + box.width / 2, box.y + box.height / 2];
})"""
# The first tap, on the exercise's picture, brings no text of its own (a button says its
# name); then the first blue label.
PICTURE, FIRST_LABEL = "Image1", "LabelCo"


def web_runs(site, rounds):
    """The instruction's delay after the first tap, and the question's after a tap on a
    label, in Chromium: one new browser for each round."""
    sys.path.insert(0, str(SERVICE.parent / "web"))
    from browser import Server  # noqa: E402
    from chromium import Browser  # noqa: E402
    service = Service(running=True)
    server = Server(site)
    runs = []
    try:
        for _ in range(rounds):
            # The browser reaches the service through the address it starts with.
            os.environ["SPEECHD_ADDRESS"] = service.environment["SPEECHD_ADDRESS"]
            browser = Browser()
            del os.environ["SPEECHD_ADDRESS"]
            try:
                browser.screen(1024, 768, 1)
                browser.add_script_on_new_document(SPEECH_SPY)
                browser.open(server.url + "?voce")
                wait_for(lambda: browser.evaluate(f"{CENTRE}({PICTURE!r})"), "the exercise")
                wait_for(lambda: browser.evaluate(
                    "speechSynthesis.getVoices().some(v => v.lang.startsWith('it'))"),
                    "the browser's Italian voice")
                said = []
                for element, text in ((PICTURE, INSTRUCTION), (FIRST_LABEL, QUESTION)):
                    browser.click(*browser.evaluate(f"{CENTRE}({element!r})"))
                    one = wait_for(lambda: next((s for s in browser.evaluate("voiceSaid")
                                                 if s["text"] == text), None), text)
                    said.append(one["at"] - one["tapped"])
                runs.append(said)
            finally:
                browser.close()
    finally:
        server.stop()
        service.close()
    return runs


def busy_cores():
    """Every core kept busy, as a build beside does."""
    return [subprocess.Popen([sys.executable, "-c", "while True: pass"])
            for _ in range(multiprocessing.cpu_count())]


def main():
    program = sys.argv[1]
    rounds = int(sys.argv[2]) if len(sys.argv) > 2 else 7
    site = sys.argv[3] if len(sys.argv) > 3 else None
    print(f"Median of {rounds} starts, ms: the instruction after the window's first frame, the "
          "question after a click on a label, and spd-say's instruction after its start.\n")
    print("| speech-dispatcher | machine | instruction | question | spd-say (floor) |")
    print("|---|---|---|---|---|")
    for busy in (False, True):
        for running in (True, False):
            load = busy_cores() if busy else []
            try:
                programs = [program_run(program, running) for _ in range(rounds)]
                floors = [floor_run(running) for _ in range(rounds)]
            finally:
                for one in load:
                    one.kill()
                    one.wait()
            instruction = statistics.median(p[0] for p in programs)
            question = statistics.median(p[1] for p in programs)
            print(f"| {'running' if running else 'started by the request'} "
                  f"| {'busy' if busy else 'quiet'} | {instruction:.0f} | {question:.0f} "
                  f"| {statistics.median(floors):.0f} |", flush=True)
    if site:
        runs = web_runs(site, rounds)
        print(f"\nIn Chromium (?voce), median of {rounds} visits, ms: the instruction asked for "
              f"after the first tap {statistics.median(r[0] for r in runs):.0f}, the question "
              f"after the tap on a label {statistics.median(r[1] for r in runs):.0f}")


if __name__ == "__main__":
    main()
