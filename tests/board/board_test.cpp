// SPDX-License-Identifier: GPL-3.0-or-later

// The board control: layout, selection and highlight, digit entry, the mode
// table, new game, give up, check, colours and a whole game through presses.
#include "board_test_support.h"

#include <QBackingStore>
#include <QImage>
#include <QPainter>
#include <functional>
#include <vector>

namespace {

int IndexOf(int row, int col) {
    return 9 * (row - 1) + col;
}

// The 21 cells of the selected cell's row, column and box.
std::set<int> HighlightSet(int index) {
    std::set<int> set;
    if (index < 1 || index > 81) return set;
    const int row = (index - 1) / 9 + 1, col = (index - 1) % 9 + 1;
    const int top = 3 * ((row - 1) / 3) + 1, left = 3 * ((col - 1) / 3) + 1;
    for (int k = 1; k <= 9; ++k) {
        set.insert(IndexOf(row, k));
        set.insert(IndexOf(k, col));
    }
    for (int r = top; r < top + 3; ++r)
        for (int c = left; c < left + 3; ++c)
            set.insert(IndexOf(r, c));
    return set;
}

class BoardTest : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(host.Show()); }

    TSudokuCell* At(int index) const {
        return board->Cell((index - 1) / 9 + 1, (index - 1) % 9 + 1);
    }
    void Click(int index, Qt::MouseButton button = Qt::LeftButton, QPoint at = kBelowMarks) {
        QTest::mouseClick(At(index), button, {}, at);
    }
    // The first cell in row-major order that is (or is not) a given.
    int FirstCell(bool given, int after = 0) const {
        for (int i = after + 1; i <= 81; ++i)
            if (At(i)->FixedNum() == given) return i;
        return 0;
    }
    // Flags and pixels of all 81 cells show the selection of index (0: none).
    ::testing::AssertionResult SelectionShown(int index) const {
        const std::set<int> lit = HighlightSet(index);
        for (int i = 1; i <= 81; ++i) {
            const TSudokuCell* cell = At(i);
            const bool selected = i == index, hilight = lit.count(i) == 1;
            if (cell->Selected() != selected || cell->Hilight() != hilight)
                return ::testing::AssertionFailure() << "cell " << i << " flags";
            const TColor bg = selected  ? cell->BgColorC()
                              : hilight ? cell->BgColorB()
                                        : cell->BgColorA();
            if (cell->Bitmap().Pixel(1, 30) != bg)
                return ::testing::AssertionFailure()
                       << "cell " << i << " background " << Hex(cell->Bitmap().Pixel(1, 30));
        }
        return ::testing::AssertionSuccess();
    }

    // The board as the window system shows it. Offscreen, the window's
    // backing store is its screen: what was last painted and flushed there,
    // in device pixels. (The platform's own window grab covers the window's
    // logical size only, a quarter of it on a 2x screen.)
    QImage ShownBoard() {
        QPaintDevice* device = host.window.backingStore()->paintDevice();
        if (!device || device->devType() != QInternal::Image) return {};
        const QImage& window = *static_cast<QImage*>(device);
        const qreal r = host.window.devicePixelRatioF();
        const int at = DeviceStart(board->Left(), r), size = DeviceStart(538, r);
        return window.copy(at, at, size, size).convertToFormat(QImage::Format_RGB32);
    }
    // The shown board against the expected picture, naming the first pixel that differs.
    ::testing::AssertionResult ShownAsDrawn() {
        const QImage shown = ShownBoard(), expected = ExpectedBoard();
        if (shown.size() != expected.size())
            return ::testing::AssertionFailure()
                   << "shown " << shown.width() << "x" << shown.height() << ", expected "
                   << expected.width() << "x" << expected.height();
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x)
                if (shown.pixel(x, y) != expected.pixel(x, y))
                    return ::testing::AssertionFailure()
                           << "device pixel (" << x << ", " << y << ") shows "
                           << Hex(QColorToColor(shown.pixelColor(x, y))) << ", expected "
                           << Hex(QColorToColor(expected.pixelColor(x, y)));
        return ::testing::AssertionSuccess();
    }
    // The board as its state draws it: the line colour, and each cell's
    // image where the cell starts on the device.
    QImage ExpectedBoard() const {
        const qreal r = host.window.devicePixelRatioF();
        QImage picture(DeviceStart(538, r), DeviceStart(538, r), QImage::Format_RGB32);
        picture.fill(ColorToQColor(board->FgColor()));
        QPainter painter(&picture);
        const int origin = DeviceStart(board->Left(), r);
        for (int i = 1; i <= 81; ++i) {
            QImage image = At(i)->Bitmap().Image();
            image.setDevicePixelRatio(1);
            painter.drawImage(QPoint(DeviceStart(board->Left() + At(i)->Left(), r) - origin,
                                     DeviceStart(board->Top() + At(i)->Top(), r) - origin),
                              image);
        }
        return picture;
    }

    TBoardHost host;
    TSudokuPuzzle* board = host.board;
};

} // namespace

TEST_F(BoardTest, CreatesAndPlacesItsCells) {
    EXPECT_EQ(board->Mode(), smNone);
    EXPECT_EQ(board->SelectedIndex(), 0);
    EXPECT_EQ(Hex(board->BgColor()), Hex(clWhite));
    EXPECT_EQ(Hex(board->FgColor()), Hex(clGray));
    const int x[10] = {0, 4, 62, 120, 182, 240, 298, 360, 418, 476};
    std::set<TSudokuCell*> distinct;
    for (int row = 1; row <= 9; ++row) {
        for (int col = 1; col <= 9; ++col) {
            TSudokuCell* cell = board->Cell(row, col);
            ASSERT_NE(cell, nullptr);
            distinct.insert(cell);
            EXPECT_EQ(cell->Left(), x[col]);
            EXPECT_EQ(cell->Top(), x[row]);
            EXPECT_EQ(cell->Width(), 58);
            EXPECT_EQ(cell->Tag(), IndexOf(row, col));
            EXPECT_EQ(cell->Parent(), board);
            EXPECT_EQ(cell->Owner(), board);
            EXPECT_EQ(board->Solution()[row - 1][col - 1], 0);
            EXPECT_TRUE(CellImageIs(*cell, CellLook{}));
        }
    }
    EXPECT_EQ(distinct.size(), 81u);
    EXPECT_EQ(board->Cell(0, 1), nullptr);
    EXPECT_EQ(board->Cell(1, 10), nullptr);
}

TEST_F(BoardTest, HoldsItsSize) {
    const QSize asked[] = {{100, 40}, {900, 900}, {538, 10}};
    for (QSize size : asked) {
        board->SetWidth(size.width());
        board->SetHeight(size.height());
        EXPECT_EQ(board->Width(), 538);
        EXPECT_EQ(board->Height(), 538);
    }
}

TEST_F(BoardTest, PaintsTheLineColourBetweenCellsAtBothScales) {
    for (TColor fg : {clGray, TColor(0x3366CC)}) {
        board->SetFgColor(fg);
        const QImage shown = board->grab().toImage();
        const qreal r = shown.devicePixelRatio();
        auto at = [&](QPoint p) { return QColorToColor(shown.pixelColor(p * r)); };
        const QPoint strips[] = {{0, 0},     {2, 300},   {179, 100}, {181, 100},
                                 {300, 359}, {535, 535}, {537, 10}};
        for (QPoint p : strips)
            EXPECT_EQ(Hex(at(p)), Hex(fg)) << p.x() << ", " << p.y();
        // Inside a cell: its frame and background.
        EXPECT_EQ(Hex(at({4, 30})), Hex(fg));
        EXPECT_EQ(Hex(at({5, 50})), Hex(clWhite));
    }
}

TEST_F(BoardTest, NothingButMarksBeforeTheFirstGame) {
    Click(41);
    Click(41, Qt::RightButton);
    board->EnterNumber(5);
    EXPECT_EQ(board->SelectedIndex(), 0);
    EXPECT_TRUE(SelectionShown(0));
    EXPECT_EQ(At(41)->NumValue(), 0);
    EXPECT_FALSE(board->CheckBoard()) << "an empty board repeats 0";
    board->GiveUp();
    EXPECT_EQ(board->Mode(), smNone);
    for (int i = 1; i <= 81; ++i)
        EXPECT_EQ(At(i)->NumValue(), 0);
    Click(41, Qt::LeftButton, QPoint(39, 7)); // mark 3
    EXPECT_TRUE(At(41)->Mark(3));
}

TEST_F(BoardTest, LeftPressSelectsAndHighlightsMovesClearOld) {
    board->NewGame(40);
    const int first = FirstCell(false);
    Click(first);
    EXPECT_EQ(board->SelectedIndex(), first);
    EXPECT_TRUE(SelectionShown(first));
    // Across the board, then into the same box, row and column: overlaps stay lit.
    int last = first;
    for (int target = 81; target >= 1; target -= 13) {
        if (At(target)->FixedNum()) continue;
        Click(target);
        EXPECT_EQ(board->SelectedIndex(), target);
        EXPECT_TRUE(SelectionShown(target));
        last = target;
    }
    // A press in a mark box never reaches the board.
    const int other = FirstCell(false, last);
    if (other != 0) {
        Click(other, Qt::LeftButton, QPoint(5, 5));
        EXPECT_EQ(board->SelectedIndex(), last);
    }
    // Nor does a press on the board's own surface.
    QTest::mouseClick(board, Qt::LeftButton, {}, QPoint(180, 300));
    EXPECT_EQ(board->SelectedIndex(), last);
    EXPECT_TRUE(SelectionShown(last));
}

TEST_F(BoardTest, GivensKeepTheSelectionOtherButtonsClearIt) {
    board->NewGame(40);
    const int given = FirstCell(true);
    const int empty = FirstCell(false);
    ASSERT_NE(given, 0);
    struct Case {
        int cell;
        Qt::MouseButton button;
        QPoint at;
        bool cleared;
    };
    const Case cases[] = {
        {given, Qt::LeftButton, kBelowMarks, false}, {given, Qt::LeftButton, {5, 5}, false},
        {given, Qt::RightButton, {5, 5}, true},      {given, Qt::MiddleButton, kBelowMarks, true},
        {empty, Qt::RightButton, kBelowMarks, true}, {empty, Qt::MiddleButton, {12, 12}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "cell " << c.cell << " button " << c.button);
        Click(empty);
        Click(c.cell, c.button, c.at);
        EXPECT_EQ(board->SelectedIndex(), c.cleared ? 0 : empty);
        EXPECT_TRUE(SelectionShown(c.cleared ? 0 : empty));
        board->EnterNumber(7);
        EXPECT_EQ(At(empty)->NumValue(), c.cleared ? 0 : 7);
        board->EnterNumber(0);
    }
}

TEST_F(BoardTest, EnterNumberFillsTheSelectedCellAndZeroEmptiesIt) {
    board->NewGame(40);
    const int cell = FirstCell(false);
    Click(cell, Qt::LeftButton, QPoint(50, 20)); // mark 9 while still empty
    Click(cell);
    const std::pair<int, int> typed[] = {{5, 5}, {9, 9}, {1, 1}, {10, 0}, {-1, 0}, {4, 4}};
    for (auto [digit, shown] : typed) {
        board->EnterNumber(digit);
        EXPECT_EQ(At(cell)->NumValue(), shown) << digit;
    }
    EXPECT_TRUE(CellImageIs(*At(cell), CellLook{.bg = At(cell)->BgColorC(), .digit = 4}));
    board->EnterNumber(0);
    EXPECT_TRUE(CellImageIs(*At(cell), CellLook{.bg = At(cell)->BgColorC(), .marks = {9}}));
    EXPECT_EQ(board->Mode(), smPlay);
}

TEST_F(BoardTest, ModeTable) {
    struct Step {
        const char* what;
        std::function<void()> run;
        TSudokuMode mode;
    };
    const std::vector<Step> steps = {
        {"give up before any game", [&] { board->GiveUp(); }, smNone},
        {"new game", [&] { board->NewGame(60); }, smPlay},
        {"new game during a game", [&] { board->NewGame(80); }, smPlay},
        {"check board", [&] { board->CheckBoard(); }, smPlay},
        {"give up", [&] { board->GiveUp(); }, smNone},
        {"give up again", [&] { board->GiveUp(); }, smNone},
        {"colours", [&] { board->SetBgColor(0x00FFFF); }, smNone},
        {"new game after giving up", [&] { board->NewGame(40); }, smPlay},
    };
    for (const Step& s : steps) {
        s.run();
        EXPECT_EQ(board->Mode(), s.mode) << s.what;
    }
}

// The givens are scripted so that the marked cell stays empty in the next
// game (it must show no marks) and the old selection becomes a given there,
// then an open cell in the game after.
TEST_F(BoardTest, NewGameDuringAGameLeavesNothingOfTheOldGameNotEvenTheSelection) {
    const int marked = IndexOf(1, 1), selected = IndexOf(1, 2);
    TScriptedGivens& script = ScriptGivens(*board, {{9, 9}, {5, 5}});
    board->NewGame(40);
    ASSERT_FALSE(At(marked)->FixedNum() || At(selected)->FixedNum());
    Click(marked, Qt::LeftButton, QPoint(17, 7)); // mark 1
    ASSERT_TRUE(At(marked)->Mark(1));
    Click(marked);
    board->EnterNumber(3);
    for (int i = FirstCell(false, marked); i != 0 && i < marked + 20; i = FirstCell(false, i)) {
        Click(i);
        board->EnterNumber(i % 9 + 1);
    }
    Click(selected);

    script.GivensNext({{1, 2}, {9, 1}});
    board->NewGame(60);
    EXPECT_EQ(board->Mode(), smPlay);
    EXPECT_EQ(board->SelectedIndex(), 0) << "the index outlived the game";
    EXPECT_TRUE(engine::CheckBoard(board->Solution()));
    ASSERT_TRUE(At(selected)->FixedNum());
    ASSERT_FALSE(At(marked)->FixedNum());
    int givens[10] = {};
    for (int i = 1; i <= 81; ++i) {
        const TSudokuCell* c = At(i);
        const int row = (i - 1) / 9 + 1, col = (i - 1) % 9 + 1;
        EXPECT_FALSE(c->Selected() || c->Hilight()) << i;
        for (int k = 0; k <= 9; ++k)
            EXPECT_FALSE(c->Mark(k)) << i;
        if (c->FixedNum()) {
            ++givens[engine::BoxOfIndex(i)];
            EXPECT_EQ(c->NumValue(), board->Solution()[row - 1][col - 1]);
            EXPECT_TRUE(CellImageIs(
                *c, CellLook{.digit = c->NumValue(), .digitColor = c->NumValueColorB()}));
        } else {
            EXPECT_EQ(c->NumValue(), 0) << i;
            EXPECT_TRUE(CellImageIs(*c, CellLook{})) << "cell " << i;
        }
    }
    for (int b = 1; b <= 9; ++b)
        EXPECT_LE(givens[b], 7) << "box " << b;

    // No cell is shown selected, so a digit typed before a press lands nowhere,
    // also when the old selection is an open cell of the new game.
    script.GivensNext({{9, 9}});
    board->NewGame(80);
    ASSERT_FALSE(At(selected)->FixedNum());
    board->EnterNumber(6);
    for (int i = 1; i <= 81; ++i)
        EXPECT_EQ(At(i)->NumValue(),
                  At(i)->FixedNum() ? board->Solution()[(i - 1) / 9][(i - 1) % 9] : 0)
            << "cell " << i;
    EXPECT_TRUE(SelectionShown(0));
    Click(selected);
    board->EnterNumber(6);
    EXPECT_EQ(At(selected)->NumValue(), 6);
}

TEST_F(BoardTest, GiveUpShowsTheSolutionAndFreezesTheBoard) {
    // Givens in the top-left box only: the last cells must be revealed too.
    ScriptGivens(*board, {{1, 1}, {2, 2}, {3, 3}});
    board->NewGame(40);
    ASSERT_FALSE(At(81)->FixedNum() || At(80)->FixedNum());
    const int cell = FirstCell(false);
    Click(cell);
    const int row = (cell - 1) / 9, col = (cell - 1) % 9;
    const int wrong = board->Solution()[row][col] % 9 + 1;
    board->EnterNumber(wrong);
    EXPECT_FALSE(board->CheckBoard());

    board->GiveUp();
    EXPECT_EQ(board->Mode(), smNone);
    EXPECT_TRUE(board->CheckBoard());
    EXPECT_EQ(board->SelectedIndex(), cell);
    EXPECT_TRUE(SelectionShown(cell)) << "the look stays";
    const std::set<int> lit = HighlightSet(cell);
    for (int i = 1; i <= 81; ++i) {
        const TSudokuCell* c = At(i);
        EXPECT_EQ(c->NumValue(), board->Solution()[(i - 1) / 9][(i - 1) % 9]);
        CellLook look{.bg = i == cell      ? c->BgColorC()
                            : lit.count(i) ? c->BgColorB()
                                           : c->BgColorA(),
                      .digit = c->NumValue(),
                      .digitColor = c->FixedNum() ? c->NumValueColorB() : c->NumValueColorA()};
        EXPECT_TRUE(CellImageIs(*c, look)) << "cell " << i;
    }

    // Frozen: presses that reach the board and digits do nothing; marks still toggle, hidden.
    const int other = FirstCell(false, cell);
    ASSERT_NE(other, 0);
    Click(other);
    Click(cell, Qt::RightButton);
    board->EnterNumber(0);
    EXPECT_EQ(board->SelectedIndex(), cell);
    EXPECT_NE(At(cell)->NumValue(), 0);
    const QImage before = At(other)->Bitmap().Image().copy();
    Click(other, Qt::LeftButton, QPoint(39, 7));
    EXPECT_TRUE(At(other)->Mark(3));
    EXPECT_EQ(At(other)->Bitmap().Image(), before);
}

TEST_F(BoardTest, CellsRepaintAtOnceAndAlone) {
    board->NewGame(40);
    QCoreApplication::processEvents();
    PaintCounter counter;
    counter.Watch(board);
    for (int i = 1; i <= 81; ++i)
        counter.Watch(At(i));
    const int cell = FirstCell(false);
    Click(cell);
    const std::set<int> lit = HighlightSet(cell);
    for (int i = 1; i <= 81; ++i)
        EXPECT_EQ(counter.Of(At(i)) > 0, lit.count(i) == 1) << "cell " << i;
    EXPECT_EQ(counter.Of(board), 0) << "the board's surface was repainted under a cell";
}

// Operations that change many cells paint them all at once, each changed cell
// once and nothing else, and the screen shows the new state as soon as the
// operation returns; the next turn of the event loop changes nothing.
TEST_F(BoardTest, TheScreenShowsEachOperationWhenItReturnsAtBothScales) {
    ScriptGivens(*board, {{1, 1}, {5, 5}, {9, 9}});
    PaintCounter counter;
    counter.Watch(board);
    for (int i = 1; i <= 81; ++i)
        counter.Watch(At(i));
    const int a = IndexOf(2, 3), b = IndexOf(8, 7);
    struct Step {
        const char* what;
        std::function<void()> run;
        std::set<int> painted; // empty: all 81 cells
    };
    auto with = [](std::set<int> set, int more) {
        set.insert(more);
        return set;
    };
    std::set<int> both = HighlightSet(a);
    both.merge(HighlightSet(b));
    const std::set<int> givens = {IndexOf(1, 1), IndexOf(5, 5), IndexOf(9, 9)};
    std::set<int> open;
    for (int i = 1; i <= 81; ++i)
        if (givens.count(i) == 0) open.insert(i);
    // The pressed cell redraws too, whatever the board does with the press.
    const Step steps[] = {
        {"new game", [&] { board->NewGame(40); }, {}},
        {"select", [&] { Click(a); }, HighlightSet(a)},
        {"digit", [&] { board->EnterNumber(7); }, {a}},
        {"mark", [&] { Click(b, Qt::LeftButton, QPoint(17, 7)); }, {b}},
        {"move", [&] { Click(b); }, both},
        {"clear selection", [&] { Click(a, Qt::RightButton); }, with(HighlightSet(b), a)},
        {"new game again", [&] { board->NewGame(80); }, {}},
        {"give up", [&] { board->GiveUp(); }, open},
    };
    for (const Step& s : steps) {
        QCoreApplication::processEvents();
        counter.Reset();
        s.run();
        ASSERT_TRUE(ShownAsDrawn()) << s.what << ": when it returns";
        QCoreApplication::processEvents();
        ASSERT_TRUE(ShownAsDrawn()) << s.what << ": after the events";
        EXPECT_EQ(counter.Of(board), 0) << s.what;
        for (int i = 1; i <= 81; ++i) {
            const bool changed = s.painted.empty() || s.painted.count(i) == 1;
            EXPECT_EQ(counter.Of(At(i)), changed ? 1 : 0) << s.what << ": cell " << i;
        }
    }
}

namespace {

// A press on mark box k (1..9), which toggles that mark.
void PressMark(TSudokuCell& cell, int k) {
    const TRect& box = cell.MarkRect(k);
    QTest::mouseClick(&cell, Qt::LeftButton, {}, QPoint(box.Left + 4, box.Top + 4));
}

// The image a cell of no board, which draws every image itself, shows in the
// state of this cell: every property copied.
QImage DrawnAlone(const TSudokuCell& cell) {
    TSudokuCell alone(nullptr);
    alone.SetBgColorA(cell.BgColorA());
    alone.SetBgColorB(cell.BgColorB());
    alone.SetBgColorC(cell.BgColorC());
    alone.SetFgColor(cell.FgColor());
    alone.SetMarkBgColor(cell.MarkBgColor());
    alone.SetMarkFgColor(cell.MarkFgColor());
    alone.SetMarkNumColor(cell.MarkNumColor());
    alone.SetNumValueColorA(cell.NumValueColorA());
    alone.SetNumValueColorB(cell.NumValueColorB());
    for (int k = 1; k <= 9; ++k)
        if (cell.Mark(k)) PressMark(alone, k);
    alone.SetFixedNum(cell.FixedNum());
    alone.SetNumValue(cell.NumValue());
    alone.SetSelected(cell.Selected());
    alone.SetHilight(cell.Hilight());
    return alone.Bitmap().Image();
}

// The names of the fields in which two looks differ, and of all fields in
// every. Each field is bound by name, so a field added to the look does not
// compile here until it is compared too, and then the test below asks for a
// case that changes it.
std::set<std::string> FieldsThatDiffer(const TCellLook& a, const TCellLook& b,
                                       std::set<std::string>* every = nullptr) {
    const auto& [ratio, background, frame, digit, digitColor, boxes, marks, markBackground,
                 markFrame, markDigit] = a;
    std::set<std::string> differ;
    auto note = [&](const char* name, auto x, auto y) {
        if (every) every->insert(name);
        if (x != y) differ.insert(name);
    };
    note("ratio", ratio, b.ratio);
    note("background", background, b.background);
    note("frame", frame, b.frame);
    note("digit", digit, b.digit);
    note("digitColor", digitColor, b.digitColor);
    note("boxes", boxes, b.boxes);
    note("marks", marks, b.marks);
    note("markBackground", markBackground, b.markBackground);
    note("markFrame", markFrame, b.markFrame);
    note("markDigit", markDigit, b.markDigit);
    return differ;
}

} // namespace

// A board's cells take most images from the looks the board has drawn
// before. Each must equal what a cell of no board shows in the same state.
TEST_F(BoardTest, ImagesTakenFromDrawnLooksEqualTheirDrawingAtBothScales) {
    auto drawnAlike = [&](const char* what) {
        for (int i = 1; i <= 81; ++i)
            if (DrawnAlone(*At(i)) != At(i)->Bitmap().Image())
                return ::testing::AssertionFailure() << what << ": cell " << i;
        return ::testing::AssertionSuccess();
    };
    board->NewGame(40);
    ASSERT_TRUE(drawnAlike("new game"));
    // Marks in several combinations, digits, a selection and its highlight.
    int marked = 0;
    for (int i = FirstCell(false); i != 0 && marked < 12; i = FirstCell(false, i), ++marked)
        for (int k = 1; k <= 9; ++k)
            if ((i + k) % (marked % 4 + 2) == 0) {
                const TRect& box = At(i)->MarkRect(k);
                Click(i, Qt::LeftButton, QPoint(box.Left + 4, box.Top + 4));
            }
    const int entered = FirstCell(false);
    Click(entered);
    board->EnterNumber(5);
    Click(FirstCell(false, 40));
    ASSERT_TRUE(drawnAlike("marks, a digit and a selection"));
    board->GiveUp();
    ASSERT_TRUE(drawnAlike("give up"));
    board->SetBgColor(0xCCFFEE);
    ASSERT_TRUE(drawnAlike("another background"));
}

// Each property of a cell that shows, changed on a cell of a board that has
// drawn its looks already: it changes the look and the image, and the image
// is still what a cell of no board draws. A property the look left out would
// leave the look, and so the image kept for it, as it was. The cases together
// change every field of the look but the pixel ratio, which follows the
// screen (the TwoScreens test).
TEST_F(BoardTest, EveryPropertyThatShowsChangesTheLookAndTheImageAtBothScales) {
    using TSet = void (*)(TSudokuCell&);
    const struct {
        const char* field;
        TSet before; // the state in which the property shows
        TSet change;
    } cases[] = {
        {"background", [](TSudokuCell&) {}, [](TSudokuCell& c) { c.SetBgColorA(0xCCFFEE); }},
        {"background", [](TSudokuCell& c) { c.SetHilight(true); },
         [](TSudokuCell& c) { c.SetBgColorB(0xCCFFEE); }},
        {"background", [](TSudokuCell& c) { c.SetSelected(true); },
         [](TSudokuCell& c) { c.SetBgColorC(0xCCFFEE); }},
        {"background", [](TSudokuCell&) {}, [](TSudokuCell& c) { c.SetHilight(true); }},
        {"background", [](TSudokuCell& c) { c.SetHilight(true); },
         [](TSudokuCell& c) { c.SetSelected(true); }},
        {"frame", [](TSudokuCell&) {}, [](TSudokuCell& c) { c.SetFgColor(0x224466); }},
        {"digit", [](TSudokuCell& c) { c.SetNumValue(3); },
         [](TSudokuCell& c) { c.SetNumValue(4); }},
        {"digit", [](TSudokuCell&) {}, [](TSudokuCell& c) { c.SetNumValue(4); }},
        {"digitColor", [](TSudokuCell& c) { c.SetNumValue(3); },
         [](TSudokuCell& c) { c.SetNumValueColorA(0x00AA00); }},
        {"digitColor",
         [](TSudokuCell& c) {
             c.SetFixedNum(true);
             c.SetNumValue(3);
         },
         [](TSudokuCell& c) { c.SetNumValueColorB(0x00AA00); }},
        {"digitColor", [](TSudokuCell& c) { c.SetNumValue(3); },
         [](TSudokuCell& c) { c.SetFixedNum(true); }},
        {"boxes", [](TSudokuCell&) {}, [](TSudokuCell& c) { c.SetFixedNum(true); }},
        {"marks", [](TSudokuCell&) {}, [](TSudokuCell& c) { PressMark(c, 5); }},
        {"markBackground", [](TSudokuCell&) {}, [](TSudokuCell& c) { c.SetMarkBgColor(0xCCFFEE); }},
        {"markFrame", [](TSudokuCell&) {}, [](TSudokuCell& c) { c.SetMarkFgColor(0x224466); }},
        {"markDigit", [](TSudokuCell& c) { PressMark(c, 2); },
         [](TSudokuCell& c) { c.SetMarkNumColor(0x00AA00); }},
    };
    board->NewGame(40);
    std::set<std::string> changed;
    int cell = 0;
    for (const auto& test : cases) {
        SCOPED_TRACE(test.field);
        cell = FirstCell(false, cell);
        ASSERT_NE(cell, 0) << "too few empty cells";
        TSudokuCell& c = *At(cell);
        test.before(c);
        const TCellLook look = c.Look();
        const QImage image = c.Bitmap().Image();
        test.change(c);
        EXPECT_EQ(FieldsThatDiffer(look, c.Look()).count(test.field), 1u)
            << "the look did not change";
        changed.insert(test.field);
        EXPECT_NE(c.Bitmap().Image(), image) << "the image did not change";
        EXPECT_EQ(c.Bitmap().Image(), DrawnAlone(c)) << "not the cell's drawing";
    }
    std::set<std::string> every;
    FieldsThatDiffer({}, {}, &every);
    every.erase("ratio");
    for (const std::string& field : every)
        EXPECT_EQ(changed.count(field), 1u) << "no case for " << field;
}

TEST_F(BoardTest, ColourSettersRecolourOnlyOnChange) {
    PaintCounter counter;
    counter.Watch(board);
    for (int i = 1; i <= 81; ++i)
        counter.Watch(At(i));
    board->SetBgColor(clWhite);
    board->SetFgColor(clGray);
    EXPECT_EQ(counter.Total(), 0) << "an unchanged colour repainted";

    board->NewGame(40);
    const TColor bg = 0xCCFFEE, fg = 0x224466;
    board->SetBgColor(bg);
    EXPECT_GT(counter.Of(board), 0);
    for (int i = 1; i <= 81; ++i) {
        EXPECT_EQ(Hex(At(i)->BgColorA()), Hex(bg));
        EXPECT_EQ(Hex(At(i)->Bitmap().Pixel(1, 30)), Hex(bg));
    }
    EXPECT_EQ(Hex(QColorToColor(board->grab().toImage().pixelColor(2, 2))), Hex(clGray))
        << "the background colour is not the board's fill";
    board->SetFgColor(fg);
    for (int i = 1; i <= 81; ++i) {
        EXPECT_EQ(Hex(At(i)->FgColor()), Hex(fg));
        EXPECT_EQ(Hex(At(i)->Bitmap().Pixel(0, 0)), Hex(fg));
        EXPECT_EQ(Hex(At(i)->Bitmap().Pixel(57, 30)), Hex(fg));
    }
    EXPECT_EQ(Hex(QColorToColor(board->grab().toImage().pixelColor(2, 2))), Hex(fg));
}

TEST_F(BoardTest, AWholeGameThroughPressesAndDigits) {
    board->NewGame(80);
    int filled = 0;
    for (int i = FirstCell(false); i != 0; i = FirstCell(false, i)) {
        Click(i, Qt::LeftButton, QPoint(28, 7)); // a pencil mark first
        Click(i);
        ASSERT_EQ(board->SelectedIndex(), i);
        board->EnterNumber(board->Solution()[(i - 1) / 9][(i - 1) % 9]);
        ++filled;
    }
    EXPECT_GT(filled, 0);
    EXPECT_TRUE(board->CheckBoard());
    EXPECT_EQ(board->Mode(), smPlay);
    // Swap two different digits: the rule check fails.
    const int a = FirstCell(false);
    int b = FirstCell(false, a);
    while (b != 0 && At(b)->NumValue() == At(a)->NumValue())
        b = FirstCell(false, b);
    ASSERT_NE(b, 0);
    const int da = At(a)->NumValue(), db = At(b)->NumValue();
    Click(a);
    board->EnterNumber(db);
    Click(b);
    board->EnterNumber(da);
    EXPECT_FALSE(board->CheckBoard());
    board->GiveUp();
    EXPECT_TRUE(board->CheckBoard());
    EXPECT_EQ(board->Mode(), smNone);
}
