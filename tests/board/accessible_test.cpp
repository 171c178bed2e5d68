// SPDX-License-Identifier: GPL-3.0-or-later
// The board as assistive technology reads it through Qt's interfaces: the
// table and its cells, their texts and states, the press action and the
// events a change sends.
#include "SudokuAccessible.h"
#include "board_test_support.h"

#include <QAccessible>
#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <algorithm>
#include <functional>

namespace {

struct Seen {
    QAccessible::Event type;
    QObject* object;
    QAccessible::State changed{};
    QString removed{};
    QString inserted{};
    // One of the game's lines, as a screen reader takes it when the event
    // comes: an announcement's text, or the name of a notification shown or
    // of the object that reports the focus (the layer reports it for lines
    // alone).
    QString line{};
};

// Record is handed over as a plain function and can capture nothing, so it finds the running
// test's vector through this pointer. It is null outside SetUp and TearDown, and events are then
// dropped.
std::vector<Seen>* gSeen = nullptr;

void Record(QAccessibleEvent* event) {
    if (!gSeen) return;
    Seen seen{event->type(), event->object()};
    if (event->type() == QAccessible::StateChanged)
        seen.changed = static_cast<QAccessibleStateChangeEvent*>(event)->changedStates();
    if (event->type() == QAccessible::TextUpdated) {
        auto* update = static_cast<QAccessibleTextUpdateEvent*>(event);
        seen.removed = update->textRemoved();
        seen.inserted = update->textInserted();
    }
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
    if (event->type() == QAccessible::Announcement)
        seen.line = static_cast<QAccessibleAnnouncementEvent*>(event)->message();
#endif
    if (event->type() == QAccessible::ObjectShow || event->type() == QAccessible::Focus) {
        QAccessibleInterface* a = event->accessibleInterface();
        if (a && (event->type() == QAccessible::Focus || a->role() == QAccessible::Notification))
            seen.line = a->text(QAccessible::Name);
    }
    gSeen->push_back(seen);
}

class AccessibleTest : public ::testing::Test {
  protected:
    // As the game's window does before it makes its board.
    static void SetUpTestSuite() { InstallSudokuAccessibility(); }

    // Recording starts last, so showing the window and placing the focus leave nothing in the
    // list. Setting the pointer is not enough by itself: a test that wants events must also pass
    // Record to SetAnnouncementSink.
    void SetUp() override {
        // Something in the window that takes the focus, as the level choice does.
        focus = new QRadioButton(QStringLiteral("1"), &host.window);
        // The board covers x from 4 to 542 in a window 560 wide, so at 545 the button lies beside
        // the cells and takes none of their clicks.
        focus->move(545, 10);
        ASSERT_TRUE(host.Show());
        focus->setFocus();
        QCoreApplication::processEvents();
        gSeen = &seen;
    }
    // Both links are cut before the members are destroyed. The vector is declared after the host
    // and so dies first; an event sent while the board is being destroyed would otherwise be
    // written into a dead vector.
    void TearDown() override {
        SetAnnouncementSink(nullptr);
        gSeen = nullptr;
    }

    // Qt caches one interface per object and owns it, so these pointers can be compared for
    // identity and must not be deleted by a test.
    QAccessibleInterface* Board() const { return QAccessible::queryAccessibleInterface(board); }
    QAccessibleInterface* At(int row, int col) const {
        return QAccessible::queryAccessibleInterface(board->Cell(row, col));
    }
    // Events about one cell, in order.
    std::vector<Seen> About(QObject* object) const {
        std::vector<Seen> out;
        for (const Seen& s : seen)
            if (s.object == object) out.push_back(s);
        return out;
    }

    // The host has to stay declared before the board pointer, whose initializer reads it.
    TBoardHost host;
    QRadioButton* focus = nullptr;
    TSudokuPuzzle* board = host.board;
    std::vector<Seen> seen;
};

TEST_F(AccessibleTest, TheBoardIsANineByNineTableOfNamedCells) {
    QAccessibleInterface* table = Board();
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->role(), QAccessible::Table);
    EXPECT_EQ(table->text(QAccessible::Name), QStringLiteral("กระดานซูโดกุ"));
    ASSERT_NE(table->tableInterface(), nullptr);
    EXPECT_EQ(table->tableInterface()->rowCount(), 9);
    EXPECT_EQ(table->tableInterface()->columnCount(), 9);
    ASSERT_EQ(table->childCount(), 81);
    for (int row = 1; row <= 9; ++row) {
        for (int col = 1; col <= 9; ++col) {
            // Children run row by row from 0, while Cell counts rows and columns from 1: Cell(2,
            // 3) is child 9 * 1 + 3 - 1 = 11, and table position (1, 2).
            QAccessibleInterface* cell = table->child(9 * (row - 1) + col - 1);
            ASSERT_NE(cell, nullptr);
            // Compares pointers, not contents: going by child number and going by table position
            // must lead to the same interface object.
            EXPECT_EQ(cell, table->tableInterface()->cellAt(row - 1, col - 1));
            EXPECT_EQ(cell->object(), board->Cell(row, col));
            EXPECT_EQ(cell->role(), QAccessible::Cell);
            EXPECT_EQ(cell->text(QAccessible::Name),
                      QStringLiteral("แถว %1 หลัก %2").arg(row).arg(col));
            EXPECT_EQ(cell->parent(), table);
            EXPECT_EQ(table->indexOfChild(cell), 9 * (row - 1) + col - 1);
            QAccessibleTableCellInterface* tc = cell->tableCellInterface();
            ASSERT_NE(tc, nullptr);
            EXPECT_EQ(tc->rowIndex(), row - 1);
            EXPECT_EQ(tc->columnIndex(), col - 1);
            EXPECT_EQ(tc->table(), table);
            EXPECT_EQ(cell->rect().size(), QSize(58, 58));
            EXPECT_FALSE(cell->state().focusable);
        }
    }
    // The cell under a point of the screen is the one drawn there.
    const QPoint centre = board->Cell(5, 7)->mapToGlobal(QPoint(29, 29));
    // childAt takes screen coordinates, which is why the point, the middle of a 58 pixel cell, was
    // mapped to global first.
    EXPECT_EQ(table->childAt(centre.x(), centre.y()), At(5, 7));
}

TEST_F(AccessibleTest, ValueDescriptionAndStatesFollowTheCell) {
    board->NewGame(40);
    int givens = 0;
    for (int row = 1; row <= 9; ++row) {
        for (int col = 1; col <= 9; ++col) {
            TSudokuCell* cell = board->Cell(row, col);
            QAccessibleInterface* a = At(row, col);
            if (cell->FixedNum()) {
                ++givens;
                EXPECT_EQ(a->text(QAccessible::Value), QString::number(cell->NumValue()));
                EXPECT_EQ(a->text(QAccessible::Description), QStringLiteral("ตัวเลขโจทย์"));
                EXPECT_TRUE(a->state().readOnly);
            } else {
                EXPECT_EQ(a->text(QAccessible::Value), QStringLiteral("ว่าง"));
                EXPECT_EQ(a->text(QAccessible::Description), QString());
                EXPECT_FALSE(a->state().readOnly);
            }
            // With an end of -1 the text interface has to give its whole text, which must agree
            // with the value for digits and for the empty word alike.
            EXPECT_EQ(a->textInterface()->text(0, -1), a->text(QAccessible::Value));
        }
    }
    // Without a single given the loop would have passed with its first branch untested.
    EXPECT_GT(givens, 0);

    // An empty cell: marks, then a digit over them, then empty again.
    TSudokuCell* cell = nullptr;
    // Turns a running number from 1 to 81 into a row and column: 12 gives row 11 / 9 + 1 = 2 and
    // column 11 % 9 + 1 = 3. The search stops at the first cell that is not a given.
    for (int i = 1; i <= 81 && !cell; ++i)
        if (!board->Cell((i - 1) / 9 + 1, (i - 1) % 9 + 1)->FixedNum())
            cell = board->Cell((i - 1) / 9 + 1, (i - 1) % 9 + 1);
    ASSERT_NE(cell, nullptr);
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(cell);
    // The marks are set out of order to show that the description sorts them. The integer division
    // picks the row of mark boxes: 1 and 3 give y = 6, while 9 gives 6 + 12 = 18.
    for (int k : {9, 1, 3})
        QTest::mouseClick(cell, Qt::LeftButton, {},
                          QPoint(cell->MarkRect(k).Left + 4, 6 + 12 * (k / 5)));
    EXPECT_EQ(a->text(QAccessible::Description), QStringLiteral("โน้ต 1 3 9"));
    // EnterNumber writes to the selected cell, so the press has to come first.
    a->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    board->EnterNumber(8);
    EXPECT_EQ(a->text(QAccessible::Value), QStringLiteral("8"));
    EXPECT_EQ(a->textInterface()->characterCount(), 1);
    EXPECT_EQ(a->text(QAccessible::Description), QStringLiteral("ตัวเลขที่กรอก"));
    EXPECT_TRUE(a->state().selected);
    // Zero takes the digit away but not the marks beneath it, so the description returns to the
    // same notes.
    board->EnterNumber(0);
    EXPECT_EQ(a->text(QAccessible::Value), QStringLiteral("ว่าง"));
    EXPECT_EQ(a->text(QAccessible::Description), QStringLiteral("โน้ต 1 3 9"));
}

TEST_F(AccessibleTest, PressIsALeftPressBelowTheMarksAndLeavesTheFocus) {
    board->NewGame(40);
    std::vector<TSudokuCell*> open, given;
    for (int row = 1; row <= 9; ++row)
        for (int col = 1; col <= 9; ++col)
            (board->Cell(row, col)->FixedNum() ? given : open).push_back(board->Cell(row, col));
    // Two open cells are needed: the second serves to clear the selection and later to receive it,
    // which could not be told apart on one cell.
    ASSERT_GE(open.size(), 2u);
    ASSERT_FALSE(given.empty());
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(open[0]);
    ASSERT_NE(a->actionInterface(), nullptr);
    // Qt's standard press, which screen readers look for, named in Thai.
    const QString press = QAccessibleActionInterface::pressAction();
    EXPECT_EQ(a->actionInterface()->actionNames(), QStringList{press});
    EXPECT_EQ(a->actionInterface()->localizedActionName(press), QStringLiteral("กด"));
    EXPECT_FALSE(a->actionInterface()->localizedActionDescription(press).isEmpty());

    // The same as a left press below the marks: every cell's image and the
    // selection, against the mouse from the same state.
    auto images = [&] {
        std::vector<QImage> all;
        for (int row = 1; row <= 9; ++row)
            for (int col = 1; col <= 9; ++col)
                all.push_back(board->Cell(row, col)->Bitmap().Image());
        return all;
    };
    a->actionInterface()->doAction(press);
    EXPECT_EQ(board->SelectedIndex(), open[0]->Tag());
    EXPECT_TRUE(a->state().selected);
    const std::vector<QImage> pressed = images();
    // A right press clears the selection, so the mouse press that follows starts with nothing
    // selected, just as the accessible press did.
    QTest::mouseClick(open[1], Qt::RightButton, {}, kBelowMarks);
    EXPECT_EQ(board->SelectedIndex(), 0);
    QTest::mouseClick(open[0], Qt::LeftButton, {}, kBelowMarks);
    EXPECT_EQ(board->SelectedIndex(), open[0]->Tag());
    EXPECT_TRUE(images() == pressed);

    // A given keeps the selection where it is; the focus never moves.
    QAccessible::queryAccessibleInterface(given[0])->actionInterface()->doAction(press);
    EXPECT_EQ(board->SelectedIndex(), open[0]->Tag());
    QAccessible::queryAccessibleInterface(open[1])->actionInterface()->doAction(press);
    EXPECT_EQ(board->SelectedIndex(), open[1]->Tag());
    EXPECT_EQ(Board()->tableInterface()->selectedCellCount(), 1);
    EXPECT_EQ(Board()->tableInterface()->selectedCells().value(0),
              QAccessible::queryAccessibleInterface(open[1]));
    EXPECT_EQ(QApplication::focusWidget(), focus);
    // Any other name does nothing.
    QAccessible::queryAccessibleInterface(open[0])->actionInterface()->doAction(
        QStringLiteral("กด"));
    EXPECT_EQ(board->SelectedIndex(), open[1]->Tag());
}

TEST_F(AccessibleTest, ChangesAreAnnouncedOnceAndOnlyWhenTheyHappen) {
    SetAnnouncementSink(Record);
    TSudokuCell* cell = board->Cell(2, 3);
    // Shares row 2 with the cell under test, so the last step can show that a digit in a neighbour
    // sends no event about this cell.
    TSudokuCell* peer = board->Cell(2, 8);

    struct Step {
        const char* what;
        std::function<void()> act;
        std::vector<QAccessible::Event> expected; // for cell, in order
    };
    // The order matters, since the steps share one cell and build on each other. The digit 6 and
    // the marks 3 and 1 set here are still in place when the contents of the events are checked
    // after the loop.
    const std::vector<Step> steps = {
        {"mark 3",
         [&] { QTest::mouseClick(cell, Qt::RightButton, {}, QPoint(38, 6)); },
         {QAccessible::DescriptionChanged}},
        {"a digit",
         [&] { cell->SetNumValue(6); },
         {QAccessible::TextUpdated, QAccessible::DescriptionChanged}},
        {"the same digit", [&] { cell->SetNumValue(6); }, {}},
        {"another digit and back",
         [&] {
             // Both changes fall before one flush. Going from 6 to 2 and back to 6 leaves nothing
             // different from what was last announced, so no event is due.
             cell->SetNumValue(2);
             cell->SetNumValue(6);
         },
         {}},
        {"a mark behind the digit",
         [&] { QTest::mouseClick(cell, Qt::LeftButton, {}, QPoint(16, 6)); },
         {}},
        {"selected",
         [&] { cell->SetSelected(true); },
         {QAccessible::StateChanged, QAccessible::SelectionAdd}},
        {"highlighted", [&] { cell->SetHilight(true); }, {}},
        {"a colour", [&] { cell->SetBgColorA(0x00FF00); }, {}},
        {"given",
         [&] { cell->SetFixedNum(true); },
         {QAccessible::DescriptionChanged, QAccessible::StateChanged}},
        {"unselected",
         [&] { cell->SetSelected(false); },
         {QAccessible::StateChanged, QAccessible::SelectionRemove}},
        {"a peer's digit", [&] { peer->SetNumValue(2); }, {}},
    };
    for (const Step& step : steps) {
        seen.clear();
        step.act();
        // Sends the pending changes now instead of waiting for the event loop, so that what was
        // recorded belongs to this step alone.
        FlushCellAnnouncements();
        std::vector<QAccessible::Event> got;
        for (const Seen& s : About(cell))
            got.push_back(s.type);
        EXPECT_EQ(got, step.expected) << step.what;
    }

    // What the events carry.
    seen.clear();
    // Two setters run before any announcement, and their effects are merged: one text event, one
    // description event and one state event, not a set for each call.
    cell->SetFixedNum(false);
    cell->SetNumValue(0);
    EXPECT_TRUE(seen.empty()) << "announced before the event loop came round";
    QCoreApplication::processEvents();
    const std::vector<Seen> events = About(cell);
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].type, QAccessible::TextUpdated);
    EXPECT_EQ(events[0].removed, QStringLiteral("6"));
    EXPECT_EQ(events[0].inserted, QStringLiteral("ว่าง"));
    EXPECT_EQ(events[1].type, QAccessible::DescriptionChanged);
    EXPECT_EQ(events[2].type, QAccessible::StateChanged);
    // These flags tell which states changed, not their new values. The cell has just stopped being
    // read-only, and the flag is true for that reason.
    EXPECT_TRUE(events[2].changed.readOnly);
    EXPECT_FALSE(events[2].changed.selected);
    EXPECT_EQ(QAccessible::queryAccessibleInterface(cell)->text(QAccessible::Description),
              QStringLiteral("โน้ต 1 3"));
}

// What a screen reader is told to say, in order: one line a step. A cell's
// line moves no focus (a focus that moves ends the screen reader's flat
// review, which would then start again away from the board at every step);
// a whole board's summary does, so that review starts again at the top.
TEST_F(AccessibleTest, TheScreenReaderIsToldEachStepAsOneLine) {
    SetAnnouncementSink(Record);
    bool moved = false; // whether the lines since the last call moved the focus
    auto spoken = [&] {
        QStringList lines;
        moved = false;
        for (const Seen& s : seen) {
            moved = moved || s.type == QAccessible::Focus;
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
            // Orca drops an announcement close behind another unless it
            // comes from a window.
            if (s.type == QAccessible::Announcement) {
                EXPECT_EQ(s.object, &host.window);
            }
#endif
            if (!s.line.isEmpty()) lines << s.line;
        }
        seen.clear();
        return lines;
    };
    board->NewGame(40);
    AnnounceToScreenReader(board, NewGameSummary(3, *board));
    // A whole board's values go unannounced (clients read texts afresh);
    // what clients cache, descriptions and states, is announced.
    auto count = [&](QAccessible::Event type) {
        return std::count_if(seen.begin(), seen.end(),
                             [&](const Seen& e) { return e.type == type; });
    };
    EXPECT_EQ(count(QAccessible::TextUpdated), 0);
    EXPECT_GT(count(QAccessible::DescriptionChanged), 0);
    EXPECT_GT(count(QAccessible::StateChanged), 0);
    int givens = 0;
    for (int i = 0; i < 81; ++i)
        givens += board->Cell(i / 9 + 1, i % 9 + 1)->FixedNum() ? 1 : 0;
    EXPECT_EQ(spoken(), QStringList{QStringLiteral("เกมใหม่ ระดับ 3, ตัวเลขโจทย์ %1 ช่อง").arg(givens)});
    EXPECT_TRUE(moved);

    TSudokuCell* open = nullptr;
    for (int i = 0; i < 81 && !open; ++i)
        if (!board->Cell(i / 9 + 1, i % 9 + 1)->FixedNum())
            open = board->Cell(i / 9 + 1, i % 9 + 1);
    ASSERT_NE(open, nullptr);
    const QString name = CellAccessibleName(*open);
    QAccessible::queryAccessibleInterface(open)->actionInterface()->doAction(
        QAccessibleActionInterface::pressAction());
    FlushCellAnnouncements();
    EXPECT_EQ(spoken(), QStringList{name + QStringLiteral(", ว่าง")});
    EXPECT_FALSE(moved) << "a cell's line moved the screen reader's focus";
    board->EnterNumber(7);
    FlushCellAnnouncements();
    EXPECT_EQ(count(QAccessible::TextUpdated), 1);
    EXPECT_EQ(spoken(), QStringList{name + QStringLiteral(", 7, ตัวเลขที่กรอก")});
    EXPECT_FALSE(moved) << "a digit's line moved the screen reader's focus";
    // Each step its line, the same cell's too. A notification is read by its
    // name when the screen reader gets to it: one that may still be waiting is
    // not renamed.
    const QObject* last = nullptr;
    QSet<const QObject*> objects;
    for (int digit : {1, 2, 3, 4}) {
        board->EnterNumber(digit);
        FlushCellAnnouncements();
        for (const Seen& s : seen)
            if (s.type == QAccessible::ObjectShow && !s.line.isEmpty()) {
                EXPECT_NE(s.object, last) << "the same notification twice in a row";
                last = s.object;
                objects.insert(s.object);
                // Nothing a sighted player sees, nothing the mouse or keyboard reach.
                auto* line = qobject_cast<QWidget*>(s.object);
                ASSERT_NE(line, nullptr);
                EXPECT_FALSE(line->isVisible());
                EXPECT_EQ(line->focusPolicy(), Qt::NoFocus);
            }
        EXPECT_EQ(spoken(), QStringList{name + QStringLiteral(", %1, ตัวเลขที่กรอก").arg(digit)});
        EXPECT_FALSE(moved);
    }
#if QT_VERSION < QT_VERSION_CHECK(6, 8, 0)
    EXPECT_EQ(objects.size(), 3);
#else
    EXPECT_TRUE(objects.isEmpty()) << "announcements, not notifications";
#endif
    EXPECT_EQ(QApplication::focusWidget(), focus);

    // A cleared selection: the board.
    QTest::mouseClick(open, Qt::RightButton, {}, kBelowMarks);
    FlushCellAnnouncements();
    EXPECT_EQ(spoken(), QStringList{QStringLiteral("กระดานซูโดกุ")});
    EXPECT_FALSE(moved);
    // Give up speaks the summary alone, not the cells' lines first.
    QTest::mouseClick(open, Qt::LeftButton, {}, kBelowMarks);
    FlushCellAnnouncements();
    seen.clear();
    board->EnterNumber(0);
    board->GiveUp();
    AnnounceToScreenReader(board, GiveUpSummary());
    EXPECT_EQ(spoken(), QStringList{GiveUpSummary()});
    EXPECT_TRUE(moved);
}

// Review builds its lines from the characters' places on the screen: a
// digit where it is drawn, the word for an empty cell across the cell.
TEST_F(AccessibleTest, CharactersHaveTheirPlaceOnTheScreen) {
    board->NewGame(40);
    for (int i = 0; i < 81; ++i) {
        TSudokuCell* cell = board->Cell(i / 9 + 1, i % 9 + 1);
        QAccessibleTextInterface* text =
            QAccessible::queryAccessibleInterface(cell)->textInterface();
        // The cell's area in screen coordinates, the same system that the character rectangles and
        // offsetAtPoint use.
        const QRect area(cell->mapToGlobal(QPoint(0, 0)), cell->size());
        QRect all;
        for (int k = 0; k < text->characterCount(); ++k) {
            const QRect r = text->characterRect(k);
            EXPECT_FALSE(r.isEmpty()) << i << " " << k;
            EXPECT_TRUE(area.contains(r)) << i << " " << k;
            // Looking up the middle of a character's rectangle has to lead back to that character.
            // This keeps neighbours in the empty word from covering each other's centres.
            EXPECT_EQ(text->offsetAtPoint(r.center()), k);
            all |= r;
        }
        if (cell->NumValue() == 0) {
            // The characters of the empty word together must span at least 58 - 3 = 55 pixels,
            // leaving a little room for the cell's edges.
            EXPECT_GE(all.width(), area.width() - 3);
        }
        // Fails too if the text had no characters, since the united rectangle would then still be
        // empty.
        EXPECT_TRUE(all.contains(area.center()));
        // The offset just past the last character is a valid question with no character behind it,
        // and the answer has to be an empty rectangle.
        EXPECT_TRUE(text->characterRect(text->characterCount()).isEmpty());
    }
}

// A digit's place on the screen is the one its drawn face gives it: every
// digit's ink lies within it, and the nine together fill its width but for
// the face's side bearings. A face drawn larger or smaller than the one the
// layer measures moves the ink out of the place or leaves it loose.
TEST_F(AccessibleTest, ADigitsPlaceFitsItsDrawnInk) {
    TSudokuCell* cell = board->Cell(4, 6);
    QAccessibleTextInterface* text = QAccessible::queryAccessibleInterface(cell)->textInterface();
    const QPoint origin = cell->mapToGlobal(QPoint(0, 0));
    QRect place, inkOfAll;
    for (int digit = 1; digit <= 9; ++digit) {
        cell->SetNumValue(digit);
        const QImage image = cell->Bitmap().Image();
        const qreal ratio = image.devicePixelRatio();
        const QColor bg = image.pixelColor(image.width() / 2, 2);
        // Ink: pixels at least half way from the background to the digit's colour.
        QRect ink;
        for (int y = 2; y < image.height() - 2; ++y)
            for (int x = 2; x < image.width() - 2; ++x) {
                const QColor p = image.pixelColor(x, y);
                if (std::abs(p.red() - bg.red()) + std::abs(p.green() - bg.green()) +
                        std::abs(p.blue() - bg.blue()) >
                    255)
                    ink |= QRect(QPoint(int(x / ratio), int(y / ratio)), QSize(1, 1));
            }
        ASSERT_FALSE(ink.isEmpty()) << digit;
        const QRect r = text->characterRect(0).translated(-origin);
        EXPECT_TRUE(r.contains(ink)) << digit << ": ink " << ink.x() << "," << ink.y() << " "
                                     << ink.width() << "x" << ink.height() << " outside " << r.x()
                                     << "," << r.y() << " " << r.width() << "x" << r.height();
        // The ink's height is most of the line's: a digit is nearly as tall
        // as the face's ascent.
        EXPECT_GT(2 * ink.height(), r.height()) << digit;
        if (digit > 1) {
            EXPECT_EQ(r, place) << "digits share one width";
        }
        place = r;
        inkOfAll |= ink;
    }
    EXPECT_LE(place.width() - inkOfAll.width(), 1)
        << "ink " << inkOfAll.width() << " wide in a place " << place.width() << " wide";
}

} // namespace

// What a screen reader hears of the game's own lines, in order, since the
// last call.
class ScreenReaderTest : public AccessibleTest {
  protected:
    void SetUp() override {
        AccessibleTest::SetUp();
        SetAnnouncementSink(Record);
    }
    QStringList Heard() {
        QCoreApplication::processEvents();
        FlushCellAnnouncements();
        QStringList lines;
        for (const Seen& s : seen)
            if (!s.line.isEmpty()) lines << s.line;
        seen.clear();
        return lines;
    }
    // A left click as the window system gives it: pressed at stamp, released
    // hold milliseconds later.
    static void Click(QWidget* w, QPoint at, qulonglong stamp, qulonglong hold = 0) {
        const QPointF scene(w->mapTo(w->window(), at));
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(at), scene, QPointF(w->mapToGlobal(at)),
                          Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        press.setTimestamp(stamp);
        QApplication::sendEvent(w, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(at), scene,
                            QPointF(w->mapToGlobal(at)), Qt::LeftButton, Qt::NoButton,
                            Qt::NoModifier);
        release.setTimestamp(stamp + hold);
        QApplication::sendEvent(w, &release);
    }
    static void Act(QObject* object) {
        QAccessible::queryAccessibleInterface(object)->actionInterface()->doAction(
            QAccessibleActionInterface::pressAction());
    }
    TSudokuCell* FirstCell(bool given) const {
        for (int i = 0; i < 81; ++i)
            if (board->Cell(i / 9 + 1, i % 9 + 1)->FixedNum() == given)
                return board->Cell(i / 9 + 1, i % 9 + 1);
        return nullptr;
    }
    std::vector<QImage> Images() const {
        std::vector<QImage> all;
        for (int i = 0; i < 81; ++i)
            all.push_back(board->Cell(i / 9 + 1, i % 9 + 1)->Bitmap().Image());
        return all;
    }
};

// Orca, when it judges its click failed, clicks the control again at once
// and then presses it through its action: one gesture, one act. A program's
// click after a pause, and a person's clicks however quick, each act.
TEST_F(ScreenReaderTest, AScreenReadersRepeatedClickAndPressActOnce) {
    auto* button = new QPushButton(QStringLiteral("เล่นใหม่"), &host.window);
    button->setGeometry(560, 10, 100, 30);
    button->show();
    int clicks = 0;
    QObject::connect(button, &QPushButton::clicked, [&] { ++clicks; });
    ASSERT_EQ(QAccessible::queryAccessibleInterface(button)->text(QAccessible::Name),
              QStringLiteral("เล่นใหม่"));
    struct Case {
        const char* what;
        std::vector<std::pair<qulonglong, qulonglong>> clicks; // stamp, hold
        bool press;                                            // then the action
        int acts;
    };
    const Case cases[] = {
        {"a program's click, again at once, then the action", {{1000, 0}, {1001, 0}}, true, 1},
        {"a program's click, again within the gesture", {{3000, 0}, {3200, 1}}, false, 1},
        {"a program's clicks 300 ms apart", {{5000, 0}, {5300, 0}}, false, 2},
        {"a person's quick clicks", {{7000, 40}, {7045, 40}, {7090, 40}}, false, 3},
        {"a person's click, then the action", {{9000, 50}}, true, 2},
    };
    for (const Case& c : cases) {
        clicks = 0;
        for (auto [stamp, hold] : c.clicks)
            Click(button, QPoint(50, 15), stamp, hold);
        if (c.press) Act(button);
        EXPECT_EQ(clicks, c.acts) << c.what;
        // A person's click elsewhere: the next case is a gesture of its own.
        Click(&host.window, QPoint(552, 300), 0, 50);
    }

    // A mark box: Orca's repeated click would toggle the mark back off.
    board->NewGame(40);
    TSudokuCell* cell = FirstCell(false);
    ASSERT_NE(cell, nullptr);
    const TRect box = cell->MarkRect(3);
    const QPoint at(box.Left + box.Width() / 2, box.Top + box.Height() / 2);
    Click(cell, at, 20000);
    Click(cell, at, 20001);
    EXPECT_TRUE(cell->Mark(3));
    Click(cell, at, 20400);
    EXPECT_FALSE(cell->Mark(3)) << "a later click is a new gesture";
    // A cell's press after the program's click is the same gesture.
    Click(cell, kBelowMarks, 30000);
    ASSERT_EQ(board->SelectedIndex(), cell->Tag());
    QTest::mouseClick(cell, Qt::RightButton, {}, kBelowMarks);
    ASSERT_EQ(board->SelectedIndex(), 0);
    Act(cell);
    EXPECT_EQ(board->SelectedIndex(), 0) << "the fallback press of the same gesture acted";
}

// A modal box blocks the screen reader's actions in the window behind it,
// as it blocks the mouse there.
TEST_F(ScreenReaderTest, AModalBoxBlocksActionsBehindIt) {
    auto* button = new QPushButton(QStringLiteral("ตรวจกระดาน"), &host.window);
    button->show();
    int clicks = 0;
    QObject::connect(button, &QPushButton::clicked, [&] { ++clicks; });
    board->NewGame(40);
    TSudokuCell* cell = FirstCell(false);
    QDialog box;
    box.setWindowModality(Qt::ApplicationModal);
    box.show();
    QCoreApplication::processEvents();
    ASSERT_EQ(QApplication::activeModalWidget(), &box);
    // A level's radio button toggles, as Qt's own does.
    auto* level = new QRadioButton(QStringLiteral("2"), &host.window);
    level->show();
    QAccessibleInterface* radio = QAccessible::queryAccessibleInterface(level);
    ASSERT_EQ(radio->role(), QAccessible::RadioButton);
    ASSERT_EQ(radio->actionInterface()->actionNames(),
              QStringList{QAccessibleActionInterface::toggleAction()});
    auto toggle = [&] {
        radio->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    };
    Act(button);
    Act(cell);
    toggle();
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(board->SelectedIndex(), 0);
    EXPECT_FALSE(level->isChecked());
    box.hide();
    QCoreApplication::processEvents();
    Act(button);
    Act(cell);
    toggle();
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(board->SelectedIndex(), cell->Tag());
    EXPECT_TRUE(level->isChecked());
    EXPECT_TRUE(radio->state().checkable && radio->state().checked);
}

TEST_F(ScreenReaderTest, TheWindowsActivationNamesTheBoardAndTheGame) {
    host.window.setWindowTitle(QStringLiteral("Orvo Sudoku 1.0t"));
    auto activate = [&] {
        QEvent event(QEvent::WindowActivate);
        QApplication::sendEvent(&host.window, &event);
        return Heard();
    };
    EXPECT_EQ(activate(), QStringList{QStringLiteral(
                              "Orvo Sudoku 1.0t, กระดานซูโดกุ 9 × 9, ยังไม่มีเกม กดปุ่มเล่นใหม่เพื่อเริ่มเกม")});
    board->NewGame(40);
    Heard();
    EXPECT_EQ(activate(),
              QStringList{QStringLiteral("Orvo Sudoku 1.0t, กระดานซูโดกุ 9 × 9, มีเกมกำลังเล่นอยู่")});
    board->GiveUp();
    Heard();
    EXPECT_EQ(activate().value(0).endsWith(QStringLiteral("ยังไม่มีเกม กดปุ่มเล่นใหม่เพื่อเริ่มเกม")), true);
}

// What the game ignores gets a line for the screen reader alone; what it acts
// on gets none of these.
TEST_F(ScreenReaderTest, IgnoredInputIsExplainedAndNothingChanges) {
    const QString none = QStringLiteral("ยังไม่ได้เลือกช่อง");
    const QString noGame = QStringLiteral("ไม่มีเกมที่กำลังเล่น กดปุ่มเล่นใหม่เพื่อเริ่มเกม");
    auto type = [&](const QString& digit) {
        QKeyEvent key(QEvent::KeyPress, Qt::Key_0 + digit.toInt(), Qt::NoModifier, digit);
        QApplication::sendEvent(QApplication::focusWidget(), &key);
    };
    board->NewGame(40);
    Heard();
    TSudokuCell* given = FirstCell(true);
    TSudokuCell* open = FirstCell(false);
    TSudokuCell* other = nullptr; // an open cell the test has not clicked
    for (int i = 80; i >= 0 && !other; --i)
        if (!board->Cell(i / 9 + 1, i % 9 + 1)->FixedNum())
            other = board->Cell(i / 9 + 1, i % 9 + 1);
    ASSERT_TRUE(given && open && other != open);
    const QString givenLine = CellAccessibleName(*given) + QStringLiteral(", ตัวเลขโจทย์ ") +
                              QString::number(given->NumValue());
    struct Step {
        const char* what;
        std::function<void()> act;
        QStringList heard;
        bool changes; // on the screen
    };
    const std::vector<Step> steps = {
        {"a digit, nothing selected", [&] { type(QStringLiteral("5")); }, {none}, false},
        // The actions first: after the test's own clicks, which a program
        // makes, they would be the same gesture.
        {"a given's press action", [&] { Act(given); }, {givenLine}, false},
        {"a press on a given",
         [&] { QTest::mouseClick(given, Qt::LeftButton, {}, kBelowMarks); },
         {givenLine},
         false},
        {"a given's mark area",
         [&] { QTest::mouseClick(given, Qt::LeftButton, {}, QPoint(20, 6)); },
         {givenLine},
         false},
        {"a press on an open cell",
         [&] { QTest::mouseClick(open, Qt::LeftButton, {}, kBelowMarks); },
         {CellAccessibleName(*open) + QStringLiteral(", ว่าง")},
         true},
        {"a digit into it", [&] { type(QStringLiteral("0")); }, {}, false},
        {"Give up", [&] { board->GiveUp(); }, {}, true},
        {"a press action after Give up", [&] { Act(other); }, {noGame}, false},
        {"a press after Give up",
         [&] { QTest::mouseClick(open, Qt::LeftButton, {}, kBelowMarks); },
         {noGame},
         false},
        {"a digit after Give up", [&] { type(QStringLiteral("3")); }, {noGame}, false},
    };
    for (const Step& step : steps) {
        const std::vector<QImage> before = Images();
        step.act();
        const QStringList heard = Heard();
        if (std::string(step.what) != "Give up") {
            EXPECT_EQ(heard, step.heard) << step.what;
        }
        EXPECT_EQ(Images() != before, step.changes) << step.what;
    }
}

// The selected empty cell offers its mark boxes to a screen reader as
// buttons where the boxes are drawn; pressing one is a click in the box, and
// each change is spoken. Other cells offer none.
TEST_F(ScreenReaderTest, MarkBoxesAreButtonsOfTheSelectedEmptyCell) {
    board->NewGame(40);
    TSudokuCell* cell = FirstCell(false);
    TSudokuCell* given = FirstCell(true);
    TSudokuCell* other = nullptr;
    for (int i = 80; i >= 0 && !other; --i)
        if (!board->Cell(i / 9 + 1, i % 9 + 1)->FixedNum())
            other = board->Cell(i / 9 + 1, i % 9 + 1);
    ASSERT_TRUE(cell && given && other && other != cell);
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(cell);
    EXPECT_EQ(a->childCount(), 0) << "before it is selected";
    Act(cell);
    Heard();
    ASSERT_EQ(a->childCount(), 10);
    const QString name = CellAccessibleName(*cell);
    for (int k = 0; k <= 9; ++k) {
        QAccessibleInterface* box = a->child(k);
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->parent(), a);
        EXPECT_EQ(a->indexOfChild(box), k);
        EXPECT_EQ(box->role(), QAccessible::Button);
        EXPECT_EQ(box->text(QAccessible::Name),
                  k == 0 ? QStringLiteral("ล้างโน้ต") : QStringLiteral("โน้ต %1").arg(k));
        const TRect& r = cell->MarkRect(k);
        EXPECT_EQ(box->rect(),
                  QRect(cell->mapToGlobal(QPoint(r.Left, r.Top)), QSize(r.Width(), r.Height())))
            << k;
        EXPECT_EQ(a->childAt(box->rect().center().x(), box->rect().center().y()), box);
    }
    auto press = [&](int k) {
        a->child(k)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    };

    // Each mark on and off through its button, spoken; the same pixels as the mouse's.
    for (int k = 1; k <= 9; ++k) {
        press(k);
        EXPECT_TRUE(cell->Mark(k));
        EXPECT_EQ(Heard(), QStringList{QStringLiteral("โน้ต %1 เปิด, ").arg(k) + name});
        press(k);
        EXPECT_FALSE(cell->Mark(k));
        EXPECT_EQ(Heard(), QStringList{QStringLiteral("โน้ต %1 ปิด, ").arg(k) + name});
    }
    // Clearing says so, even with one mark to clear.
    press(5);
    Heard();
    press(0);
    EXPECT_EQ(Heard(), QStringList{QStringLiteral("ล้างโน้ตแล้ว, ") + name});
    press(3);
    press(7);
    Heard();
    const QImage marked = cell->Bitmap().Image();
    press(0);
    EXPECT_FALSE(cell->Mark(3) || cell->Mark(7));
    EXPECT_EQ(Heard(), QStringList{QStringLiteral("ล้างโน้ตแล้ว, ") + name});
    QStringList heard;
    for (int k : {3, 7}) {
        const TRect& r = cell->MarkRect(k);
        QTest::mouseClick(cell, Qt::LeftButton, {},
                          QPoint(r.Left + r.Width() / 2, r.Top + r.Height() / 2));
        heard += Heard();
    }
    EXPECT_EQ(cell->Bitmap().Image(), marked) << "the buttons draw what the mouse draws";
    EXPECT_EQ(heard, (QStringList{QStringLiteral("โน้ต 3 เปิด, ") + name,
                                  QStringLiteral("โน้ต 7 เปิด, ") + name}));

    // Read on selection as before; gone once the cell holds a digit or
    // another is selected; a given and an unselected cell have none.
    Act(other);
    EXPECT_EQ(a->childCount(), 0);
    Heard();
    QTest::mouseClick(cell, Qt::LeftButton, {}, kBelowMarks);
    EXPECT_EQ(Heard(), QStringList{name + QStringLiteral(", ว่าง, โน้ต 3 7")});
    board->EnterNumber(5);
    EXPECT_EQ(a->childCount(), 0);
    EXPECT_EQ(QAccessible::queryAccessibleInterface(given)->childCount(), 0);
    EXPECT_EQ(QAccessible::queryAccessibleInterface(other)->childCount(), 0);
}
