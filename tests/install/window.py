#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Starts the game installed in a chroot on this host's X server and measures it.

    window.py CHROOT SCREENSHOT.png    (on the X server that DISPLAY names)

Runs /usr/games/orvo-sudoku inside CHROOT twice (a cold start, then a warm
one). For each: the time from the start of the process until its window is
mapped. After the first start it waits for the window to draw, saves a
screenshot, reads the icon sizes the window offers (_NET_WM_ICON), and closes
the window as a window manager would (WM_DELETE_WINDOW); the game must then
exit with status 0. Prints one line per figure.
"""
import os
import shutil
import subprocess
import sys
import time

from Xlib import X, Xatom, display, protocol

ROOT, SHOT = sys.argv[1:3]
DISPLAY = os.environ["DISPLAY"]
CAPTION = "Orvo Sudoku  1.0t"
# The game in the chroot needs our cookie to connect.
shutil.copy(os.environ["XAUTHORITY"], os.path.join(ROOT, "tmp/Xauthority"))
ENV = ["env", "-i", f"DISPLAY={DISPLAY}", "XAUTHORITY=/tmp/Xauthority", "HOME=/root",
       "LANG=C.UTF-8", "XDG_RUNTIME_DIR=/tmp/runtime-root", "PATH=/usr/games:/usr/bin:/bin"]


def fail(msg):
    print("FAIL:", msg, flush=True)
    sys.exit(1)


def start(d):
    """The process and its main window once mapped, and the seconds that took."""
    d.sync()
    while d.pending_events():
        d.next_event()
    t0 = time.perf_counter()
    proc = subprocess.Popen(["chroot", ROOT] + ENV + ["/usr/games/orvo-sudoku"])
    deadline = t0 + 60
    while True:
        if proc.poll() is not None:
            fail(f"the game exited with {proc.returncode} before its window was mapped")
        if time.perf_counter() > deadline:
            proc.kill()
            fail("no window mapped within 60 s")
        while d.pending_events():
            ev = d.next_event()
            if ev.type == X.MapNotify and not ev.override:
                return proc, ev.window, time.perf_counter() - t0
        time.sleep(0.002)


def close(d, proc, win):
    atom = d.intern_atom
    ev = protocol.event.ClientMessage(
        window=win, client_type=atom("WM_PROTOCOLS"),
        data=(32, [atom("WM_DELETE_WINDOW"), X.CurrentTime, 0, 0, 0]))
    win.send_event(ev, event_mask=X.NoEventMask)
    d.flush()
    try:
        code = proc.wait(timeout=20)
    except subprocess.TimeoutExpired:
        proc.kill()
        fail("the game did not exit after WM_DELETE_WINDOW")
    if code != 0:
        fail(f"the game exited with status {code}")


def icon_sizes(d, win):
    prop = win.get_full_property(d.intern_atom("_NET_WM_ICON"), Xatom.CARDINAL)
    data = list(prop.value) if prop else []
    sizes, i = [], 0
    while i + 2 <= len(data):
        w, h = data[i], data[i + 1]
        sizes.append(f"{w}x{h}")
        i += 2 + w * h
    return sizes


def main():
    d = display.Display(DISPLAY)
    d.screen().root.change_attributes(event_mask=X.SubstructureNotifyMask)

    proc, win, cold = start(d)
    print(f"time to map (cold start): {cold * 1000:.0f} ms", flush=True)
    for _ in range(100):
        if win.get_wm_name() == CAPTION:
            break
        time.sleep(0.05)
    else:
        fail(f"caption is {win.get_wm_name()!r}")
    time.sleep(1.5)  # let it paint
    subprocess.run(["import", "-display", DISPLAY, "-window", str(win.id), SHOT], check=True)
    print(f"screenshot: {SHOT}")
    sizes = icon_sizes(d, win)
    print("window icon sizes: " + " ".join(sizes))
    if "32x32" not in sizes:
        fail("no 32x32 window icon")
    close(d, proc, win)
    print("closed with WM_DELETE_WINDOW: exit status 0")

    proc, win, warm = start(d)
    print(f"time to map (warm start): {warm * 1000:.0f} ms", flush=True)
    time.sleep(0.5)
    close(d, proc, win)


main()
