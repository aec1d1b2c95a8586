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
import sys

from atspi_session import (Atspi, Failed, GLib, active_window, descendants, has_state, keys,
                           program_windows, start, switch_on_assistive_technology)
from atspi_session import wait_for as wait_until

program = sys.argv[1]


def fail(message):
    print("FAIL: " + message)
    print("heard focused: " + ", ".join(str(describe(s)) for s in focused))
    sys.exit(1)


def wait_for(condition, what):
    try:
        return wait_until(condition, what)
    except Failed as error:
        fail(str(error))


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


def texts(node):
    return [n.get_name() for n in descendants(node)]


process = start(program)
try:
    exercise = wait_for(active_window(process.pid, "Dimerello"), "active exercise window")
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
    wait_for(active_window(process.pid, "Rifletti"), "input box after Esc and Enter")
    verdicts = [w for w in program_windows(process.pid)
                if w.get_name() == "Dimerello" and "sbagliato" in texts(w)]
    if verdicts:
        fail("a verdict came after Esc")
    print("PASS: the list's first word was heard as it opened; Enter took it; Esc did not")
finally:
    process.kill()
    process.wait()
