// SPDX-License-Identifier: GPL-3.0-or-later
#include "SudokuAccessible.h"

#include "SudokuVCL.h"

#include <QAbstractNativeEventFilter>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFont>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QList>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QStringList>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <array>
#include <chrono>
#include <cstring>
#include <deque>
#include <map>
#include <utility>
#include <vector>
#include <xcb/xcb.h>

namespace {

TAnnouncementSink gSink = nullptr;

// What assistive technology was last told has the focus (the board or a
// status line), and the status line used last.
QPointer<QObject> gAttention;
QPointer<QObject> gLastLine;
// Set while a summary is about to replace what the cells would report.
bool gSummaryFollows = false;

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
std::vector<TCellBefore> gNoted;
bool gFlushQueued = false;

// A screen reader acts on a control in one gesture by a click and, when it
// judges the click failed, a second click and the control's press action:
// Orca 43 does so when the key that asked for the click is released while
// it is still clicking (see TGestureGuard). The last left press of the
// mouse, to tell those apart from a player's own clicks.
struct TLastPress {
    QPointer<QWidget> widget;
    QElapsedTimer since;       // from the press's arrival
    qulonglong pressStamp = 0; // the window system's times, in ms
    qulonglong releaseStamp = 0;
    bool released = false;
};
TLastPress gLastPress;
// Set while the layer sends a cell a press of its own (a mark's action).
bool gOwnPress = false;
// The cell whose clear-all box was pressed last, until the next flush: its
// marks' change says so.
QPointer<TSudokuCell> gClearing;
// Set while a press of the mouse is dropped, until its release.
QPointer<QWidget> gDroppedPress;

// An accessible action within this long after a left press on the same
// control belongs to that press's gesture.
constexpr qint64 kGestureMs = 800;
// A click the window system holds down no longer than this was made by a
// program (a person's finger holds a button tens of milliseconds); another
// such click on the same control starting within kRepeatMs of its release
// is the same gesture repeated.
constexpr qulonglong kSynthesizedHoldMs = 2;
constexpr qulonglong kRepeatMs = 40;

void Announce(QAccessibleEvent& event) {
    if (gSink)
        gSink(&event);
    else
        QAccessible::updateAccessibility(&event);
}

// One line of what just happened on a board, for a screen reader: a widget
// in the window that is never shown, has no size, takes no input and is
// named by the line. Hidden, it stays out of a screen reader's review of
// the screen.
class TStatusLine : public QWidget {
  public:
    explicit TStatusLine(QWidget* window) : QWidget(window) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
        setGeometry(0, 0, 0, 0);
    }
};

void AttendTo(QObject* object) {
    gAttention = object;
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
        if (gAttention != board) AttendTo(board);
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
    const qsizetype last = lines.indexOf(static_cast<TStatusLine*>(gLastLine.data()));
    TStatusLine* line = lines[(last + 1) % lines.size()];
    gLastLine = line;
    line->setAccessibleName(text);
    AttendTo(line);
}

// The selected cell as the board's status: "แถว 3 หลัก 5, 7, ตัวเลขที่กรอก".
QString CellStatus(const TSudokuCell& cell) {
    QString text = CellAccessibleName(cell) + QStringLiteral(", ") + CellAccessibleValue(cell);
    const QString description = CellAccessibleDescription(cell);
    if (!description.isEmpty()) text += QStringLiteral(", ") + description;
    return text;
}

// The press goes out under Qt's standard name, which screen readers look
// for when their own click seems to fail; players hear its Thai name.
QString PressName() {
    return QStringLiteral("กด");
}

// Row and column (1..9) of a cell on a board: the board keeps the cell index
// in the cell's Tag. (0, 0) for a cell that is not on a board.
std::pair<std::int32_t, std::int32_t> PositionOf(const TSudokuCell& cell) {
    if (!dynamic_cast<const TSudokuPuzzle*>(cell.parentWidget())) return {0, 0};
    const std::intptr_t index = cell.Tag();
    if (index < 1 || index > 81) return {0, 0};
    return engine::IndexToRowCol(static_cast<std::int32_t>(index));
}

// Whether the last left press was a whole click made by a program.
bool ProgramClick() {
    return gLastPress.released &&
           gLastPress.releaseStamp - gLastPress.pressStamp <= kSynthesizedHoldMs;
}

bool ScreenReaderListens() {
    return gSink || QAccessible::isActive();
}

// The board in a window, if it has one.
TSudokuPuzzle* BoardIn(QWidget* window) {
    if (!window) return nullptr;
    if (auto* board = dynamic_cast<TSudokuPuzzle*>(window)) return board;
    for (QObject* child : window->children()) {
        if (!child->isWidgetType()) continue;
        if (auto* board = BoardIn(static_cast<QWidget*>(child))) return board;
    }
    return nullptr;
}

// Whether an accessible action on w must do nothing: a modal box blocks its
// window, as it blocks the mouse there, or, while a screen reader listens, a
// program's click has just been made on it (the action is the screen
// reader's fallback for the click it made in the same gesture).
bool ActionRefused(QWidget* w) {
    if (QWidget* modal = QApplication::activeModalWidget())
        if (w->window() != modal && !modal->isAncestorOf(w)) return true;
    return ScreenReaderListens() && gLastPress.widget == w && ProgramClick() &&
           !gLastPress.since.hasExpired(kGestureMs);
}

// Says a line after the event that caused it has been handled, so that it
// follows whatever that event announced.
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

// Whether a cell's mark boxes are offered to a screen reader: while it is
// selected and empty (a selected cell is never a given).
bool MarksReachable(const TSudokuCell& cell) {
    return cell.Selected() && cell.NumValue() == 0 && !cell.FixedNum();
}

std::array<bool, 10> MarksOf(const TSudokuCell& cell) {
    std::array<bool, 10> marks{};
    for (std::int32_t k = 1; k <= 9; ++k)
        marks[k] = cell.Mark(k);
    return marks;
}

// What a change of an empty cell's marks says: the one mark set or cleared,
// or all cleared at once.
QString MarkChangeText(const TSudokuCell& cell, const std::array<bool, 10>& before) {
    const std::array<bool, 10> now = MarksOf(cell);
    std::vector<std::int32_t> changed;
    for (std::int32_t k = 1; k <= 9; ++k)
        if (now[k] != before[k]) changed.push_back(k);
    if (changed.empty()) return {};
    QString text;
    if (&cell == gClearing.data() && std::find(now.begin() + 1, now.end(), true) == now.end())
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

// A left click of the layer's own at p in the cell, through the same path as
// the mouse's.
void ClickCell(TSudokuCell* cell, QPoint p) {
    const QPointF local(p);
    const QPointF scene(cell->mapTo(cell->window(), p));
    const QPointF global(cell->mapToGlobal(p));
    gOwnPress = true;
    if (PtInRect(cell->MarkRect(0), TPoint{p.x(), p.y()})) gClearing = cell;
    QMouseEvent press(QEvent::MouseButtonPress, local, scene, global, Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(cell, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, local, scene, global, Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(cell, &release);
    gOwnPress = false;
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
            SayLater(board, IgnoredPressText(*Cell(), Cell()->CellSize / 2, Cell()->CellSize - 12));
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
            QFont font(QStringLiteral("Arial"));
            font.setPixelSize(27);
            font.setBold(true);
            const QFontMetrics metrics(font);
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

// The keypad without Num Lock is the screen reader's: Orca reviews the
// screen with it (KP_Up reads the current line, KP_Insert is its modifier).
// Qt's AT-SPI bridge hands every key to the screen reader first and waits a
// fixed 100 ms for it to claim the key; a busy screen reader (Orca building
// its review) answers later, and Qt then gives the key to the window as
// well. A keypad arrow would then move the level choice. While assistive
// technology listens, such keys do nothing in the game; keypad digits (Num
// Lock on) and every other key are left alone.
class TKeypadGuard : public QObject {
  public:
    using QObject::QObject;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type type = event->type();
        if (type != QEvent::KeyPress && type != QEvent::KeyRelease &&
            type != QEvent::ShortcutOverride)
            return QObject::eventFilter(watched, event);
        const auto* key = static_cast<QKeyEvent*>(event);
        if (!(key->modifiers() & Qt::KeypadModifier) || !QAccessible::isActive()) return false;
        switch (key->key()) {
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_Left:
        case Qt::Key_Right:
        case Qt::Key_Home:
        case Qt::Key_End:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
        case Qt::Key_Clear:
        case Qt::Key_Insert:
        case Qt::Key_Delete:
            return true;
        default:
            return false;
        }
    }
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

// Watches the input of windows that hold a board, for a screen reader:
// - a left press on the control the last one pressed, when both clicks were
//   made by a program (held down at most kSynthesizedHoldMs) and the second
//   starts within kRepeatMs of the first's release, is dropped with its
//   release. Orca clicks again so when it judged its first click failed.
//   Only while a screen reader listens; a person's clicks are held far longer.
// - input the game ignores (a press on a given, on the board with no game,
//   a digit with nothing selected or no game) gets a line saying so;
// - the window's activation names the board and says whether a game is on.
// It never takes other input, and changes nothing on the screen.
class TInputWatcher : public QObject {
  public:
    using QObject::QObject;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            return Pressed(watched, static_cast<QMouseEvent*>(event));
        case QEvent::MouseButtonRelease:
            return Released(watched, static_cast<QMouseEvent*>(event));
        case QEvent::KeyPress:
            Typed(watched, static_cast<QKeyEvent*>(event));
            return false;
        case QEvent::WindowActivate:
            if (watched->isWidgetType() && static_cast<QWidget*>(watched)->isWindow())
                if (TSudokuPuzzle* board = BoardIn(static_cast<QWidget*>(watched)))
                    SayLater(board, BoardIntroduction(*board));
            return false;
        default:
            return false;
        }
    }

  private:
    bool Pressed(QObject* watched, QMouseEvent* event) {
        if (gOwnPress || !watched->isWidgetType() || event->button() != Qt::LeftButton)
            return false;
        auto* w = static_cast<QWidget*>(watched);
        const qulonglong stamp = event->timestamp();
        if (ScreenReaderListens() && gLastPress.widget == w && ProgramClick() &&
            stamp >= gLastPress.releaseStamp && stamp - gLastPress.releaseStamp <= kRepeatMs) {
            gDroppedPress = w;
            return true;
        }
        gLastPress.widget = w;
        gLastPress.since.start();
        gLastPress.pressStamp = stamp;
        gLastPress.released = false;
        if (auto* cell = dynamic_cast<TSudokuCell*>(w))
            if (auto* board = dynamic_cast<TSudokuPuzzle*>(cell->parentWidget())) {
                const QPoint at = event->position().toPoint();
                if (PtInRect(cell->MarkRect(0), TPoint{at.x(), at.y()})) gClearing = cell;
                SayLater(board, IgnoredPressText(*cell, at.x(), at.y()));
            }
        return false;
    }

    bool Released(QObject* watched, QMouseEvent* event) {
        if (gOwnPress || event->button() != Qt::LeftButton) return false;
        if (gDroppedPress && gDroppedPress == watched) {
            gDroppedPress = nullptr;
            return true;
        }
        if (gLastPress.widget == watched && !gLastPress.released) {
            gLastPress.released = true;
            gLastPress.releaseStamp = event->timestamp();
        }
        return false;
    }

    // As the window takes a digit: once, at the key's first receiver, and
    // not with Control, Alt or the logo key.
    void Typed(QObject* watched, QKeyEvent* key) {
        if (!watched->isWidgetType() || !ScreenReaderListens()) return;
        auto* w = static_cast<QWidget*>(watched);
        QWidget* focus = QApplication::focusWidget();
        if (focus ? w != focus : !w->isWindow()) return;
        if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return;
        const QString text = key->text();
        if (text.size() != 1 || text[0] < u'0' || text[0] > u'9') return;
        if (TSudokuPuzzle* board = BoardIn(w->window())) SayLater(board, IgnoredDigitText(*board));
    }
};

// Keys on X11 as a finger types them, for a screen reader: a key's release
// reaches the game no sooner than kMinHoldMs after its press.
//
// Qt hands each key press and release to the screen reader (through the
// accessibility registry) as soon as it reads them, without waiting for the
// answer to the one before. Tapped fast (xdotool key: a release a few ms after
// its press), a release then reaches the registry right behind its press.
// The registry waits for the screen reader to answer the release while Orca
// 43, acting on the press, waits for the registry to make its click (a
// release reaching the registry first blocks both until the registry gives
// up, 3 s later); Orca then finds the pointer not yet moved, judges its click
// failed, and clicks again and presses the control's action. Held keys never
// meet this: the click is made before the release comes.
//
// So while assistive technology listens, a release that comes too soon after
// its press is held back, and every key event behind it with it, in order;
// each goes back to the window through the X server once it is due, as the
// same event. Nothing else sees a difference: the game acts on presses.
class TKeyPacer : public QAbstractNativeEventFilter {
  public:
    TKeyPacer() {
        FTimer.setSingleShot(true);
        QObject::connect(&FTimer, &QTimer::timeout, [this] { Release(); });
    }

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        if (type != "xcb_generic_event_t") return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        const std::uint8_t kind = event->response_type & 0x7f;
        if (kind != XCB_KEY_PRESS && kind != XCB_KEY_RELEASE) return false;
        const auto* key = static_cast<const xcb_key_press_event_t*>(message);
        // One of ours coming back, or another program's: as it is.
        if (event->response_type & 0x80) {
            if (!FSent.empty() && FSent.front().detail == key->detail &&
                FSent.front().time == key->time && (FSent.front().response_type & 0x7f) == kind) {
                FSent.pop_front();
                if (FSent.empty()) {
                    FTimer.stop();
                    Schedule();
                }
            }
            return false;
        }
        if (Idle() && !QAccessible::isActive()) return false;
        if (FSent.empty() && FHeld.empty()) {
            if (kind == XCB_KEY_PRESS) {
                FPressedAt[key->detail] = Clock::now();
                return false;
            }
            if (!Early(*key)) return false;
        }
        FHeld.push_back(*key);
        Schedule();
        return true;
    }

  private:
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::milliseconds kMinHoldMs{100};
    static constexpr std::chrono::milliseconds kBackMs{200};

    bool Early(const xcb_key_press_event_t& release) const {
        const auto pressed = FPressedAt.find(release.detail);
        return pressed != FPressedAt.end() && Clock::now() < pressed->second + kMinHoldMs;
    }

    // Nothing held back and nothing on its way back from the X server. A key
    // that comes while ours are on their way waits behind them: the server
    // may hand it over first.
    bool Idle() const { return FHeld.empty() && FSent.empty(); }

    // Ours should come back at once; one that never does (its window gone)
    // holds nothing up for long.
    bool Awaiting() {
        if (!FSent.empty() && Clock::now() >= FSentAt + kBackMs) FSent.clear();
        return !FSent.empty();
    }

    void Schedule() {
        if (FHeld.empty() || FTimer.isActive()) return;
        if (Awaiting()) {
            FTimer.start(kBackMs);
            return;
        }
        const xcb_key_press_event_t& next = FHeld.front();
        auto wait = std::chrono::milliseconds(0);
        if ((next.response_type & 0x7f) == XCB_KEY_RELEASE) {
            const auto pressed = FPressedAt.find(next.detail);
            if (pressed != FPressedAt.end())
                wait = std::max(wait, std::chrono::ceil<std::chrono::milliseconds>(
                                          pressed->second + kMinHoldMs - Clock::now()));
        }
        FTimer.start(wait);
    }

    // Sends the held events that are due back to their windows.
    void Release() {
        auto* x11 =
            qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
        if (Awaiting()) {
            Schedule();
            return;
        }
        while (!FHeld.empty()) {
            xcb_key_press_event_t key = FHeld.front();
            const bool release = (key.response_type & 0x7f) == XCB_KEY_RELEASE;
            if (release && Early(key)) break;
            FHeld.pop_front();
            if (!release) FPressedAt[key.detail] = Clock::now();
            if (!x11) continue;
            char bytes[32] = {};
            static_assert(sizeof(key) == sizeof(bytes));
            std::memcpy(bytes, &key, sizeof(key));
            xcb_send_event(x11->connection(), false, key.event,
                           release ? XCB_EVENT_MASK_KEY_RELEASE : XCB_EVENT_MASK_KEY_PRESS, bytes);
            FSent.push_back(key);
            FSentAt = Clock::now();
        }
        if (x11) xcb_flush(x11->connection());
        Schedule();
    }

    std::deque<xcb_key_press_event_t> FHeld;
    std::deque<xcb_key_press_event_t> FSent; // on their way back, in order
    Clock::time_point FSentAt;
    std::map<xcb_keycode_t, Clock::time_point> FPressedAt;
    QTimer FTimer;
};

QAccessibleInterface* SudokuFactory(const QString&, QObject* object) {
    if (!object || !object->isWidgetType()) return nullptr;
    if (auto* cell = dynamic_cast<TSudokuCell*>(object)) return new TCellAccessible(cell);
    if (auto* board = dynamic_cast<TSudokuPuzzle*>(object)) return new TBoardAccessible(board);
    // A filler: screen readers speak its name alone.
    if (auto* line = dynamic_cast<TStatusLine*>(object))
        return new QAccessibleWidget(line, QAccessible::Client);
    if (auto* button = qobject_cast<QAbstractButton*>(object))
        if ((qobject_cast<QPushButton*>(button) || qobject_cast<QRadioButton*>(button)) &&
            BoardIn(button->window()))
            return new TButtonAccessible(button);
    return nullptr;
}

const TSudokuCell* SelectedCell(const TSudokuPuzzle& board) {
    for (int row = 1; row <= 9; ++row)
        for (int col = 1; col <= 9; ++col)
            if (board.Cell(row, col)->Selected()) return board.Cell(row, col);
    return nullptr;
}

// The board's hook: notes the cell as it is now.
void CellAboutToChange(TSudokuCell* cell) {
    if (!gSink && !QAccessible::isActive()) return;
    for (const TCellBefore& noted : gNoted)
        if (noted.cell == cell) return;
    gNoted.push_back(TCellBefore{cell, CellAccessibleValue(*cell), CellAccessibleDescription(*cell),
                                 cell->Selected(), cell->FixedNum(), MarksOf(*cell),
                                 MarksReachable(*cell)});
    if (!gFlushQueued) {
        gFlushQueued = true;
        QMetaObject::invokeMethod(qApp, &FlushCellAnnouncements, Qt::QueuedConnection);
    }
}

} // namespace

void InstallSudokuAccessibility() {
    static const bool installed = [] {
        QAccessible::installFactory(SudokuFactory);
        TSudokuCell::SetAboutToChangeHook(CellAboutToChange);
        // A screen reader follows the keyboard focus when it moves; the
        // board reports the focus again at its next change.
        if (qApp) {
            QObject::connect(qApp, &QApplication::focusChanged, [] { gAttention = nullptr; });
            qApp->installEventFilter(new TKeypadGuard(qApp));
            qApp->installEventFilter(new TInputWatcher(qApp));
            if (QGuiApplication::platformName() == QLatin1String("xcb")) {
                // Kept to the end: Qt still reads events while it closes.
                static TKeyPacer* const pacer = new TKeyPacer;
                qApp->installNativeEventFilter(pacer);
            }
        }
        return true;
    }();
    (void)installed;
}

void SetAnnouncementSink(TAnnouncementSink sink) {
    gSink = sink;
}

QString CellAccessibleName(const TSudokuCell& cell) {
    const auto [row, col] = PositionOf(cell);
    if (row == 0) return {};
    return QStringLiteral("แถว %1 หลัก %2").arg(row).arg(col);
}

QString CellAccessibleValue(const TSudokuCell& cell) {
    if (cell.NumValue() != 0) return QString::number(cell.NumValue());
    return QStringLiteral("ว่าง");
}

QString CellAccessibleDescription(const TSudokuCell& cell) {
    if (cell.FixedNum()) return QStringLiteral("ตัวเลขโจทย์");
    if (cell.NumValue() != 0) return QStringLiteral("ตัวเลขที่กรอก");
    // Only an empty cell shows its pencil marks.
    QString marks;
    for (std::int32_t k = 1; k <= 9; ++k)
        if (cell.Mark(k)) marks += u' ' + QString::number(k);
    if (marks.isEmpty()) return {};
    return QStringLiteral("โน้ต") + marks;
}

void FlushCellAnnouncements() {
    gFlushQueued = false;
    std::vector<TCellBefore> noted;
    noted.swap(gNoted);
    // Boards whose selected cell changed, or whose selection did.
    std::vector<TSudokuPuzzle*> boards;
    std::vector<std::pair<TSudokuPuzzle*, QString>> markLines;
    const bool wholeBoard = noted.size() > 9;
    for (const TCellBefore& before : noted) {
        TSudokuCell* cell = before.cell;
        if (!cell) continue; // gone with its board
        // The value goes out as a text change: the bridge carries the value as
        // the cell's text (see TCellAccessible). Not when a whole board changes
        // at once (New game, Give up): clients read a text afresh each time
        // (unlike descriptions and states, which they cache), screen readers
        // drop such a flood unheard, and the summary tells what happened; on
        // the bus these were half the cost of a new game.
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
                QAccessibleInterface* mark =
                    before.marksReachable ? static_cast<TCellAccessible*>(a)->Mark(k) : a->child(k);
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
            const QString line = MarkChangeText(*cell, before.marks);
            if (!line.isEmpty()) markLines.emplace_back(board, line);
        }
        if (board && (changed.selected || selected) &&
            std::find(boards.begin(), boards.end(), board) == boards.end())
            boards.push_back(board);
    }
    gClearing = nullptr;
    if (gSummaryFollows) return;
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
    if (!board || (!gSink && !QAccessible::isActive())) return;
    // The cells' own changes first; the summary says it all for them.
    gSummaryFollows = true;
    FlushCellAnnouncements();
    gSummaryFollows = false;
    SetBoardStatus(board, text);
}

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

QString IgnoredPressText(const TSudokuCell& cell, std::int32_t x, std::int32_t y) {
    const auto* board = dynamic_cast<const TSudokuPuzzle*>(cell.parentWidget());
    if (!board || y < 0 || y >= TSudokuCell::CellSize || x < 0 || x >= TSudokuCell::CellSize)
        return {};
    if (cell.FixedNum())
        return CellAccessibleName(cell) + QStringLiteral(", ตัวเลขโจทย์ ") +
               QString::number(cell.NumValue());
    // A mark box toggles its mark with or without a game.
    for (std::int32_t k = 0; k <= 9; ++k) {
        const TRect& box = cell.MarkRect(k);
        if (PtInRect(box, TPoint{x, y})) return {};
    }
    if (board->Mode() != smPlay) return NoGameText();
    return {};
}

QString IgnoredDigitText(const TSudokuPuzzle& board) {
    if (board.Mode() != smPlay) return NoGameText();
    if (board.SelectedIndex() == 0) return QStringLiteral("ยังไม่ได้เลือกช่อง");
    return {};
}

QString NoGameText() {
    return QStringLiteral("ไม่มีเกมที่กำลังเล่น กดปุ่มเล่นใหม่เพื่อเริ่มเกม");
}
