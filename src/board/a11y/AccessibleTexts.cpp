// SPDX-License-Identifier: GPL-3.0-or-later
// What the layer says: the cells' texts, the lines spoken and the summaries.
#include "AccessibleLayer.h"

#include <QString>
#include <algorithm>
#include <vector>

namespace a11y {

// Callers test only the row for 0: CellAccessibleName then gives no name and
// TCellAccessible::table() no table, while its row and column indexes come out as -1.
std::pair<std::int32_t, std::int32_t> PositionOf(const TSudokuCell& cell) {
    if (!dynamic_cast<const TSudokuPuzzle*>(cell.parentWidget())) return {0, 0};
    const std::intptr_t index = cell.Tag();
    // Checked at the Tag's full width, before the cast to 32 bits could turn an outsized value
    // into a valid index.
    if (index < 1 || index > 81) return {0, 0};
    return engine::IndexToRowCol(static_cast<std::int32_t>(index));
}

std::array<bool, 10> MarksOf(const TSudokuCell& cell) {
    // Slot 0 stays false, as box 0 clears marks and holds none.
    std::array<bool, 10> marks{};
    for (std::int32_t k = 1; k <= 9; ++k)
        marks[k] = cell.Mark(k);
    return marks;
}

QString CellStatus(const TSudokuCell& cell) {
    QString text = CellAccessibleName(cell) + QStringLiteral(", ") + CellAccessibleValue(cell);
    const QString description = CellAccessibleDescription(cell);
    if (!description.isEmpty()) text += QStringLiteral(", ") + description;
    return text;
}

QString PressName() {
    return QStringLiteral("กด");
}

// Empty when no mark differs, and FlushCellAnnouncements then adds no mark line. Several changes
// that leave marks standing are told by the marks now present: from 1 2 to 2 3 the line reads
// "โน้ต 2 3" and the cell's name.
QString MarkChangeText(const TSudokuCell& cell, const std::array<bool, 10>& before, bool clearing) {
    const std::array<bool, 10> now = MarksOf(cell);
    std::vector<std::int32_t> changed;
    for (std::int32_t k = 1; k <= 9; ++k)
        if (now[k] != before[k]) changed.push_back(k);
    if (changed.empty()) return {};
    QString text;
    // Tested before the single change: if 4 was the only mark, the clear-all box says all notes
    // are cleared, while box 4 says "โน้ต 4 ปิด".
    if (clearing && std::find(now.begin() + 1, now.end(), true) == now.end())
        text = QStringLiteral("ล้างโน้ตแล้ว");
    else if (changed.size() == 1)
        text = QStringLiteral("โน้ต %1 %2")
                   .arg(changed[0])
                   .arg(now[changed[0]] ? QStringLiteral("เปิด") : QStringLiteral("ปิด"));
    else if (std::find(now.begin() + 1, now.end(), true) == now.end())
        text = QStringLiteral("ล้างโน้ตแล้ว");
    else
        text = CellAccessibleDescription(cell);
    return text + QStringLiteral(", ") + CellAccessibleName(cell);
}

} // namespace a11y

using namespace a11y;

QString CellAccessibleName(const TSudokuCell& cell) {
    const auto [row, col] = PositionOf(cell);
    if (row == 0) return {};
    return QStringLiteral("แถว %1 หลัก %2").arg(row).arg(col);
}

// Never an empty string, since 0 reads as a word; TCellAccessible::characterRect divides the
// cell's width by its length.
QString CellAccessibleValue(const TSudokuCell& cell) {
    if (cell.NumValue() != 0) return QString::number(cell.NumValue());
    return QStringLiteral("ว่าง");
}

QString CellAccessibleDescription(const TSudokuCell& cell) {
    // Must come before the value test, or a given's digit would be described as one the player
    // entered.
    if (cell.FixedNum()) return QStringLiteral("ตัวเลขโจทย์");
    if (cell.NumValue() != 0) return QStringLiteral("ตัวเลขที่กรอก");
    // Only an empty cell shows its pencil marks.
    QString marks;
    for (std::int32_t k = 1; k <= 9; ++k)
        if (cell.Mark(k)) marks += u' ' + QString::number(k);
    // With no marks the description is empty, and CellStatus then ends at the value without a
    // trailing comma.
    if (marks.isEmpty()) return {};
    return QStringLiteral("โน้ต") + marks;
}

// Counts the givens as the board stands, so the new puzzle must already be on it.
QString NewGameSummary(std::int32_t level, const TSudokuPuzzle& board) {
    std::int32_t givens = 0;
    for (std::int32_t row = 1; row <= 9; ++row)
        for (std::int32_t col = 1; col <= 9; ++col)
            if (board.Cell(row, col)->FixedNum()) ++givens;
    return QStringLiteral("เกมใหม่ ระดับ %1, ตัวเลขโจทย์ %2 ช่อง").arg(level).arg(givens);
}

QString GiveUpSummary() {
    return QStringLiteral("ยอมแพ้, กระดานแสดงเฉลยครบทุกช่องแล้ว");
}

QString BoardIntroduction(const TSudokuPuzzle& board) {
    const QString game = board.Mode() == smPlay ? QStringLiteral("มีเกมกำลังเล่นอยู่")
                                                : QStringLiteral("ยังไม่มีเกม กดปุ่มเล่นใหม่เพื่อเริ่มเกม");
    return board.window()->windowTitle() + QStringLiteral(", กระดานซูโดกุ 9 × 9, ") + game;
}

// An empty result means there is nothing to say, and SayLater drops it. The given is tested first,
// so a press anywhere on one names its digit, even inside a mark box's rectangle.
QString IgnoredPressText(const TSudokuCell& cell, std::int32_t x, std::int32_t y) {
    const auto* board = dynamic_cast<const TSudokuPuzzle*>(cell.parentWidget());
    if (!board || y < 0 || y >= TSudokuCell::CellSize || x < 0 || x >= TSudokuCell::CellSize)
        return {};
    if (cell.FixedNum())
        return CellAccessibleName(cell) + QStringLiteral(", ตัวเลขโจทย์ ") +
               QString::number(cell.NumValue());
    // A mark box toggles its mark with or without a game.
    for (std::int32_t k = 0; k <= 9; ++k) {
        // Box 0, the clear-all box, counts as well.
        const TRect& box = cell.MarkRect(k);
        if (PtInRect(box, TPoint{x, y})) return {};
    }
    if (board->Mode() != smPlay) return NoGameText();
    return {};
}

QString IgnoredDigitText(const TSudokuPuzzle& board) {
    // Tested before the selection: with neither a game nor a selected cell, the player hears about
    // the missing game.
    if (board.Mode() != smPlay) return NoGameText();
    if (board.SelectedIndex() == 0) return QStringLiteral("ยังไม่ได้เลือกช่อง");
    return {};
}

QString NoGameText() {
    return QStringLiteral("ไม่มีเกมที่กำลังเล่น กดปุ่มเล่นใหม่เพื่อเริ่มเกม");
}
