# SPDX-License-Identifier: GPL-3.0-or-later
"""A short game with the real Orca screen reader, checked by what Orca says.

Run by run-orca.sh (the CTest entry orca_speech) on a private X server and
D-Bus session, in a Thai locale.
Starts PulseAudio with only a null sink, speech-dispatcher with espeak-ng
speaking into it, and Orca with a home of its own and its debug log, where
every utterance is a "SPEECH OUTPUT:" line. Then the game, which finds Orca
on the accessibility bus by itself. The player's steps: New game, a press on
an empty cell, a typed digit, flat review of the board's first row, Give up,
Check board and the verdict box closed. Each step waits, with a limit only a
failing run reaches, for the utterance it expects, and prints everything Orca
said meanwhile. The buttons are pressed through their accessible actions, as
Orca's own review does when its click fails; keys go in through xdotool.
"""
import contextlib
import gettext
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

from a11y import Board, close_and_wait, find, game_on_bus, press, text_of, wait_for
from xhelpers import fail, stop

import pyatspi
from gi.repository import GLib
from Xlib import display

GAME = sys.argv[-1]
# Speech can lag well behind on a loaded machine; only a failing run waits this long.
TIMEOUT = float(os.environ.get("ORCA_TIMEOUT", 120))
EMPTY = "ว่าง"
ENTERED = "ตัวเลขที่กรอก"
WIN = "ยินดีด้วย คุณเล่นได้เก่งมาก"
ORCA_LAUNCHER = "/usr/bin/orca"
THAI = dict(LANG="th_TH.UTF-8", LC_ALL="th_TH.UTF-8", LANGUAGE="th")

# Runs Orca in this process (python3 screen_reader.py --orca LOG): its debug log line
# buffered so every utterance is in the file as soon as it is spoken, and
# without its check for other Orcas of the same user, which would refuse to
# start beside a desktop's screen reader or another run of this test.
ORCA_MAIN = r"""
import builtins, importlib.machinery, importlib.util, sys
log = sys.argv[2]
plain_open = builtins.open
def open_line_buffered(file, mode="r", *args, **kwargs):
    if file == log and "w" in mode:
        return plain_open(file, mode, 1, encoding="utf-8")
    return plain_open(file, mode, *args, **kwargs)
builtins.open = open_line_buffered
loader = importlib.machinery.SourceFileLoader("orca_launcher", sys.argv[3])
launcher = importlib.util.module_from_spec(importlib.util.spec_from_loader("orca_launcher", loader))
loader.exec_module(launcher)
launcher.otherOrcas = lambda: []
launcher.setProcessName = lambda name: False
sys.argv = ["orca", "--debug-file", log]
sys.exit(launcher.main())
"""

# SPEECH OUTPUT: 'text' and, in Orca 43, the voice's settings: {...} or [{...}]
SPEECH = re.compile(r"SPEECH OUTPUT: '(.*?)'\s*(\[?\{.*\}\]?)?\s*$")


class Speech:
    """What Orca has said, read from its debug log as it grows."""

    def __init__(self, path):
        self.path = path
        self.offset = 0
        self.pending = ""
        self.heard = []   # every utterance so far
        self.seen = 0     # how many of them the steps have looked at

    def poll(self):
        if not os.path.exists(self.path):
            return
        with open(self.path, "rb") as f:
            f.seek(self.offset)
            data = f.read()
        self.offset += len(data)
        self.pending += data.decode("utf-8", "replace")
        *lines, self.pending = self.pending.split("\n")
        for line in lines:
            m = SPEECH.search(line)
            if m:
                self.heard.append(m.group(1).strip())

    def expect(self, step, what, pred):
        """Waits for an utterance for which pred holds; prints what was said
        on the way. Returns the utterance."""
        print(f"--- {step}", flush=True)
        end = time.monotonic() + TIMEOUT
        while True:
            self.poll()
            while self.seen < len(self.heard):
                said = self.heard[self.seen]
                self.seen += 1
                print(f"    Orca: {said}", flush=True)
                if pred(said):
                    return said
            if time.monotonic() > end:
                fail(f"{step}: Orca did not say {what}")
            time.sleep(0.05)

    def expect_text(self, step, text):
        return self.expect(step, repr(text), lambda said: text in said)


def orca_says(message):
    """One of Orca's own messages as Orca speaks it in the Thai session: Debian
    13's Orca has these in Thai, Debian 12's in English."""
    said = gettext.translation("orca", languages=["th"], fallback=True).gettext(message)
    return said.rstrip(".")


def start(cmd, log, **kwargs):
    return subprocess.Popen(cmd, stdout=log, stderr=subprocess.STDOUT, **kwargs)


def main():
    if len(sys.argv) > 1 and sys.argv[1] == "--orca":
        exec(compile(ORCA_MAIN, "orca-main", "exec"), {"__name__": "orca_main"})
        return
    xdisplay = display.Display()  # held open, as in a11y.py
    with orca_session("orvo-orca-") as (tmp, procs):
        run(tmp, procs, xdisplay)
    print("orca: passed", flush=True)


@contextlib.contextmanager
def orca_session(prefix):
    """A directory for Orca and its speech (start_orca) and a list for the
    processes started; on the way out ends them, last first, keeps Orca's
    debug log where ORCA_KEEP_LOG names, and after a failure prints what the
    services said."""
    tmp = tempfile.mkdtemp(prefix=prefix)
    procs = []
    try:
        yield tmp, procs
    except SystemExit:
        with open(os.path.join(tmp, "services.log"), errors="replace") as f:
            print("Orca, speech-dispatcher and PulseAudio said:\n" + f.read()[-3000:], flush=True)
        raise
    finally:
        for p in reversed(procs):
            stop(p, 20)
        if os.environ.get("ORCA_KEEP_LOG") and os.path.exists(os.path.join(tmp, "orca-debug.log")):
            shutil.copy(os.path.join(tmp, "orca-debug.log"), os.environ["ORCA_KEEP_LOG"])
        shutil.rmtree(tmp, ignore_errors=True)


def run(tmp, procs, xdisplay):
    env, speech = start_orca(tmp, procs)
    # The game in the same Thai session; it turns its accessibility on when
    # it sees a screen reader on the bus, as on a desktop.
    game_env = dict(env, QT_QPA_PLATFORM="xcb", **THAI)
    game_env.pop("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", None)
    game_env.pop("QT_SCALE_FACTOR", None)
    if "ASAN_OPTIONS" in game_env:
        # Qt 6.4 hands each key to the screen reader with a copy of the key
        # event (88 bytes) that it frees only when the answer comes; a key
        # still waiting when the game ends stays behind, in Qt's own code,
        # which Debian ships without the symbols to name it. Memory errors are
        # still checked here; leaks on the accessibility path are checked by
        # the pyatspi game, which has no screen reader claiming keys.
        game_env["ASAN_OPTIONS"] += ":detect_leaks=0"
    game = subprocess.Popen([GAME], env=game_env)
    procs.append(game)
    play(game, speech, xdisplay)


def start_orca(tmp, procs):
    """Starts PulseAudio, speech-dispatcher and Orca (appended to procs, to be
    ended by the caller) and waits for Orca's first words. Returns the
    environment for clients of the sound server and what Orca says."""
    log = open(os.path.join(tmp, "services.log"), "w")
    env = dict(os.environ)
    # Sound: PulseAudio with only a null sink, on a socket of this test.
    sock = os.path.join(tmp, "pulse.sock")
    env["PULSE_SERVER"] = "unix:" + sock
    procs.append(start(["pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1",
                        "-L", f"module-native-protocol-unix auth-anonymous=1 socket={sock}",
                        "-L", "module-null-sink sink_name=silent", "-L", "module-always-sink"],
                       log, env=env))
    wait_for("PulseAudio's socket", lambda: os.path.exists(sock))
    # Speech: speech-dispatcher with espeak-ng into PulseAudio, its socket in
    # the private runtime directory that with-xvfb.sh made.
    conf = os.path.join(tmp, "speech-dispatcher")
    shutil.copytree("/etc/speech-dispatcher", conf)
    with open(os.path.join(conf, "speechd.conf"), "a") as f:
        f.write('\nAudioOutputMethod "pulse"\n'
                'AddModule "espeak-ng" "sd_espeak-ng" "espeak-ng.conf"\n'
                'DefaultModule espeak-ng\nDisableAutoSpawn\n')
    procs.append(start(["speech-dispatcher", "-s", "-t", "0", "-C", conf], log, env=env))
    # Orca in a Thai session with a home of its own: it speaks Thai with
    # espeak-ng's Thai voice and writes its default settings there.
    home = os.path.join(tmp, "home")
    os.makedirs(home)
    orca_env = dict(env, HOME=home, XDG_CONFIG_HOME=os.path.join(home, ".config"),
                    XDG_DATA_HOME=os.path.join(home, ".local", "share"),
                    XDG_CACHE_HOME=os.path.join(home, ".cache"), **THAI)
    debug_log = os.path.join(tmp, "orca-debug.log")
    procs.append(start(["/usr/bin/python3", os.path.abspath(__file__), "--orca", debug_log,
                        ORCA_LAUNCHER], log, env=orca_env))
    speech = Speech(debug_log)
    speech.expect("Orca starts", "anything", lambda said: True)
    return env, speech


def play(proc, speech, d):
    wid = wait_for("the X window", lambda: subprocess.run(
        ["xdotool", "search", "--onlyvisible", "--pid", str(proc.pid), "--name", "^Orvo Sudoku"],
        capture_output=True, text=True).stdout.split())[0]
    subprocess.run(["xdotool", "windowfocus", "--sync", wid], check=False)
    speech.expect_text("the window gets the focus", "Orvo Sudoku")

    app = game_on_bus(proc)
    frame = wait_for("the main frame", lambda: find(app, lambda a: a.getRole() == pyatspi.ROLE_FRAME))
    table = wait_for("the board", lambda: find(frame, lambda a: a.getRole() == pyatspi.ROLE_TABLE))
    board = Board(table)

    def button(name):
        return find(frame, lambda a: a.getRole() == pyatspi.ROLE_PUSH_BUTTON and a.name == name)

    new_game, give_up, check = button("เล่นใหม่"), button("ยอมแพ้"), button("ตรวจกระดาน")

    # New game at level 1: one summary with the count of givens.
    press(new_game, "Press")
    said = speech.expect("New game", "the New game summary",
                         lambda s: re.search(r"เกมใหม่ ระดับ 1, ตัวเลขโจทย์ \d+ ช่อง", s))
    grid = board.settled("givens after New game", lambda vs: any(v != EMPTY for v in vs))
    givens = sum(1 for row in grid for v, _, _ in row if v != EMPTY)
    if f"ตัวเลขโจทย์ {givens} ช่อง" not in said:
        fail(f"New game summary {said!r}, but the board has {givens} givens")

    # A press on an empty cell: Orca says which cell and what it holds.
    r, c = next((i, j) for i in range(9) for j in range(9) if grid[i][j][0] == EMPTY)
    name = f"แถว {r + 1} หลัก {c + 1}"
    press(board.cells[r][c], "Press")
    speech.expect_text("press on an empty cell", f"{name}, {EMPTY}")

    # A typed digit: Orca says the cell's new value.
    digit = next(d for d in "123456789" if d not in (v for v, _, _ in grid[r]))
    subprocess.run(["xdotool", "key", digit], check=True)
    speech.expect_text("typed digit", f"{name}, {digit}, {ENTERED}")
    wait_for("the digit in the cell", lambda: text_of(board.cells[r][c]) == digit)

    # Flat review at the top of the window (review starts where Orca's focus
    # is, which a cell's line leaves alone): the first line holds the board's
    # first row, read as its values, not the cells' names.
    row = [text_of(board.cells[0][j]) for j in range(9)]
    subprocess.run(["xdotool", "key", "KP_Subtract"], check=True)
    speech.expect_text("flat review on", orca_says("Entering flat review."))
    subprocess.run(["xdotool", "key", "KP_Insert+KP_Home"], check=True)
    want = " ".join(row)
    speech.expect("flat review of the row", repr(want),
                  lambda s: want in " ".join(s.split()) and "แถว" not in s)
    subprocess.run(["xdotool", "key", "KP_Subtract"], check=True)
    speech.expect_text("flat review off", orca_says("Leaving flat review."))
    # Orca's keypad keys reach the game too when Orca answers Qt late, and a
    # keypad arrow would move the level choice, which has the keyboard focus.
    level1 = find(frame, lambda a: a.getRole() == pyatspi.ROLE_RADIO_BUTTON and a.name == "1")
    if not level1.getState().contains(pyatspi.STATE_CHECKED):
        fail("a keypad key of Orca's changed the level")

    # Give up: one summary.
    press(give_up, "Press")
    speech.expect_text("Give up", "เฉลย")
    board.settled("the solution", lambda vs: EMPTY not in vs)

    # Check board on the solved board: the verdict box is heard, its text
    # and its button, in Thai.
    press(check, "Press")
    # Orca 43 reads the verdict before the button, Debian 13's Orca after it
    # (from the button's description).
    wanted = {WIN, "ตกลง"}

    def box_heard(said):
        wanted.difference_update({t for t in wanted if t in said})
        return not wanted

    speech.expect("Check board", f"the verdict {WIN!r} and the button 'ตกลง'", box_heard)
    subprocess.run(["xdotool", "key", "Return"], check=True)
    def box_closed():
        try:
            return find(app, lambda a: a.getRole() in (pyatspi.ROLE_ALERT,
                                                       pyatspi.ROLE_DIALOG)) is None
        except GLib.GError:  # an object of the closing box, gone meanwhile
            return False
    wait_for("the verdict box to close", box_closed)

    close_and_wait(d, wid, proc)


if __name__ == "__main__":
    main()
