// SPDX-License-Identifier: GPL-3.0-or-later
// What the accessibility layer's files share: its state, kept in one place,
// and what one of its jobs lends another. One file a job:
// - AccessibleInterfaces.cpp: what assistive technology reads and acts on,
//   the board, its cells, a cell's mark boxes and the window's buttons;
// - AccessibleTexts.cpp: the words it hears;
// - Announcements.cpp: how changes reach it, the noted cell changes and the
//   lines that move no focus;
// - InputGuards.cpp: input a screen reader makes twice, too fast or for
//   itself (one act per gesture, modal boxes, the keypad, keys on X11), and
//   the lines for input the game ignores;
// - SudokuAccessible.cpp: installs the layer and owns its state.
#pragma once

#include "SudokuAccessible.h"
#include "SudokuVCL.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <array>
#include <cstdint>
#include <utility>
#include <vector>

class QAccessibleEvent;
class QAccessibleInterface;

namespace a11y {

// A cell as assistive technology saw it before its first change since the
// last flush.
struct TCellBefore {
    QPointer<TSudokuCell> cell;
    QString value;
    QString description;
    bool selected;
    bool readOnly;
    std::array<bool, 10> marks; // 1..9
    bool marksReachable;
};

// A screen reader acts on a control in one gesture by a click and, when it
// judges the click failed, a second click and the control's press action:
// Orca 43 does so when the key that asked for the click is released while
// it is still clicking (see InputGuards.cpp). The last left press of the
// mouse, to tell those apart from a player's own clicks.
struct TLastPress {
    QPointer<QWidget> widget;
    QElapsedTimer since;       // from the press's arrival
    qulonglong pressStamp = 0; // the window system's times, in ms
    qulonglong releaseStamp = 0;
    bool released = false;
};

// What the layer remembers between events: the announcements' side, then the
// input guards'.
struct TLayerState {
    TAnnouncementSink sink = nullptr;
    // The status line of each kind used last.
    std::array<QPointer<QObject>, 2> lastLine;
    // Set while a summary is about to replace what the cells would report.
    bool summaryFollows = false;
    std::vector<TCellBefore> noted;
    bool flushQueued = false;
    // The cell whose clear-all box was pressed last, until the next flush: its
    // marks' change says so.
    QPointer<TSudokuCell> clearing;

    TLastPress lastPress;
    // Set while the layer sends a cell a press of its own (a mark's action).
    bool ownPress = false;
    // Set while a press of the mouse is dropped, until its release.
    QPointer<QWidget> droppedPress;
};
// The layer's one state, made on first use (SudokuAccessible.cpp).
TLayerState& Layer();

// ---- The texts (AccessibleTexts.cpp) ----------------------------------------

// Row and column (1..9) of a cell on a board: the board keeps the cell index
// in the cell's Tag. (0, 0) for a cell that is not on a board.
std::pair<std::int32_t, std::int32_t> PositionOf(const TSudokuCell& cell);
std::array<bool, 10> MarksOf(const TSudokuCell& cell);
// The selected cell as the board's status: "แถว 3 หลัก 5, 7, ตัวเลขที่กรอก".
QString CellStatus(const TSudokuCell& cell);
// The press goes out under Qt's standard name, which screen readers look
// for when their own click seems to fail; players hear its Thai name.
QString PressName();
// What a change of an empty cell's marks says: the one mark set or cleared,
// or all cleared at once (clearing: by the cell's clear-all box).
QString MarkChangeText(const TSudokuCell& cell, const std::array<bool, 10>& before, bool clearing);

// ---- The interfaces (AccessibleInterfaces.cpp) ------------------------------

// Qt's factory for the board's objects and the buttons of its window.
QAccessibleInterface* SudokuFactory(const QString& key, QObject* object);
// Whether a cell's mark boxes are offered to a screen reader: while it is
// selected and empty (a selected cell is never a given).
bool MarksReachable(const TSudokuCell& cell);
// Mark box k of a cell's interface as made so far, even while the cell does
// not offer it; nullptr if it was never made.
QAccessibleInterface* MadeMark(QAccessibleInterface* cell, int k);

// ---- The announcements (Announcements.cpp) ----------------------------------

// How a line reaches a screen reader. In place: said where the player is,
// moving no focus, so its review stays where the player left it. As the
// focus of a line: its review ends and starts again at the window's top;
// for a change of the whole board, which the player reads again from the
// top (a screen reader's review keeps the length of each text it read).
enum class TSay { InPlace, AsFocus };

// One line of what just happened on a board, for a screen reader that is
// told of it as a notification shown (in place, before Qt 6.8) or as the
// focus: a widget in the window (a notification in its status bar) that is
// never shown, has no size, takes no input and is named by the line.
// Hidden, it stays out of a screen reader's review of the screen.
class TStatusLine : public QWidget {
  public:
    TStatusLine(QWidget* parent, TSay how) : QWidget(parent), how_(how) {
        hide();
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
        setGeometry(0, 0, 0, 0);
    }
    TSay How() const { return how_; }

  private:
    TSay how_;
};

// An event to assistive technology, or to the sink that stands in for it.
void Announce(QAccessibleEvent& event);
bool ScreenReaderListens();
// Says a line after the event that caused it has been handled, so that it
// follows whatever that event announced.
void SayLater(TSudokuPuzzle* board, const QString& text, TSay how);
// The board's hook: notes the cell as it is now.
void CellAboutToChange(TSudokuCell* cell);

// ---- The input guards (InputGuards.cpp) -------------------------------------

// Whether an accessible action on w must do nothing: a modal box blocks its
// window, as it blocks the mouse there, or, while a screen reader listens, a
// program's click has just been made on it (the action is the screen
// reader's fallback for the click it made in the same gesture).
bool ActionRefused(QWidget* w);
// The board in a window, if it has one.
TSudokuPuzzle* BoardIn(QWidget* window);
// The application's filters of the guards.
void InstallInputGuards();

} // namespace a11y
