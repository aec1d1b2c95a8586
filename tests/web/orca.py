# SPDX-License-Identifier: GPL-3.0-or-later
"""A page heard as a blind learner hears it: Firefox ESR beside the Orca screen reader, on
a virtual X screen of its own, with a session bus and its accessibility bus, and a speech
service of the test's own (tests/speech_service.sh) whose log records every text that
Orca sends it.

What Orca said is read from that log, not from Orca's debug output: the log is what left
the screen reader for the voice, one request per text, in order, whatever Orca did inside
to make it; Orca's debug output says what it meant to say among thousands of lines whose
form changes with each Orca.

The keys go through xdotool, into the X server, as a keyboard's do: Orca hears them on the
accessibility bus before Firefox does (and keeps some, such as the arrows of its browse
mode), which keys that WebDriver types straight into the page never reach.

Beside what Orca said, a log of the focus (focus_log.py) keeps the names that the browser
gives the objects that take the focus, which Orca may guess where they are missing.

Every wait is for a condition: the X screen's number, the bus's address, the service's log
saying it listens, Orca saying that it runs, Firefox's window, a text reaching the service.
A start that fails (a process ending before it is ready) is tried again. With
DIMERELLO_KEEP_ORCA set, the session's folder is kept, with Orca's debug output in it.
"""
import html
import json
import os
import pathlib
import re
import shutil
import subprocess
import tempfile

import browser
from firefox import PREFERENCES

WAIT = 20.0
TRIES = 3
HERE = pathlib.Path(__file__).resolve().parent
SPEECH_SERVICE = HERE.parent / "speech_service.sh"
FOCUS_LOG = HERE / "focus_log.py"

# Orca's own settings for the learner's tablet: speech through speech-dispatcher in an
# Italian voice, no braille, no sounds, no echo of the keys (what follows a key is the
# page's answer to it), and no reading of the whole page as it loads (the learner moves by
# keys, and each key's words must be its own).
ORCA_SETTINGS = {
    "enableSpeech": True,
    "speechServerFactory": "orca.speechdispatcherfactory",
    "speechServerInfo": None,
    "voices": {"default": {"family": {"name": "Italian", "lang": "it", "dialect": "",
                                      "variant": None}},
               "uppercase": {"average-pitch": 7.0}, "hyperlink": {}, "system": {}},
    "enableBraille": False,
    "enableSound": False,
    "enableTutorialMessages": False,
    "enableKeyEcho": False,
    "sayAllOnLoad": False,
    "pageSummaryOnLoad": False,
}

# Firefox with its accessibility on from the start, and nothing of its own to say first.
FIREFOX_PREFERENCES = dict(PREFERENCES, **{
    "accessibility.force_disabled": 0,
    "browser.aboutwelcome.enabled": False,
    "browser.startup.firstrunSkipsHomepage": True,
    "datareporting.policy.firstRunURL": "",
    "toolkit.telemetry.reportingpolicy.firstRun": False,
    "browser.tabs.warnOnClose": False,
    "browser.sessionstore.resume_from_crash": False,
})

# How Orca says it has started, in the language it speaks (LANGUAGE below).
ORCA_STARTED = "Lettore schermo attivo."


class Failed(AssertionError):
    pass


def wait_for(condition, what, timeout=WAIT):
    try:
        return browser.wait_for(condition, what, timeout)
    except AssertionError as failure:
        raise Failed(str(failure)) from None


def tried(start, what):
    """start() again, up to TRIES times, while it fails."""
    for attempt in range(1, TRIES + 1):
        try:
            return start()
        except (Failed, OSError, subprocess.SubprocessError) as error:
            if attempt == TRIES:
                raise Failed(f"{what}: {error}") from error


def stop(process):
    if process and process.poll() is None:
        process.terminate()
        try:
            process.wait(10)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()
    if process and process.stdout:
        process.stdout.close()


class Said:
    """One text that reached the speech service, in the language it was asked in; or, with
    cancel, Orca silencing what it was saying (as it does at every key)."""

    def __init__(self, text, language="", cancel=False):
        self.text, self.language, self.cancel = text, language, cancel

    def __repr__(self):
        return "CANCEL" if self.cancel else repr(self.text)


# The service logs each text as it arrives, then the language it is to be said in.
INCOMING = re.compile(r"Incoming text: \|(.*)\|$")
MARK = re.compile(r"<mark name=\"[^\"]*\"/>")
CANCEL = re.compile(r"DATA:\|CANCEL self$")


def said_in(log):
    texts = []
    for line in log.splitlines():
        match = INCOMING.search(line)
        if CANCEL.search(line):
            texts.append(Said("", cancel=True))
        elif match:
            text = match.group(1)
            if text.startswith("<speak>") and text.endswith("</speak>"):
                text = html.unescape(MARK.sub("", text[len("<speak>"):-len("</speak>")]))
            texts.append(Said(text))
        elif texts and line.startswith("language="):
            texts[-1].language = line.partition("=")[2]
    return texts


class Session:
    """Orca and Firefox on a screen of their own; close() ends them all."""

    def __init__(self, url):
        self.folder = pathlib.Path(tempfile.mkdtemp(prefix="dimerello-orca-"))
        self.processes = []
        self.heard = 0
        self.transcript = []  # ("key", name), ("typed", text) and ("said", text), in order
        try:
            # Orca runs once for each user, whatever the screen: another one (a
            # developer's own) is left alone, and named.
            others = subprocess.run(["pgrep", "-u", str(os.getuid()), "-x", "orca"],
                                    capture_output=True, text=True).stdout.split()
            if others:
                raise Failed(f"another Orca runs for this user ({', '.join(others)})")
            self.environment = self._desktop()
            self._speech()
            tried(self._orca, "Orca did not start")
            tried(self._focus_log, "the focus's log did not start")
            tried(lambda: self._firefox(url), "Firefox did not open the page")
        except BaseException:
            self.close()
            raise

    def _start(self, command, **options):
        env = options.pop("env", None) or self.environment
        process = subprocess.Popen(command, env=env, **options)
        self.processes.append(process)
        return process

    def _desktop(self):
        runtime = self.folder / "runtime"
        runtime.mkdir(mode=0o700)
        home = self.folder / "home"
        home.mkdir()
        env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "HOME": str(home),
               "XDG_RUNTIME_DIR": str(runtime), "LANG": "C.UTF-8"}

        def screen():
            # Xvfb writes its display's number once it takes clients.
            read, write = os.pipe()
            try:
                self._start(["Xvfb", "-displayfd", str(write), "-screen", "0", "1280x1024x24",
                             "-nolisten", "tcp", "-noreset"], env=env, pass_fds=[write],
                            stderr=subprocess.DEVNULL)
            finally:
                os.close(write)
            with os.fdopen(read) as pipe:
                number = pipe.readline().strip()
            if not number:
                raise Failed("no display")
            return ":" + number
        env["DISPLAY"] = tried(screen, "the X screen did not start")
        # The keyboard gets the accented letters of the answers before Firefox starts: left
        # to xdotool, it would remap a key while typing, and a busy Firefox could read the
        # key under the old map and lose the letter.
        subprocess.run(["xmodmap", "-e", "keycode any = agrave Agrave"], env=env, check=True,
                       timeout=WAIT)

        def bus():
            with open(self.folder / "bus.log", "a") as log:
                daemon = self._start(["dbus-daemon", "--session", "--nofork",
                                      "--print-address=1"],
                                     env=env, stdout=subprocess.PIPE, stderr=log, text=True)
            address = daemon.stdout.readline().strip()
            if not address:
                raise Failed("no session bus")
            return address
        env["DBUS_SESSION_BUS_ADDRESS"] = tried(bus, "the session bus did not start")

        # Asking the session's bus to switch assistive technology on starts the
        # accessibility bus, as a desktop does when a screen reader is wanted.
        def accessibility():
            for name in ("IsEnabled", "ScreenReaderEnabled"):
                subprocess.run(["dbus-send", "--session", "--print-reply", "--dest=org.a11y.Bus",
                                "/org/a11y/bus", "org.freedesktop.DBus.Properties.Set",
                                "string:org.a11y.Status", f"string:{name}",
                                "variant:boolean:true"],
                               env=env, check=True, stdout=subprocess.DEVNULL, timeout=WAIT)
            subprocess.run(["dbus-send", "--session", "--print-reply", "--dest=org.a11y.Bus",
                            "/org/a11y/bus", "org.a11y.Bus.GetAddress"],
                           env=env, check=True, stdout=subprocess.DEVNULL, timeout=WAIT)
        tried(accessibility, "the accessibility bus did not start")
        return env

    def _speech(self):
        folder = self.folder / "speech"
        self.log = folder / "log" / "speech-dispatcher.log"

        def service():
            process = self._start(["sh", str(SPEECH_SERVICE), str(folder), "italian"])
            wait_for(lambda: process.poll() is not None
                     or "waiting for clients" in self.read_log(), "the speech service")
            if process.poll() is not None:
                raise Failed("the speech service ended")
        tried(service, "the speech service did not start")
        self.environment["SPEECHD_ADDRESS"] = f"unix_socket:{folder / 'socket'}"

    def read_log(self):
        try:
            return self.log.read_text(encoding="utf-8", errors="replace")
        except FileNotFoundError:
            return ""

    def said(self):
        return said_in(self.read_log())

    def _orca(self):
        settings = self.folder / "orca"
        shutil.rmtree(settings, ignore_errors=True)
        settings.mkdir()
        (settings / "user-settings.conf").write_text(json.dumps({
            "general": ORCA_SETTINGS, "pronunciations": {}, "keybindings": {},
            "profiles": {"default": {"profile": ["Default", "default"]}}}, indent=1))
        before = len(self.said())
        debug = []
        if os.environ.get("DIMERELLO_KEEP_ORCA"):
            debug = ["--debug-file", str(self.folder / "orca-debug.out")]
        # Orca's messages in Italian: Python's gettext reads LANGUAGE even where the
        # machine has no Italian locale.
        orca = self._start(["orca", "--user-prefs", str(settings), *debug],
                           env=dict(self.environment, LANGUAGE="it"),
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            wait_for(lambda: orca.poll() is not None or any(
                s.text == ORCA_STARTED for s in self.said()[before:]), "Orca's first words")
        except Failed:
            stop(orca)
            raise
        if orca.poll() is not None:
            raise Failed(f"Orca ended ({orca.returncode})")
        self.orca = orca

    def _focus_log(self):
        self.focus_file = self.folder / "focus.log"
        with open(self.focus_file, "w") as log:
            process = self._start(["/usr/bin/python3", str(FOCUS_LOG)], stdout=log)
        wait_for(lambda: process.poll() is not None or self.focus_file.read_text(),
                 "the focus's log")
        if process.poll() is not None:
            raise Failed("the focus's log ended")

    def focus(self):
        """The object that has the focus, as the browser names it: its role, name and
        description."""
        lines = self.focus_file.read_text(encoding="utf-8").splitlines()[1:]
        return json.loads(lines[-1]) if lines else None

    def _firefox(self, url):
        profile = self.folder / "firefox"
        shutil.rmtree(profile, ignore_errors=True)
        profile.mkdir()
        (profile / "user.js").write_text("".join(
            f"user_pref({json.dumps(name)}, {json.dumps(value)});\n"
            for name, value in FIREFOX_PREFERENCES.items()))
        env = dict(self.environment, GNOME_ACCESSIBILITY="1", GDK_BACKEND="x11",
                   MOZ_CRASHREPORTER_DISABLE="1")
        env.pop("WAYLAND_DISPLAY", None)
        firefox = self._start(["firefox-esr", "--no-remote", "--profile", str(profile),
                               "--new-instance", url], env=env,
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

        def window():
            if firefox.poll() is not None:
                raise Failed(f"Firefox ended ({firefox.returncode})")
            found = subprocess.run(["xdotool", "search", "--onlyvisible", "--class", "firefox"],
                                   env=self.environment, capture_output=True, text=True)
            return found.stdout.split()
        try:
            self.window = wait_for(window, "Firefox's window")[-1]
        except Failed:
            stop(firefox)
            raise
        self.firefox = firefox
        # No window manager gives the window the keyboard: the test does, as a click would.
        self.xdotool("windowfocus", "--sync", self.window)

    def xdotool(self, *arguments):
        subprocess.run(["xdotool", *arguments], env=self.environment, check=True,
                       capture_output=True, timeout=WAIT)

    def take(self):
        """What Orca said since the last take()."""
        texts = self.said()
        new, self.heard = texts[self.heard:], len(texts)
        self.transcript += [("cancel", "") if s.cancel else ("said", s.text) for s in new]
        return new

    def wait_to_hear(self, condition, what, timeout=WAIT):
        """Waits until the texts said since the last take() meet condition(texts); takes
        and returns them. On a timeout, the failure says what was heard meanwhile."""
        try:
            wait_for(lambda: condition(self.said()[self.heard:]), what, timeout)
        except Failed as failure:
            raise Failed(f"{failure}; Orca said {self.said()[self.heard:]!r}") from None
        return self.take()

    def press(self, key, until=lambda texts: any(not s.cancel for s in texts), what=None):
        """Presses key as a learner does and returns what Orca said after it, once
        until(texts) holds (by default: once it said anything). Words that come later
        are not the next key's: they go to the transcript only."""
        self.take()
        self.transcript.append(("key", key))
        self.xdotool("key", "--clearmodifiers", key)
        return self.wait_to_hear(until, what or f"Orca's words after {key}")

    def type(self, text):
        self.take()
        self.transcript.append(("typed", text))
        self.xdotool("type", "--delay", "30", text)

    def close(self):
        for process in reversed(self.processes):
            stop(process)
        if os.environ.get("DIMERELLO_KEEP_ORCA"):
            print("kept", self.folder)
        else:
            shutil.rmtree(self.folder, ignore_errors=True)


def cut_off(texts):
    """What Orca silenced itself in the texts said after a key, before another key could:
    the words before a cancel, after the key's own (the first; words before it are the
    previous key's, late)."""
    cancels = [i for i, s in enumerate(texts) if s.cancel]
    return [s for s in texts[cancels[0]:cancels[-1]] if not s.cancel] if cancels else []


def hears(*words):
    """A condition on what was said: every one of words within some text, in that order."""
    def met(texts):
        spoken = " ".join(s.text for s in texts if not s.cancel)
        at = 0
        for word in words:
            at = spoken.find(word, at)
            if at < 0:
                return False
            at += len(word)
        return True
    return met
