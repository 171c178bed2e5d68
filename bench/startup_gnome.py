#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Start-up to the first frame under GNOME Shell headless, the game against
the Qt floor (qt-floor, built beside the game: the least Qt program with a
window like the game's) and gnome-sudoku, on native Wayland and on XWayland,
alternating in one session:
  bench/startup_gnome.py GAME        (through bench/startup-gnome.sh)

The first frame is mutter's first-frame signal of the program's window actor
(the frame the compositor first shows), timed from the process's start on
the same clock (CLOCK_MONOTONIC). Prints the medians and the ratios
game/floor and game/peer.
"""
import os
import shutil
import statistics
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "../tests/app"))
import desktops  # noqa: E402
from xhelpers import fail, wait_for  # noqa: E402

RUNS = int(os.environ.get("RUNS", "7"))

WATCH = """(() => {
  const GLib = imports.gi.GLib;
  global._orvoFirst = {};
  global.display.connect('window-created', (d, w) => {
    const a = w.get_compositor_private();
    const note = () => { global._orvoFirst[w.get_pid()] = GLib.get_monotonic_time(); };
    if (a) a.connect('first-frame', note);
  });
  return true; })()"""


def first_frame(sess, cmd, env):
    start = time.monotonic()
    proc = sess.spawn(cmd, env)
    at = wait_for(f"the first frame of {cmd[0]}", lambda: sess.eval(
        f"global._orvoFirst[{proc.pid}] || 0"))
    took = at / 1e6 - start
    proc.terminate()
    proc.wait(timeout=30)
    sess.procs.remove(proc)
    # The next start finds no window of this one.
    wait_for("the window gone", lambda: not sess.windows(proc.pid))
    return took * 1000.0


def main():
    game = sys.argv[1]
    floor = os.path.join(os.path.dirname(game), "qt-floor")
    if not os.path.exists(floor):
        fail(f"{floor} is missing: build the benches (target qt-floor)")
    peer = shutil.which("gnome-sudoku") or "/usr/games/gnome-sudoku"
    if not os.path.exists(peer):
        fail("gnome-sudoku is missing: ORVO_BENCH_PEERS=1 bash scripts/setup.sh")
    sess = desktops.GnomeSession()
    try:
        if sess.eval(WATCH) is not True:
            fail("could not watch the first frames")
        for path in ("wayland", "xcb"):
            env = sess.game_env(path)
            peer_env = dict(env, GDK_BACKEND="x11" if path == "xcb" else "wayland")
            runs = {"orvo-sudoku": [], "qt-floor": [], "gnome-sudoku": []}
            for _ in range(RUNS):
                runs["orvo-sudoku"].append(first_frame(sess, [game], env))
                runs["qt-floor"].append(first_frame(sess, [floor], env))
                runs["gnome-sudoku"].append(first_frame(sess, [peer], peer_env))
            med = {k: statistics.median(v) for k, v in runs.items()}
            for name, v in runs.items():
                print(f"{path:8s} {name:13s} first frame {med[name]:7.1f} ms "
                      f"(min {min(v):.1f}, {RUNS} runs)", flush=True)
            for other in ("qt-floor", "gnome-sudoku"):
                ratio = med["orvo-sudoku"] / med[other]
                print(f"{path:8s} ratio orvo/{other}: {ratio:.2f}", flush=True)
    finally:
        sess.close()


if __name__ == "__main__":
    main()
