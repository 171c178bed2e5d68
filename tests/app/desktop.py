#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""One short game on a real desktop, started headless (tests/app/desktops.py):
  desktop.py DESKTOP PLATFORM GAME [--scale S] [--vinput PATH]
DESKTOP is sway, gnome, kwin, xfwm4 or marco; PLATFORM the game's Qt path,
wayland or xcb (XWayland under a compositor).

Start; a fixed size the desktop offers no maximising of; placement; a cell
pressed, a digit, a pencil mark; New game; Check board, whose box must stay
above the game after a click on the game, show Qt's button in Thai and close
on Return; the game idle without needless wake-ups; closed as its close
button does. On sway at a scale other than 1, the board is also compared
with the picture the game draws on Xvfb at that QT_SCALE_FACTOR (Qt 6.5 and
later scale exactly; before that, the result is only reported).

  desktop.py themes GAME
runs on the caller's X server (no window manager) and checks the verdict
box's button under each platform theme Qt picks from XDG_CURRENT_DESKTOP.

Every check waits for what it expects (screenshots until it shows) rather
than for a time; only the idle count is taken over a fixed time.
"""
import argparse
import json
import os
import subprocess
import sys
import time

import desktops
from xhelpers import CAPTION, LIMIT, fail, wait_for

HERE = os.path.dirname(os.path.abspath(__file__))
CLIENT = (708, 567)
NEW_GAME, GIVE_UP, CHECK = (626, 102), (626, 141), (626, 179)
BOARD = 4
X_OF = [4 + 58 * k + 4 * (k // 3) for k in range(9)]
THAI_OK = "ตกลง"
# Wake-ups (context switches of all the game's threads) allowed in IDLE
# seconds with nothing to do; a timer polling every 20 ms gives 50 a second.
IDLE, IDLE_WAKEUPS = 2.0, 10


class Report(dict):
    """What the scenario saw, one entry a step, and the checks that failed
    without making the rest meaningless: all are told at the end."""

    def __init__(self):
        super().__init__()
        self.problems = []

    def problem(self, key, msg):
        print(f"PROBLEM ({key}):", msg, flush=True)
        self.problems.append(msg)


def cell(row, col):
    """A cell's top-left corner in the client area, logical pixels."""
    return BOARD + X_OF[col - 1], BOARD + X_OF[row - 1]


class Game:
    """The game's main window on the desktop, and pictures of it."""

    def __init__(self, sess, proc):
        self.sess, self.proc = sess, proc
        self.main = None

    def windows(self):
        if self.proc.poll() is not None:
            fail(f"the game exited with status {self.proc.returncode}")
        return self.sess.windows(self.proc.pid)

    def find_main(self):
        found = [w for w in self.windows() if w.title == CAPTION]
        return found[0] if found else None

    def others(self):
        return [w for w in self.windows() if w.title != CAPTION]

    def at(self, lx, ly):
        """A point of the client area on the screen, logical pixels."""
        return self.main.x + lx, self.main.y + ly

    def click(self, lx, ly, button=1):
        self.sess.click(*self.at(lx, ly), button=button)

    def dev(self, lx, ly):
        """A point of the client area in the screenshot's device pixels."""
        s = self.sess.scale
        return round((self.main.x + lx) * s), round((self.main.y + ly) * s)

    def shows(self, what, probe):
        """Screenshots until probe(shot) holds; fails naming what."""
        end = time.monotonic() + LIMIT
        while True:
            # The desktop may still be placing the window (sway moves it
            # once more when a scaled one has settled its size).
            self.main = self.find_main() or self.main
            shot = self.sess.shot()
            if probe(shot):
                return shot
            if time.monotonic() > end:
                keep(shot, "never-showed")
                fail(f"{self.sess.name}: the screen never showed {what} (the window at "
                     f"{self.main.x},{self.main.y} {self.main.w}x{self.main.h}, a picture of "
                     f"{shot.w}x{shot.h})")
            time.sleep(0.1)

    def any_px(self, shot, lx0, ly0, lx1, ly1, pred):
        x0, y0 = self.dev(lx0, ly0)
        x1, y1 = self.dev(lx1, ly1)
        return any(pred(shot.px(x, y)) for y in range(y0, y1) for x in range(x0, x1))

    def mark_boxes(self, shot, row, col):
        """The cell shows its mark boxes (an empty cell): their grey frame top left."""
        x, y = cell(row, col)
        # Exact at whole scales; a compositor that scales the picture blurs it.
        return self.any_px(shot, x + 1, y + 1, x + 5, y + 5, lambda p: p == (208, 208, 208) or (
            self.sess.scale % 1 and max(p) - min(p) < 8 and 150 < p[0] < 235))

    def digit(self, shot, row, col, pred):
        x, y = cell(row, col)
        return self.any_px(shot, x + 15, y + 15, x + 43, y + 43, pred)


def keep(shot, name):
    """Keeps a screenshot as PNG in $DESKTOP_SHOTS, when set, to look at."""
    where = os.environ.get("DESKTOP_SHOTS")
    if where:
        os.makedirs(where, exist_ok=True)
        subprocess.run(["convert", "ppm:-", os.path.join(where, name + ".png")],
                       input=b"P6 %d %d 255\n" % (shot.w, shot.h) + shot.raw, check=True)


def red(p):
    return p[0] > 220 and p[1] < 40 and p[2] < 40


def blue(p):
    return p[0] < 40 and p[1] < 40 and p[2] > 220


def dark_mark(p):
    return p[0] < 80 and p[1] < 80 and p[2] >= 100


def wakeups(pid):
    """Context switches so far of every thread of the process."""
    total = 0
    task = f"/proc/{pid}/task"
    for tid in os.listdir(task):
        try:
            with open(f"{task}/{tid}/status") as f:
                for line in f:
                    if "ctxt_switches" in line:
                        total += int(line.split()[1])
        except FileNotFoundError:
            pass
    return total


def verdict_buttons(sess, pid):
    """The buttons of the game's dialogs, as the accessibility bus names them."""
    out = sess.output(["python3", os.path.join(HERE, "atspi-buttons.py"), str(pid)])
    return json.loads(out)


def start_game(sess, platform, game, extra=None):
    env = dict(sess.game_env(platform), LANG="th_TH.UTF-8", QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
    env.update(extra or {})
    proc = sess.spawn([game], env, stdout=sess.log("game.log"), stderr=subprocess.STDOUT)
    g = Game(sess, proc)
    g.main = wait_for(f"{sess.name}: the game's window", g.find_main)
    # Where the desktop puts it: a compositor may show the window first and
    # place it a moment later. Placed is where it stays for half a second.
    still, end = 0, time.monotonic() + LIMIT
    while still < 5 and time.monotonic() < end:
        time.sleep(0.1)
        now = g.find_main() or g.main
        still = still + 1 if (now.x, now.y, now.w, now.h) == (g.main.x, g.main.y, g.main.w,
                                                               g.main.h) else 0
        g.main = now
    return g


def scenario(sess, platform, game, report):
    name = sess.name
    g = start_game(sess, platform, game)
    main = g.main
    report["path"] = main.extra["path"]
    report["window"] = f"{main.w}x{main.h} at {main.x},{main.y}"
    if (main.w, main.h) != CLIENT:
        fail(f"{name}: client area {main.w}x{main.h}, not {CLIENT[0]}x{CLIENT[1]}")
    if main.maximisable:
        report.problem("maximise", f"{name}: the desktop offers to maximise the fixed window")
    # Placed in the middle of the area a window may take: across to the pixel
    # (frames are even left and right), down within a title bar.
    ax, ay, aw, ah = sess.work_area
    cx, cy = main.centre()
    report["placement"] = f"off centre by {cx - (ax + aw / 2):+.0f},{cy - (ay + ah / 2):+.0f}"
    if abs(cx - (ax + aw / 2)) > 3 or abs(cy - (ay + ah / 2)) > 40:
        report.problem("placement",
                       f"{name}: window at {main.x},{main.y} is not centred in {sess.work_area}")

    g.shows("the empty board", lambda s: all(g.mark_boxes(s, r, c) for r, c in
                                             ((1, 1), (5, 5), (9, 9))))
    # Idle: nothing to draw, no timer to serve.
    before = wakeups(g.proc.pid)
    time.sleep(IDLE)
    woke = wakeups(g.proc.pid) - before
    report["idle wake-ups"] = f"{woke} in {IDLE:.0f} s"
    if woke > IDLE_WAKEUPS:
        report.problem("wake-ups", f"{name}: the idle game woke {woke} times in {IDLE} s")

    g.click(*NEW_GAME)
    shot = g.shows("a new game's givens", lambda s: sum(
        g.digit(s, r, c, red) for r in range(1, 10) for c in range(1, 10)) >= 20)
    empty = [(r, c) for r in range(1, 10) for c in range(1, 10) if g.mark_boxes(shot, r, c)]
    if len(empty) < 2:
        fail(f"{name}: {len(empty)} empty cells after New game")
    # The pencil mark goes in the top rows, where the verdict box (over the
    # middle of the window) leaves it in sight.
    (r1, c1) = empty[0]
    top = [rc for rc in empty[1:] if rc[0] <= 3]
    if not top:
        fail(f"{name}: no empty cell in the top rows after New game")
    (r2, c2) = top[0]
    x1, y1 = cell(r1, c1)
    g.click(x1 + 29, y1 + 45)
    g.shows("the selected cell", lambda s: g.any_px(
        s, x1 + 3, y1 + 40, x1 + 6, y1 + 43, lambda p: p == (255, 239, 239)))
    sess.key("5")
    g.shows("the typed digit", lambda s: g.digit(s, r1, c1, blue))
    x2, y2 = cell(r2, c2)
    g.click(x2 + 40, y2 + 7)
    g.shows("pencil mark 3", lambda s: g.any_px(s, x2 + 36, y2 + 3, x2 + 44, y2 + 12, dark_mark))

    g.click(*CHECK)
    box = wait_for(f"{name}: the verdict box", g.others)[0]
    report["box"] = f"{box.w}x{box.h} at {box.x},{box.y}"
    bx, by = box.centre()
    if abs(bx - cx) > 3 or abs(by - cy) > 40:
        report.problem("box placement",
                       f"{name}: the verdict box at {box.x},{box.y} {box.w}x{box.h} is not "
                       f"centred over the game at {main.x},{main.y}")
    buttons = wait_for(f"{name}: the verdict box on the accessibility bus",
                       lambda: [b for _, bs in verdict_buttons(sess, g.proc.pid) for b in bs])
    report["button"] = " ".join(buttons)
    if buttons != [THAI_OK]:
        report.problem("button", f"{name}: the verdict box's buttons read {buttons}, not {THAI_OK}")

    # A click on the game, clear of the box, leaves the box above it.
    def box_pixels(s):
        x0, y0 = round(box.x * sess.scale), round(box.y * sess.scale)
        return s.crop(x0, y0, round(box.w * sess.scale), round(box.h * sess.scale))

    # The pointer out of the pictures: a compositor may draw it into them.
    away = (sess.work_area[0] + 2, sess.work_area[1] + sess.work_area[3] - 2)
    sess.point(*away)
    before = g.shows("the verdict box", lambda s: True)
    g.click(*cell(1, 1), button=1)
    g.click(x2 + 40, y2 + 7)  # would clear mark 3 if the game took it
    sess.point(*away)
    time.sleep(0.5)
    # Where the compositor let the click raise the game, the box is shown
    # anew after a moment; on a loaded machine that moment can grow.
    deadline = time.monotonic() + 3
    after = sess.shot()
    while box_pixels(after) != box_pixels(before) and time.monotonic() < deadline:
        time.sleep(0.1)
        after = sess.shot()
    keep(before, "box-before-click")
    keep(after, "box-after-click")
    if box_pixels(after) != box_pixels(before):
        report.problem("covered", f"{name}: a click on the game covered the verdict box")
    # The mark as the desktop shows it under the box (GNOME dims the game).
    mx, my = g.dev(x2 + 36, y2 + 3)
    mark = round(9 * sess.scale)
    if after.crop(mx, my, mark, mark) != before.crop(mx, my, mark, mark):
        report.problem("reached",
                       f"{name}: a click on the game reached it while the verdict box was open")
    now = {w.title: w for w in g.windows()}
    report["focus after a click on the game"] = " ".join(
        "box" if t == box.title else "game" for t, w in now.items() if w.focused) or "none"
    if box.title not in now:
        fail(f"{name}: the verdict box went away after a click on the game")
    if now[box.title].stacking is not None and now[CAPTION].stacking is not None \
            and now[box.title].stacking < now[CAPTION].stacking:
        report.problem("stacked", f"{name}: the game is stacked above its verdict box")
    sess.key("Return")
    end = time.monotonic() + LIMIT
    while g.others():
        if time.monotonic() > end:
            report.problem("return", f"{name}: Return did not close the verdict box")
            sess.close_window(g.others()[0])
            wait_for(f"{name}: the verdict box closed", lambda: not g.others())
        time.sleep(0.05)

    # A desktop's close request can be lost on a loaded machine (KWin's
    # scripting call fails now and then): asked again while the window stands.
    end = time.monotonic() + LIMIT
    code = None
    while code is None:
        main = g.find_main()
        if main:
            sess.close_window(main)
        try:
            code = g.proc.wait(timeout=5)
        except subprocess.TimeoutExpired:
            if time.monotonic() > end:
                fail(f"{name}: the game did not end when its window was closed")
    if code != 0:
        fail(f"{name}: the game exited with {code}")


def board_against_xvfb(sess, game, scale, report):
    """The empty board on the compositor at its output scale against the game
    on Xvfb at that QT_SCALE_FACTOR, device pixel for device pixel."""
    g = start_game(sess, "wayland", game)
    side = BOARD + X_OF[8] + 58 + BOARD
    shot = g.shows("the empty board", lambda s: all(g.mark_boxes(s, r, c) for r, c in
                                                    ((1, 1), (5, 5), (9, 9))))
    x0, y0 = g.dev(0, 0)
    n = round(side * scale)
    here = shot.crop(x0, y0, n, n)
    g.proc.terminate()
    g.proc.wait(timeout=LIMIT)
    ref = subprocess.run(
        ["bash", os.path.join(HERE, "../../scripts/with-xvfb.sh"), "3200x2600x24", sys.executable,
         os.path.join(HERE, "desktop.py"), "xvfb-board", game, str(scale)],
        check=True, stdout=subprocess.PIPE).stdout
    there = desktops.Image(ref).crop(0, 0, n, n)
    differ = sum(1 for a, b in zip(here, there) for i in range(0, len(a), 3)
                 if a[i:i + 3] != b[i:i + 3])
    qt = qt_version()
    report["board"] = f"{differ} of {n * n} device pixels differ from Xvfb (Qt {qt})"
    if differ and qt >= (6, 5):
        report.problem("board",
                       f"{sess.name}: {differ} of {n * n} device pixels of the board differ "
                       "from the game's at QT_SCALE_FACTOR")


def qt_version():
    out = subprocess.run(["dpkg-query", "-W", "-f=${Version}", "libqt6gui6"],
                         capture_output=True, text=True).stdout
    return tuple(int(v) for v in out.split("+")[0].split("-")[0].split(".")[:2])


def xvfb_board(game, scale):
    """Prints the empty board at QT_SCALE_FACTOR on the caller's X server, as PPM."""
    from xhelpers import find_window
    from Xlib import display
    d = display.Display()
    proc = subprocess.Popen([game], env=dict(os.environ, QT_QPA_PLATFORM="xcb",
                                             QT_SCALE_FACTOR=str(scale), LANG="th_TH.UTF-8"))
    try:
        wid = find_window(proc, CAPTION)
        if wid is None:
            fail("no window on Xvfb")
        side = round((BOARD + X_OF[8] + 58 + BOARD) * scale)

        def grab():
            return desktops.image_of(subprocess.run(
                ["import", "-window", str(wid), "-depth", "8", "ppm:-"], check=True,
                capture_output=True).stdout, "ppm")

        end = time.monotonic() + LIMIT
        while True:
            img = grab()
            c0, c1 = round((BOARD + X_OF[8] + 1) * scale), round((BOARD + X_OF[8] + 5) * scale)
            if img.w >= side and any(img.px(x, y) == (208, 208, 208) for x in range(c0, c1)
                                     for y in range(c0, c1)):
                break
            if time.monotonic() > end:
                fail("the board never showed on Xvfb")
            time.sleep(0.1)
        sys.stdout.buffer.write(b"P6 %d %d 255\n" % (side, side) + b"".join(img.crop(
            0, 0, side, side)))
    finally:
        proc.kill()
        proc.wait()
        d.close()


def themes(game):
    """The verdict box's button under each platform theme, on the caller's X server."""
    results = {}
    sess = desktops.X11Session(None)
    try:
        for desktop in ("GNOME", "XFCE", "MATE", "KDE", None):
            extra = {"XDG_CURRENT_DESKTOP": desktop} if desktop else {}
            g = start_game(sess, "xcb", game, extra)
            g.click(*CHECK)
            wait_for("the verdict box", g.others)
            buttons = wait_for("the verdict box on the accessibility bus", lambda: [
                b for _, bs in verdict_buttons(sess, g.proc.pid) for b in bs])
            results[desktop or "unset"] = buttons
            g.proc.terminate()
            g.proc.wait(timeout=LIMIT)
    finally:
        sess.close()
    print("themes:", json.dumps(results, ensure_ascii=False), flush=True)
    wrong = {k: v for k, v in results.items() if v != [THAI_OK]}
    if wrong:
        fail(f"the verdict box's button is not {THAI_OK} under {wrong}")


def main():
    if sys.argv[1] == "themes":
        themes(sys.argv[2])
        return
    if sys.argv[1] == "xvfb-board":
        xvfb_board(sys.argv[2], float(sys.argv[3]))
        return
    ap = argparse.ArgumentParser()
    ap.add_argument("desktop")
    ap.add_argument("platform", choices=("wayland", "xcb"))
    ap.add_argument("game")
    ap.add_argument("--scale", type=float, default=1)
    ap.add_argument("--vinput")
    args = ap.parse_args()
    if args.desktop == "sway":
        sess = desktops.SwaySession(args.vinput, args.scale)
    elif args.desktop in ("xfwm4", "marco"):
        sess = desktops.X11Session(args.desktop)
    elif args.desktop == "kwin":
        sess = desktops.KWinSession()
    elif args.desktop == "gnome":
        sess = desktops.GnomeSession()
    else:
        fail(f"unknown desktop {args.desktop}")
    label = f"{args.desktop} {args.platform}" + (f" scale {args.scale:g}" if args.scale != 1
                                                 else "")
    sess.name = label
    report = Report()
    try:
        if args.scale == 1:
            scenario(sess, args.platform, args.game, report)
        else:
            board_against_xvfb(sess, args.game, args.scale, report)
            scenario(sess, args.platform, args.game, report)
    finally:
        print(f"{label}: " + "; ".join(f"{k} {v}" for k, v in report.items()), flush=True)
        sess.close()
    if report.problems:
        fail(f"{label}: " + "; ".join(report.problems))
    print(f"{label}: passed", flush=True)


if __name__ == "__main__":
    main()
