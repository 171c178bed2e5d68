#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Under a window manager, the window and both verdict boxes sit centred on the
screen with their frames (title bar and borders), not only their client areas,
from the moment they are mapped: the first place the player sees is the last.

Run under Xvfb (the CTest entry wm_centring):

    wm-centring.py GAME [WINDOW MANAGER COMMAND...]

starts the window manager (openbox unless another command is given, e.g.
kwin_x11, xfwm4, marco), then the game; reads
each window's frame from _NET_FRAME_EXTENTS, which the manager sets on the
window it frames. Exits non-zero on the first check that fails.
"""
import os
import subprocess
import sys
import time

from Xlib import X, display

from xhelpers import (CAPTION, LIMIT, click, fail, frame_extents, run, start_openbox,
                      start_window_manager, transient_for, wait_for, windows_of)

GAME = sys.argv[1]
WM = sys.argv[2:]
D = display.Display()
ROOT = D.screen().root
SW, SH = D.screen().width_in_pixels, D.screen().height_in_pixels
# Every creation, map and move of a window on the root (the frames the
# manager makes), as (window id, kind, x, y), in the order the server made them.
ROOT.change_attributes(event_mask=X.SubstructureNotifyMask)
SEEN = []


def take_events():
    D.sync()  # a round trip: every event the server sent before it is read
    while D.pending_events():
        e = D.next_event()
        if e.type == X.MapNotify:
            SEEN.append((e.window.id, "map", None, None))
        elif e.type in (X.CreateNotify, X.ConfigureNotify):
            SEEN.append((e.window.id, "move", e.x, e.y))


def top_of(wid):
    """The window on the root that holds the window: its frame, or itself."""
    win = D.create_resource_object("window", wid)
    while True:
        parent = win.query_tree().parent
        if parent.id == ROOT.id:
            return win.id
        win = parent


def check_never_moved_once_mapped(name, wid):
    """The frame's place when it was mapped is the only one it has had since.
    (A window manager that does not tell a frame ahead, such as KWin, moves
    it once; the game keeps it transparent meanwhile where a compositor runs,
    which this does not see.)"""
    take_events()
    top = top_of(wid)
    place, places = None, None
    for window, kind, x, y in SEEN:
        if window != top:
            continue
        if kind == "map":
            places = [place]
        else:
            place = (x, y)
            if places is not None and places[-1] != place:
                places.append(place)
    if places is None:
        fail(f"{name}: its mapping was not seen")
    if len(places) > 1:
        fail(f"{name}: moved after it was mapped: {places}")


def frame_of(wid):
    """The frame's rectangle on the root window, or None while it is not known."""
    win = D.create_resource_object("window", wid)
    extents = frame_extents(D, win)
    if extents is None:
        return None
    left, right, top, bottom = extents
    geo = win.get_geometry()
    at = win.translate_coords(ROOT, 0, 0)
    return (-at.x - left, -at.y - top, geo.width + left + right, geo.height + top + bottom,
            (left, right, top, bottom))


def centred(frame):
    """Centred to the pixel, as halves round down."""
    x, y, w, h, _ = frame
    return abs(2 * x + w - SW) <= 2 and abs(2 * y + h - SH) <= 2


def check_centred(name, wid):
    """The frame ends centred and stays so.

    The game centres a window by its client area when it shows it and moves it
    once more when the frame is known; between the two, and for as long as the
    game has no time to run on a loaded machine, the frame stands off centre.
    So this waits for the centred frame as long as LIMIT allows, rather than
    taking whatever stands still for a moment, then watches it stay put.
    """
    last = [None]

    def now_centred():
        take_events()
        last[0] = frame_of(wid)
        return last[0] is not None and centred(last[0])

    end = time.time() + LIMIT
    while not now_centred():
        if time.time() > end:
            if last[0] is None:
                fail(f"{name}: the window manager never gave it a frame")
            x, y, w, h, extents = last[0]
            fail(f"{name}: frame at {x},{y} {w}x{h} (extents {extents}) is not centred "
                 f"on {SW}x{SH}")
        time.sleep(0.05)
    x, y, w, h, extents = last[0]
    check_never_moved_once_mapped(name, wid)
    if extents[2] == 0:
        fail(f"{name}: the window manager gave it no title bar: {extents}")
    for _ in range(10):
        time.sleep(0.05)
        if frame_of(wid) != last[0]:
            fail(f"{name}: moved away from the centre to {frame_of(wid)}")
    print(f"{name}: frame {w}x{h} at {x},{y} (extents {extents}), centred", flush=True)


def answer_verdict(proc, main, name):
    click(main, 626, 179)  # Check board
    # The box is the game window's dialog (a window manager's own windows
    # may pass for the game's).
    box = wait_for("the verdict box, a dialog of the game's window", lambda: [
        w for w in windows_of(proc) if w != main and transient_for(D, w) == main],
        pump=take_events)[0]
    check_centred(name, box)
    # Enter reaches the box once the manager has given it the focus; on a
    # loaded machine that can take longer than xdotool waits, so ask again.
    end = time.time() + LIMIT
    while box in windows_of(proc):
        if time.time() > end:
            fail(f"{name}: did not close on Enter")
        run("xdotool", "windowactivate", "--sync", str(box), check=False)
        run("xdotool", "key", "Return", check=False)
        gone = time.time() + 2.0
        while box in windows_of(proc) and time.time() < gone:
            time.sleep(0.05)


def main():
    wm = start_window_manager(D, WM) if WM else start_openbox(D)
    env = dict(os.environ, QT_QPA_PLATFORM="xcb")
    proc = subprocess.Popen([GAME], env=env)
    try:
        main_wid = wait_for("the main window", lambda: windows_of(proc, CAPTION),
                            pump=take_events)[0]
        check_centred("main window", main_wid)
        answer_verdict(proc, main_wid, "verdict box before a game")
        click(main_wid, 626, 102)  # New game
        click(main_wid, 626, 141)  # Give up
        answer_verdict(proc, main_wid, "verdict box after giving up")
    finally:
        proc.kill()
        proc.wait()
        wm.terminate()
        wm.wait()
    print("wm-centring: passed", flush=True)


if __name__ == "__main__":
    main()
