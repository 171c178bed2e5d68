# SPDX-License-Identifier: GPL-3.0-or-later
"""Times the board's New game on the real X11 platform, at scale factors 1
and 2, without and with a screen reader's view attached.

Run by board-a11y.sh on an Xvfb server of its own. "none" runs board-bench
with no D-Bus session at all; "client" runs it in a private D-Bus session
whose accessibility bus carries every object event to a listener registered
here, as a screen reader would be. Prints one line per run: Google Benchmark's
mean, median and slowest New game to painted in milliseconds, the median
of the event loop's next turn (where the announcements go out), and the
events the listener received per New game.
"""
import json
import os
import subprocess
import sys
import tempfile

BENCH = os.path.abspath(sys.argv[-1])
FILTER = "--benchmark_filter=BM_NewGame/"
EVENTS = ("object:", "window:", "focus:")


def bench_env(scale, client):
    env = dict(os.environ, QT_QPA_PLATFORM="xcb", QT_SCALE_FACTOR=str(scale))
    if client:
        env["QT_LINUX_ACCESSIBILITY_ALWAYS_ON"] = "1"
    else:
        for name in ("DBUS_SESSION_BUS_ADDRESS", "AT_SPI_BUS_ADDRESS",
                     "QT_LINUX_ACCESSIBILITY_ALWAYS_ON"):
            env.pop(name, None)
    return env


def as_client(scale, out_path):
    """Inside a private D-Bus session: listen to every event while the bench runs."""
    import pyatspi
    from gi.repository import GLib

    count = [0]

    def listen(_event):
        count[0] += 1

    pyatspi.Registry.registerEventListener(listen, *EVENTS)
    proc = subprocess.Popen([BENCH, FILTER, "--benchmark_format=json", f"--benchmark_out={out_path}"],
                            env=bench_env(scale, True), stdout=subprocess.DEVNULL)
    context = GLib.MainContext.default()
    while proc.poll() is None:
        context.iteration(False) or GLib.usleep(2000)
    while context.iteration(False):
        pass
    pyatspi.Registry.deregisterEventListener(listen, *EVENTS)
    with open(out_path + ".events", "w") as f:
        f.write(str(count[0]))
    return proc.returncode


def report(label, out_path):
    with open(out_path) as f:
        data = json.load(f)
    events = None
    if os.path.exists(out_path + ".events"):
        with open(out_path + ".events") as f:
            events = int(f.read())
    runs = 0
    for b in data["benchmarks"]:
        runs += b["iterations"]
    for b in data["benchmarks"]:
        line = (f"{label:<16} {b['name']:<16} mean {b['real_time']:6.2f} ms  "
                f"cpu {b['cpu_time']:5.2f} ms  median {b['median_ms']:6.2f} ms  "
                f"max {b['max_ms']:6.2f} ms  then announcing {b['after_ms']:5.2f} ms")
        if events is not None:
            # The warm-up game of each benchmark counts too; a close estimate.
            line += f"  events/game {events / (runs + len(data['benchmarks'])):6.1f}"
        print(line, flush=True)


def main():
    if sys.argv[1] == "--client":
        sys.exit(as_client(sys.argv[2], sys.argv[3]))
    # Held open throughout, so the server never resets between the runs.
    from Xlib import display
    keep = display.Display()
    with tempfile.TemporaryDirectory() as tmp:
        for scale in (1, 2):
            out = os.path.join(tmp, f"none-{scale}.json")
            subprocess.run([BENCH, FILTER, "--benchmark_format=json", f"--benchmark_out={out}"],
                           env=bench_env(scale, False), stdout=subprocess.DEVNULL, check=True)
            report(f"x{scale} no client", out)
            out = os.path.join(tmp, f"client-{scale}.json")
            env = {k: v for k, v in os.environ.items()
                   if k not in ("DBUS_SESSION_BUS_ADDRESS", "AT_SPI_BUS_ADDRESS")}
            subprocess.run(["dbus-run-session", "--", sys.executable, __file__, "--client",
                            str(scale), out, BENCH], env=env, check=True,
                           stderr=subprocess.DEVNULL)
            report(f"x{scale} client", out)
    keep.close()


if __name__ == "__main__":
    main()
