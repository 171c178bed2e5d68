# SPDX-License-Identifier: GPL-3.0-or-later
"""A whole level-1 game played by ear with the real Orca screen reader.

Run by run-orca.sh (CTest entries orca_game_finger and orca_game_fast, and
bench/board-orca-game.sh) on a private X server and D-Bus session, in a Thai
locale; Orca is started as in screen_reader.py.

The player knows the game only from what Orca says (its debug log) and
presses only Orca's keys, digits and Return, as a blind player would:
flat review on the keypad (Insert+KP_Home to its top, KP_Page_Up to the next
line, KP_Right to the next word, KP_Divide to click what it is on). It
learns the window's lines from review, starts a New game, reads the puzzle
row by row, solves it, then selects and fills every empty cell, sets one
pencil mark and clears the marks, presses Check board, hears the verdict and
closes it with Return. A cell's line does not move Orca's focus, so review
stays where the player left it: each cell is reached from the last one.

Keys go in held as a finger holds them (ORCA_KEY_HOLD seconds, 0.08 by
default) or, with ORCA_KEY_HOLD=0, as xdotool key taps them (the release a few
milliseconds after the press). It counts keys, seconds, silent selections
(a click on a cell after which Orca did not say the cell) and repeated
actions (a New game summary, a selection, a mark's change or the verdict
heard more than once for one press), prints the times from each click to its
line and from New game to its summary, and fails on any silent selection or
repeated action. The last line of its output is the figures as JSON.
"""
import json
import os
import re
import statistics
import subprocess
import sys
import time

from screen_reader import THAI, orca_session, start_orca
from xhelpers import close_window, fail

from Xlib import display

GAME = sys.argv[-1]
HOLD = float(os.environ.get("ORCA_KEY_HOLD", "0.08"))
# How long a line may take; only a failing run waits so long.
TIMEOUT = float(os.environ.get("ORCA_TIMEOUT", 30))
# After a line, how long more of the same would still be one press's doing.
ECHO = 1.2
EMPTY = "ว่าง"
WIN = "ยินดีด้วย คุณเล่นได้เก่งมาก"
VALUE = re.compile(r"^(?:[1-9]|ว่าง)$")
ECHOED_KEYS = {"insert", "kp insert"}


class Player:
    def __init__(self, speech):
        self.speech = speech
        self.keys = 0
        self.silent = 0
        self.repeated = []
        self.click_times = []
        self.log = []  # (seconds since start, what Orca said), for the transcript
        self.start = time.monotonic()
        # Where review is (line, word). A cell's line leaves it where it is;
        # None once Orca has left flat review (New game's summary ends it),
        # which its next review key builds anew from what the window shows.
        self.at = (0, 0)

    # Orca's speech, as it comes, less the echo of Orca's own modifier key
    # (Debian 13's Orca says "insert" as Insert goes down).
    def lines(self):
        self.speech.poll()
        out = [said for said in self.speech.heard[self.speech.seen:]
               if said.rstrip(".").strip().lower() not in ECHOED_KEYS]
        self.speech.seen = len(self.speech.heard)
        for said in out:
            self.log.append((time.monotonic() - self.start, said))
        return out

    def wait(self, what, pred, timeout=TIMEOUT, again=None):
        """The first line for which pred holds, and the time it came. A line
        passed over for which again holds is a repeated action."""
        end = time.monotonic() + timeout
        while True:
            for said in self.lines():
                if pred(said):
                    return said, time.monotonic()
                if again and again(said):
                    self.repeated.append(f"{said!r} again before {what}")
            if time.monotonic() > end:
                return None, None
            time.sleep(0.01)

    def quiet(self, pred, seconds=ECHO):
        """How many more lines for which pred holds come within seconds."""
        end = time.monotonic() + seconds
        count = 0
        while time.monotonic() < end:
            count += sum(1 for said in self.lines() if pred(said))
            time.sleep(0.02)
        return count

    def key(self, name):
        """Presses a key; returns when the press went in."""
        self.keys += 1
        pressed = time.monotonic()
        if HOLD > 0:
            subprocess.run(["xdotool", "keydown", name, "sleep", str(HOLD), "keyup", name],
                           check=True)
        else:
            subprocess.run(["xdotool", "key", name], check=True)
        return pressed

    def review_all(self, names):
        """Review keys one after another without waiting between them; Orca
        says one line for each. Returns the last."""
        self.lines()
        for name in names:
            self.key(name)
        heard = []
        end = time.monotonic() + 10
        while len(heard) < len(names):
            heard += self.lines()
            if time.monotonic() > end:
                fail(f"Orca said {heard} after {names}")
            time.sleep(0.01)
        return heard[-1].rstrip(".").strip()

    def review(self, name):
        """A review key; returns what Orca said for it (one line)."""
        self.lines()
        self.key(name)
        said, _ = self.wait(f"review after {name}", lambda s: True, timeout=10)
        if said is None:
            fail(f"Orca said nothing after {name}")
        return said.rstrip(".").strip()


def words(line):
    return line.rstrip(".").split()


def solve(grid):
    """Completes a 9x9 grid (0 for empty) in place; True when it could."""
    for i in range(81):
        if grid[i] == 0:
            r, c = divmod(i, 9)
            used = {grid[r * 9 + j] for j in range(9)} | {grid[j * 9 + c] for j in range(9)}
            br, bc = r - r % 3, c - c % 3
            used |= {grid[(br + a) * 9 + bc + b] for a in range(3) for b in range(3)}
            for d in range(1, 10):
                if d not in used:
                    grid[i] = d
                    if solve(grid):
                        return True
            grid[i] = 0
            return False
    return True


def read_lines(p, until="Valtrane"):
    """The window's lines in review, from the top: Insert+KP_Home, then
    KP_Page_Up until a line holding until (by default the status bar's, the
    last)."""
    lines = [p.review("KP_Insert+KP_Home")]
    while until not in lines[-1]:
        lines.append(p.review("KP_Page_Up"))
        if len(lines) > 40:
            fail(f"review never reached the status bar: {lines}")
    p.at = (len(lines) - 1, 0)
    return lines


def board_rows(lines):
    """Line index of each board row: the lines whose first nine words are values."""
    rows = [i for i, line in enumerate(lines)
            if len(words(line)) >= 9 and all(VALUE.match(w) for w in words(line)[:9])]
    if len(rows) != 9:
        fail(f"review shows {len(rows)} board rows, not 9: {lines}")
    return rows


def route(lines, at, line, word):
    """The fewest review keys from review's place at (line, word) to another:
    down or up from here (unless review is to be built anew, at None), from
    the top or from the bottom, then along the line from its start or, on a
    line of the board alone, back from its end. Moving to another line starts
    at its first word."""
    here, there = at if at else (None, None)
    ways = []
    if here == line:
        ways.append([])
    elif here is not None:
        step = "KP_Page_Up" if line > here else "KP_Home"
        ways.append([step] * abs(line - here))
    ways.append(["KP_Insert+KP_Home"] + ["KP_Page_Up"] * line)
    ways.append(["KP_Insert+KP_Page_Up"] + ["KP_Home"] * (len(lines) - 1 - line))
    best = None
    for way in ways:
        start = there if not way else 0
        if way and way[0] == "KP_Insert+KP_Page_Up" and line == len(lines) - 1:
            start = len(words(lines[line])) - 1
        step = "KP_Right" if word >= start else "KP_Left"
        options = [way + [step] * abs(word - start)]
        if len(words(lines[line])) == 9:
            options.append(way + ["KP_Insert+KP_End"] + ["KP_Left"] * (8 - word))
        for keys in options:
            if best is None or len(keys) < len(best):
                best = keys
    # Review speaks only when a key moves it.
    return best or ["KP_Begin"]


def go_to(p, lines, line, word):
    """Review to a word of a line. Returns what Orca said last."""
    keys = route(lines, p.at, line, word)
    said = p.review_all(keys)
    p.at = (line, word)
    # A move to another line speaks the line; review is then at its first word.
    if keys[-1] in ("KP_Page_Up", "KP_Home", "KP_Insert+KP_Home"):
        said = words(said)[0]
    return said


def find_word(lines, word):
    for i, line in enumerate(lines):
        if word in words(line):
            return i, words(line).index(word)
    fail(f"no {word!r} in review: {lines}")


def play(p, wid):
    said, _ = p.wait("the board named", lambda s: "กระดานซูโดกุ 9 × 9" in s)
    if said is None:
        fail("the window's focus did not name the board")
    print(f"focus: {said}", flush=True)

    # Down to New game, then all of the board once a game is on.
    lines = read_lines(p, "เล่นใหม่")
    line, word = find_word(lines, "เล่นใหม่")
    go_to(p, lines, line, word)
    pressed = p.key("KP_Divide")
    summary = re.compile(r"เกมใหม่ ระดับ 1, ตัวเลขโจทย์ (\d+) ช่อง")
    said, heard = p.wait("New game", lambda s: summary.search(s))
    if said is None:
        fail("no New game summary")
    # The whole board changed: the summary restarts review, at the top.
    p.at = None
    new_game = p.new_game = heard - pressed
    if (again := p.quiet(lambda s: summary.search(s))):
        p.repeated.append(f"New game summary {again + 1} times")
    givens = int(summary.search(said).group(1))

    lines = read_lines(p)
    print("review lines:\n  " + "\n  ".join(lines), flush=True)
    rows = board_rows(lines)
    grid = [0 if w == EMPTY else int(w) for r in rows for w in words(lines[r])[:9]]
    if sum(1 for v in grid if v) != givens:
        fail(f"the summary said {givens} givens, review read {grid}")
    solution = list(grid)
    if not solve(solution):
        fail(f"the puzzle read has no solution: {grid}")
    empty = [i for i in range(81) if grid[i] == 0]
    print(f"New game: {givens} givens, {len(empty)} empty cells; summary after "
          f"{new_game:.2f} s", flush=True)

    cell_line = re.compile(r"แถว (\d) หลัก (\d), ")
    for n, i in enumerate(empty):
        r, c = divmod(i, 9)
        name = f"แถว {r + 1} หลัก {c + 1}"
        at = go_to(p, lines, rows[r], c)
        if at not in (EMPTY, EMPTY[-1]):  # the end of a line speaks its last character
            fail(f"review at {name} says {at!r}, not {EMPTY!r}")
        pressed = p.key("KP_Divide")
        said, heard = p.wait(name, lambda s: s.startswith(f"{name}, {EMPTY}"), timeout=3)
        if said is None:
            p.silent += 1
            print(f"silent selection: {name}", flush=True)
            # Where a player would try again: the same click.
            go_to(p, lines, rows[r], c)
            p.key("KP_Divide")
            said, heard = p.wait(name, lambda s: s.startswith(f"{name}, {EMPTY}"))
            if said is None:
                fail(f"{name} never selected")
        else:
            p.click_times.append(heard - pressed)
        if n == 0:
            marks(p, lines, rows[r], c, name)
        digit = str(solution[i])
        p.key(digit)
        entered = f"{name}, {digit}, ตัวเลขที่กรอก"
        said, _ = p.wait(entered, lambda s: entered in s,
                         again=lambda s: s.startswith(f"{name}, {EMPTY}"))
        if said is None:
            fail(f"Orca did not say {entered!r}")
        if n == 0:
            # Review still holds the boxes gone with the digit: built anew.
            leave_review(p)

    line, word = find_word(lines, "ตรวจกระดาน")
    go_to(p, lines, line, word)
    p.key("KP_Divide")
    # Each box is heard with its button, ตกลง; its text may come twice (the
    # box's and the button's description).
    said, _ = p.wait("the verdict", lambda s: "ตกลง" in s)
    if said is None:
        fail("no verdict box")
    boxes = 1 + p.quiet(lambda s: "ตกลง" in s)
    heard = " ".join(said for _, said in p.log[-8:])
    if WIN not in heard:
        fail(f"the verdict box did not say {WIN!r}: {heard!r}")
    if boxes > 1:
        p.repeated.append(f"{boxes} verdict boxes")
    p.key("Return")
    # With no window manager nothing gives the window the focus back when the
    # box closes: the harness does, as a window manager would. The board is
    # named again; a second box behind the first would be heard instead.
    time.sleep(0.3)
    subprocess.run(["xdotool", "windowfocus", "--sync", wid], check=False)
    said, _ = p.wait("the board again", lambda s: "กระดานซูโดกุ 9 × 9" in s, timeout=10,
                     again=lambda s: "ตกลง" in s or WIN in s)
    if said is None:
        fail("the board was not named again after Return")
    print(f"after Return: {said}", flush=True)


def leave_review(p):
    """Leaves flat review (KP_Subtract), so that its next key builds it anew
    from what the window shows: review keeps what it found when it was built."""
    p.review("KP_Subtract")
    p.at = None


def marks(p, lines, line, col, name):
    """On the selected empty cell: mark 3 on, then every mark cleared. Review,
    built anew, shows the cell's boxes on its row's line (the lower row of
    boxes on a line of its own), sorted by place among the cells: walked from
    the line's start."""
    leave_review(p)
    for box, expect in ((["โน้ต", "3"], "โน้ต 3 เปิด"), (["ล้างโน้ต"], "ล้างโน้ตแล้ว")):
        heard = [go_to(p, lines, line, 0)]
        for _ in range(30):
            if heard[-len(box):] == box:
                break
            heard.append(p.review("KP_Right"))
        else:
            fail(f"no {' '.join(box)!r} near {name} in review: {heard}")
        p.at = (line, len(heard) - 1)
        p.key("KP_Divide")
        said, _ = p.wait(expect, lambda s: s.startswith(expect))
        if said is None:
            fail(f"Orca did not say {expect!r} for {name}")
        print(f"mark: {said}", flush=True)
        if (again := p.quiet(lambda s: s.startswith(expect), 0.5)):
            p.repeated.append(f"{expect} heard {again + 1} times")


def main():
    d = display.Display()
    with orca_session("orvo-orca-game-") as (tmp, procs):
        env, speech = start_orca(tmp, procs)
        game_env = dict(env, QT_QPA_PLATFORM="xcb", **THAI)
        game_env.pop("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", None)
        game_env.pop("QT_SCALE_FACTOR", None)
        if "ASAN_OPTIONS" in game_env:  # see screen_reader.py
            game_env["ASAN_OPTIONS"] += ":detect_leaks=0"
        game = subprocess.Popen([GAME], env=game_env)
        procs.append(game)
        wid = None
        end = time.monotonic() + 60
        while not wid and time.monotonic() < end:
            wid = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(game.pid),
                                  "--name", "^Orvo Sudoku"],
                                 capture_output=True, text=True).stdout.split()
            time.sleep(0.1)
        if not wid:
            fail("no game window")
        wid = wid[0]
        p = Player(speech)
        subprocess.run(["xdotool", "windowfocus", "--sync", wid], check=False)
        p.start = time.monotonic()
        play(p, wid)
        seconds = time.monotonic() - p.start
        close_window(d, int(wid))
        game.wait(30)

    if os.environ.get("ORCA_CLICK_TIMES"):
        with open(os.environ["ORCA_CLICK_TIMES"], "w") as f:
            f.write("\n".join(f"{t:.4f}" for t in p.click_times) + "\n")
    transcript = os.environ.get("ORCA_TRANSCRIPT")
    if transcript:
        with open(transcript, "w") as f:
            for t, said in p.log:
                f.write(f"{t:7.2f}  {said}\n")
    clicks = sorted(p.click_times)
    figures = {
        "hold_ms": HOLD * 1000, "keys": p.keys, "seconds": round(seconds, 1),
        "cells": len(p.click_times) + p.silent, "silent": p.silent,
        "repeated": len(p.repeated),
        "click_median_s": round(statistics.median(clicks), 3) if clicks else None,
        "click_worst_s": round(clicks[-1], 3) if clicks else None,
        "new_game_s": round(p.new_game, 3),
    }
    print(f"keys {p.keys}, {seconds:.1f} s, {figures['cells']} empty cells "
          f"({p.keys / figures['cells']:.1f} keys and {seconds / figures['cells']:.2f} s a "
          f"cell), silent selections {p.silent}, repeated actions {p.repeated or 0}", flush=True)
    print(json.dumps(figures), flush=True)
    if p.silent or p.repeated:
        fail(f"{p.silent} silent selections, repeated actions: {p.repeated}")
    print("orca game: passed", flush=True)


if __name__ == "__main__":
    main()
