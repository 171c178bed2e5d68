// SPDX-License-Identifier: GPL-3.0-or-later
// The board as assistive technology reads and works it: a table of cells,
// each with its mark boxes while it is selected and empty, and the window's
// buttons, whose actions the input guards may refuse.
#include "AccessibleLayer.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QFont>
#include <QFontMetrics>
#include <QList>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QStringList>
#include <array>

namespace a11y {
namespace {

// A left click of the layer's own at p in the cell, through the same path as
// the mouse's.
void ClickCell(TSudokuCell* cell, QPoint p) {
    const QPointF local(p);
    const QPointF scene(cell->mapTo(cell->window(), p));
    const QPointF global(cell->mapToGlobal(p));
    TLayerState& layer = Layer();
    layer.ownPress = true;
    if (PtInRect(cell->MarkRect(0), TPoint{p.x(), p.y()})) layer.clearing = cell;
    QMouseEvent press(QEvent::MouseButtonPress, local, scene, global, Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(cell, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, local, scene, global, Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(cell, &release);
    layer.ownPress = false;
}

// A mark box of a cell (0 clears them all, 1..9 toggle a mark): a button a
// screen reader's review reaches, placed where the box is drawn, so that the
// screen reader's own click lands in the box. Only while the cell is
// selected and can hold marks does it have a place on the screen; else it
// has no size and review leaves it out. Its press is a click in the box.
class TMarkAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
  public:
    TMarkAccessible(TSudokuCell* cell, std::int32_t k) : FCell(cell), FK(k) {}

    bool Active() const { return FCell && MarksReachable(*FCell); }
    QPoint Centre() const {
        const TRect& box = FCell->MarkRect(FK);
        return {box.Left + box.Width() / 2, box.Top + box.Height() / 2};
    }

    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::ActionInterface)
            return static_cast<QAccessibleActionInterface*>(this);
        return nullptr;
    }
    bool isValid() const override { return FCell; }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return FCell ? FCell->window()->windowHandle() : nullptr; }
    QAccessibleInterface* focusChild() const override { return nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* parent() const override {
        return FCell ? QAccessible::queryAccessibleInterface(FCell.data()) : nullptr;
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QString text(QAccessible::Text t) const override {
        if (t != QAccessible::Name) return {};
        return FK == 0 ? QStringLiteral("ล้างโน้ต") : QStringLiteral("โน้ต %1").arg(FK);
    }
    void setText(QAccessible::Text, const QString&) override {}
    // The box's place while the cell offers its boxes, else a pixel far off
    // the screen, where review leaves it out: never an empty rectangle, for
    // Qt's bridge offers a place on the screen only to what has one when
    // first asked, and clients keep what they were first told of an
    // object's kind and states.
    QRect rect() const override {
        if (!Active()) return {-100000, -100000, 1, 1};
        const TRect& box = FCell->MarkRect(FK);
        return {FCell->mapToGlobal(QPoint(box.Left, box.Top)), QSize(box.Width(), box.Height())};
    }
    QAccessible::Role role() const override { return QAccessible::Button; }
    QAccessible::State state() const override {
        QAccessible::State s;
        s.checkable = FK != 0;
        s.checked = FCell && FCell->Mark(FK);
        return s;
    }

    QStringList actionNames() const override { return {pressAction()}; }
    QString localizedActionName(const QString& name) const override {
        return name == pressAction() ? PressName() : QString();
    }
    void doAction(const QString& name) override {
        if (name != pressAction() || !Active() || ActionRefused(FCell)) return;
        ClickCell(FCell, Centre());
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

  private:
    QPointer<TSudokuCell> FCell;
    std::int32_t FK;
};

// One cell. Its value also goes out as its text: Qt's AT-SPI bridge carries a
// value only for numeric controls, and a cell's value may be "ว่าง" (empty).
class TCellAccessible : public QAccessibleWidget,
                        public QAccessibleTableCellInterface,
                        public QAccessibleTextInterface {
  public:
    explicit TCellAccessible(TSudokuCell* cell) : QAccessibleWidget(cell, QAccessible::Cell) {}
    ~TCellAccessible() override {
        for (TMarkAccessible* mark : FMarks)
            if (mark) QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(mark));
    }

    // The ten mark boxes, left to right.
    int childCount() const override { return MarksReachable(*Cell()) ? 10 : 0; }
    QAccessibleInterface* child(int index) const override {
        if (index < 0 || index >= childCount()) return nullptr;
        if (!FMarks[index]) {
            FMarks[index] = new TMarkAccessible(Cell(), index);
            QAccessible::registerAccessibleInterface(FMarks[index]);
        }
        return FMarks[index];
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        for (int i = 0; i < 10; ++i)
            if (FMarks[i] && FMarks[i] == child) return i;
        return -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override {
        for (int i = 0; i < childCount(); ++i)
            if (child(i)->rect().contains(x, y)) return child(i);
        return nullptr;
    }

    TSudokuCell* Cell() const { return static_cast<TSudokuCell*>(widget()); }

    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::TableCellInterface)
            return static_cast<QAccessibleTableCellInterface*>(this);
        if (type == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QString text(QAccessible::Text t) const override {
        switch (t) {
        case QAccessible::Name:
            return CellAccessibleName(*Cell());
        case QAccessible::Value:
            return CellAccessibleValue(*Cell());
        case QAccessible::Description:
            return CellAccessibleDescription(*Cell());
        default:
            return QAccessibleWidget::text(t);
        }
    }

    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        s.selected = Cell()->Selected();
        s.readOnly = Cell()->FixedNum();
        return s;
    }

    // The one action: a press, as the left mouse button gives it below the
    // mark boxes. Focus stays where it is.
    QStringList actionNames() const override { return {pressAction()}; }
    QString localizedActionName(const QString& name) const override {
        return name == pressAction() ? PressName() : QString();
    }
    QString localizedActionDescription(const QString& name) const override {
        return name == pressAction() ? QStringLiteral("เลือกช่องนี้เพื่อกรอกตัวเลข") : QString();
    }
    void doAction(const QString& name) override {
        if (name != pressAction() || ActionRefused(Cell())) return;
        if (auto* board = dynamic_cast<TSudokuPuzzle*>(Cell()->parentWidget()))
            SayLater(board, IgnoredPressText(*Cell(), Cell()->CellSize / 2, Cell()->CellSize - 12),
                     TSay::InPlace);
        Cell()->Press();
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

    // QAccessibleTableCellInterface
    bool isSelected() const override { return Cell()->Selected(); }
    QList<QAccessibleInterface*> columnHeaderCells() const override { return {}; }
    QList<QAccessibleInterface*> rowHeaderCells() const override { return {}; }
    int columnIndex() const override { return PositionOf(*Cell()).second - 1; }
    int rowIndex() const override { return PositionOf(*Cell()).first - 1; }
    int columnExtent() const override { return 1; }
    int rowExtent() const override { return 1; }
    QAccessibleInterface* table() const override {
        return PositionOf(*Cell()).first != 0 ? parent() : nullptr;
    }

    // QAccessibleTextInterface: the value, read only, with no caret or selection.
    QString text(int startOffset, int endOffset) const override {
        const QString value = CellAccessibleValue(*Cell());
        if (endOffset < 0 || endOffset > value.size()) endOffset = int(value.size());
        if (startOffset < 0) startOffset = 0;
        if (startOffset >= endOffset) return {};
        return value.mid(startOffset, endOffset - startOffset);
    }
    int characterCount() const override { return int(CellAccessibleValue(*Cell()).size()); }
    void selection(int, int* startOffset, int* endOffset) const override {
        *startOffset = 0;
        *endOffset = 0;
    }
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override {}
    // Screen coordinates: a digit where it is drawn, centred in the cell;
    // the word for an empty cell spread evenly over the cell. A screen
    // reader's review builds its lines from these and reads the value.
    QRect characterRect(int offset) const override {
        const QString value = CellAccessibleValue(*Cell());
        if (offset < 0 || offset >= value.size()) return {};
        const QRect cell(Cell()->mapToGlobal(QPoint(0, 0)), Cell()->size());
        if (Cell()->NumValue() != 0) {
            // Measured in the face the cell draws its digit with.
            const QFontMetrics metrics(FontToQFont(TSudokuCell::DigitFont()));
            QRect digit(0, 0, metrics.horizontalAdvance(value), metrics.height());
            digit.moveCenter(cell.center());
            return digit;
        }
        const int width = cell.width() / int(value.size());
        return {cell.left() + offset * width, cell.top(), width, cell.height()};
    }
    int offsetAtPoint(const QPoint& point) const override {
        for (int i = 0; i < characterCount(); ++i)
            if (characterRect(i).contains(point)) return i;
        return -1;
    }
    void scrollToSubstring(int, int) override {}
    QString attributes(int, int* startOffset, int* endOffset) const override {
        *startOffset = 0;
        *endOffset = characterCount();
        return {};
    }

    // Mark box k as made so far, even while the cell does not offer it.
    TMarkAccessible* Mark(int k) const { return FMarks[k]; }

  private:
    mutable std::array<TMarkAccessible*, 10> FMarks{};
};

// The board: a 9x9 table whose children are the cells, row by row.
class TBoardAccessible : public QAccessibleWidget, public QAccessibleTableInterface {
  public:
    explicit TBoardAccessible(TSudokuPuzzle* board)
        : QAccessibleWidget(board, QAccessible::Table) {}

    TSudokuPuzzle* Board() const { return static_cast<TSudokuPuzzle*>(widget()); }

    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::TableInterface)
            return static_cast<QAccessibleTableInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name) return QStringLiteral("กระดานซูโดกุ");
        return QAccessibleWidget::text(t);
    }

    int childCount() const override { return 81; }
    QAccessibleInterface* child(int index) const override {
        if (index < 0 || index >= 81) return nullptr;
        return cellAt(index / 9, index % 9);
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        if (!child) return -1;
        for (int i = 0; i < 81; ++i)
            if (Board()->Cell(i / 9 + 1, i % 9 + 1) == child->object()) return i;
        return -1;
    }

    // QAccessibleTableInterface
    QAccessibleInterface* caption() const override { return nullptr; }
    QAccessibleInterface* summary() const override { return nullptr; }
    QAccessibleInterface* cellAt(int row, int column) const override {
        TSudokuCell* cell = Board()->Cell(row + 1, column + 1);
        return cell ? QAccessible::queryAccessibleInterface(cell) : nullptr;
    }
    int selectedCellCount() const override { return int(selectedCells().size()); }
    // The cell drawn as selected.
    QList<QAccessibleInterface*> selectedCells() const override {
        QList<QAccessibleInterface*> cells;
        for (int row = 1; row <= 9; ++row)
            for (int col = 1; col <= 9; ++col)
                if (Board()->Cell(row, col)->Selected()) cells.append(cellAt(row - 1, col - 1));
        return cells;
    }
    QString columnDescription(int) const override { return {}; }
    QString rowDescription(int) const override { return {}; }
    int selectedColumnCount() const override { return 0; }
    int selectedRowCount() const override { return 0; }
    int columnCount() const override { return 9; }
    int rowCount() const override { return 9; }
    QList<int> selectedColumns() const override { return {}; }
    QList<int> selectedRows() const override { return {}; }
    bool isColumnSelected(int) const override { return false; }
    bool isRowSelected(int) const override { return false; }
    bool selectRow(int) override { return false; }
    bool selectColumn(int) override { return false; }
    bool unselectRow(int) override { return false; }
    bool unselectColumn(int) override { return false; }
    void modelChange(QAccessibleTableModelChangeEvent*) override {}
};

// A push or radio button of the board's window, as Qt's own buttons read,
// but whose action does nothing where a modal box blocks the mouse, or as the
// fallback of a click the mouse has just made on it (see ActionRefused).
class TButtonAccessible : public QAccessibleWidget {
  public:
    explicit TButtonAccessible(QAbstractButton* button)
        : QAccessibleWidget(button, qobject_cast<QRadioButton*>(button) ? QAccessible::RadioButton
                                                                        : QAccessible::Button) {}

    QAbstractButton* Button() const { return static_cast<QAbstractButton*>(widget()); }

    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name && widget()->accessibleName().isEmpty()) {
            QString name = Button()->text();
            name.remove(u'&');
            return name;
        }
        return QAccessibleWidget::text(t);
    }
    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        s.pressed = Button()->isDown();
        s.checkable = Button()->isCheckable();
        s.checked = Button()->isChecked();
        return s;
    }
    // As Qt's own buttons name it: a checkable one toggles.
    QString Action() const { return Button()->isCheckable() ? toggleAction() : pressAction(); }
    QStringList actionNames() const override {
        return Button()->isEnabled() ? QStringList{Action()} : QStringList{};
    }
    void doAction(const QString& name) override {
        if (name == Action() && Button()->isEnabled() && !ActionRefused(Button()))
            Button()->click();
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }
};

} // namespace

bool MarksReachable(const TSudokuCell& cell) {
    return cell.Selected() && cell.NumValue() == 0 && !cell.FixedNum();
}

QAccessibleInterface* MadeMark(QAccessibleInterface* cell, int k) {
    return static_cast<TCellAccessible*>(cell)->Mark(k);
}

QAccessibleInterface* SudokuFactory(const QString&, QObject* object) {
    if (!object || !object->isWidgetType()) return nullptr;
    if (auto* cell = dynamic_cast<TSudokuCell*>(object)) return new TCellAccessible(cell);
    if (auto* board = dynamic_cast<TSudokuPuzzle*>(object)) return new TBoardAccessible(board);
    // Shown, a notification is spoken; in a status bar, by its name alone.
    // Of a filler that takes the focus, screen readers speak the name alone.
    if (auto* line = dynamic_cast<TStatusLine*>(object))
        return new QAccessibleWidget(line, line->How() == TSay::InPlace ? QAccessible::Notification
                                                                        : QAccessible::Client);
    if (auto* button = qobject_cast<QAbstractButton*>(object))
        if ((qobject_cast<QPushButton*>(button) || qobject_cast<QRadioButton*>(button)) &&
            BoardIn(button->window()))
            return new TButtonAccessible(button);
    return nullptr;
}

} // namespace a11y
