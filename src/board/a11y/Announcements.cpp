// SPDX-License-Identifier: GPL-3.0-or-later
// How changes reach assistive technology: each cell's change as the events
// Qt's bridge carries, and one line at a time that moves no focus.
#include "AccessibleLayer.h"

#include <QAccessible>
#include <QCoreApplication>
#include <QList>
#include <QPointer>
#include <QStatusBar>
#include <algorithm>
#include <utility>
#include <vector>

namespace a11y {
namespace {

// The next in turn of a holder's three lines of a kind, named by text. A
// screen reader reads the name when it gets to the line's event, and one
// that lags behind may still be at the last one or two; it also ignores a
// focus that it already has.
TStatusLine* NextLine(QWidget* holder, TSay how, const QString& text) {
    // (findChildren would match any widget: the class has no meta-object.)
    QList<TStatusLine*> lines;
    for (QObject* child : holder->children())
        if (auto* line = dynamic_cast<TStatusLine*>(child); line && line->How() == how)
            lines.append(line);
    while (lines.size() < 3)
        lines.append(new TStatusLine(holder, how));
    QPointer<QObject>& lastLine = Layer().lastLine[how == TSay::InPlace ? 0 : 1];
    const qsizetype last = lines.indexOf(static_cast<TStatusLine*>(lastLine.data()));
    TStatusLine* line = lines[(last + 1) % lines.size()];
    lastLine = line;
    line->setAccessibleName(text);
    return line;
}

// A screen reader speaks the object that reports the focus, and of other
// objects' changes drops most (Orca: all 81 cell changes after a new game,
// as a deluge). But a focus that moves also ends its flat review, which then
// starts again where the new focus is (the window's top for an object off
// the screen), and so each line would cost a player the way back to the
// board. So a line in place goes out the way screen readers speak without
// moving their focus: as an announcement where Qt has it (6.8), else as a
// notification shown in the status bar (Orca speaks one as it is shown, with
// no role name inside a status bar). A line as the focus is a filler's that
// gets the focus; only the accessible focus moves, the keyboard focus stays.
// Lines are outside the board: a screen reader takes whatever is in a table
// for one of its cells.
void SayLine(TSudokuPuzzle* board, const QString& text, TSay how) {
    QWidget* window = board->window();
    if (how == TSay::AsFocus) {
        QAccessibleEvent event(NextLine(window, how, text), QAccessible::Focus);
        Announce(event);
        return;
    }
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
    // From the window: Orca (48) drops an announcement that comes within
    // 0.1 s of another from the same program, unless it comes from a window
    // (or the focus, or a notification); a cell's line and its digit's come
    // closer than that when keys are tapped fast.
    QAccessibleAnnouncementEvent event(window, text);
    // The answer to the player's own step, as a focus would be: at once.
    event.setPoliteness(QAccessible::AnnouncementPoliteness::Assertive);
    Announce(event);
#else
    QWidget* holder = window->findChild<QStatusBar*>();
    QAccessibleEvent event(NextLine(holder ? holder : window, how, text), QAccessible::ObjectShow);
    Announce(event);
#endif
}

// With no line (nothing selected) the line is the board's own name.
void SetBoardStatus(TSudokuPuzzle* board, const QString& text) {
    if (!text.isEmpty()) {
        SayLine(board, text, TSay::InPlace);
    } else if (QAccessibleInterface* a = QAccessible::queryAccessibleInterface(board)) {
        SayLine(board, a->text(QAccessible::Name), TSay::InPlace);
    }
}

// Says text in place of what the noted cell changes would say.
void Say(TSudokuPuzzle* board, const QString& text, TSay how) {
    if (!board || !ScreenReaderListens()) return;
    // The cells' own changes first; the line says it all for them.
    Layer().summaryFollows = true;
    FlushCellAnnouncements();
    Layer().summaryFollows = false;
    SayLine(board, text, how);
}

const TSudokuCell* SelectedCell(const TSudokuPuzzle& board) {
    for (int row = 1; row <= 9; ++row)
        for (int col = 1; col <= 9; ++col)
            if (board.Cell(row, col)->Selected()) return board.Cell(row, col);
    return nullptr;
}

} // namespace

void Announce(QAccessibleEvent& event) {
    if (const TAnnouncementSink sink = Layer().sink)
        sink(&event);
    else
        QAccessible::updateAccessibility(&event);
}

bool ScreenReaderListens() {
    return Layer().sink || QAccessible::isActive();
}

void SayLater(TSudokuPuzzle* board, const QString& text, TSay how) {
    if (text.isEmpty() || !ScreenReaderListens()) return;
    QPointer<TSudokuPuzzle> target(board);
    QMetaObject::invokeMethod(
        qApp,
        [target, text, how] {
            if (target) Say(target, text, how);
        },
        Qt::QueuedConnection);
}

void CellAboutToChange(TSudokuCell* cell) {
    if (!ScreenReaderListens()) return;
    TLayerState& layer = Layer();
    for (const TCellBefore& noted : layer.noted)
        if (noted.cell == cell) return;
    layer.noted.push_back(TCellBefore{cell, CellAccessibleValue(*cell),
                                      CellAccessibleDescription(*cell), cell->Selected(),
                                      cell->FixedNum(), MarksOf(*cell), MarksReachable(*cell)});
    if (!layer.flushQueued) {
        layer.flushQueued = true;
        QMetaObject::invokeMethod(qApp, &FlushCellAnnouncements, Qt::QueuedConnection);
    }
}

} // namespace a11y

using namespace a11y;

void SetAnnouncementSink(TAnnouncementSink sink) {
    Layer().sink = sink;
}

void FlushCellAnnouncements() {
    TLayerState& layer = Layer();
    layer.flushQueued = false;
    std::vector<TCellBefore> noted;
    noted.swap(layer.noted);
    // Boards whose selected cell changed, or whose selection did.
    std::vector<TSudokuPuzzle*> boards;
    std::vector<std::pair<TSudokuPuzzle*, QString>> markLines;
    const bool wholeBoard = noted.size() > 9;
    for (const TCellBefore& before : noted) {
        TSudokuCell* cell = before.cell;
        if (!cell) continue; // gone with its board
        // The value goes out as a text change: the bridge carries the value as
        // the cell's text (see TCellAccessible, AccessibleInterfaces.cpp). Not when a whole board
        // changes at once (New game, Give up): clients read a text afresh each time (unlike
        // descriptions and states, which they cache), screen readers drop such a flood unheard, and
        // the summary tells what happened; on the bus these were half the cost of a new game.
        const QString value = CellAccessibleValue(*cell);
        if (value != before.value && !wholeBoard) {
            QAccessibleTextUpdateEvent event(cell, 0, before.value, value);
            Announce(event);
        }
        if (CellAccessibleDescription(*cell) != before.description) {
            QAccessibleEvent event(cell, QAccessible::DescriptionChanged);
            Announce(event);
        }
        const bool selected = cell->Selected();
        QAccessible::State changed;
        changed.selected = selected != before.selected;
        changed.readOnly = cell->FixedNum() != before.readOnly;
        if (changed.selected || changed.readOnly) {
            QAccessibleStateChangeEvent event(cell, changed);
            Announce(event);
        }
        // The mark boxes come and go with an empty cell's selection.
        if (MarksReachable(*cell) != before.marksReachable) {
            QAccessibleInterface* a = QAccessible::queryAccessibleInterface(cell);
            for (int k = 0; k < 10; ++k) {
                QAccessibleInterface* mark = before.marksReachable ? MadeMark(a, k) : a->child(k);
                if (!mark) continue;
                QAccessibleEvent event(mark, before.marksReachable ? QAccessible::ObjectDestroyed
                                                                   : QAccessible::ObjectCreated);
                Announce(event);
            }
        }
        // The bridge tells AT-SPI of a cell's selection through these.
        if (changed.selected) {
            QAccessibleEvent event(cell, selected ? QAccessible::SelectionAdd
                                                  : QAccessible::SelectionRemove);
            Announce(event);
        }
        auto* board = dynamic_cast<TSudokuPuzzle*>(cell->parentWidget());
        // A mark set or cleared, and nothing else: that is the line.
        if (board && !wholeBoard && !changed.selected && !changed.readOnly &&
            value == before.value) {
            const QString line = MarkChangeText(*cell, before.marks, cell == layer.clearing.data());
            if (!line.isEmpty()) markLines.emplace_back(board, line);
        }
        if (board && (changed.selected || selected) &&
            std::find(boards.begin(), boards.end(), board) == boards.end())
            boards.push_back(board);
    }
    layer.clearing = nullptr;
    if (layer.summaryFollows) return;
    for (const auto& [board, line] : markLines) {
        SetBoardStatus(board, line);
        boards.erase(std::remove(boards.begin(), boards.end(), board), boards.end());
    }
    for (TSudokuPuzzle* board : boards) {
        const TSudokuCell* at = SelectedCell(*board);
        // With nothing selected the board itself is what the player is at.
        SetBoardStatus(board, at ? CellStatus(*at) : QString());
    }
}

void AnnounceToScreenReader(TSudokuPuzzle* board, const QString& text) {
    Say(board, text, TSay::AsFocus);
}
