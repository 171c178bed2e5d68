#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Starts the installed game on an X server and checks and measures it.

    window.py ROOT SCREENSHOT.png    (on the X server that DISPLAY names)

Runs /usr/games/orvo-sudoku twice (a cold start, then a warm one): inside the
chroot ROOT, or straight on this system when ROOT is / (the autopkgtest). For
each start: the time until its window is mapped. After the first start it waits
for the window to draw, saves a screenshot, checks that the window's class
(WM_CLASS) is the StartupWMClass of the installed desktop entry and that the
Thai button labels are drawn shaped, reads the icon sizes the window offers
(_NET_WM_ICON), and closes the window as a window manager would
(WM_DELETE_WINDOW); the game must then exit with status 0. Prints one line per
figure.
"""
import os
import shutil
import subprocess
import sys
import time

from Xlib import X, Xatom, display

# The helpers of the tests in the source tree, which the autopkgtest runs from too.
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "app"))
from xhelpers import CAPTION, close_window, fail, write_png  # noqa: E402

ROOT, SHOT = sys.argv[1:3]
DISPLAY = os.environ["DISPLAY"]
DESKTOP = os.path.join(ROOT, "usr/share/applications/com.example.orvosudoku.desktop")
if ROOT == "/":
    GAME = []
    ENV = ["env", "-i", f"DISPLAY={DISPLAY}", f"XAUTHORITY={os.environ['XAUTHORITY']}",
           f"HOME={os.environ.get('HOME', '/nonexistent')}", "LANG=C.UTF-8",
           f"XDG_RUNTIME_DIR={os.environ['XDG_RUNTIME_DIR']}", "PATH=/usr/games:/usr/bin:/bin"]
else:
    GAME = ["chroot", ROOT]
    # The game in the chroot needs our cookie to connect.
    shutil.copy(os.environ["XAUTHORITY"], os.path.join(ROOT, "tmp/Xauthority"))
    ENV = ["env", "-i", f"DISPLAY={DISPLAY}", "XAUTHORITY=/tmp/Xauthority", "HOME=/root",
           "LANG=C.UTF-8", "XDG_RUNTIME_DIR=/tmp/runtime-root", "PATH=/usr/games:/usr/bin:/bin"]
# The three buttons (x, y, width, height in the window) and their labels.
NEW_GAME, GIVE_UP, CHECK = (560, 84, 133, 36), (560, 123, 133, 36), (560, 161, 133, 36)


def start(d):
    """The process and its main window once mapped, and the seconds that took."""
    d.sync()
    while d.pending_events():
        d.next_event()
    t0 = time.perf_counter()
    proc = subprocess.Popen(GAME + ENV + ["/usr/games/orvo-sudoku"])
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
    close_window(d, win.id)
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


class Shot:
    """The window's pixels, read from the X server."""

    def __init__(self, win):
        geo = win.get_geometry()
        self.w, self.h = geo.width, geo.height
        image = win.get_image(0, 0, self.w, self.h, X.ZPixmap, 0xFFFFFFFF)
        if image.depth != 24 or len(image.data) != self.w * self.h * 4:
            fail(f"unexpected image: depth {image.depth}, {len(image.data)} bytes")
        self.data = image.data  # B, G, R, unused for each pixel

    def px(self, x, y):
        i = (y * self.w + x) * 4
        return self.data[i + 2], self.data[i + 1], self.data[i]

    def ink(self, box):
        """The dark pixels (text) in a box, as (x, y) relative to its corner."""
        x0, y0, w, h = box
        return {(x, y) for y in range(h) for x in range(w) if sum(self.px(x0 + x, y0 + y)) < 300}

    def save_png(self, path):
        write_png(path, self.w, self.h, self.px)


def check_window_class(win):
    """The installed desktop entry's StartupWMClass is the window's class."""
    with open(DESKTOP, encoding="utf-8") as f:
        wanted = [line.split("=", 1)[1] for line in f.read().splitlines()
                  if line.startswith("StartupWMClass=")]
    wm_class = win.get_wm_class()
    if not wanted or not wm_class or wm_class[1] != wanted[0]:
        fail(f"WM_CLASS {wm_class}, the desktop entry's StartupWMClass {wanted}")
    print(f"window class {wm_class[1]!r} = StartupWMClass of {DESKTOP}")


def components(ink):
    """The 8-connected pieces of a set of pixels."""
    left, pieces = set(ink), []
    while left:
        todo = [left.pop()]
        piece = set(todo)
        while todo:
            x, y = todo.pop()
            for n in ((x + dx, y + dy) for dx in (-1, 0, 1) for dy in (-1, 0, 1)):
                if n in left:
                    left.remove(n)
                    piece.add(n)
                    todo.append(n)
        pieces.append(piece)
    return pieces


def check_thai_shaped(shot):
    """The Thai labels are drawn in a Thai face with their tone marks stacked.

    ตรวจกระดาน has neither marks above nor tall letters: its rows give the band
    of the letters' bodies. เล่นใหม่ and ยอมแพ้ carry tone marks: pieces of ink
    wholly above that band, each on top of a letter (a pixel off its edge at
    most) rather than in a place of its own. Without a Thai face every
    character is the same box, marks included, and nothing floats above the band.
    """
    body = shot.ink(CHECK)
    if not body:
        fail("no text on the Check board button")
    top = min(y for _, y in body)
    for box in (NEW_GAME, GIVE_UP):
        ink = shot.ink(box)
        letters = {x + dx for x, y in ink if y >= top for dx in (-1, 0, 1)}
        marks = [p for p in components(ink) if max(y for _, y in p) < top]
        if not marks:
            fail(f"no tone mark above the letters in the label at {box}")
        for mark in marks:
            if not {x for x, _ in mark} & letters:
                fail(f"a tone mark in the label at {box} stands over no letter: {sorted(mark)}")
    print("Thai labels: tone marks stacked on their letters")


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
    shot = Shot(win)
    shot.save_png(SHOT)
    print(f"screenshot: {SHOT}")
    check_window_class(win)
    check_thai_shaped(shot)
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
