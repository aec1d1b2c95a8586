#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Every control that a screen reader reaches, named: the real program with assistive
technology switched on for the session, read through AT-SPI as Orca reads it, in each
window a learner meets (the exercise with its list open, the input box, a verdict, the
credits). A control shown without a name is read out as its role alone ("button"), and
fails the test. Acts as a screen reader's user does: the blue label and "Informazioni"
pressed through their AT-SPI actions, the answer typed with xdotool.
Usage: accessible_names.py <program>
"""
import sys

from atspi_session import (Atspi, Failed, active_window, children, descendants, has_state, keys,
                           program_windows, start, switch_on_assistive_technology, wait_for,
                           xdotool)

# Objects that only hold or surround others (a bevel is a frame), which a screen reader
# passes through.
HOLDERS = {Atspi.Role.FILLER, Atspi.Role.PANEL, Atspi.Role.REDUNDANT_OBJECT, Atspi.Role.UNKNOWN,
           Atspi.Role.FRAME}


def controls(window):
    """(role, name, description) of every object shown in a window."""
    found = []
    for node in descendants(window):
        if node is window or not has_state(node, Atspi.StateType.SHOWING):
            continue
        found.append((node.get_role_name(), node.get_name(), node.get_description(),
                      node.get_role()))
    return found


def press(node):
    node.do_action(0)


def find(window, role, name=None, description=None):
    return next(n for n in descendants(window) if n.get_role() == role
                and (name is None or n.get_name() == name)
                and (description is None or n.get_description().startswith(description)))


switch_on_assistive_technology()
process = start(sys.argv[1])
unnamed, heard = {}, {}
try:
    pid = process.pid

    def read(state, window):
        shown = controls(window)
        heard[state] = [(role, name) for role, name, _, _ in shown]
        missing = [f"{role} ({description})" if description else role
                   for role, name, description, atspi_role in shown
                   if not name.strip() and atspi_role not in HOLDERS]
        if missing:
            unnamed[state] = missing

    exercise = wait_for(active_window(pid, "Dimerello"), "active exercise window")
    selector = find(exercise, Atspi.Role.COMBO_BOX)
    press(selector)
    wait_for(lambda: any(has_state(n, Atspi.StateType.SHOWING) for n in children(selector)
                         if n.get_role() == Atspi.Role.LIST), "the selector's list open")
    read("the exercise, its list open", exercise)
    keys("Escape")

    press(find(exercise, Atspi.Role.PUSH_BUTTON, description="Etichetta blu 1 "))
    box = wait_for(active_window(pid, "Rifletti"), "the input box")
    read("the input box", box)
    xdotool("type", "--delay", "50", "decina")
    keys("Return")
    verdict = wait_for(lambda: next((w for w in program_windows(pid)
                                     if w.get_name() == "Dimerello" and w != exercise
                                     and has_state(w, Atspi.StateType.ACTIVE)), None),
                       "the verdict")
    read("a verdict", verdict)
    keys("Return")
    wait_for(active_window(pid, "Dimerello"), "the exercise again")
    read("an answered label", exercise)

    press(find(exercise, Atspi.Role.PUSH_BUTTON, name="Informazioni"))
    read("the credits", wait_for(active_window(pid, "Autore"), "the credits"))
except Failed as error:
    print("FAIL: " + str(error))
    sys.exit(1)
finally:
    process.kill()
    process.wait()

for state, shown in heard.items():
    print(f"{state}: " + "; ".join(f"{role} \"{name}\"" for role, name in shown))
if unnamed:
    for state, missing in unnamed.items():
        print(f"FAIL: in {state}, without a name: " + ", ".join(missing))
    sys.exit(1)
print("PASS: every control shown has a name")
