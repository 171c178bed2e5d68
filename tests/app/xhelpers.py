# SPDX-License-Identifier: GPL-3.0-or-later
"""What the scripts that drive the game on an X server from outside share:
failing with a message, polling with a limit, finding the game's windows,
ending a process, clicking, closing a window as a window manager would, a window manager of
its own, the frame it gives a window, the window a dialog belongs to, and a plain PNG file.

The tests of tests/app find this module on PYTHONPATH (the CTest entries set
it); scripts elsewhere add this directory to sys.path themselves.
"""
import struct
import subprocess
import sys
import time
import zlib

from Xlib import X, Xatom, protocol

# The main window's caption.
CAPTION = "Orvo Sudoku  1.0t"
# How long to wait for the game or the window manager. Only a failing run
# waits this long; the sanitizer build on a loaded machine needs seconds for
# what takes milliseconds.
LIMIT = 60.0


def cell_origin(row, col):
    """The top-left corner of the board's cell (row, col), each 1..9, in the main
    window's logical pixels: the board lies at (4, 4), its 58-pixel cells after
    4-pixel strips along its edges and between its boxes."""
    def offset(k):
        return 4 + 4 + 58 * (k - 1) + 4 * ((k - 1) // 3)
    return offset(col), offset(row)


def fail(msg):
    print("FAIL:", msg, flush=True)
    sys.exit(1)


def run(*args, check=True, stdin=None):
    """A command's standard output, stripped."""
    return subprocess.run(args, check=check, capture_output=True, text=True,
                          input=stdin).stdout.strip()


def wait_for(what, probe, timeout=LIMIT, pump=None):
    """Polls probe() until it returns something true and returns that; fails
    naming what after timeout seconds. pump(), when given, runs before each
    probe (to dispatch the events that arrived meanwhile)."""
    end = time.monotonic() + timeout
    while True:
        if pump is not None:
            pump()
        value = probe()
        if value:
            return value
        if time.monotonic() > end:
            fail(f"timed out waiting for {what}")
        time.sleep(0.05)


def windows_of(proc, caption=None):
    """The visible windows of the process (their ids), those with exactly that
    caption when one is given."""
    out = run("xdotool", "search", "--onlyvisible", "--pid", str(proc.pid), "--name", ".",
              check=False)
    return [int(w) for w in out.split()
            if caption is None or run("xdotool", "getwindowname", w, check=False) == caption]


def find_window(proc, caption, timeout=LIMIT):
    """The first visible window of the process with exactly that caption, or
    None after timeout seconds; fails if the process ends meanwhile."""
    end = time.monotonic() + timeout
    while True:
        if proc.poll() is not None:
            fail(f"the game exited with status {proc.returncode}")
        found = windows_of(proc, caption)
        if found:
            return found[0]
        if time.monotonic() > end:
            return None
        time.sleep(0.05)


def stop(proc, timeout):
    """Ends the process if it still runs: asks it first, and kills it when it
    has not ended after timeout seconds."""
    if proc.poll() is None:
        proc.terminate()
        try:
            proc.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            proc.kill()
            proc.wait()


def click(wid, x, y, button=1):
    """A press and release at (x, y) in the window, through the X server."""
    run("xdotool", "mousemove", "--window", str(wid), str(x), str(y), "click", str(button))


def close_window(d, wid):
    """Asks the window to close, as a window manager's close button does."""
    win = d.create_resource_object("window", int(wid))
    ev = protocol.event.ClientMessage(
        window=win, client_type=d.intern_atom("WM_PROTOCOLS"),
        data=(32, [d.intern_atom("WM_DELETE_WINDOW"), X.CurrentTime, 0, 0, 0]))
    win.send_event(ev, event_mask=X.NoEventMask)
    d.flush()


def start_window_manager(d, command):
    """The window manager command on the display, once it manages windows (it
    names its check window on the root); the caller ends it."""
    wm = subprocess.Popen(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    root = d.screen().root
    check = d.intern_atom("_NET_SUPPORTING_WM_CHECK")
    wait_for(command[0], lambda: root.get_full_property(check, X.AnyPropertyType) is not None)
    return wm


def start_openbox(d):
    """openbox on the display, once it manages windows; the caller ends it."""
    return start_window_manager(d, ["openbox", "--sm-disable"])


def frame_extents(d, win):
    """(left, right, top, bottom) of the frame the window manager gave the
    window, or None while it has given none."""
    prop = win.get_full_property(d.intern_atom("_NET_FRAME_EXTENTS"), Xatom.CARDINAL)
    if prop is None or len(prop.value) != 4:
        return None
    return tuple(prop.value)


def transient_for(d, wid):
    """The window that the window is a transient (a dialog) of, or None."""
    win = d.create_resource_object("window", int(wid))
    prop = win.get_full_property(Xatom.WM_TRANSIENT_FOR, Xatom.WINDOW)
    return int(prop.value[0]) if prop is not None and len(prop.value) == 1 else None


def write_png(path, w, h, px, level=-1):
    """A plain 8-bit RGB PNG of px(x, y) -> (r, g, b): no time stamp or other
    chunk that changes by itself."""
    rows = b"".join(b"\0" + b"".join(bytes(px(x, y)) for x in range(w)) for y in range(h))

    def chunk(kind, body):
        return (struct.pack(">I", len(body)) + kind + body
                + struct.pack(">I", zlib.crc32(kind + body)))

    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n"
                + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 2, 0, 0, 0))
                + chunk(b"IDAT", zlib.compress(rows, level)) + chunk(b"IEND", b""))
