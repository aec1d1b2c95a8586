#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Drives the real dimerello.exe under Wine on an X server as a learner would, with
xdotool for the mouse and the keys and ImageMagick for screenshots, and asks Windows' own
API (window_info.exe, run in the same Wine desktop) what each window is: its styles, its
rectangles, its icons, whether it takes input, and the text that Ctrl+C copies from a
message box; also with Windows set to dark. Checks that the file needs only Windows' own
libraries. Then installs the MSI, starts what it installed and uninstalls it.

Usage: wine_program.py DIMERELLO_EXE WINDOW_INFO_EXE MSI ARTEFACTS_DIR
Runs on an X server (xvfb-run), in the Wine prefix named by WINEPREFIX, which it sets up:
a virtual Windows desktop of 1024 x 768, at the display scale that each test asks for.
"""
import math
import os
import pathlib
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

PROGRAM, WINDOW_INFO, MSI, ARTEFACTS = (pathlib.Path(a).resolve() for a in sys.argv[1:5])
WAIT = 30.0
DESKTOP = (1024, 768)

# Window styles, as Windows' headers name them.
WS_CAPTION, WS_SYSMENU, WS_THICKFRAME = 0x00C00000, 0x00080000, 0x00040000
WS_MINIMIZEBOX, WS_MAXIMIZEBOX = 0x00020000, 0x00010000
WS_EX_DLGMODALFRAME, WS_EX_CONTEXTHELP = 0x00000001, 0x00000400

YELLOW, BLUE = "FFFF00", "0054E3"


def run(*command, check=True):
    """What the command writes. Through a file: a pipe would stay open as long as the Wine
    server or a service that the command started keeps running."""
    with tempfile.TemporaryFile() as output:
        subprocess.run(command, check=check, stdout=output, stderr=subprocess.DEVNULL,
                       timeout=WAIT * 4)
        output.seek(0)
        return output.read().decode("utf-8").replace("\r\n", "\n")


def settled(*command):
    """Runs a command that changes the prefix until it succeeds: right after the Wine server
    of the tests before has ended, "reg add" was seen to fail once on a busy machine."""
    failures = []

    def attempt():
        # Its errors through a file, as run() reads its output.
        with tempfile.TemporaryFile() as errors:
            result = subprocess.run(command, stdout=subprocess.DEVNULL, stderr=errors,
                                    timeout=WAIT * 4)
            errors.seek(0)
            if result.returncode != 0:
                failures.append(f"exit {result.returncode}: "
                                + errors.read().decode("utf-8", "replace").strip())
        return result.returncode == 0

    try:
        wait_for(attempt, " ".join(command))
    except AssertionError as error:
        raise AssertionError(f"{error}; {len(failures)} tries, the last: {failures[-1]}")


def wait_for(condition, what, timeout=WAIT):
    """Waits until condition() gives a true value, and returns it."""
    deadline = time.monotonic() + timeout
    while True:
        value = condition()
        if value:
            return value
        if time.monotonic() > deadline:
            raise AssertionError("waited in vain for " + what)
        time.sleep(0.1)


class Rect:
    def __init__(self, text):
        self.left, self.top, self.width, self.height = (int(v) for v in text.split(","))

    @property
    def centre(self):
        return (self.left + self.width / 2, self.top + self.height / 2)

    def contains(self, other):
        return (self.left <= other.left and self.top <= other.top
                and other.left + other.width <= self.left + self.width
                and other.top + other.height <= self.top + self.height)

    def __repr__(self):
        return f"{self.left},{self.top} {self.width}x{self.height}"


class Window:
    def __init__(self, fields):
        self.handle, self.caption = fields[0], fields[1]
        self.style, self.exstyle = int(fields[2], 16), int(fields[3], 16)
        self.outer, self.visible, self.client = (Rect(f) for f in fields[4:7])
        self.enabled, self.foreground = fields[7] == "1", fields[8] == "1"
        if "?" in fields[9:11]:
            raise AssertionError(f'"{self.caption}" did not say what icons it has')
        self.small_icon, self.big_icon = fields[9] == "1", fields[10] == "1"
        self.owner = fields[11]


def windows_state():
    """The work area, the screen's dots per inch and the visible captioned windows."""
    work_area, dpi, windows = None, 0, []
    for line in run("wine", str(WINDOW_INFO)).splitlines():
        fields = line.rstrip("\r").split("|")
        if fields[0] == "screen":
            work_area, dpi = Rect(fields[1]), int(fields[2])
        elif fields[0] == "window":
            windows.append(Window(fields[1:]))
    return work_area, dpi, windows


def windows_named(caption):
    return [w for w in windows_state()[2] if w.caption == caption]


def clipboard():
    """The text on the Windows clipboard, which is then emptied."""
    return run("wine", str(WINDOW_INFO), "clipboard", check=False)


def speech_answers(token):
    """What Windows' speech answers when told to take the voice of that token (SetVoice) and
    then to say a word with it (Speak), as the program tells it: the two results, Speak's
    None where the voice was not taken; None where it did not answer. It does not raise: it
    is asked amid a set-up whose changes to the voice lists are undone only once the set-up
    has ended."""
    fields = run("wine", str(WINDOW_INFO), "voice", token, check=False).strip().split("|")
    if len(fields) != 3 or fields[0] != "voice":
        return None
    return int(fields[1], 16), int(fields[2], 16) if fields[2] else None


def failed(result):
    """Whether a result that Windows gives (an HRESULT) says that the call failed."""
    return result is not None and bool(result & 0x80000000)


def set_prefix(log_pixels, dark=False):
    """A virtual desktop for every program of the prefix, at a display scale, with the
    programs' light or dark scheme of Windows' settings."""
    run("wineserver", "-k", check=False)
    run("wineserver", "-w", check=False)
    # The keyboard has the accented letter of "unità" before Wine reads its map: left to
    # xdotool, a key would be remapped while typing, and Wine could read it under the old
    # map and lose the letter.
    run("xmodmap", "-e", "keycode any = agrave Agrave")
    if "agrave" not in run("xmodmap", "-pke"):
        raise RuntimeError("the X screen has no key for à")
    # A new prefix is made first, or the settings could race its making (seen on a busy
    # machine: "reg add" failed).
    run("wineboot", "-i")
    settings = [
        (r"HKCU\Software\Wine\Explorer", "Desktop", "REG_SZ", "Default"),
        (r"HKCU\Software\Wine\Explorer\Desktops", "Default", "REG_SZ",
         "{}x{}".format(*DESKTOP)),
        # A crash shows no dialog of Wine's, which nobody would dismiss.
        (r"HKCU\Software\Wine\WineDbg", "ShowCrashDialog", "REG_DWORD", "0"),
        (r"HKCU\Control Panel\Desktop", "LogPixels", "REG_DWORD", str(log_pixels)),
        (r"HKCU\Software\Microsoft\Windows\CurrentVersion\Themes\Personalize",
         "AppsUseLightTheme", "REG_DWORD", "0" if dark else "1"),
    ]
    for key, name, kind, value in settings:
        settled("wine", "reg", "add", key, "/v", name, "/t", kind, "/d", value, "/f")
    # The scale is read when the Wine session starts.
    run("wineserver", "-k", check=False)
    run("wineserver", "-w", check=False)


class Desktop:
    """The Wine desktop as an X window: where a Windows screen point is on the X screen."""

    def __init__(self):
        ids = wait_for(lambda: run("xdotool", "search", "--name", "Wine desktop",
                                   check=False).split(), "the Wine desktop")
        self.window = ids[0]
        geometry = run("xdotool", "getwindowgeometry", "--shell", self.window)
        values = dict(line.split("=") for line in geometry.split())
        self.origin = (int(values["X"]), int(values["Y"]))

    def click(self, x, y, button=1):
        run("xdotool", "mousemove", str(round(self.origin[0] + x)),
            str(round(self.origin[1] + y)), "click", str(button))

    def keys(self, *keys):
        run("xdotool", "key", "--delay", "50", *keys)

    def type(self, text):
        run("xdotool", "type", "--delay", "50", text)

    def screenshot(self, name, rect=None):
        """The X screen as the learner sees it, saved under name; the path."""
        ARTEFACTS.mkdir(parents=True, exist_ok=True)
        path = ARTEFACTS / (name + ".png")
        run("import", "-window", "root", str(path))
        if rect:
            run("convert", str(path), "-crop",
                f"{rect.width}x{rect.height}+{self.origin[0] + rect.left}"
                f"+{self.origin[1] + rect.top}", "+repage", str(path))
        return path

    def colour_at(self, x, y):
        return run("convert", f"x:root[1x1+{self.origin[0] + x}+{self.origin[1] + y}]",
                   "-depth", "8", "-format", "%[hex:p{0,0}]", "info:").strip()


def pixels(path):
    """Every pixel of a PNG file, as rows of "RRGGBB"."""
    text = run("convert", str(path), "-depth", "8", "txt:-")
    rows = {}
    for line in text.splitlines()[1:]:
        where, _, rest = line.partition(":")
        x, y = (int(v) for v in where.split(","))
        rows.setdefault(y, {})[x] = rest.split("#")[1][:6]
    return [[row[x] for x in sorted(row)] for _, row in sorted(rows.items())]


class ProgramTest(unittest.TestCase):
    """One run of the program in the Wine desktop, at the scale that log_pixels gives."""
    log_pixels = 96
    dark = False
    messages = 0
    arguments = ()

    @classmethod
    def setUpClass(cls):
        set_prefix(cls.log_pixels, cls.dark)
        cls.scale = cls.log_pixels / 96

    def setUp(self):
        self.error_log = tempfile.TemporaryFile()
        self.program = self.start(PROGRAM)

    def tearDown(self):
        if self.program.poll() is None:
            self.program.kill()
            self.program.wait()
        run("wineserver", "-k", check=False)
        run("wineserver", "-w", check=False)
        self.error_log.close()

    def start(self, program):
        self.started = time.monotonic()
        process = subprocess.Popen(["wine", str(program), *self.arguments],
                                   stdout=subprocess.DEVNULL, stderr=self.error_log)
        self.desktop = Desktop()
        self.main = wait_for(lambda: next(iter(windows_named("Dimerello")), None),
                             "the exercise window")
        # The first frame is painted once the window beside the heading is yellow.
        wait_for(lambda: self.colour_at_logical(460, 60) == YELLOW, "the first frame")
        self.seen = time.monotonic()
        return process

    def silence_reason(self):
        """Why the voice stays silent, as the program says on the standard error; and how
        soon, where the instruction would otherwise be said: once SAPI's and OneCore's
        lists of voices are searched."""
        reason = wait_for(lambda: next((line for line in self.errors().splitlines()
                                        if line.startswith("Dimerello:")), None),
                          "the reason for the silence on the standard error")
        print(f"\n  the voice decided at most {(time.monotonic() - self.seen) * 1000:.0f} ms "
              f"after the window was seen, {(self.seen - self.started) * 1000:.0f} ms after "
              "the start", file=sys.stderr)
        return reason

    def errors(self):
        """What the program and Wine have said on the standard error so far."""
        self.error_log.seek(0)
        return self.error_log.read().decode(errors="replace")

    def at(self, x, y):
        """A point given in the exercise window's logical pixels, on the Windows screen."""
        client = self.main.client
        return (client.left + x * self.scale, client.top + y * self.scale)

    def colour_at_logical(self, x, y):
        return self.desktop.colour_at(*(round(v) for v in self.at(x, y)))

    def click(self, x, y, button=1):
        self.desktop.click(*self.at(x, y), button=button)

    def new_window(self, caption, known=()):
        """The window of that caption that comes next, once it has the keyboard."""
        known_handles = [w.handle for w in known]
        return wait_for(lambda: next((w for w in windows_named(caption)
                                      if w.handle not in known_handles and w.foreground),
                                     None),
                        f'a window "{caption}" with the keyboard')

    def until_gone(self, window):
        wait_for(lambda: all(w.handle != window.handle for w in windows_state()[2]),
                 f'"{window.caption}" to go')

    def assert_dialog(self, dialog, what):
        """Modal, centred on the work area and over the exercise window, with the caption
        and a close button only, in a border that keeps its size."""
        self.assertTrue(dialog.style & WS_CAPTION, what)
        for style, name in ((WS_THICKFRAME, "sizing border"), (WS_MAXIMIZEBOX, "maximise"),
                            (WS_MINIMIZEBOX, "minimise")):
            self.assertFalse(dialog.style & style, f"{what}: {name}")
        self.assertFalse(dialog.exstyle & WS_EX_CONTEXTHELP, f'{what}: "?" button')
        # The modal frame leaves a caption without an icon, unless the window is given one.
        self.assertTrue(dialog.exstyle & WS_EX_DLGMODALFRAME, f"{what}: icon")
        self.assertFalse(dialog.small_icon, f"{what}: small icon")
        self.assertFalse(dialog.big_icon, f"{what}: big icon")
        self.assertEqual(dialog.owner, "Dimerello", what)
        work_area, _, windows = windows_state()
        main = next(w for w in windows if w.handle == self.main.handle)
        self.assertFalse(main.enabled, f"{what} is not modal")
        self.assert_centred(dialog.visible, work_area, what)
        self.assertTrue(main.visible.contains(dialog.visible), f"{what} at {dialog.visible}")

    def assert_centred(self, rect, area, what):
        off = [a - b for a, b in zip(rect.centre, area.centre)]
        self.assertLessEqual(max(abs(v) for v in off), 1.5,
                             f"{what} at {rect}, work area {area}")

    def message(self):
        """The next message box: its text, copied as Windows copies a message box's; it is
        then dismissed with Enter."""
        box = self.new_window("Dimerello", known=[self.main])
        self.assert_dialog(box, "message box")
        clipboard()
        copied = wait_for(self.copy_from_box, "the message's text")
        ProgramTest.messages += 1
        self.desktop.screenshot(f"message-{self.messages}", box.outer)
        self.desktop.keys("Return")
        self.until_gone(box)
        return copied.split("---------------------------\n")[2].rstrip("\n")

    def copy_from_box(self):
        self.desktop.keys("ctrl+c")
        text = clipboard()
        return text if text.startswith("-----") else ""

    def answer(self, x, y, typed):
        """Clicks a label, types the answer into the input box and presses Enter."""
        self.click(x, y)
        box = self.new_window("Rifletti")
        self.assert_dialog(box, "input box")
        self.desktop.screenshot(f"input-box-{self.log_pixels}", box.outer)
        self.desktop.type(typed)
        self.desktop.keys("Return")
        self.until_gone(box)

    def label_has_text(self, x, y, width, height, name):
        rect = Rect("{},{},{},{}".format(*(round(v) for v in (*self.at(x, y),
                                                               width * self.scale,
                                                               height * self.scale))))
        seen = [c for row in pixels(self.desktop.screenshot(name, rect)) for c in row]
        text = sum(1 for c in seen if int(c[0:2], 16) > 200 and int(c[4:6], 16) < 80)
        blue = sum(1 for c in seen if c == BLUE)
        self.assertGreater(blue, len(seen) / 2, f"{name}: the label is no longer blue")
        return text > 20

    def assert_exercise_window(self):
        work_area, dpi, _ = windows_state()
        self.assertEqual(dpi, self.log_pixels)
        main = self.main
        # A single fixed border and a title bar with the caption only.
        self.assertTrue(main.style & WS_CAPTION)
        for style, name in ((WS_SYSMENU, "window menu and close button"),
                            (WS_THICKFRAME, "sizing border"), (WS_MAXIMIZEBOX, "maximise"),
                            (WS_MINIMIZEBOX, "minimise")):
            self.assertFalse(main.style & style, name)
        # At a fractional scale, an odd number of device pixels rounds either way.
        for seen, logical in ((main.client.width, 607), (main.client.height, 393)):
            self.assertLessEqual(abs(seen - logical * self.scale), 0.5, (seen, logical))
        self.assert_centred(main.visible, work_area, "the window")
        # Drawn at the screen's density: the first label's blue ends at its edges, to the
        # device pixel, with no blur from an enlarged drawing.
        s = self.scale
        left, top, right, bottom = 8 * s, 152 * s, 97 * s, 165 * s
        for x, y, colour in ((math.ceil(left), math.ceil(top), BLUE),
                             (math.floor(left) - 1, math.ceil(top), YELLOW),
                             (math.ceil(left), math.floor(top) - 1, YELLOW),
                             (math.floor(right) - 1, math.floor(bottom) - 1, BLUE),
                             (math.ceil(right), math.floor(bottom) - 1, YELLOW),
                             (math.floor(right) - 1, math.ceil(bottom), YELLOW)):
            self.assertEqual(self.desktop.colour_at(main.client.left + x, main.client.top + y),
                             colour, f"at {x},{y} in the window")
        # The tool bar's purple.
        self.assertEqual(self.colour_at_logical(220, 15), "800080")
        # The task bar shows the program's icon, which comes after the first frame; the
        # dialogs' checks that they have none read it the same way.
        wait_for(lambda: all(w.small_icon and w.big_icon for w in windows_named("Dimerello")),
                 "the exercise window's icons")


class ExerciseAt100(ProgramTest):
    log_pixels = 96

    def test_window(self):
        self.assert_exercise_window()
        self.desktop.screenshot("exercise-100", self.main.outer)

    def test_typed_answer(self):
        self.answer(50, 158, "Decina")
        self.assertEqual(self.message(), "Esatto")
        self.assertTrue(self.label_has_text(8, 152, 89, 13, "after-right-answer"))
        self.answer(150, 150, "Decina")
        self.assertEqual(self.message(), " Hai sbagliato, riprova")
        self.assertFalse(self.label_has_text(112, 144, 81, 13, "after-wrong-answer"))

    def test_context_menu(self):
        # The menu opens at the pointer, over the label's blue.
        self.assertEqual(self.colour_at_logical(170, 156), BLUE)
        self.click(150, 150, button=3)
        wait_for(lambda: self.colour_at_logical(170, 156) != BLUE, "the context menu")
        self.desktop.screenshot("context-menu", self.main.outer)
        # Its first word, from the keyboard.
        self.desktop.keys("Down", "Return")
        self.assertEqual(self.message(), "sbagliato")
        self.assertFalse(self.label_has_text(112, 144, 81, 13, "after-menu-answer"))

    def test_quiz_and_report(self):
        self.click(273, 14)  # Nuovo
        for (x, y), typed in (((50, 158), "DECINA"), ((150, 150), "unità"),
                              ((240, 206), "1 addendo"), ((240, 262), "2 Addendo")):
            self.answer(x, y, typed)
            self.assertEqual(self.message(), "Esatto")
        self.answer(170, 358, "somma o totale")
        self.assertEqual(self.message(), "Esatto")
        self.assertEqual(self.message(), "hai dato 5 risposte esatte su 5 ")
        self.desktop.screenshot("after-quiz", self.main.outer)

    def test_credits_and_chiudi(self):
        self.click(524, 14)  # Informazioni
        about = self.new_window("Autore")
        for style in (WS_CAPTION, WS_SYSMENU, WS_THICKFRAME, WS_MINIMIZEBOX, WS_MAXIMIZEBOX):
            self.assertTrue(about.style & style, hex(style))
        # Placed by its frame as the learner sees it, once the frame is known.
        wait_for(lambda: [repr(w.visible) for w in windows_named("Autore")]
                 == ["192,183 396x252"], "the credits window at 192,183 396x252", 5)
        self.desktop.screenshot("both-windows")
        # Its own "Chiudi" hides it; the exercise window's ends the program.
        about = windows_named("Autore")[0]
        self.desktop.click(about.client.left + 293, about.client.top + 204)
        self.until_gone(about)
        self.click(418, 14)
        # Killed (-9) where another process ended it: Wine's debugger after a crash, whose
        # account is on the standard error.
        self.assertEqual(self.program.wait(timeout=WAIT), 0, self.errors()[-4000:])


class ExerciseAt150(ProgramTest):
    log_pixels = 144
    # The screenshots' names.
    named = "150"

    def test_window(self):
        self.assert_exercise_window()
        self.desktop.screenshot(f"exercise-{self.named}", self.main.outer)
        self.answer(50, 158, "decina")
        self.assertEqual(self.message(), "Esatto")
        self.assertTrue(self.label_has_text(8, 152, 89, 13, f"after-right-answer-{self.named}"))


class ExerciseLarger(ExerciseAt150):
    """--grande, the Start menu's "Dimerello grande" for a whiteboard: one and a half times
    the size at Windows' 100 %, drawn at that density, and the clicks land."""
    log_pixels = 96
    arguments = ("--grande",)
    named = "grande"

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.scale = 1.5


class VoiceUnderWine(ProgramTest):
    """--voce with Wine's speech (SAPI): Debian 12's Wine 8 finds a voice but can neither
    take it nor speak ("not implemented"); Debian 13's Wine 10 has no Italian one. Either
    way the exercise goes on, silent, and the teacher is told why on the terminal."""
    arguments = ("--voce",)

    def test_goes_on_silent_and_says_why(self):
        reason = self.silence_reason()
        self.assertIn("so the program stays silent", reason)
        self.answer(50, 158, "decina")
        self.assertEqual(self.message(), "Esatto")
        # Said once, not at every text.
        self.assertEqual(self.errors().count("Dimerello:"), 1, self.errors())


SAPI_VOICES = r"HKLM\SOFTWARE\Microsoft\Speech\Voices\Tokens"


class VoiceAddedInSettings(ProgramTest):
    """An Italian voice added in Windows' Settings, which lists it among Windows' newer
    voices (OneCore's) and not in SAPI's own list, here left empty: the program finds it.
    Wine cannot speak with it, so the teacher is told at which step Windows' speech failed,
    and not that Windows has no Italian voice: Debian 12's Wine 8 cannot take a voice at
    all; Debian 13's Wine 10 takes it, then finds no engine to speak with, as the voice
    names none."""
    arguments = ("--voce",)

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        voice = r"HKLM\SOFTWARE\Microsoft\Speech_OneCore\Voices\Tokens\MSTTS_V110_itIT_ElsaM"
        # SAPI's own list is kept aside, and put back after.
        cls.sapi_list = pathlib.Path(tempfile.mkdtemp()) / "voices.reg"
        run("wine", "reg", "export", SAPI_VOICES, str(cls.sapi_list), "/y")
        run("wine", "reg", "delete", SAPI_VOICES, "/f")
        settled("wine", "reg", "add", voice, "/ve", "/d", "Microsoft Elsa - Italian (Italy)",
                "/f")
        for name, value in (("Language", "410"), ("Name", "Microsoft Elsa"),
                            ("Gender", "Female")):
            settled("wine", "reg", "add", voice + r"\Attributes", "/v", name, "/d", value, "/f")
        cls.answers = speech_answers(voice.replace("HKLM", "HKEY_LOCAL_MACHINE", 1))
        run("wineserver", "-k", check=False)
        run("wineserver", "-w", check=False)

    @classmethod
    def tearDownClass(cls):
        # The next tests have Wine's own list again.
        run("wine", "reg", "delete", r"HKLM\SOFTWARE\Microsoft\Speech_OneCore", "/f",
            check=False)
        run("wine", "reg", "import", str(cls.sapi_list))
        shutil.rmtree(cls.sapi_list.parent)
        run("wineserver", "-k", check=False)
        run("wineserver", "-w", check=False)

    def test_found_in_the_newer_list(self):
        # Judged by what this Wine's speech answers when asked directly.
        self.assertIsNotNone(self.answers, "Windows' speech did not say what it does")
        taken, spoken = self.answers
        if failed(taken):
            step, result = "could not take its Italian voice", taken
        elif failed(spoken):
            step, result = "did not speak", spoken
        else:
            step = result = None
        if step:
            reason = self.silence_reason()
            self.assertNotIn("has no Italian voice", reason)
            self.assertIn(step, reason)
            self.assertIn(f"(error 0x{result:08x})", reason)
        self.answer(50, 158, "decina")
        self.assertEqual(self.message(), "Esatto")
        if not step:
            # A speech that speaks with the voice leaves the teacher nothing to be told.
            self.assertNotIn("Dimerello:", self.errors())


class ExerciseWithWindowsDark(ProgramTest):
    """Windows set to dark for its programs: the exercise window and its dialogs keep their
    light look, with the exercise's own colours."""
    dark = True

    def dark_share(self, name, rect):
        seen = [c for row in pixels(self.desktop.screenshot(name, rect)) for c in row]
        dark = [c for c in seen if max(int(c[i:i + 2], 16) for i in (0, 2, 4)) < 100]
        return len(dark) / len(seen)

    def test_stays_light(self):
        self.assert_exercise_window()
        # Black text and lines make about one pixel in a hundred; with the dark buttons and
        # selector of Qt 6.8's dark scheme, six. A dark dialog would be dark almost all over.
        self.assertLess(self.dark_share("exercise-dark", self.main.client), 0.03)
        self.click(50, 158)
        box = self.new_window("Rifletti")
        self.assertLess(self.dark_share("input-box-dark", box.client), 0.03)
        self.desktop.type("decina")
        self.desktop.keys("Return")
        self.until_gone(box)
        message = self.new_window("Dimerello", known=[self.main])
        self.assertLess(self.dark_share("message-dark", message.client), 0.03)
        self.assertEqual(self.message(), "Esatto")


class ProgramFile(unittest.TestCase):
    def test_imports_only_windows_own_libraries(self):
        """One file that runs on any Windows 10 or 11: every library it loads is one of
        Windows' own, as Wine's system folder has them, and none of the compiler's or Qt's."""
        imports = [line.split(":", 1)[1].strip()
                   for line in run("x86_64-w64-mingw32-objdump", "-p", str(PROGRAM)).splitlines()
                   if line.strip().startswith("DLL Name:")]
        self.assertIn("USER32.dll", imports)
        run("wineboot", "-i")
        system = pathlib.Path(os.environ["WINEPREFIX"]) / "drive_c" / "windows" / "system32"
        own = {p.name.lower() for p in system.iterdir()}
        # "api-ms-win-..." names a set of Windows' functions, which its loader resolves.
        self.assertEqual([name for name in imports if name.lower() not in own
                          and not name.lower().startswith("api-ms-win-")], [])

    def test_help_in_the_display_language(self):
        """--help in Windows' display language, which Wine takes from the locale it is
        started in, where the program has it (Italian); English elsewhere."""
        italian = "Uso: dimerello [--voce] [--grande] [--help] [--version] [opzioni di Qt]"
        english = "Usage: dimerello [--voce] [--grande] [--help] [--version] [Qt options]"
        for locale, first in [("it_IT.UTF-8", italian), ("en_GB.UTF-8", english),
                              ("de_DE.UTF-8", english)]:
            with self.subTest(locale):
                environment = {name: value for name, value in os.environ.items()
                               if name not in ("LANGUAGE", "LC_ALL", "LC_MESSAGES")}
                answer = subprocess.run(["wine", str(PROGRAM), "--help"], env={
                    **environment, "LANG": locale}, capture_output=True, check=True)
                self.assertEqual(answer.stdout.decode("cp1252").splitlines()[0], first)


def msi_table(name):
    return run("msiinfo", "export", str(MSI), name)


class Installer(unittest.TestCase):
    """What a school technician does: a silent install, a start, a silent uninstall."""

    @classmethod
    def setUpClass(cls):
        # A machine where Dimerello was never installed: a new prefix beside the other.
        cls.desktop_prefix = os.environ["WINEPREFIX"]
        prefix = pathlib.Path(cls.desktop_prefix + "-installer")
        shutil.rmtree(prefix, ignore_errors=True)
        os.environ["WINEPREFIX"] = str(prefix)
        set_prefix(96)
        cls.drive_c = prefix / "drive_c"

    @classmethod
    def tearDownClass(cls):
        run("wineserver", "-k", check=False)
        run("wineserver", "-w", check=False)
        os.environ["WINEPREFIX"] = cls.desktop_prefix

    def installed_files(self):
        return sorted(str(p.relative_to(self.drive_c)) for p in self.drive_c.rglob("*")
                      if "imerello" in p.name)

    def test_install_start_uninstall(self):
        before = self.installed_files()
        run("wine", "msiexec", "/i", str(MSI), "/qn")
        program = self.drive_c / "Program Files" / "Dimerello" / "dimerello.exe"
        self.assertTrue(program.is_file(), self.installed_files())
        for name in ("Dimerello.lnk", "Dimerello con la voce.lnk", "Dimerello grande.lnk"):
            self.assertTrue([p for p in self.installed_files() if p.endswith(name)],
                            self.installed_files())
        uninstall = run("wine", "reg", "query",
                        r"HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall", "/s")
        self.assertIn("Dimerello", uninstall)
        for field in ("DisplayVersion    REG_SZ    1.0.0", "Publisher    REG_SZ    Progetto"):
            self.assertIn(field, uninstall)
        # The icon of the Add/Remove Programs entry and of the shortcut, which Wine's
        # installer does not show, as the package gives it to Windows' installer.
        self.assertIn("ARPPRODUCTICON\tdimerello.ico", msi_table("Property"))
        self.assertIn("dimerello.ico", msi_table("Icon"))
        # Three entries in the Start menu: the exercise, the exercise read aloud, and the
        # exercise larger, for a whiteboard.
        shortcuts = {row.split("\t")[2]: row.split("\t") for row in
                     msi_table("Shortcut").splitlines() if row.startswith("StartMenu")}
        self.assertEqual(sorted(shortcuts),
                         ["Dimerello", "Dimerello con la voce", "Dimerello grande"])
        self.assertEqual(shortcuts["Dimerello"][5], "")
        self.assertEqual(shortcuts["Dimerello con la voce"][5], "--voce")
        self.assertEqual(shortcuts["Dimerello grande"][5], "--grande")
        for row in shortcuts.values():
            self.assertEqual(row[8], "dimerello.ico")

        started = subprocess.Popen(["wine", str(program)], stdout=subprocess.DEVNULL,
                                   stderr=subprocess.DEVNULL)
        try:
            main = wait_for(lambda: next(iter(windows_named("Dimerello")), None),
                            "the installed program's window")
            Desktop().click(main.client.left + 418, main.client.top + 14)  # Chiudi
            self.assertEqual(started.wait(timeout=WAIT), 0)
        finally:
            if started.poll() is None:
                started.kill()

        run("wine", "msiexec", "/x", str(MSI), "/qn")
        self.assertEqual(self.installed_files(), before)
        uninstall = run("wine", "reg", "query",
                        r"HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall", "/s")
        self.assertNotIn("Dimerello", uninstall)


if __name__ == "__main__":
    if not os.environ.get("DISPLAY") or not os.environ.get("WINEPREFIX"):
        sys.exit("needs an X server and WINEPREFIX: run it from scripts/windows-test.sh")
    # Nothing of the programs that Wine runs goes into this machine's own menus.
    os.environ["WINEDLLOVERRIDES"] = "mscoree,mshtml=;winemenubuilder.exe=d"
    for tool in ("wine", "wineserver", "xdotool", "xmodmap", "import", "convert", "msiinfo",
                 "x86_64-w64-mingw32-objdump"):
        if not shutil.which(tool):
            sys.exit(f"needs {tool}: scripts/deps.sh windows-test installs it")
    unittest.main(argv=sys.argv[:1], verbosity=2)
