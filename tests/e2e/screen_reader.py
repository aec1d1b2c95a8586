#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""What a screen reader hears when a blue label's list of words opens from the keyboard.

Runs the real program with assistive technology switched on for the session, as a screen
reader does, and listens to its AT-SPI events: Shift+F10 (and the Menu key) on a label
must make a word of the list current at once, so that a screen reader has something to
read before any other key; Enter takes that word, whose verdict follows, and Esc closes
the list with no verdict. Keys go through xdotool to DIMERELLO_INPUT_DISPLAY where a
compositor runs (tests/e2e/with_mutter.sh), else to DISPLAY.
Usage: screen_reader.py <program>
"""
import os
import subprocess
import sys
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, Gio, GLib  # noqa: E402

WAIT_S = 15
program = sys.argv[1]


def fail(message):
    print("FAIL: " + message)
    print("heard focused: " + ", ".join(str(describe(s)) for s in focused))
    sys.exit(1)


def switch_on_assistive_technology():
    # What a screen reader does when it starts: the session's accessibility bus says so.
    status = Gio.DBusProxy.new_for_bus_sync(
        Gio.BusType.SESSION, Gio.DBusProxyFlags.NONE, None,
        "org.a11y.Bus", "/org/a11y/bus", "org.freedesktop.DBus.Properties", None)
    for name in ("IsEnabled", "ScreenReaderEnabled"):
        status.call_sync("Set", GLib.Variant("(ssv)", ("org.a11y.Status", name,
                                                        GLib.Variant("b", True))),
                         Gio.DBusCallFlags.NONE, -1, None)


def keys(*names):
    env = dict(os.environ)
    if env.get("DIMERELLO_INPUT_DISPLAY"):
        env["DISPLAY"] = env["DIMERELLO_INPUT_DISPLAY"]
        env["XAUTHORITY"] = env.get("DIMERELLO_INPUT_XAUTHORITY", "")
    subprocess.run(["xdotool", "key", *names], env=env, check=True)


def wait_for(condition, what):
    deadline = time.monotonic() + WAIT_S
    context = GLib.MainContext.default()
    while time.monotonic() < deadline:
        while context.pending():
            context.iteration(False)
        found = condition()
        if found:
            return found
        time.sleep(0.02)
    fail("no " + what)


def children(node):
    try:
        return [node.get_child_at_index(i) for i in range(node.get_child_count())]
    except GLib.Error:
        return []


def program_windows(pid):
    desktop = Atspi.get_desktop(0)
    # Under GNOME the desktop's platform theme may register a second, empty application
    # for the same process: the program is the one that holds windows.
    return [window for app in children(desktop)
            if app is not None and app.get_process_id() == pid
            for window in children(app)]


Atspi.init()
switch_on_assistive_technology()
focused = []  # what became focused, in order


def heard(event):
    # Read later: on a busy machine the program may answer questions about the object
    # only after the event has come.
    if event.detail1 == 1:
        focused.append(event.source)


def describe(source):
    try:
        return (source.get_role(), source.get_name())
    except GLib.Error:
        return None


listener = Atspi.EventListener.new(heard)
listener.register("object:state-changed:focused")

FIRST_WORD = (Atspi.Role.MENU_ITEM, "Condensazione")


def heard_first_word():
    return any(describe(source) == FIRST_WORD for source in focused)


def list_closed():
    words = [source for source in focused if describe(source) == FIRST_WORD]
    try:
        return not any(has_state(word, Atspi.StateType.SHOWING) for word in words)
    except GLib.Error:
        return True  # gone with the list


def descendants(node, depth=0):
    if node is None or depth > 8:
        return []
    found = [node]
    for child in children(node):
        found += descendants(child, depth + 1)
    return found


def has_state(node, state):
    return node.get_state_set().contains(state)


def active_window(title):
    def found():
        for window in program_windows(process.pid):
            if window.get_name() == title \
                    and window.get_state_set().contains(Atspi.StateType.ACTIVE):
                return window
        return None
    return found


def texts(node):
    return [n.get_name() for n in descendants(node)]


env = dict(os.environ)
env.pop("QT_QPA_PLATFORM", None)
process = subprocess.Popen([program], env=env)
try:
    exercise = wait_for(active_window("Dimerello"), "active exercise window")
    label = next((n for n in descendants(exercise)
                  if n.get_description().startswith("Etichetta blu 1 ")), None)
    if label is None:
        fail("no first blue label in the exercise window")

    def open_list(opening_keys):
        # The learner tabs on to the first blue label.
        while not has_state(label, Atspi.StateType.FOCUSED):
            count = len(focused)
            keys("Tab")
            wait_for(lambda: len(focused) > count, "focus moving with Tab")
        focused.clear()
        keys(opening_keys)
        # Heard at once, with no other key pressed.
        wait_for(heard_first_word, "first word read as the list opened")

    # Enter takes the word: its verdict comes, with the text of a wrong answer.
    open_list("shift+F10")
    keys("Return")
    verdict = wait_for(lambda: next((w for w in program_windows(process.pid)
                                     if w.get_name() == "Dimerello" and w != exercise
                                     and has_state(w, Atspi.StateType.ACTIVE)
                                     and "sbagliato" in texts(w)), None),
                       "verdict after Enter")
    keys("Return")
    wait_for(lambda: verdict not in program_windows(process.pid)
             and has_state(exercise, Atspi.StateType.ACTIVE), "verdict dismissed")

    # Esc closes the list with no verdict: the next dialog is the input box that Enter on
    # the label opens, with no verdict before it.
    open_list("Menu")
    keys("Escape")
    wait_for(list_closed, "list closed by Esc")
    keys("Return")
    wait_for(active_window("Rifletti"), "input box after Esc and Enter")
    verdicts = [w for w in program_windows(process.pid)
                if w.get_name() == "Dimerello" and "sbagliato" in texts(w)]
    if verdicts:
        fail("a verdict came after Esc")
    print("PASS: the list's first word was heard as it opened; Enter took it; Esc did not")
finally:
    process.kill()
    process.wait()
