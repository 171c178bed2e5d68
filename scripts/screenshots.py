#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Screenshots of the real window for the README, under openbox on the X server
that DISPLAY names (scripts/screenshots.sh starts one):

    screenshots.py GAME ENGINE OUTPUT-DIRECTORY

Writes game.png (a game in progress at scale 1: a few digits entered, pencil
marks in some cells, one cell selected with its row, column and box lit),
game-2x.png (the same at scale factor 2) and verdict.png (Check board's verdict
box over the window). Each picture is the window with its frame.

The game draws a new puzzle each time, so the pictures differ from run to run;
to make the entries those of a real player, the givens are read off the screen
(each compared with the digits 1 to 9 typed into an empty cell first), their
pencil marks are the digits the row, column and box leave open, and the entered
digits come from sudoku-engine solve.
"""
import os
import subprocess
import sys
import time

from Xlib import X, display

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "app"))
from xhelpers import (CAPTION, LIMIT, cell_origin, click, fail, frame_extents,  # noqa: E402
                      run, start_openbox, wait_for, windows_of, write_png)

GAME, ENGINE, OUT = sys.argv[1:4]
D = display.Display()
ROOT = D.screen().root
# The buttons, in the window's logical pixels.
NEW_GAME, CHECK = (626, 102), (626, 179)


class Grab:
    """A rectangle of the screen: (r, g, b) per pixel."""

    def __init__(self, x, y, w, h):
        image = ROOT.get_image(x, y, w, h, X.ZPixmap, 0xFFFFFFFF)
        self.w, self.h, self.data = w, h, image.data  # B, G, R, unused

    def px(self, x, y):
        i = (y * self.w + x) * 4
        return self.data[i + 2], self.data[i + 1], self.data[i]

    def png(self, path):
        write_png(path, self.w, self.h, self.px, level=9)


class Window:
    def __init__(self, wid, scale):
        self.wid, self.scale = wid, scale
        self.win = D.create_resource_object("window", wid)

    def origin(self):
        at = self.win.translate_coords(ROOT, 0, 0)
        return -at.x, -at.y

    def frame(self):
        """The window with the frame the manager gave it, on the root window."""
        left, right, top, bottom = frame_extents(D, self.win) or (0, 0, 0, 0)
        geo = self.win.get_geometry()
        x, y = self.origin()
        return x - left, y - top, geo.width + left + right, geo.height + top + bottom

    def client(self):
        geo = self.win.get_geometry()
        return Grab(*self.origin(), geo.width, geo.height)

    def settled(self):
        """The client area once two looks a quarter of a second apart agree."""
        last = self.client()
        end = time.time() + LIMIT
        while True:
            time.sleep(0.25)
            now = self.client()
            if now.data == last.data or time.time() > end:
                return now
            last = now

    def click(self, x, y, button=1):
        click(self.wid, self.scale * x, self.scale * y, button)

    def key(self, name):
        # To the focused window, which the last click made this one: Qt takes
        # no keys that xdotool sends to a window by XSendEvent.
        run("xdotool", "key", name)


def cell_box(r, c):
    """Logical top-left corner (x, y) of cell (r, c), 0-based."""
    return cell_origin(r + 1, c + 1)


def is_empty(shot, scale, r, c):
    # An empty cell shows its mark boxes: the first box's frame at (2, 2).
    x, y = cell_box(r, c)
    return shot.px(scale * (x + 2), scale * (y + 2)) == (208, 208, 208)


def glyph(shot, scale, r, c):
    """The ink of a cell's digit as a set of device pixels: a pixel counts when it is
    more than half way from white to a saturated colour, whichever the colour."""
    x, y = cell_box(r, c)
    ink = set()
    for j in range(scale * 12, scale * 48):
        for i in range(scale * 12, scale * 46):
            if min(shot.px(scale * x + i, scale * y + j)) < 128:
                ink.add((i, j))
    return frozenset(ink)


def start(scale):
    # In a Thai session, as the game's players have it: Qt's own texts (the
    # verdict box's button) in Thai too.
    env = dict(os.environ, QT_QPA_PLATFORM="xcb", QT_SCALE_FACTOR=str(scale),
               LANG="th_TH.UTF-8", LC_ALL="th_TH.UTF-8")
    proc = subprocess.Popen([GAME], env=env)

    def main_window():
        if proc.poll() is not None:
            fail(f"the game exited with status {proc.returncode}")
        return windows_of(proc, CAPTION)

    wid = wait_for("the window", main_window)[0]
    window = Window(wid, scale)
    wait_for("the frame", lambda: window.frame()[3] > window.win.get_geometry().height)
    return proc, window


def read_givens(window, scale):
    """The grid after New game, 81 characters, '0' for empty cells: each given is
    the digit whose shape, typed into an empty cell, it has."""
    shot = window.settled()
    empty = [(r, c) for r in range(9) for c in range(9) if is_empty(shot, scale, r, c)]
    if not 20 <= len(empty) <= 60:
        fail(f"{len(empty)} empty cells after New game")
    r0, c0 = empty[0]
    x, y = cell_box(r0, c0)
    window.click(x + 29, y + 45)
    shapes = {}
    before = glyph(shot, scale, r0, c0)
    for digit in range(1, 10):
        window.key(str(digit))
        # Each digit's shape once the cell shows it: the game may take a while on a
        # busy machine, and two equal looks in a row do not prove the key arrived.
        shapes[digit] = wait_for(f"digit {digit} in the cell", lambda: (
            lambda ink: ink if ink and ink != before else None)(
                glyph(window.settled(), scale, r0, c0)))
        before = shapes[digit]
    window.key("0")
    window.click(x + 29, y + 45, button=3)
    grid = []
    for r in range(9):
        for c in range(9):
            if (r, c) in empty:
                grid.append("0")
                continue
            ink = glyph(shot, scale, r, c)
            best = min(shapes, key=lambda d: len(ink ^ shapes[d]))
            grid.append(str(best))
    return "".join(grid), empty


def candidates(grid, r, c):
    seen = {grid[9 * r + k] for k in range(9)} | {grid[9 * k + c] for k in range(9)}
    br, bc = 3 * (r // 3), 3 * (c // 3)
    seen |= {grid[9 * (br + i) + bc + j] for i in range(3) for j in range(3)}
    return [d for d in range(1, 10) if str(d) not in seen]


def play(window, scale):
    """New game, then a player's first moves; returns when the board shows them."""
    window.click(*NEW_GAME)
    grid, empty = read_givens(window, scale)
    solved = run(ENGINE, "solve", stdin=grid + "\n")
    if len(solved) != 81 or "0" in solved:
        fail(f"the givens read off the screen do not solve: {grid}")
    # Digits in the first few empty cells of the top rows, pencil marks (every
    # digit left open) in a handful of others, and one empty cell selected.
    entered, marked = empty[:4], empty[5:11]
    for r, c in entered:
        x, y = cell_box(r, c)
        window.click(x + 29, y + 45)
        window.key(solved[9 * r + c])
        grid = grid[:9 * r + c] + solved[9 * r + c] + grid[9 * r + c + 1:]
    for r, c in marked:
        x, y = cell_box(r, c)
        for d in candidates(grid, r, c):
            window.click(x + 7 + 11 * (d % 5), y + 7 + 12 * (d // 5))
    r, c = empty[4]
    x, y = cell_box(r, c)
    window.click(x + 29, y + 45)
    window.settled()


def save_frame(window, name, extra=None):
    x, y, w, h = window.frame()
    if extra is not None:  # and another window over it: the union of both
        ex, ey, ew, eh = extra.frame()
        x1, y1 = max(x + w, ex + ew), max(y + h, ey + eh)
        x, y = min(x, ex), min(y, ey)
        w, h = x1 - x, y1 - y
    Grab(x, y, w, h).png(os.path.join(OUT, name))
    print(f"{name}: {w}x{h}", flush=True)


def main():
    os.makedirs(OUT, exist_ok=True)
    # A calm desktop colour behind the windows, not the server's black.
    ROOT.change_attributes(background_pixel=D.screen().default_colormap.alloc_color(
        0x4A00, 0x5C00, 0x7A00).pixel)
    ROOT.clear_area()
    wm = start_openbox(D)
    try:
        for scale, name in ((1, "game.png"), (2, "game-2x.png")):
            proc, window = start(scale)
            try:
                play(window, scale)
                save_frame(window, name)
                if scale == 1:
                    window.click(*CHECK)
                    boxes = wait_for("the verdict box", lambda: [
                        w for w in windows_of(proc) if w != window.wid])
                    box = Window(boxes[0], 1)
                    wait_for("the box's frame", lambda: box.frame()[3] > box.win.get_geometry().height)
                    box.settled()
                    window.settled()
                    save_frame(window, "verdict.png", extra=box)
            finally:
                proc.kill()
                proc.wait()
    finally:
        wm.terminate()
        wm.wait()


if __name__ == "__main__":
    main()
