# SPDX-License-Identifier: GPL-3.0-or-later
"""Plays a short game through the accessibility tree, as a screen reader would.

Run by the CTest entry a11y_real_window on a private X server and a private
D-Bus session, whose
accessibility bus (at-spi-bus-launcher) starts on demand. Reads the real
window over AT-SPI with pyatspi: the main frame, the board as a 9x9 table, its
cells' names, values, descriptions, states and their one action. Buttons are
pressed through their own accessible actions; a digit is typed with xdotool.
Every wait polls with a generous limit, so a loaded machine only makes it
slower. Exits non-zero on the first check that fails.
"""
import os
import subprocess
import sys

import pyatspi
from gi.repository import Atspi, GLib
from Xlib import display

import xhelpers
from xhelpers import CAPTION, LIMIT, close_window, fail, stop

GAME = sys.argv[1]
EMPTY = "ว่าง"
GIVEN = "ตัวเลขโจทย์"
ENTERED = "ตัวเลขที่กรอก"


def dispatch_events():
    while GLib.MainContext.default().iteration(False):
        pass


def wait_for(what, probe, timeout=LIMIT):
    """Polls probe() until it returns something true; the events that arrive meanwhile
    are dispatched to the listeners."""
    return xhelpers.wait_for(what, probe, timeout, pump=dispatch_events)


def children(acc):
    return [acc.getChildAtIndex(i) for i in range(acc.childCount)]


def find(root, pred):
    """The first descendant, depth first, for which pred holds."""
    for child in children(root):
        if child is None:
            continue
        if pred(child):
            return child
        found = find(child, pred)
        if found is not None:
            return found
    return None


def text_of(acc):
    return acc.queryText().getText(0, -1)


def action_index(acc, name):
    action = acc.queryAction()
    names = [action.getName(i) for i in range(action.nActions)]
    if name not in names:
        fail(f"{acc.name!r} has no action {name!r}, only {names}")
    return names.index(name)


def press(acc, name):
    if not acc.queryAction().doAction(action_index(acc, name)):
        fail(f"action {name!r} on {acc.name!r} failed")


class Board:
    def __init__(self, table):
        self.table = table
        self.cells = [[table.queryTable().getAccessibleAt(r, c) for c in range(9)]
                      for r in range(9)]

    def read(self):
        """(value, description, states) of every cell, row by row."""
        return [[(text_of(cell), cell.description, frozenset(cell.getState().getStates()))
                 for cell in row] for row in self.cells]

    def settled(self, what, pred):
        """The board once pred holds and two reads in a row agree: a read is
        many calls, and the game may change between them."""
        def probe():
            first = self.read()
            if not pred([v for row in first for v, _, _ in row]):
                return None
            return first if self.read() == first else None
        return wait_for(what, probe)


def main():
    # Held open throughout: an X server resets when its last client leaves,
    # and refuses the clients that connect meanwhile (the game, the bus launcher).
    xdisplay = display.Display()
    env = dict(os.environ, QT_QPA_PLATFORM="xcb", QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
    env.pop("QT_SCALE_FACTOR", None)
    proc = subprocess.Popen([GAME], env=env)
    try:
        play(proc, xdisplay)
    finally:
        stop(proc, 30)
    print("a11y: passed", flush=True)


def game_on_bus(proc):
    """Waits for the game's application object on the accessibility bus."""
    desktop = pyatspi.Registry.getDesktop(0)

    def app_of_game():
        if proc.poll() is not None:
            fail(f"the game exited with status {proc.returncode}")
        for app in children(desktop):
            if app is not None and app.get_process_id() == proc.pid:
                return app
        return None

    return wait_for("the game on the accessibility bus", app_of_game)


def play(proc, d):
    app = game_on_bus(proc)
    # Read afresh every time: the test watches values change.
    app.set_cache_mask(Atspi.Cache.NONE)

    frame = wait_for("the main frame", lambda: find(
        app, lambda a: a.getRole() == pyatspi.ROLE_FRAME and a.name == CAPTION))
    table = wait_for("the board", lambda: find(frame, lambda a: a.getRole() == pyatspi.ROLE_TABLE))
    if table.name != "กระดานซูโดกุ":
        fail(f"board is named {table.name!r}")
    t = table.queryTable()
    if (t.nRows, t.nColumns, table.childCount) != (9, 9, 81):
        fail(f"board is {t.nRows}x{t.nColumns} with {table.childCount} children")
    board = Board(table)
    for r in range(9):
        for c in range(9):
            cell = board.cells[r][c]
            want = f"แถว {r + 1} หลัก {c + 1}"
            if cell.name != want or cell.getRole() != pyatspi.ROLE_TABLE_CELL:
                fail(f"cell ({r + 1}, {c + 1}) is {cell.getRoleName()} {cell.name!r}")
            if table.getChildAtIndex(9 * r + c).name != want:
                fail(f"child {9 * r + c} of the board is not {want!r}")
            if cell.getState().contains(pyatspi.STATE_FOCUSABLE):
                fail(f"{want} can take the focus")
    for value, desc, _ in sum(board.read(), []):
        if (value, desc) != (EMPTY, ""):
            fail(f"a cell reads {value!r} {desc!r} before the first game")

    new_game = find(frame, lambda a: a.getRole() == pyatspi.ROLE_PUSH_BUTTON and a.name == "เล่นใหม่")
    give_up = find(frame, lambda a: a.getRole() == pyatspi.ROLE_PUSH_BUTTON and a.name == "ยอมแพ้")
    if new_game is None or give_up is None:
        fail("no New game or Give up button")

    # Screen readers hear of changes through events.
    events = []
    def listen(event):
        events.append((event.type, event.source.name if event.source else None,
                       event.detail1, event.any_data))
    pyatspi.Registry.registerEventListener(
        listen, "object:text-changed", "object:state-changed:selected",
        "object:property-change:accessible-description")

    press(new_game, "Press")
    grid = board.settled("givens after New game", lambda vs: any(v != EMPTY for v in vs))
    givens = {}
    empty = []
    for r in range(9):
        for c in range(9):
            value, desc, states = grid[r][c]
            if value == EMPTY:
                if desc != "" or pyatspi.STATE_READ_ONLY in states:
                    fail(f"empty cell ({r + 1}, {c + 1}) reads {desc!r}")
                empty.append((r, c))
            elif value in "123456789" and len(value) == 1 and desc == GIVEN:
                if pyatspi.STATE_READ_ONLY not in states:
                    fail(f"given ({r + 1}, {c + 1}) is not read-only")
                givens[(r, c)] = value
            else:
                fail(f"cell ({r + 1}, {c + 1}) reads {value!r} {desc!r} after New game")
    if not 25 <= len(givens) <= 63:
        fail(f"{len(givens)} givens after New game")

    # Focus before the press, to see that the press leaves it alone.
    def focused():
        return find(frame, lambda a: a.getState().contains(pyatspi.STATE_FOCUSED))
    focus_before = focused()

    r, c = empty[0]
    cell = board.cells[r][c]
    # The press under the standard name screen readers look for, in Thai for the player.
    # (Qt 6.4's bridge answers no request for the localized name.)
    act = cell.queryAction()
    i = action_index(cell, "Press")
    if not act.getDescription(i):
        fail("the press has no description")
    try:
        localized = act.getLocalizedName(i)
    except GLib.GError:
        localized = "กด"
    if localized != "กด":
        fail(f"the press reads {localized!r}")
    press(cell, "Press")
    wait_for("the pressed cell to be selected",
             lambda: cell.getState().contains(pyatspi.STATE_SELECTED))
    selected = [(i, j) for i in range(9) for j in range(9)
                if board.cells[i][j].getState().contains(pyatspi.STATE_SELECTED)]
    if selected != [(r, c)]:
        fail(f"selected cells after the press: {selected}")
    if t.nSelectedRows != 0 or table.queryTable().getSelectedRows() != []:
        fail("a whole row reads as selected")
    focus_after = focused()
    if (focus_before and focus_before.name) != (focus_after and focus_after.name):
        fail(f"the press moved the focus from {focus_before} to {focus_after}")
    wait_for("the selection event", lambda: any(
        e[0] == "object:state-changed:selected" and e[1] == cell.name and e[2] == 1
        for e in events))

    # Type a digit into the window, as a player would.
    wid = wait_for("the X window", lambda: subprocess.run(
        ["xdotool", "search", "--onlyvisible", "--pid", str(proc.pid), "--name", "^Orvo Sudoku"],
        capture_output=True, text=True).stdout.split())[0]
    subprocess.run(["xdotool", "windowfocus", "--sync", wid], check=False)
    subprocess.run(["xdotool", "key", "7"], check=True)
    wait_for("the typed digit", lambda: text_of(cell) == "7")
    if cell.description != ENTERED:
        fail(f"entered digit reads {cell.description!r}")
    wait_for("the value change event", lambda: any(
        e[0] == "object:text-changed:insert" and e[1] == cell.name and e[3] == "7"
        for e in events))

    # A pencil mark, clicked where the cell's extents put its box 3.
    other = board.cells[empty[1][0]][empty[1][1]]
    x, y, w, h = other.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    if (w, h) != (58, 58):
        fail(f"{other.name} is {w}x{h}")
    subprocess.run(["xdotool", "mousemove", str(x + 40), str(y + 7), "click", "1"], check=True)
    wait_for("the pencil mark", lambda: other.description == "โน้ต 3")
    if text_of(other) != EMPTY:
        fail(f"a cell with a mark reads {text_of(other)!r}")
    wait_for("the description change event", lambda: any(
        e[0] == "object:property-change:accessible-description" and e[1] == other.name
        for e in events))

    if os.environ.get("A11Y_DUMP"):
        with open(os.environ["A11Y_DUMP"], "w", encoding="utf-8") as out:
            dump(frame, out)

    press(give_up, "Press")
    solved = board.settled("the solution after Give up", lambda vs: EMPTY not in vs)
    values = [[int(v) for v, _, _ in row] for row in solved]
    for (r, c), v in givens.items():
        if values[r][c] != int(v):
            fail(f"given ({r + 1}, {c + 1}) changed from {v} to {values[r][c]}")
    units = [[(r, c) for c in range(9)] for r in range(9)]
    units += [[(r, c) for r in range(9)] for c in range(9)]
    units += [[(br + i, bc + j) for i in range(3) for j in range(3)]
              for br in (0, 3, 6) for bc in (0, 3, 6)]
    for unit in units:
        if sorted(values[r][c] for r, c in unit) != list(range(1, 10)):
            fail(f"the revealed board repeats a digit in {unit}")
    for r, c in empty:
        if solved[r][c][1] != ENTERED:
            fail(f"revealed cell ({r + 1}, {c + 1}) reads {solved[r][c][1]!r}")
    pyatspi.Registry.deregisterEventListener(
        listen, "object:text-changed", "object:state-changed:selected",
        "object:property-change:accessible-description")

    # The tree goes with the window.
    close_and_wait(d, wid, proc)


def close_and_wait(d, wid, proc):
    """Closes the window like a window manager would; the game must end with 0."""
    close_window(d, wid)
    try:
        code = proc.wait(timeout=LIMIT)
    except subprocess.TimeoutExpired:
        fail("the game did not close")
    if code != 0:
        fail(f"exit code {code}")


def dump(acc, out, depth=0):
    """The tree as a screen reader's review sees it: role, name, value, description, states."""
    states = [pyatspi.stateToString(s) for s in acc.getState().getStates()
              if s in (pyatspi.STATE_SELECTED, pyatspi.STATE_READ_ONLY, pyatspi.STATE_FOCUSED,
                       pyatspi.STATE_FOCUSABLE, pyatspi.STATE_CHECKED)]
    value = ""
    if acc.getRole() == pyatspi.ROLE_TABLE_CELL:
        value = f" = {text_of(acc)!r}"
    actions = ""
    if acc.getRole() in (pyatspi.ROLE_TABLE_CELL, pyatspi.ROLE_PUSH_BUTTON):
        a = acc.queryAction()
        actions = " actions=" + ",".join(a.getName(i) for i in range(a.nActions))
    desc = f" ({acc.description})" if acc.description else ""
    out.write(f"{'  ' * depth}[{acc.getRoleName()}] {acc.name!r}{value}{desc}"
              f"{' ' + ','.join(states) if states else ''}{actions}\n")
    for child in children(acc):
        if child is not None:
            dump(child, out, depth + 1)


if __name__ == "__main__":
    main()
