#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Plays one short game on the real window, from outside, like a player.

Run under Xvfb (the CTest entry e2e_real_window): starts the game with the X11 platform plugin,
drives it with xdotool, reads screenshots taken with ImageMagick's `import`,
and closes it the way a window manager would. Exits non-zero on the first
check that fails.

Nothing here depends on how fast the game is: after each input the harness
takes screenshots until the change it expects shows (a slow start or a busy
machine only makes it wait longer), and a check that something did not change
comes after a later input whose effect has shown.
"""
import os
import subprocess
import sys
import time

from Xlib import display

from xhelpers import CAPTION, LIMIT, cell_origin, click, close_window, fail, find_window, run

GAME = sys.argv[1]
CLIENT_W, CLIENT_H = 708, 567

WHITE = (255, 255, 255)
MARK_FRAME = (208, 208, 208)
SELECTED = (255, 239, 239)
HILIGHT = (246, 246, 255)
BLUE = (0, 0, 255)
GREY = (128, 128, 128)


class Shot:
    def __init__(self, wid):
        raw = subprocess.run(["import", "-window", str(wid), "-depth", "8", "rgb:-"],
                             check=True, capture_output=True).stdout
        geo = run("xdotool", "getwindowgeometry", str(wid))
        size = geo.split("Geometry:")[1].split()[0]
        self.w, self.h = (int(v) for v in size.split("x"))
        if len(raw) != self.w * self.h * 3:
            fail(f"screenshot has {len(raw)} bytes for {self.w}x{self.h}")
        self.raw = raw

    def px(self, x, y):
        i = (y * self.w + x) * 3
        return tuple(self.raw[i:i + 3])

    def any_in(self, x0, y0, x1, y1, pred):
        return any(pred(self.px(x, y)) for y in range(y0, y1) for x in range(x0, x1))


def check_window_class(d, wid):
    """The desktop entry's StartupWMClass is the window's class: a dock ties them."""
    desktop = os.path.join(os.path.dirname(os.path.abspath(__file__)),
                           "../../src/app/com.example.orvosudoku.desktop")
    with open(desktop, encoding="utf-8") as f:
        wanted = [line.split("=", 1)[1] for line in f.read().splitlines()
                  if line.startswith("StartupWMClass=")]
    wm_class = d.create_resource_object("window", wid).get_wm_class()
    if not wanted or not wm_class or wm_class[1] != wanted[0]:
        fail(f"WM_CLASS {wm_class}, the desktop entry's StartupWMClass {wanted}")


def wait_shot(wid, done):
    """Screenshots until done(shot) holds or the limit passes; returns the last one,
    which the caller then checks itself (with its own message on failure)."""
    end = time.time() + LIMIT
    while True:
        shot = Shot(wid)
        if done(shot) or time.time() > end:
            return shot
        time.sleep(0.05)


def empty_cells(shot):
    return [(r, c) for r in range(1, 10) for c in range(1, 10)
            if shot.px(cell_origin(r, c)[0] + 2, cell_origin(r, c)[1] + 2) == MARK_FRAME]


def red_cells(shot, empty):
    return sum(1 for r in range(1, 10) for c in range(1, 10)
               if (r, c) not in empty and shot.any_in(
                   cell_origin(r, c)[0] + 15, cell_origin(r, c)[1] + 15,
                   cell_origin(r, c)[0] + 43, cell_origin(r, c)[1] + 43,
                   lambda p: p == (255, 0, 0)))


def dark_mark(shot, x0, y0, x1, y1):
    return shot.any_in(x0, y0, x1, y1, lambda p: p[0] < 80 and p[1] < 80 and p[2] >= 100)


def start(scale=1):
    """Starts the game at a scale factor; returns the process and its window id."""
    env = dict(os.environ, QT_QPA_PLATFORM="xcb", QT_SCALE_FACTOR=str(scale))
    proc = subprocess.Popen([GAME], env=env)
    wid = find_window(proc, CAPTION)
    if wid is None:
        proc.kill()
        fail(f"the window did not appear at scale {scale}")
    shot = Shot(wid)
    if (shot.w, shot.h) != (scale * CLIENT_W, scale * CLIENT_H):
        proc.kill()
        fail(f"client size {shot.w}x{shot.h} at scale {scale}")
    return proc, wid


def main():
    # A connection of our own for the whole scenario. An X server resets when
    # its last client leaves and refuses whoever connects meanwhile; the game
    # must never be that client (with-xvfb.sh also starts Xvfb with -noreset).
    d = display.Display()
    proc, wid = start()
    try:
        check_window_class(d, wid)
        # Before a game: every cell shows its mark boxes on white; the labels are grey.
        x, y = cell_origin(1, 1)
        shot = wait_shot(wid, lambda s: s.px(x + 2, y + 2) == MARK_FRAME
                         and s.px(x + 30, y + 40) == WHITE and s.px(565, 22) == GREY)
        if shot.px(x + 2, y + 2) != MARK_FRAME or shot.px(x + 30, y + 40) != WHITE:
            fail(f"empty board looks wrong: {shot.px(x + 2, y + 2)} {shot.px(x + 30, y + 40)}")
        if shot.px(565, 22) != GREY:
            fail(f"title label is not grey: {shot.px(565, 22)}")

        click(wid, 626, 102)  # New game
        # The cells are drawn one after another: wait until every given shows its digit.
        shot = wait_shot(wid, lambda s: len(empty_cells(s)) < 81
                         and red_cells(s, empty_cells(s)) == 81 - len(empty_cells(s)))
        empty = empty_cells(shot)
        if not 18 <= len(empty) <= 81 - 25:
            fail(f"{len(empty)} empty cells after New game")
        red = red_cells(shot, empty)
        if red != 81 - len(empty):
            fail(f"{red} red givens for {81 - len(empty)} non-empty cells")

        # Select an empty cell below its mark boxes, then type a digit.
        row, col = empty[0]
        x, y = cell_origin(row, col)
        other = 1 if col != 1 else 2
        ox, oy = cell_origin(row, other)
        click(wid, x + 29, y + 45)
        shot = wait_shot(wid, lambda s: s.px(x + 3, y + 40) == SELECTED
                         and s.px(ox + 3, oy + 54) == HILIGHT)
        if shot.px(x + 3, y + 40) != SELECTED:
            fail(f"selected cell shows {shot.px(x + 3, y + 40)}")
        if shot.px(ox + 3, oy + 54) != HILIGHT:
            fail(f"cell in the same row shows {shot.px(ox + 3, oy + 54)}")
        run("xdotool", "key", "5")

        def blue_digit(s, cx, cy):
            return s.any_in(cx + 15, cy + 15, cx + 43, cy + 43, lambda p: p == BLUE)

        shot = wait_shot(wid, lambda s: s.px(x + 2, y + 2) == SELECTED and blue_digit(s, x, y))
        if shot.px(x + 2, y + 2) != SELECTED:
            fail("the entered digit did not replace the mark boxes")
        if not blue_digit(shot, x, y):
            fail("no blue digit in the selected cell")
        # Digits typed with Control, Alt or the logo key held are no digits.
        for key in ("ctrl+1", "alt+2", "super+4", "ctrl+KP_6"):
            run("xdotool", "key", key)

        # Toggle pencil mark 3 of another empty cell. The game handles input in
        # order, so once the mark shows, the keys above have had their effect.
        row2, col2 = empty[1]
        x2, y2 = cell_origin(row2, col2)
        click(wid, x2 + 40, y2 + 7)
        after = wait_shot(wid, lambda s: dark_mark(s, x2 + 36, y2 + 3, x2 + 44, y2 + 12))
        if not dark_mark(after, x2 + 36, y2 + 3, x2 + 44, y2 + 12):
            fail("pencil mark 3 did not turn dark")
        if any(after.px(x + i, y + j) != shot.px(x + i, y + j) for i in range(58) for j in range(58)):
            fail("a digit typed with a modifier key changed the cell")

        # A right press outside the boxes clears the selection and its highlight.
        click(wid, x2 + 29, y2 + 45, button=3)
        shot = wait_shot(wid, lambda s: s.px(x + 3, y + 40) == WHITE
                         and s.px(ox + 3, oy + 54) == WHITE)
        if shot.px(x + 3, y + 40) != WHITE or shot.px(ox + 3, oy + 54) != WHITE:
            fail("right press did not clear the selection")

        click(wid, 626, 141)  # Give up
        shot = wait_shot(wid, lambda s: not empty_cells(s) and blue_digit(s, x2, y2))
        still_empty = empty_cells(shot)
        if still_empty:
            fail(f"cells still empty after Give up: {still_empty}")
        if not blue_digit(shot, x2, y2):
            fail("a revealed digit is not drawn like an entered one")

        click(wid, 626, 179)  # Check board
        box = find_window(proc, "orvo-sudoku")
        if box is None:
            fail("no message box after Check board")
        if os.environ.get("E2E_SHOTS"):
            run("import", "-window", "root", os.path.join(os.environ["E2E_SHOTS"], "check.png"))
        # Mapped is not yet placed: the box may still be moved into the centre.
        sw, sh = (int(v) for v in run("xdotool", "getdisplaygeometry").split())
        end = time.time() + LIMIT
        while True:
            geo = run("xdotool", "getwindowgeometry", str(box))
            bx, by = (int(v) for v in geo.split("Position:")[1].split()[0].split(","))
            bw, bh = (int(v) for v in geo.split("Geometry:")[1].split()[0].split("x"))
            if abs(2 * bx + bw - sw) <= 2 and abs(2 * by + bh - sh) <= 2:
                break
            if time.time() > end:
                fail(f"message box at {bx},{by} {bw}x{bh} is not centred on {sw}x{sh}")
            time.sleep(0.05)
        run("xdotool", "windowfocus", "--sync", str(box), check=False)
        run("xdotool", "key", "Return")
        end = time.time() + LIMIT
        while find_window(proc, "orvo-sudoku", timeout=0.1) is not None:
            if time.time() > end:
                fail("the message box did not close on Enter")

        close_window(d, wid)
        code = proc.wait(timeout=LIMIT)
        if code != 0:
            fail(f"exit code {code}")
    finally:
        if proc.poll() is None:
            proc.kill()
    scaled_presses()
    d.close()
    print("e2e: passed", flush=True)


def scaled_presses():
    """At scale 2 a press lands on the mark box that is drawn under the pointer."""
    proc, wid = start(scale=2)
    try:
        x, y = (2 * v for v in cell_origin(1, 1))
        shot = wait_shot(wid, lambda s: s.px(x + 26, y + 14) == MARK_FRAME)

        def mark_set(s, k):  # marks 1 to 4 of the top row, 22 device columns apart
            return dark_mark(s, x + 6 + 22 * k, y + 6, x + 22 + 22 * k, y + 24)

        # The gap left of box 1 is logical column 12: device columns 24 and 25.
        if shot.px(x + 25, y + 14) != WHITE or shot.px(x + 26, y + 14) != MARK_FRAME:
            fail(f"box 1 is not drawn where expected: {shot.px(x + 25, y + 14)}")
        click(wid, x + 25, y + 14)
        # A press on box 2 after it: once mark 2 shows, the gap press has had its effect.
        click(wid, x + 56, y + 14)
        shot = wait_shot(wid, lambda s: mark_set(s, 2))
        if not mark_set(shot, 2):
            fail("a press inside box 2 did not toggle mark 2")
        if mark_set(shot, 1):
            fail("a press on the gap left of box 1 toggled mark 1")
        # Box 1's right frame is logical column 22: device columns 44 and 45.
        if shot.px(x + 45, y + 14) != MARK_FRAME:
            fail(f"box 1's right frame is not at device column 45: {shot.px(x + 45, y + 14)}")
        click(wid, x + 45, y + 14)
        shot = wait_shot(wid, lambda s: mark_set(s, 1))
        if not mark_set(shot, 1):
            fail("a press on box 1's right frame did not toggle mark 1")
        proc.terminate()
        proc.wait(timeout=LIMIT)
    finally:
        if proc.poll() is None:
            proc.kill()


if __name__ == "__main__":
    main()
