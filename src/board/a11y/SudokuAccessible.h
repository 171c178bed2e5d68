// SPDX-License-Identifier: GPL-3.0-or-later
// The board as assistive technology sees it: a 9x9 table whose cells are
// named by row and column, carry the shown digit as their value, say in their
// description whether it is a given or an entered digit (or which pencil marks
// an empty cell holds), and have one action, a press. Qt's bridge carries it
// to AT-SPI.
#pragma once

#include <QString>

#include <cstdint>

class QAccessibleEvent;
class TSudokuCell;
class TSudokuPuzzle;

// Registers the board's interfaces with Qt's accessibility and follows every
// cell's changes through the board's hook; only the first call does anything.
// The window calls it before it makes its board.
void InstallSudokuAccessibility();

// Sends every announcement to sink instead of Qt, whether or not an assistive
// technology listens; nullptr goes back to Qt. For tests on the offscreen
// platform, where no bridge ever listens and Qt drops every event.
using TAnnouncementSink = void (*)(QAccessibleEvent* event);
void SetAnnouncementSink(TAnnouncementSink sink);

// What a cell tells a screen reader, as text.
QString CellAccessibleName(const TSudokuCell& cell);
QString CellAccessibleValue(const TSudokuCell& cell);
QString CellAccessibleDescription(const TSudokuCell& cell);

// Before a cell's digit, given flag, marks or selection change, the layer
// notes what an assistive technology sees of the cell, once until the next
// flush, and queues a flush; the flush announces what differs then.
// Announcing after the event that made the change keeps the bus traffic off
// the drawing, and a cell that ends as it began (a New game that clears a
// given and sets it again) announces nothing. While no assistive technology
// listens the note only asks Qt whether one does.

// Announces the noted changes now rather than when the event loop gets to it.
void FlushCellAnnouncements();

// Has a screen reader say text once, in place of what the cell changes noted
// so far would say: one short summary rather than 81 cell changes, which
// screen readers drop as a deluge. The text goes out as the focus of a
// hidden line, which restarts a screen reader's review at the window's top,
// where the player reads the changed board again (see Announcements.cpp).
// Does nothing while no assistive technology listens.
void AnnounceToScreenReader(TSudokuPuzzle* board, const QString& text);
// The summaries: a new game at level 1..3 with its count of givens, and the
// solution shown after giving up.
QString NewGameSummary(std::int32_t level, const TSudokuPuzzle& board);
QString GiveUpSummary();

// What the window's activation tells a screen reader: the window's name,
// the board, and whether a game is being played.
QString BoardIntroduction(const TSudokuPuzzle& board);
// The line for input the game ignores, empty when it does something: a left
// press at (x, y) in the cell (a given, or no game), and a digit typed.
QString IgnoredPressText(const TSudokuCell& cell, std::int32_t x, std::int32_t y);
QString IgnoredDigitText(const TSudokuPuzzle& board);
QString NoGameText();
