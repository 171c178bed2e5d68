#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Prints, as JSON, the push buttons of each dialog of the process PID as the
accessibility bus shows them: [[dialog name, [button name, ...]], ...].

Run in the session of the desktop under test (its bus, its user), by desktop.py.
"""
import json
import sys

import pyatspi


def children(acc):
    return [c for c in (acc.getChildAtIndex(i) for i in range(acc.childCount)) if c is not None]


def buttons(acc):
    found = []
    for child in children(acc):
        if child.getRole() == pyatspi.ROLE_PUSH_BUTTON:
            found.append(child.name)
        found += buttons(child)
    return found


def main():
    pid = int(sys.argv[1])
    dialogs = []
    for app in children(pyatspi.Registry.getDesktop(0)):
        if app.get_process_id() != pid:
            continue
        for top in children(app):
            if top.getRole() in (pyatspi.ROLE_DIALOG, pyatspi.ROLE_ALERT):
                dialogs.append([top.name, buttons(top)])
    print(json.dumps(dialogs, ensure_ascii=False))


if __name__ == "__main__":
    main()
