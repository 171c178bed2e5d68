#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Under a window manager, the window and both verdict boxes sit centred on the
screen with their frames (title bar and borders), not only their client areas.

Run under Xvfb (see run-wm-centring.sh): starts openbox, then the game; reads
each window's frame from _NET_FRAME_EXTENTS, which the manager sets on the
window it frames. Exits non-zero on the first check that fails.
"""
import os
import subprocess
import sys
import time

from Xlib import X, Xatom, display

GAME = sys.argv[1]
D = display.Display()
ROOT = D.screen().root
SW, SH = D.screen().width_in_pixels, D.screen().height_in_pixels


def fail(msg):
    print("FAIL:", msg, flush=True)
    sys.exit(1)


def run(*args, check=True):
    return subprocess.run(args, check=check, capture_output=True, text=True).stdout.strip()


def windows_of(proc):
    out = run("xdotool", "search", "--onlyvisible", "--pid", str(proc.pid), "--name", ".",
              check=False)
    return [int(w) for w in out.split()]


def wait_for(what, predicate, timeout=10.0):
    end = time.time() + timeout
    while True:
        value = predicate()
        if value:
            return value
        if time.time() > end:
            fail(f"timed out waiting for {what}")
        time.sleep(0.05)


def frame_of(wid):
    """The frame's rectangle on the root window, or None while it is not known."""
    win = D.create_resource_object("window", wid)
    prop = win.get_full_property(D.intern_atom("_NET_FRAME_EXTENTS"), Xatom.CARDINAL)
    if prop is None or len(prop.value) != 4:
        return None
    left, right, top, bottom = prop.value
    geo = win.get_geometry()
    at = win.translate_coords(ROOT, 0, 0)
    return (-at.x - left, -at.y - top, geo.width + left + right, geo.height + top + bottom,
            (left, right, top, bottom))


def settled_frame(wid):
    """The frame once it has stayed put for half a second."""
    last, since = None, time.time()
    end = time.time() + 10
    while time.time() < end:
        now = frame_of(wid)
        if now != last:
            last, since = now, time.time()
        elif now is not None and time.time() - since >= 0.5:
            return now
        time.sleep(0.05)
    fail(f"window {wid:#x} did not settle: {last}")


def check_centred(name, wid):
    x, y, w, h, extents = settled_frame(wid)
    if extents[2] == 0:
        fail(f"{name}: the window manager gave it no title bar: {extents}")
    # Centred to the pixel, as halves round down.
    if abs(2 * x + w - SW) > 2 or abs(2 * y + h - SH) > 2:
        fail(f"{name}: frame at {x},{y} {w}x{h} (extents {extents}) is not centred on {SW}x{SH}")
    print(f"{name}: frame {w}x{h} at {x},{y} (extents {extents}), centred", flush=True)


def click(wid, x, y):
    run("xdotool", "mousemove", "--window", str(wid), str(x), str(y), "click", "1")


def answer_verdict(proc, main, name):
    click(main, 626, 179)  # Check board
    box = wait_for("the verdict box", lambda: [w for w in windows_of(proc) if w != main])[0]
    check_centred(name, box)
    run("xdotool", "windowactivate", "--sync", str(box), check=False)
    run("xdotool", "key", "Return")
    wait_for("the verdict box to close", lambda: windows_of(proc) == [main])


def main():
    wm = subprocess.Popen(["openbox", "--sm-disable"], stdout=subprocess.DEVNULL,
                          stderr=subprocess.DEVNULL)
    check = D.intern_atom("_NET_SUPPORTING_WM_CHECK")
    wait_for("openbox", lambda: ROOT.get_full_property(check, X.AnyPropertyType) is not None)
    env = dict(os.environ, QT_QPA_PLATFORM="xcb")
    proc = subprocess.Popen([GAME], env=env)
    try:
        main_wid = wait_for("the main window",
                            lambda: [w for w in windows_of(proc)
                                     if run("xdotool", "getwindowname", str(w), check=False)
                                     == "Orvo Sudoku  1.0t"])[0]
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
