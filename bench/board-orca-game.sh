#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# A whole level-1 game played by ear with the real Orca (tests/app/orca_game.py),
# with keys held as a finger holds them and tapped as xdotool key taps them,
# RUNS games each (default 3), each on an X server and D-Bus session of its
# own; prints keys, seconds, silent selections and repeated actions per game
# and cell, and the times from a click to its line and from New game to its
# summary (median and worst):
#   bash bench/board-orca-game.sh [build/orvo-sudoku] [runs]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
game=$(realpath "${1:-$here/../build/orvo-sudoku}")
runs=${2:-3}
unset QT_QPA_PLATFORM DBUS_SESSION_BUS_ADDRESS AT_SPI_BUS_ADDRESS
export PYTHONPATH="$here/../tests/app${PYTHONPATH:+:$PYTHONPATH}"
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
for hold in 0.08 0; do
  for run in $(seq "$runs"); do
    if ! ORCA_KEY_HOLD=$hold ORCA_CLICK_TIMES="$out/clicks-$hold-$run.txt" \
      bash "$here/../scripts/with-xvfb.sh" 1600x1280x24 dbus-run-session -- \
      bash "$here/../tests/app/run-orca.sh" "$game" orca_game.py >"$out/log-$hold-$run.txt" 2>&1; then
      echo "hold $hold s, game $run failed:" >&2
      grep -E "FAIL|silent|keys" "$out/log-$hold-$run.txt" >&2 || tail -5 "$out/log-$hold-$run.txt" >&2
    fi
    grep '^{' "$out/log-$hold-$run.txt" | tail -1 >>"$out/figures.jsonl" || true
  done
done
/usr/bin/python3 - "$out" <<'PY'
import glob, json, os, statistics, sys
out = sys.argv[1]
games = [json.loads(line) for line in open(os.path.join(out, "figures.jsonl")) if line.strip()]
for hold, label in ((80.0, "held 80 ms"), (0.0, "tapped (xdotool key)")):
    mine = [g for g in games if g["hold_ms"] == hold]
    if not mine:
        print(f"{label}: no finished game")
        continue
    clicks, new_games = [], []
    for path in glob.glob(os.path.join(out, f"clicks-{hold / 1000:g}-*.txt")):
        clicks += [float(x) for x in open(path).read().split()]
    new_games = [g["new_game_s"] for g in mine]
    cells = sum(g["cells"] for g in mine)
    keys = sum(g["keys"] for g in mine)
    seconds = sum(g["seconds"] for g in mine)
    print(f"{label}: {len(mine)} games, {cells} empty cells; "
          f"keys {min(g['keys'] for g in mine)}-{max(g['keys'] for g in mine)} a game, "
          f"{keys / cells:.2f} a cell; seconds {min(g['seconds'] for g in mine)}-"
          f"{max(g['seconds'] for g in mine)} a game, {seconds / cells:.2f} a cell; "
          f"silent selections {sum(g['silent'] for g in mine)}, "
          f"repeated actions {sum(g['repeated'] for g in mine)}")
    if clicks:
        print(f"  click to its line: median {statistics.median(clicks):.3f} s, "
              f"worst {max(clicks):.3f} s ({len(clicks)} clicks)")
    print(f"  New game to its summary: median {statistics.median(new_games):.3f} s, "
          f"worst {max(new_games):.3f} s")
PY
