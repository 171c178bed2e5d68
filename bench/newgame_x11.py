#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Click to last pixel on a real X server, for the game and for sgt-solo.

Run by newgame-x11.sh on an Xvfb server of its own. For each scale (1 and 2)
both programs run side by side; input goes in through XTEST, and the X DAMAGE
extension on the root window reports every drawing. A measurement is the time
from sending the input to the last damage report, once the screen has been
quiet for QUIET seconds. The runs alternate between the two programs, RUNS
each: New game (the game's button; sgt-solo's key n), and for the game also a
selection move (a press on an empty cell, alternating between two) and Give
up. Both programs get the keyboard focus before their timed New game and the
screen is let go quiet, so that neither pays for its window being activated:
sgt-solo needs the focus for its key anyway. The game's New game is timed
once more in a window that has just lost the focus, where the click also
activates it and its focused control draws its focus ring a frame later.
Then each program runs once more behind xtrace, which counts the X requests
one New game sends and the replies it waits for.
"""
import contextlib
import os
import re
import select
import signal
import statistics
import subprocess
import sys
import tempfile
import time

from Xlib import X, Xatom, display
from Xlib.ext import damage, xtest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "app"))
from xhelpers import cell_origin  # noqa: E402

RUNS = int(os.environ.get("RUNS", "30"))
QUIET = float(os.environ.get("QUIET", "0.15"))
SCALES = [int(s) for s in os.environ.get("SCALES", "1 2").split()]
GAME = os.path.abspath(sys.argv[1])
PEER = "/usr/games/sgt-solo"

# The game's window, in its logical pixels (the form's layout).
NEW_GAME = (560 + 133 // 2, 84 + 36 // 2)
GIVE_UP = (560 + 133 // 2, 123 + 36 // 2)


class Screen:
    """One connection: damage reports, input, window lookup."""

    def __init__(self):
        self.d = display.Display()
        self.root = self.d.screen().root
        self.d.damage_query_version()
        self.root.damage_create(damage.DamageReportRawRectangles)
        self.damage_event = self.d.query_extension("DAMAGE").first_event + damage.DamageNotifyCode
        self.root.change_attributes(event_mask=X.SubstructureNotifyMask)
        self.d.sync()

    def drain(self):
        self.d.sync()
        while self.d.pending_events():
            self.d.next_event()

    def wait_quiet(self, since, first=QUIET, limit=5.0):
        """Reads damage until QUIET seconds pass without any (the first may take up to
        first seconds); returns the time of the last, None when nothing came."""
        last = None
        end = time.perf_counter() + limit
        fd = self.d.fileno()
        while True:
            # A report counts from when it could be read, not from when the
            # reports before it in the same burst had been parsed: a program
            # that damages nine rectangles would otherwise pay for this
            # script's parsing of nine events.
            ready = time.perf_counter()
            for _ in range(self.d.pending_events()):
                ev = self.d.next_event()
                if ev.type == self.damage_event:
                    last = ready
            now = time.perf_counter()
            quiet_until = last + QUIET if last is not None else since + first
            if now >= quiet_until or now >= end:
                return last
            select.select([fd], [], [], quiet_until - now)

    def move(self, x, y):
        xtest.fake_input(self.d, X.MotionNotify, x=x, y=y)
        self.d.sync()
        self.wait_quiet(time.perf_counter())

    def timed(self, send):
        """Sends the input, returns milliseconds to the last pixel (None: nothing drawn)."""
        self.drain()
        start = time.perf_counter()
        send()
        self.d.flush()
        last = self.wait_quiet(start, first=2.0)
        return None if last is None else (last - start) * 1000.0

    def focus(self, window):
        window.set_input_focus(X.RevertToPointerRoot, X.CurrentTime)
        self.d.sync()
        self.wait_quiet(time.perf_counter())

    def click(self, x, y, window=None):
        """A timed click; with a window, that window gets the focus first."""
        self.move(x, y)
        if window is not None:
            self.focus(window)

        def send():
            xtest.fake_input(self.d, X.ButtonPress, 1)
            xtest.fake_input(self.d, X.ButtonRelease, 1)

        return self.timed(send)

    def key(self, window, x, y, keysym):
        self.move(x, y)
        self.focus(window)
        code = self.d.keysym_to_keycode(keysym)

        def send():
            xtest.fake_input(self.d, X.KeyPress, code)
            xtest.fake_input(self.d, X.KeyRelease, code)

        return self.timed(send)

    def window_of(self, pid, limit=60.0):
        """The mapped top-level window of a process, by _NET_WM_PID."""
        atom = self.d.intern_atom("_NET_WM_PID")
        end = time.perf_counter() + limit
        while time.perf_counter() < end:
            for w in self.root.query_tree().children:
                try:
                    prop = w.get_full_property(atom, Xatom.CARDINAL)
                    mapped = w.get_attributes().map_state == X.IsViewable
                except Exception:
                    continue
                if prop and prop.value[0] == pid and mapped:
                    return w
            time.sleep(0.1)
        raise SystemExit(f"no window for process {pid}")

    def origin(self, w):
        t = w.translate_coords(self.root, 0, 0)
        return -t.x, -t.y

    def has_red(self, x, y, size):
        img = self.root.get_image(x, y, size, size, X.ZPixmap, 0xFFFFFFFF)
        data = img.data
        for i in range(0, len(data), 4):
            b, g, r = data[i], data[i + 1], data[i + 2]
            if r > 200 and g < 80 and b < 80:
                return True
        return False


def start(cmd, env):
    return subprocess.Popen(cmd, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def envs(scale):
    game = dict(os.environ, QT_QPA_PLATFORM="xcb", QT_SCALE_FACTOR=str(scale))
    peer = dict(os.environ, GDK_SCALE=str(scale))
    for name in ("QT_SCALE_FACTOR", "QT_SCREEN_SCALE_FACTORS", "QT_AUTO_SCREEN_SCALE_FACTOR"):
        peer.pop(name, None)
    return game, peer


class Game:
    def __init__(self, scr, proc, scale):
        self.scr, self.scale = scr, scale
        self.win = scr.window_of(proc.pid)
        time.sleep(0.5)
        self.x, self.y = scr.origin(self.win)

    def at(self, p):
        return self.x + p[0] * self.scale, self.y + p[1] * self.scale

    def cell(self, row, col):
        x, y = cell_origin(row, col)
        return x + 29, y + 42

    def empty_cells(self):
        """Two empty cells in different boxes, or fewer."""
        found = []
        for row, col in [(r, c) for r in range(1, 10) for c in range(1, 10)]:
            x, y = self.at(cell_origin(row, col))
            if not self.scr.has_red(x, y, 58 * self.scale):
                if not found or ((found[0][0] - 1) // 3 != (row - 1) // 3 and
                                 (found[0][1] - 1) // 3 != (col - 1) // 3):
                    found.append((row, col))
                    if len(found) == 2:
                        break
        return found


class Peer:
    def __init__(self, scr, proc, x):
        self.scr = scr
        self.win = scr.window_of(proc.pid)
        # No window manager: move it beside the game.
        self.win.configure(x=x, y=0)
        scr.d.sync()
        time.sleep(0.5)
        g = self.win.get_geometry()
        self.x, self.y = scr.origin(self.win)
        self.w, self.h = g.width, g.height

    def middle(self):
        return self.x + self.w // 2, self.y + self.h // 2


def summary(values):
    values = [v for v in values if v is not None]
    if not values:
        return "no drawing", None
    med = statistics.median(values)
    return (f"median {med:6.2f} ms  min {min(values):6.2f}  max {max(values):6.2f}  "
            f"(n={len(values)})"), med


def timing(scr, scale):
    genv, penv = envs(scale)
    gproc = start([GAME], genv)
    pproc = start([PEER], penv)
    try:
        game = Game(scr, gproc, scale)
        gw = game.win.get_geometry()
        peer = Peer(scr, pproc, game.x + gw.width + 20)
        newgame = {"game": [], "peer": []}
        select_ms, giveup_ms, unfocused_ms = [], [], []
        for _ in range(RUNS):
            newgame["game"].append(scr.click(*game.at(NEW_GAME), window=game.win))
            newgame["peer"].append(scr.key(peer.win, *peer.middle(), ord("n")))
            unfocused_ms.append(scr.click(*game.at(NEW_GAME)))  # the peer has the focus
            cells = game.empty_cells()
            for k, (row, col) in enumerate(cells * 2):
                ms = scr.click(*game.at(game.cell(row, col)))
                if k > 0:  # the first press only selects; later ones move the selection
                    select_ms.append(ms)
            giveup_ms.append(scr.click(*game.at(GIVE_UP)))
        g_text, g_med = summary(newgame["game"])
        p_text, p_med = summary(newgame["peer"])
        print(f"scale {scale}  New game  orvo-sudoku  {g_text}", flush=True)
        print(f"scale {scale}  New game  sgt-solo     {p_text}", flush=True)
        if g_med and p_med:
            print(f"scale {scale}  New game  ratio orvo-sudoku/sgt-solo {g_med / p_med:.2f}",
                  flush=True)
        print(f"scale {scale}  New game into an unfocused window  orvo-sudoku  "
              f"{summary(unfocused_ms)[0]}", flush=True)
        print(f"scale {scale}  selection move  orvo-sudoku  {summary(select_ms)[0]}", flush=True)
        print(f"scale {scale}  Give up         orvo-sudoku  {summary(giveup_ms)[0]}", flush=True)
    finally:
        for p in (gproc, pproc):
            p.terminate()
            p.wait(timeout=10)
        scr.drain()


REQUEST = re.compile(r"^\d+:<:[0-9a-f]+:\s*\d+: (?:[A-Za-z-]+-)?Request\(")
REPLY = re.compile(r"^\d+:>:[0-9a-f]+:\s*\d+: Reply to")


def count_lines(path, start):
    requests = replies = 0
    with open(path, errors="replace") as f:
        f.seek(start)
        for line in f:
            if REQUEST.match(line):
                requests += 1
            elif REPLY.match(line):
                replies += 1
    return requests, replies


def free_display(n):
    """The first display number from n that no server or tracer holds."""
    while os.path.exists(f"/tmp/.X11-unix/X{n}") or os.path.exists(f"/tmp/.X{n}-lock"):
        n += 1
    return n


def traced(scr, scale, name, fake):
    """Requests and replies of one program's New game, behind xtrace."""
    try:
        trace(scr, scale, name, fake)
    except SystemExit as e:
        print(f"scale {scale}  New game  {name:12s} not traced: {e}", flush=True)


def trace(scr, scale, name, fake):
    genv, penv = envs(scale)
    env = genv if name == "orvo-sudoku" else penv
    env = dict(env, DISPLAY=f":{fake}")
    out = tempfile.NamedTemporaryFile(prefix="xtrace-", suffix=".txt", delete=False).name
    cmd = [GAME] if name == "orvo-sudoku" else [PEER]
    tracer = subprocess.Popen(
        ["xtrace", "-c", "-d", os.environ["DISPLAY"], "-D", f":{fake}", "-o", out, "--"] + cmd,
        env=dict(env, DISPLAY=os.environ["DISPLAY"]), stdout=subprocess.DEVNULL,
        stderr=subprocess.DEVNULL, start_new_session=True)
    counts = []
    try:
        # The traced program is the tracer's child that runs it: xtrace may
        # have other children for a moment, and a child before its exec still
        # runs xtrace.
        child = None
        for _ in range(100):
            found = subprocess.run(["pgrep", "-P", str(tracer.pid)], capture_output=True,
                                   text=True).stdout.split()
            for pid in found:
                with contextlib.suppress(OSError):
                    with open(f"/proc/{pid}/cmdline", "rb") as f:
                        if f.read().split(b"\0")[0].decode() == cmd[0]:
                            child = int(pid)
            if child is not None:
                break
            time.sleep(0.1)
        if child is None:
            raise SystemExit("xtrace started no program")
        win = scr.window_of(child)
        time.sleep(0.5)
        x, y = scr.origin(win)
        if name == "orvo-sudoku":
            target = (x + NEW_GAME[0] * scale, y + NEW_GAME[1] * scale)
        else:
            g = win.get_geometry()
            target = (x + g.width // 2, y + g.height // 2)
        for _ in range(3):
            scr.move(*target)
            time.sleep(QUIET)
            before = os.path.getsize(out)
            if name == "orvo-sudoku":
                scr.click(*target, window=win)
            else:
                scr.key(win, *target, ord("n"))
            time.sleep(QUIET)
            counts.append(count_lines(out, before))
    finally:
        os.killpg(tracer.pid, signal.SIGTERM)
        tracer.wait(timeout=10)
        os.unlink(out)
        # xtrace leaves its socket behind; a later tracer on the same
        # number could not listen there, and its program found no server.
        with contextlib.suppress(FileNotFoundError):
            os.unlink(f"/tmp/.X11-unix/X{fake}")
    reqs = sorted(c[0] for c in counts)
    reps = sorted(c[1] for c in counts)
    print(f"scale {scale}  New game  {name:12s} X requests {reqs}  replies waited for {reps}",
          flush=True)


def main():
    scr = Screen()
    print(f"{RUNS} runs each, interleaved; quiet after {QUIET * 1000:.0f} ms without damage",
          flush=True)
    base = int(os.environ["DISPLAY"].lstrip(":").split(".")[0])
    for scale in SCALES:
        timing(scr, scale)
        # A display number of their own each: a tracer's socket may outlive it.
        traced(scr, scale, "orvo-sudoku", free_display(base + 30 + 2 * scale))
        traced(scr, scale, "sgt-solo", free_display(base + 31 + 2 * scale))


if __name__ == "__main__":
    main()
