# SPDX-License-Identifier: GPL-3.0-or-later
"""What the AT-SPI tests share: the session's assistive technology switched on, as a screen
reader does when it starts; the real program's windows and the objects in them; keys through
xdotool to DIMERELLO_INPUT_DISPLAY where a compositor runs (tests/e2e/with_mutter.sh), else
to DISPLAY; and waiting for a condition while AT-SPI's events come in."""
import os
import subprocess
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, Gio, GLib  # noqa: E402

WAIT_S = 15


class Failed(Exception):
    pass


def switch_on_assistive_technology():
    Atspi.init()
    status = Gio.DBusProxy.new_for_bus_sync(
        Gio.BusType.SESSION, Gio.DBusProxyFlags.NONE, None,
        "org.a11y.Bus", "/org/a11y/bus", "org.freedesktop.DBus.Properties", None)
    for name in ("IsEnabled", "ScreenReaderEnabled"):
        status.call_sync("Set", GLib.Variant("(ssv)", ("org.a11y.Status", name,
                                                        GLib.Variant("b", True))),
                         Gio.DBusCallFlags.NONE, -1, None)


def start(program):
    """The real program, on the desktop that the test runs in."""
    env = dict(os.environ)
    env.pop("QT_QPA_PLATFORM", None)
    return subprocess.Popen([program], env=env)


def xdotool(*arguments):
    env = dict(os.environ)
    if env.get("DIMERELLO_INPUT_DISPLAY"):
        env["DISPLAY"] = env["DIMERELLO_INPUT_DISPLAY"]
        env["XAUTHORITY"] = env.get("DIMERELLO_INPUT_XAUTHORITY", "")
    subprocess.run(["xdotool", *arguments], env=env, check=True)


def keys(*names):
    xdotool("key", *names)


def wait_for(condition, what):
    deadline = time.monotonic() + WAIT_S
    context = GLib.MainContext.default()
    while time.monotonic() < deadline:
        while context.pending():
            context.iteration(False)
        try:
            found = condition()
        except GLib.Error:
            # An object that went away while being read (a box closing): read again.
            found = None
        if found:
            return found
        time.sleep(0.02)
    raise Failed("no " + what)


def children(node):
    """A node's children as they are now. While a window opens or closes, AT-SPI may
    count a child it can no longer hand out, which comes back as None: left out."""
    try:
        found = [node.get_child_at_index(i) for i in range(node.get_child_count())]
    except GLib.Error:
        return []
    return [child for child in found if child is not None]


def descendants(node, depth=0):
    if node is None or depth > 8:
        return []
    found = [node]
    for child in children(node):
        found += descendants(child, depth + 1)
    return found


def has_state(node, state):
    return node.get_state_set().contains(state)


def program_windows(pid):
    desktop = Atspi.get_desktop(0)
    # Under GNOME the desktop's platform theme may register a second, empty application
    # for the same process: the program is the one that holds windows.
    return [window for app in children(desktop)
            if app.get_process_id() == pid
            for window in children(app)]


def active_window(pid, title):
    def found():
        for window in program_windows(pid):
            if window.get_name() == title and has_state(window, Atspi.StateType.ACTIVE):
                return window
        return None
    return found
