#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Start-up time (process start until its window is mapped) and resident memory
two seconds later, for the game, for the Qt floor (qt-floor, built beside the
game: the least Qt program with a window like the game's) and for sgt-solo,
alternating in one run.

Run through bench/startup.sh, which provides the Xvfb server.
"""
import os
import statistics
import subprocess
import sys
import time

from Xlib import X, display

RUNS = int(os.environ.get("RUNS", "7"))


def measure(d, cmd, env):
    # Drop events of the previous run.
    d.sync()
    while d.pending_events():
        d.next_event()
    start = time.perf_counter()
    proc = subprocess.Popen(cmd, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    mapped = None
    while mapped is None:
        ev = d.next_event()
        if ev.type == X.MapNotify and not ev.override:
            mapped = time.perf_counter() - start
    time.sleep(2.0)
    rss_kb = 0
    with open(f"/proc/{proc.pid}/status") as f:
        for line in f:
            if line.startswith("VmRSS:"):
                rss_kb = int(line.split()[1])
    proc.terminate()
    proc.wait(timeout=10)
    return mapped * 1000.0, rss_kb / 1024.0


def main():
    game = sys.argv[1]
    floor = os.path.join(os.path.dirname(os.path.abspath(game)), "qt-floor")
    if not os.path.exists(floor):
        sys.exit(f"{floor} is missing: build the benches (target qt-floor)")
    peer = "/usr/games/sgt-solo" if os.path.exists("/usr/games/sgt-solo") else "sgt-solo"
    env = dict(os.environ, QT_QPA_PLATFORM="xcb")
    # One connection for the whole run: the server resets when its last client leaves.
    d = display.Display()
    d.screen().root.change_attributes(event_mask=X.SubstructureNotifyMask)
    results = {"orvo-sudoku": [], "qt-floor": [], "sgt-solo": []}
    for _ in range(RUNS):
        results["orvo-sudoku"].append(measure(d, [game], env))
        results["qt-floor"].append(measure(d, [floor], env))
        results["sgt-solo"].append(measure(d, [peer], env))
    med = {}
    for name, rows in results.items():
        t = statistics.median(r[0] for r in rows)
        m = statistics.median(r[1] for r in rows)
        med[name] = (t, m)
        print(f"{name:12s} map {t:7.1f} ms (min {min(r[0] for r in rows):.1f})   RSS {m:6.1f} MB   ({RUNS} runs)")
    for other in ("qt-floor", "sgt-solo"):
        print(f"ratio orvo/{other}: start-up {med['orvo-sudoku'][0] / med[other][0]:.2f}  "
              f"memory {med['orvo-sudoku'][1] / med[other][1]:.2f}")


if __name__ == "__main__":
    main()
