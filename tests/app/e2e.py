#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Plays one short game on the real window, from outside, like a player.

Run under Xvfb (see run-e2e.sh): starts the game with the X11 platform plugin,
drives it with xdotool, reads screenshots taken with ImageMagick's `import`,
and closes it the way a window manager would. Exits non-zero on the first
check that fails.
"""
import os
import subprocess
import sys
import time

from Xlib import X, display, protocol

GAME = sys.argv[1]
CLIENT_W, CLIENT_H = 708, 567
BOARD = 4
X_OF = [4 + 58 * (k - 1) + 4 * ((k - 1) // 3) for k in range(1, 10)]

WHITE = (255, 255, 255)
MARK_FRAME = (208, 208, 208)
SELECTED = (255, 239, 239)
HILIGHT = (246, 246, 255)
BLUE = (0, 0, 255)


def fail(msg):
    print("FAIL:", msg, flush=True)
    sys.exit(1)


def run(*args, check=True):
    return subprocess.run(args, check=check, capture_output=True, text=True).stdout.strip()


def find_window(proc, name, timeout=10.0):
    """The first visible window of the process whose caption is exactly name."""
    end = time.time() + timeout
    while True:
        if proc.poll() is not None:
            fail(f"the game exited with status {proc.returncode}")
        out = run("xdotool", "search", "--onlyvisible", "--pid", str(proc.pid), "--name", ".",
                  check=False)
        for wid in out.split():
            if run("xdotool", "getwindowname", wid, check=False) == name:
                return int(wid)
        if time.time() > end:
            return None
        time.sleep(0.05)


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


def check_window_class(wid):
    """The desktop entry's StartupWMClass is the window's class: a dock ties them."""
    desktop = os.path.join(os.path.dirname(os.path.abspath(__file__)),
                           "../../src/app/com.example.orvosudoku.desktop")
    with open(desktop, encoding="utf-8") as f:
        wanted = [line.split("=", 1)[1] for line in f.read().splitlines()
                  if line.startswith("StartupWMClass=")]
    d = display.Display()
    wm_class = d.create_resource_object("window", wid).get_wm_class()
    d.close()
    if not wanted or not wm_class or wm_class[1] != wanted[0]:
        fail(f"WM_CLASS {wm_class}, the desktop entry's StartupWMClass {wanted}")


def cell_origin(row, col):
    return BOARD + X_OF[col - 1], BOARD + X_OF[row - 1]


def settle():
    time.sleep(0.3)


def click(wid, x, y, button=1):
    run("xdotool", "mousemove", "--window", str(wid), str(x), str(y), "click", str(button))
    settle()


def start(scale=1):
    """Starts the game at a scale factor; returns the process and its window id."""
    env = dict(os.environ, QT_QPA_PLATFORM="xcb", QT_SCALE_FACTOR=str(scale))
    proc = subprocess.Popen([GAME], env=env)
    wid = find_window(proc, "Orvo Sudoku  1.0t")
    if wid is None:
        proc.kill()
        fail(f"the window did not appear at scale {scale}")
    settle()
    shot = Shot(wid)
    if (shot.w, shot.h) != (scale * CLIENT_W, scale * CLIENT_H):
        proc.kill()
        fail(f"client size {shot.w}x{shot.h} at scale {scale}")
    return proc, wid


def main():
    proc, wid = start()
    try:
        check_window_class(wid)
        shot = Shot(wid)
        # Before a game: every cell shows its mark boxes on white; the labels are grey.
        x, y = cell_origin(1, 1)
        if shot.px(x + 2, y + 2) != MARK_FRAME or shot.px(x + 30, y + 40) != WHITE:
            fail(f"empty board looks wrong: {shot.px(x + 2, y + 2)} {shot.px(x + 30, y + 40)}")
        if shot.px(565, 22) != (128, 128, 128):
            fail(f"title label is not grey: {shot.px(565, 22)}")

        click(wid, 626, 102)  # New game
        shot = Shot(wid)
        empty = [(r, c) for r in range(1, 10) for c in range(1, 10)
                 if shot.px(cell_origin(r, c)[0] + 2, cell_origin(r, c)[1] + 2) == MARK_FRAME]
        if not 18 <= len(empty) <= 81 - 25:
            fail(f"{len(empty)} empty cells after New game")
        red_cells = sum(1 for r in range(1, 10) for c in range(1, 10)
                        if (r, c) not in empty and shot.any_in(
                            cell_origin(r, c)[0] + 15, cell_origin(r, c)[1] + 15,
                            cell_origin(r, c)[0] + 43, cell_origin(r, c)[1] + 43,
                            lambda p: p == (255, 0, 0)))
        if red_cells != 81 - len(empty):
            fail(f"{red_cells} red givens for {81 - len(empty)} non-empty cells")

        # Select an empty cell below its mark boxes, then type a digit.
        row, col = empty[0]
        x, y = cell_origin(row, col)
        click(wid, x + 29, y + 45)
        shot = Shot(wid)
        if shot.px(x + 3, y + 40) != SELECTED:
            fail(f"selected cell shows {shot.px(x + 3, y + 40)}")
        other = 1 if col != 1 else 2
        ox, oy = cell_origin(row, other)
        if shot.px(ox + 3, oy + 54) != HILIGHT:
            fail(f"cell in the same row shows {shot.px(ox + 3, oy + 54)}")
        run("xdotool", "key", "5")
        settle()
        shot = Shot(wid)
        if shot.px(x + 2, y + 2) != SELECTED:
            fail("the entered digit did not replace the mark boxes")
        if not shot.any_in(x + 15, y + 15, x + 43, y + 43, lambda p: p == BLUE):
            fail("no blue digit in the selected cell")
        # Digits typed with Control, Alt or the logo key held are no digits.
        for key in ("ctrl+1", "alt+2", "super+4", "ctrl+KP_6"):
            run("xdotool", "key", key)
        settle()
        after = Shot(wid)
        if any(after.px(x + i, y + j) != shot.px(x + i, y + j) for i in range(58) for j in range(58)):
            fail("a digit typed with a modifier key changed the cell")

        # Toggle pencil mark 3 of another empty cell.
        row2, col2 = empty[1]
        x2, y2 = cell_origin(row2, col2)
        click(wid, x2 + 40, y2 + 7)
        shot = Shot(wid)
        if not shot.any_in(x2 + 36, y2 + 3, x2 + 44, y2 + 12,
                           lambda p: p[0] < 80 and p[1] < 80 and p[2] >= 100):
            fail("pencil mark 3 did not turn dark")

        # A right press outside the boxes clears the selection and its highlight.
        click(wid, x2 + 29, y2 + 45, button=3)
        shot = Shot(wid)
        if shot.px(x + 3, y + 40) != WHITE or shot.px(ox + 3, oy + 54) != WHITE:
            fail("right press did not clear the selection")

        click(wid, 626, 141)  # Give up
        shot = Shot(wid)
        still_empty = [(r, c) for r in range(1, 10) for c in range(1, 10)
                       if shot.px(cell_origin(r, c)[0] + 2, cell_origin(r, c)[1] + 2) == MARK_FRAME]
        if still_empty:
            fail(f"cells still empty after Give up: {still_empty}")
        if not shot.any_in(x2 + 15, y2 + 15, x2 + 43, y2 + 43, lambda p: p == BLUE):
            fail("a revealed digit is not drawn like an entered one")

        click(wid, 626, 179)  # Check board
        box = find_window(proc, "orvo-sudoku")
        if box is None:
            fail("no message box after Check board")
        if os.environ.get("E2E_SHOTS"):
            run("import", "-window", "root", os.path.join(os.environ["E2E_SHOTS"], "check.png"))
        geo = run("xdotool", "getwindowgeometry", str(box))
        bx, by = (int(v) for v in geo.split("Position:")[1].split()[0].split(","))
        bw, bh = (int(v) for v in geo.split("Geometry:")[1].split()[0].split("x"))
        sw, sh = (int(v) for v in run("xdotool", "getdisplaygeometry").split())
        if abs(2 * bx + bw - sw) > 2 or abs(2 * by + bh - sh) > 2:
            fail(f"message box at {bx},{by} {bw}x{bh} is not centred on {sw}x{sh}")
        run("xdotool", "windowfocus", "--sync", str(box), check=False)
        run("xdotool", "key", "Return")
        end = time.time() + 5
        while find_window(proc, "orvo-sudoku", timeout=0.1) is not None:
            if time.time() > end:
                fail("the message box did not close on Enter")

        # Close like a window manager would.
        d = display.Display()
        win = d.create_resource_object("window", wid)
        wm_protocols = d.intern_atom("WM_PROTOCOLS")
        wm_delete = d.intern_atom("WM_DELETE_WINDOW")
        ev = protocol.event.ClientMessage(window=win, client_type=wm_protocols,
                                          data=(32, [wm_delete, X.CurrentTime, 0, 0, 0]))
        win.send_event(ev, event_mask=X.NoEventMask)
        d.flush()
        code = proc.wait(timeout=10)
        if code != 0:
            fail(f"exit code {code}")
    finally:
        if proc.poll() is None:
            proc.kill()
    scaled_presses()
    print("e2e: passed", flush=True)


def scaled_presses():
    """At scale 2 a press lands on the mark box that is drawn under the pointer."""
    proc, wid = start(scale=2)
    try:
        shot = Shot(wid)
        x, y = (2 * v for v in cell_origin(1, 1))

        def mark1_set():
            return Shot(wid).any_in(x + 28, y + 6, x + 44, y + 24,
                                    lambda p: p[0] < 80 and p[1] < 80 and p[2] >= 100)

        # The gap left of box 1 is logical column 12: device columns 24 and 25.
        if shot.px(x + 25, y + 14) != WHITE or shot.px(x + 26, y + 14) != MARK_FRAME:
            fail(f"box 1 is not drawn where expected: {shot.px(x + 25, y + 14)}")
        click(wid, x + 25, y + 14)
        if mark1_set():
            fail("a press on the gap left of box 1 toggled mark 1")
        # Box 1's right frame is logical column 22: device columns 44 and 45.
        if shot.px(x + 45, y + 14) != MARK_FRAME:
            fail(f"box 1's right frame is not at device column 45: {shot.px(x + 45, y + 14)}")
        click(wid, x + 45, y + 14)
        if not mark1_set():
            fail("a press on box 1's right frame did not toggle mark 1")
        proc.terminate()
        proc.wait(timeout=10)
    finally:
        if proc.poll() is None:
            proc.kill()


if __name__ == "__main__":
    main()
