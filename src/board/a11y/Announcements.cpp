// SPDX-License-Identifier: GPL-3.0-or-later
// How changes reach assistive technology: each cell's change as the events
// Qt's bridge carries, and one line at a time as the focus of a status line.
#include "AccessibleLayer.h"

#include <QAccessible>
#include <QCoreApplication>
#include <QList>
#include <QPointer>
#include <algorithm>
#include <utility>
#include <vector>

namespace a11y {
namespace {

void AttendTo(QObject* object) {
    Layer().attention = object;
    QAccessibleEvent event(object, QAccessible::Focus);
    Announce(event);
}

// A screen reader speaks the object that reports the focus, and of other
// objects' changes drops most (Orca: all 81 cell changes after a new game,
// as a deluge). Qt's AT-SPI bridge (6.4) sends a name or description change
// without its text, so even the focused object's changes go unheard. So
// each line goes out as the focus of a status line that does not have it:
// the window keeps three, taking turns. With no line (nothing selected) the
// board itself reports the focus. Only the accessible focus moves: the
// keyboard focus stays where it is, and no state claims it.
void SetBoardStatus(TSudokuPuzzle* board, const QString& text) {
    if (text.isEmpty()) {
        if (Layer().attention != board) AttendTo(board);
        return;
    }
    // In the window, not in the board: a screen reader takes whatever is in
    // a table for one of its cells.
    QWidget* window = board->window();
    // (findChildren would match any widget: the class has no meta-object.)
    QList<TStatusLine*> lines;
    for (QObject* child : window->children())
        if (auto* line = dynamic_cast<TStatusLine*>(child)) lines.append(line);
    while (lines.size() < 3)
        lines.append(new TStatusLine(window));
    // The next in turn: a screen reader that lags behind may still be at the
    // last one or two.
    QPointer<QObject>& lastLine = Layer().lastLine;
    const qsizetype last = lines.indexOf(static_cast<TStatusLine*>(lastLine.data()));
    TStatusLine* line = lines[(last + 1) % lines.size()];
    lastLine = line;
    line->setAccessibleName(text);
    AttendTo(line);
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

void SayLater(TSudokuPuzzle* board, const QString& text) {
    if (text.isEmpty() || !ScreenReaderListens()) return;
    QPointer<TSudokuPuzzle> target(board);
    QMetaObject::invokeMethod(
        qApp,
        [target, text] {
            if (target) AnnounceToScreenReader(target, text);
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
    if (!board || !ScreenReaderListens()) return;
    // The cells' own changes first; the summary says it all for them.
    Layer().summaryFollows = true;
    FlushCellAnnouncements();
    Layer().summaryFollows = false;
    SetBoardStatus(board, text);
}
