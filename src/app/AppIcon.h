// SPDX-License-Identifier: GPL-3.0-or-later

// The game's icon for its windows, from the PNGs in orvo-sudoku.qrc.
#pragma once

#include <QIcon>

// Every size of the drawing: the 32 pixel image for the window, the others so
// that a task bar or switcher that shows it larger or smaller gets a crisp
// picture instead of a scaled one (X11 receives all of them in _NET_WM_ICON).
QIcon AppIcon();
