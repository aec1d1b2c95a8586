#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Writes a line of JSON for each object that takes the focus on the session's
accessibility bus, as the browser names it: its role, its name and its description, the
words a screen reader takes them from. Orca fills some gaps (a field's name guessed from
the text before it, a box read whole), so the names themselves are kept beside what it
said. "ready" comes first, once it listens. Runs until stopped.
Usage: focus_log.py (in the session's environment)
"""
import json
import sys

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, GLib  # noqa: E402


def focused(event):
    if event.detail1 != 1:
        return
    try:
        source = event.source
        line = {"role": source.get_role_name(), "name": source.get_name(),
                "description": source.get_description()}
    except GLib.Error:
        return  # gone already, as a box closing
    print(json.dumps(line, ensure_ascii=False), flush=True)


Atspi.init()
listener = Atspi.EventListener.new(focused)
listener.register("object:state-changed:focused")
print("ready", flush=True)
sys.exit(Atspi.event_main())
