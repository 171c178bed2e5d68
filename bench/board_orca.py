# SPDX-License-Identifier: GPL-3.0-or-later
"""Times the board's New game on the real X11 platform without and with the
real Orca screen reader running (see tests/app/screen_reader.py for how Orca
is started), and prints the medians of three repetitions and the ratio of the totals per level.

Run by board-orca.sh on an Xvfb server and a D-Bus session of its own. The
"orca" run finds Orca on the accessibility bus as a desktop program would,
and sends every change Orca listens for over the bus.
"""
import json
import os
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "app"))

from board_a11y import BENCH, FILTER, bench_env  # noqa: E402
from screen_reader import start_orca  # noqa: E402


def run(env, out):
    subprocess.run([BENCH, FILTER, "--benchmark_format=json", f"--benchmark_out={out}",
                    "--benchmark_repetitions=3", "--benchmark_report_aggregates_only=true"],
                   env=env, stdout=subprocess.DEVNULL, check=True)


def means(out):
    with open(out) as f:
        data = json.load(f)
    # New game to painted (CPU), and the event loop's next turn, where the
    # changes go out to the bus.
    return {b["run_name"]: (b["cpu_time"], b["after_ms"]) for b in data["benchmarks"]
            if b.get("aggregate_name") == "median"}


def main():
    from Xlib import display
    keep = display.Display()  # the server never resets between the runs
    tmp = tempfile.mkdtemp(prefix="orvo-bench-orca-")
    procs = []
    try:
        none = os.path.join(tmp, "none.json")
        run(bench_env(1, False), none)
        env, _ = start_orca(tmp, procs)
        env = dict(bench_env(1, True), PULSE_SERVER=env["PULSE_SERVER"])
        env.pop("QT_LINUX_ACCESSIBILITY_ALWAYS_ON")
        orca = os.path.join(tmp, "orca.json")
        run(env, orca)
    finally:
        for p in reversed(procs):
            p.terminate()
            p.wait()
        keep.close()
    before, after = means(none), means(orca)
    for name in before:
        (cpu0, turn0), (cpu1, turn1) = before[name], after[name]
        print(f"{name:<16} without Orca: cpu {cpu0:6.2f} ms, next turn {turn0:5.2f} ms   "
              f"with Orca: cpu {cpu1:6.2f} ms, next turn {turn1:5.2f} ms   "
              f"ratio {(cpu1 + turn1) / (cpu0 + turn0):.2f}")
    shutil.rmtree(tmp, ignore_errors=True)


if __name__ == "__main__":
    main()
