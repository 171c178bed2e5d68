// SPDX-License-Identifier: GPL-3.0-or-later
#include "SudokuAccessible.h"

#include "SudokuVCL.h"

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
#include <QStringList>
#include <QWidget>
#include <algorithm>
#include <utility>
#include <vector>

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

// One cell. Its value also goes out as its text: Qt's AT-SPI bridge carries a
// value only for numeric controls, and a cell's value may be "ว่าง" (empty).
class TCellAccessible : public QAccessibleWidget,
                        public QAccessibleTableCellInterface,
                        public QAccessibleTextInterface {
  public:
    explicit TCellAccessible(TSudokuCell* cell) : QAccessibleWidget(cell, QAccessible::Cell) {}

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

// A push button of the board's window, as Qt's own button reads, but whose
// press does nothing where a modal box blocks the mouse, or as the fallback
// of a click the mouse has just made on it (see ActionRefused).
class TButtonAccessible : public QAccessibleWidget {
  public:
    explicit TButtonAccessible(QPushButton* button)
        : QAccessibleWidget(button, QAccessible::Button) {}

    QPushButton* Button() const { return static_cast<QPushButton*>(widget()); }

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
        return s;
    }
    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString& name) override {
        if (name == pressAction() && Button()->isEnabled() && !ActionRefused(Button()))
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
        if (!watched->isWidgetType() || event->button() != Qt::LeftButton) return false;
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
                SayLater(board, IgnoredPressText(*cell, at.x(), at.y()));
            }
        return false;
    }

    bool Released(QObject* watched, QMouseEvent* event) {
        if (event->button() != Qt::LeftButton) return false;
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

QAccessibleInterface* SudokuFactory(const QString&, QObject* object) {
    if (!object || !object->isWidgetType()) return nullptr;
    if (auto* cell = dynamic_cast<TSudokuCell*>(object)) return new TCellAccessible(cell);
    if (auto* board = dynamic_cast<TSudokuPuzzle*>(object)) return new TBoardAccessible(board);
    // A filler: screen readers speak its name alone.
    if (auto* line = dynamic_cast<TStatusLine*>(object))
        return new QAccessibleWidget(line, QAccessible::Client);
    if (auto* button = qobject_cast<QPushButton*>(object))
        if (BoardIn(button->window())) return new TButtonAccessible(button);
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
                                 cell->Selected(), cell->FixedNum()});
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
        // The bridge tells AT-SPI of a cell's selection through these.
        if (changed.selected) {
            QAccessibleEvent event(cell, selected ? QAccessible::SelectionAdd
                                                  : QAccessible::SelectionRemove);
            Announce(event);
        }
        auto* board = dynamic_cast<TSudokuPuzzle*>(cell->parentWidget());
        if (board && (changed.selected || selected) &&
            std::find(boards.begin(), boards.end(), board) == boards.end())
            boards.push_back(board);
    }
    for (TSudokuPuzzle* board : boards) {
        if (gSummaryFollows) break;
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
