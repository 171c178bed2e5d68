// SPDX-License-Identifier: GPL-3.0-or-later

// Hosting for the tests and benchmarks that need a board or the main window
// really shown (offscreen): an immediate repaint then really paints, and
// grabs and presses reach what the player would see.
#pragma once

#include "SudokuVCL.h"

#include <QCoreApplication>
#include <QWidget>
#include <QtTest/QTest>

// Shows a top-level window, waits until it is exposed and lets its first
// paints run; with activate, it also takes the keyboard as the game's window
// does. False when the window is never exposed.
[[nodiscard]] inline bool ShowExposed(QWidget& window, bool activate = false) {
    window.show();
    if (activate) window.activateWindow();
    if (!QTest::qWaitForWindowExposed(&window)) return false;
    QCoreApplication::processEvents();
    return true;
}

// A board on a plain window, 538x538 at (4, 4) as in the main window. The
// window's side is 546 for a tight fit, or more to leave room beside the
// board. Not shown until Show().
struct TBoardHost {
    explicit TBoardHost(int side = 560) {
        window.resize(side, side);
        board = new TSudokuPuzzle(&window);
        board->SetParent(&window);
        board->SetBounds(4, 4, TSudokuPuzzle::BoardSize, TSudokuPuzzle::BoardSize);
    }
    TBoardHost(const TBoardHost&) = delete;
    TBoardHost& operator=(const TBoardHost&) = delete;

    [[nodiscard]] bool Show() { return ShowExposed(window); }

    QWidget window;
    TSudokuPuzzle* board = nullptr; // owned by the window
};
