// SPDX-License-Identifier: GPL-3.0-or-later

// The cell control: its image in each state, the setters, the mark clicks
// and the hand-over of other presses.
#include "board_test_support.h"

#include <QGuiApplication>
#include <QScreen>
#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace {

struct Fired {
    TObject* sender;
    TMouseButton button;
    TShiftState shift;
    int x, y;
};

// A free-standing cell that records what reaches its OnMouseDown.
class CellTest : public ::testing::Test {
  protected:
    void SetUp() override {
        cell.SetOnMouseDown([this](TObject* s, TMouseButton b, TShiftState sh, int x, int y) {
            fired.push_back({s, b, sh, x, y});
        });
    }
    void Press(QPoint at, Qt::MouseButton button = Qt::LeftButton) {
        QTest::mousePress(&cell, button, {}, at);
        QTest::mouseRelease(&cell, button, {}, at);
    }
    static QPoint InBox(int k) { return QPoint(2 + 11 * (k % 5) + 4, 2 + 12 * (k / 5) + 5); }
    qint64 ImageKey() const { return cell.Bitmap().Image().cacheKey(); }

    TSudokuCell cell{nullptr};
    std::vector<Fired> fired;
};

} // namespace

TEST_F(CellTest, NewCellDefaults) {
    EXPECT_EQ(cell.Width(), 58);
    EXPECT_EQ(cell.Height(), 58);
    EXPECT_EQ(cell.NumValue(), 0);
    EXPECT_FALSE(cell.Selected());
    EXPECT_FALSE(cell.Hilight());
    EXPECT_FALSE(cell.FixedNum());
    for (int k = 0; k <= 9; ++k)
        EXPECT_FALSE(cell.Mark(k));
    const TColor colors[] = {cell.BgColorA(),     cell.BgColorB(),       cell.BgColorC(),
                             cell.FgColor(),      cell.MarkBgColor(),    cell.MarkFgColor(),
                             cell.MarkNumColor(), cell.NumValueColorA(), cell.NumValueColorB()};
    const TColor defaults[] = {0xFFFFFF, 0xFFF6F6, 0xEFEFFF, 0x808080, 0xFFFFFF,
                               0xD0D0D0, 0x800000, 0xFF0000, 0x0000FF};
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(Hex(colors[i]), Hex(defaults[i])) << "colour " << i;
    EXPECT_TRUE(CellImageIs(cell, CellLook{}));
}

// What watches the cells from outside hears of every change a screen reader
// reads (digit, marks, selection, given flag) just before it is made, while
// the cell still shows the old state, and of nothing else.
TEST_F(CellTest, TellsItsHookBeforeEachChangeAScreenReaderReads) {
    struct State {
        const TSudokuCell* cell;
        int num;
        bool mark3, selected, fixed;
        bool operator==(const State&) const = default;
    };
    static std::vector<State>* heard = nullptr;
    std::vector<State> got;
    heard = &got;
    const auto previous = TSudokuCell::SetAboutToChangeHook([](TSudokuCell* c) {
        heard->push_back({c, c->NumValue(), c->Mark(3), c->Selected(), c->FixedNum()});
    });
    const struct {
        const char* what;
        std::function<void()> change;
        std::size_t calls;
    } steps[] = {
        {"digit", [&] { cell.SetNumValue(5); }, 1},
        {"the same digit", [&] { cell.SetNumValue(5); }, 0},
        {"mark 3 pressed", [&] { Press(InBox(3)); }, 1},
        {"marks cleared", [&] { cell.ClearMarks(); }, 1},
        {"selected", [&] { cell.SetSelected(true); }, 1},
        {"highlighted", [&] { cell.SetHilight(true); }, 0},
        {"background", [&] { cell.SetBgColorA(0x123456); }, 0},
        {"given", [&] { cell.SetFixedNum(true); }, 1},
        {"mark box of a given pressed", [&] { Press(InBox(3)); }, 0},
    };
    for (const auto& step : steps) {
        const State before{&cell, cell.NumValue(), cell.Mark(3), cell.Selected(), cell.FixedNum()};
        got.clear();
        step.change();
        EXPECT_EQ(got.size(), step.calls) << step.what;
        for (const State& state : got)
            EXPECT_TRUE(state == before) << step.what << ": the hook saw the new state";
    }
    TSudokuCell::SetAboutToChangeHook(previous);
    heard = nullptr;
}

TEST_F(CellTest, MarkBoxGeometry) {
    const TRect boxes[10] = {{2, 2, 12, 13},   {13, 2, 23, 13}, {24, 2, 34, 13},  {35, 2, 45, 13},
                             {46, 2, 56, 13},  {2, 14, 12, 25}, {13, 14, 23, 25}, {24, 14, 34, 25},
                             {35, 14, 45, 25}, {46, 14, 56, 25}};
    for (int k = 0; k <= 9; ++k)
        EXPECT_EQ(cell.MarkRect(k), boxes[k]) << "box " << k;
}

// The image for each row of the state table, with default and with custom colours.
TEST_F(CellTest, ImageByState) {
    struct State {
        int num;
        bool fixed, selected, hilight;
        std::set<int> marks;
    };
    const State states[] = {
        {0, false, false, false, {}},      {0, false, false, false, {1, 3, 5, 9}},
        {5, false, false, false, {}},      {5, true, false, false, {}},
        {0, true, false, false, {2}},      {0, false, true, false, {4}},
        {7, false, false, true, {7}},      {8, true, true, true, {}},
        {0, false, false, true, {1, 2, 3}}};
    for (bool custom : {false, true}) {
        TSudokuCell c(nullptr);
        if (custom) {
            c.SetBgColorA(0x101010);
            c.SetBgColorB(0x202020);
            c.SetBgColorC(0x303030);
            c.SetFgColor(0x404040);
            c.SetMarkBgColor(0x505050);
            c.SetMarkFgColor(0x606060);
            c.SetMarkNumColor(0x00A0F0);
            c.SetNumValueColorA(0x80F000);
            c.SetNumValueColorB(0x9000E0);
        }
        for (const State& s : states) {
            SCOPED_TRACE(testing::Message()
                         << "custom " << custom << " num " << s.num << " fixed " << s.fixed
                         << " selected " << s.selected << " hilight " << s.hilight);
            c.SetNumValue(0);
            c.SetFixedNum(false);
            for (int k = 1; k <= 9; ++k) // set the marks through their boxes
                if (c.Mark(k) != (s.marks.count(k) == 1)) {
                    QTest::mousePress(&c, Qt::LeftButton, {}, InBox(k));
                    QTest::mouseRelease(&c, Qt::LeftButton, {}, InBox(k));
                }
            c.SetNumValue(s.num);
            c.SetFixedNum(s.fixed);
            c.SetSelected(s.selected);
            c.SetHilight(s.hilight);
            CellLook look;
            look.bg = s.selected ? c.BgColorC() : (s.hilight ? c.BgColorB() : c.BgColorA());
            look.digit = s.num;
            look.digitColor = s.fixed ? c.NumValueColorB() : c.NumValueColorA();
            look.boxes = !s.fixed;
            look.marks = s.marks;
            EXPECT_TRUE(CellImageIs(c, look));
            c.SetSelected(false);
            c.SetHilight(false);
        }
    }
}

TEST_F(CellTest, SettersStoreAndRedrawOnlyOnChange) {
    struct Case {
        const char* name;
        std::function<void()> same, changed;
    };
    const std::vector<Case> cases = {
        {"NumValue", [&] { cell.SetNumValue(0); }, [&] { cell.SetNumValue(4); }},
        {"Selected", [&] { cell.SetSelected(false); }, [&] { cell.SetSelected(true); }},
        {"Hilight", [&] { cell.SetHilight(false); }, [&] { cell.SetHilight(true); }},
        {"FixedNum", [&] { cell.SetFixedNum(false); }, [&] { cell.SetFixedNum(true); }},
        {"BgColorA", [&] { cell.SetBgColorA(clWhite); }, [&] { cell.SetBgColorA(0x123456); }},
        {"FgColor", [&] { cell.SetFgColor(clGray); }, [&] { cell.SetFgColor(0x123456); }},
        {"MarkNumColor", [&] { cell.SetMarkNumColor(clNavy); },
         [&] { cell.SetMarkNumColor(0x123456); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cell.SetSelected(false);
        cell.SetHilight(false);
        cell.SetNumValue(0);
        cell.SetFixedNum(false);
        cell.SetBgColorA(clWhite);
        cell.SetFgColor(clGray);
        cell.SetMarkNumColor(clNavy);
        const qint64 before = ImageKey();
        c.same();
        EXPECT_EQ(ImageKey(), before) << "unchanged value drew";
        c.changed();
        EXPECT_NE(ImageKey(), before) << "changed value did not draw";
    }
    const std::pair<int, int> numbers[] = {{10, 0}, {-3, 0}, {9, 9}, {1, 1}, {0, 0}};
    for (auto [in, stored] : numbers) {
        cell.SetNumValue(in);
        EXPECT_EQ(cell.NumValue(), stored) << in;
    }
}

TEST_F(CellTest, HilightOfASelectedCellWaitsForDeselection) {
    cell.SetSelected(true);
    const qint64 key = ImageKey();
    cell.SetHilight(true);
    EXPECT_TRUE(cell.Hilight());
    EXPECT_EQ(ImageKey(), key);
    EXPECT_TRUE(CellImageIs(cell, CellLook{.bg = cell.BgColorC()}));
    cell.SetSelected(false);
    EXPECT_TRUE(CellImageIs(cell, CellLook{.bg = cell.BgColorB()}));
}

TEST_F(CellTest, MarkClicksToggleWithEveryButtonAndFireNothing) {
    for (Qt::MouseButton button : {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton}) {
        SCOPED_TRACE(int(button));
        Press(InBox(3), button);
        EXPECT_TRUE(cell.Mark(3));
        EXPECT_TRUE(CellImageIs(cell, CellLook{.marks = {3}}));
        Press(InBox(3), button);
        EXPECT_FALSE(cell.Mark(3));
        EXPECT_TRUE(CellImageIs(cell, CellLook{}));
    }
    // The box corners: (Left, Top) is in, (Right-1, Bottom-1) too.
    Press(QPoint(46, 14));
    Press(QPoint(55, 24));
    EXPECT_FALSE(cell.Mark(9));
    Press(QPoint(13, 2));
    EXPECT_TRUE(cell.Mark(1));
    EXPECT_TRUE(fired.empty());
}

TEST_F(CellTest, ClearAllBoxClearsEveryMarkAndAlwaysRedraws) {
    for (int k : {2, 4, 6, 8, 9})
        Press(InBox(k));
    Press(QPoint(11, 12)); // still box 0
    for (int k = 0; k <= 9; ++k)
        EXPECT_FALSE(cell.Mark(k)) << k;
    EXPECT_TRUE(CellImageIs(cell, CellLook{}));
    const qint64 key = ImageKey();
    Press(QPoint(5, 5));
    EXPECT_NE(ImageKey(), key);
    EXPECT_TRUE(fired.empty());
}

TEST_F(CellTest, PressesOutsideTheBoxesGoToOnMouseDownThenRedraw) {
    Press(InBox(6));
    const QPoint outside[] = {{12, 12}, {11, 13}, {56, 5}, {1, 1}, {30, 25}, {29, 42}, {57, 57}};
    for (Qt::MouseButton button : {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton}) {
        for (QPoint at : outside) {
            SCOPED_TRACE(testing::Message() << at.x() << ", " << at.y() << " button " << button);
            fired.clear();
            const qint64 key = ImageKey();
            Press(at, button);
            ASSERT_EQ(fired.size(), 1u);
            EXPECT_EQ(fired[0].sender, &cell);
            EXPECT_EQ(fired[0].x, at.x());
            EXPECT_EQ(fired[0].y, at.y());
            EXPECT_EQ(fired[0].button, button == Qt::LeftButton    ? mbLeft
                                       : button == Qt::RightButton ? mbRight
                                                                   : mbMiddle);
            EXPECT_NE(ImageKey(), key) << "not redrawn after the hand-over";
        }
    }
    for (int k = 0; k <= 9; ++k)
        EXPECT_EQ(cell.Mark(k), k == 6);
}

TEST_F(CellTest, GivenCellHandsOverEveryPress) {
    cell.SetFixedNum(true);
    for (int k = 0; k <= 9; ++k)
        Press(InBox(k));
    Press(kBelowMarks);
    EXPECT_EQ(fired.size(), 11u);
    for (int k = 0; k <= 9; ++k)
        EXPECT_FALSE(cell.Mark(k));
}

TEST_F(CellTest, MarksUnderAnEnteredDigitToggleHiddenAndShowLater) {
    cell.SetNumValue(7);
    const QImage before = cell.Bitmap().Image().copy();
    Press(InBox(5));
    EXPECT_TRUE(cell.Mark(5));
    EXPECT_TRUE(fired.empty());
    EXPECT_EQ(cell.Bitmap().Image(), before) << "a hidden mark changed a pixel";
    cell.SetNumValue(0);
    EXPECT_TRUE(CellImageIs(cell, CellLook{.marks = {5}}));
}

TEST_F(CellTest, GivenFlagHidesAndRestoresTheSameMarks) {
    Press(InBox(2));
    Press(InBox(8));
    cell.SetFixedNum(true);
    EXPECT_TRUE(CellImageIs(cell, CellLook{.boxes = false}));
    cell.SetFixedNum(false);
    EXPECT_TRUE(CellImageIs(cell, CellLook{.marks = {2, 8}}));
}

TEST_F(CellTest, ClearMarksAloneDrawsNothing) {
    Press(InBox(1));
    const qint64 key = ImageKey();
    cell.ClearMarks();
    EXPECT_FALSE(cell.Mark(1));
    EXPECT_EQ(ImageKey(), key);
    EXPECT_TRUE(CellImageIs(cell, CellLook{.marks = {1}}));
    cell.Render();
    EXPECT_TRUE(CellImageIs(cell, CellLook{}));
}

TEST_F(CellTest, KeepsItsSize) {
    cell.SetWidth(100);
    cell.SetHeight(40);
    EXPECT_EQ(cell.Width(), 58);
    EXPECT_EQ(cell.Height(), 58);
    cell.SetBounds(5, 6, 100, 40);
    EXPECT_EQ(cell.Left(), 5);
    EXPECT_EQ(cell.Width(), 58);
    EXPECT_EQ(cell.Height(), 58);
}

// On screen: a double click toggles twice, the repaint is immediate and
// painting copies the image.
class ShownCellTest : public ::testing::Test {
  protected:
    void SetUp() override {
        host.resize(120, 120);
        cell = new TSudokuCell(&host);
        cell->SetParent(&host);
        cell->SetLeft(30);
        cell->SetTop(20);
        counter.Watch(cell);
        ASSERT_TRUE(ShowExposed(host));
        counter.Reset();
    }
    QWidget host;
    TSudokuCell* cell = nullptr;
    PaintCounter counter;
};

TEST_F(ShownCellTest, DoubleClickOnABoxTogglesTwice) {
    std::vector<TShiftState> shifts;
    cell->SetOnMouseDown(
        [&](TObject*, TMouseButton, TShiftState s, int, int) { shifts.push_back(s); });
    const QPoint box3 = cell->mapTo(&host, QPoint(39, 7));
    QTest::mouseDClick(host.windowHandle(), Qt::LeftButton, {}, box3);
    EXPECT_FALSE(cell->Mark(3));
    QTest::mouseClick(host.windowHandle(), Qt::LeftButton, {}, box3, 600);
    EXPECT_TRUE(cell->Mark(3));
    EXPECT_TRUE(shifts.empty());
    // Outside the boxes both presses reach OnMouseDown, the second as a double.
    QTest::mouseDClick(host.windowHandle(), Qt::RightButton, {}, cell->mapTo(&host, kBelowMarks),
                       600);
    ASSERT_EQ(shifts.size(), 2u);
    EXPECT_FALSE(shifts[0].Contains(ssDouble));
    EXPECT_TRUE(shifts[1].Contains(ssDouble));
}

TEST_F(ShownCellTest, ChangesRepaintAtOnceAndPaintCopiesTheImage) {
    cell->SetNumValue(6);
    EXPECT_EQ(counter.Of(cell), 1) << "no immediate repaint";
    cell->SetNumValue(6);
    EXPECT_EQ(counter.Of(cell), 1);
    cell->SetSelected(true);
    cell->SetHilight(true); // stored, not drawn
    EXPECT_EQ(counter.Of(cell), 2);
    const QImage shown = cell->grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(shown, cell->Bitmap().Image());
}

// Run with QT_SCALE_FACTOR=2 (a separate CTest entry): the image has twice
// the pixels and the frame and boxes stay on whole pixels.
TEST(HiDpi, CellIsDrawnAtTheScreenRatio) {
    const qreal ratio = qGuiApp->devicePixelRatio();
    if (ratio == 1.0) GTEST_SKIP() << "needs a scaled screen";
    ASSERT_EQ(ratio, 2.0);
    QWidget host;
    host.resize(100, 100);
    auto* cell = new TSudokuCell(&host);
    cell->SetParent(&host);
    cell->SetNumValue(0);
    const TBitmap& bmp = cell->Bitmap();
    ASSERT_EQ(bmp.Image().width(), 116);
    ASSERT_EQ(bmp.Image().height(), 116);
    EXPECT_EQ(bmp.Width(), 58);
    for (int i : {0, 1, 114, 115}) {
        EXPECT_EQ(Hex(bmp.Pixel(i, 50)), Hex(clGray)) << i;
        EXPECT_EQ(Hex(bmp.Pixel(50, i)), Hex(clGray)) << i;
    }
    EXPECT_EQ(Hex(bmp.Pixel(2, 50)), Hex(clWhite));
    // Box 1 spans logical x 13..22: device 26..45, its frame two pixels wide.
    for (int x : {26, 27, 44, 45})
        EXPECT_EQ(Hex(bmp.Pixel(x, 16)), Hex(0xD0D0D0)) << x;
    EXPECT_EQ(Hex(bmp.Pixel(25, 16)), Hex(clWhite));
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    const QImage shown = cell->grab().toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(shown.size(), QSize(116, 116));
    EXPECT_EQ(shown, bmp.Image());
}

// Run on two screens scaled 1 and 2 (a separate CTest entry): a window moved to
// the other screen has its cells drawn again at that screen's ratio, and back.
// Qt 6.4 tells the widgets by a screen change alone; Qt 6.8 first sends a
// device-pixel-ratio change, then the screen change.
TEST(TwoScreens, CellIsDrawnAgainAtTheRatioOfTheScreenItMovesTo) {
    const QList<QScreen*> screens = QGuiApplication::screens();
    if (screens.size() < 2) GTEST_SKIP() << "needs two screens";
    ASSERT_EQ(screens[0]->devicePixelRatio(), 1.0);
    ASSERT_EQ(screens[1]->devicePixelRatio(), 2.0);
    QWidget host;
    host.resize(100, 100);
    auto* cell = new TSudokuCell(&host);
    cell->SetParent(&host);
    cell->SetNumValue(7);
    host.move(screens[0]->geometry().topLeft() + QPoint(20, 20));
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    for (int i : {1, 0, 1}) {
        SCOPED_TRACE(testing::Message() << "on screen " << i);
        const qreal ratio = screens[i]->devicePixelRatio();
        host.move(screens[i]->geometry().topLeft() + QPoint(20, 20));
        ASSERT_TRUE(QTest::qWaitFor([&] { return host.screen() == screens[i]; }));
        QCoreApplication::processEvents();
        EXPECT_EQ(cell->Look().ratio, ratio);
        const QImage& image = cell->Bitmap().Image();
        EXPECT_EQ(image.devicePixelRatio(), ratio);
        EXPECT_EQ(image.size(), QSize(58, 58) * ratio);
        const QImage shown = cell->grab().toImage().convertToFormat(QImage::Format_RGB32);
        EXPECT_EQ(shown, image);
    }
}

// Run at several scale factors (separate CTest entries), among them ones at
// which a cell's corner falls between device pixels by other fractions than a
// half. A press goes through the window system at the top-left corner of one
// device pixel of a cell on the board, as a real pointer reports it; every
// pixel drawn as part of a mark box must take the press as that box's click,
// and every other pixel must not. Each cell lies differently on the device
// pixels, so every cell is pressed.
TEST(ScaledScreen, EveryDrawnBoxPixelHitsItsBoxAndNoOtherPixelDoes) {
    // On a window at (4, 4), as in the main window.
    TBoardHost boardHost(546);
    ASSERT_TRUE(boardHost.Show());
    QWidget& host = boardHost.window;
    TSudokuPuzzle* board = boardHost.board;
    const qreal ratio = host.devicePixelRatioF();
    // The board's own surface covers its first device pixel too, where its
    // corner falls before the middle of one (at 1.1).
    const QImage shot = host.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const int corner = DeviceStart(4, ratio);
    EXPECT_EQ(QColorToColor(shot.pixelColor(corner, corner)), clGray);
    int wrongCells = 0;
    for (int rc = 0; rc < 81; ++rc) {
        const int row = rc / 9 + 1, col = rc % 9 + 1;
        SCOPED_TRACE(testing::Message()
                     << "cell (" << row << ", " << col << ") at ratio " << ratio);
        TSudokuCell* cell = board->Cell(row, col);
        const QPoint origin = cell->mapTo(&host, QPoint());
        // Box fills in a colour of their own, so the image alone tells box from gap.
        cell->SetMarkBgColor(0x00FFFF);
        int fired = 0;
        cell->SetOnMouseDown([&](TObject*, TMouseButton, TShiftState, int, int) { ++fired; });
        const QImage image = cell->Bitmap().Image();
        ASSERT_EQ(image.devicePixelRatio(), ratio);
        // The window shows the image from the device pixel nearest to the cell's corner.
        const QPoint start(DeviceStart(origin.x(), ratio), DeviceStart(origin.y(), ratio));
        const QImage window = host.grab().toImage().convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(window.copy(QRect(start, image.size())), image);

        // Label the drawn boxes: connected areas of pixels that are neither cell
        // background nor frame, numbered row by row from their top-left corners.
        const int w = image.width(), h = image.height();
        auto inBox = [&](int x, int y) {
            const TColor p = cell->Bitmap().Pixel(x, y);
            return p != cell->BgColorA() && p != cell->FgColor();
        };
        std::vector<int> label(w * h, -1);
        std::vector<std::pair<int, int>> corners; // (top, left) of each area
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                if (!inBox(x, y) || label[y * w + x] >= 0) continue;
                const int id = int(corners.size());
                corners.push_back({y, x});
                std::vector<std::pair<int, int>> todo{{x, y}};
                label[y * w + x] = id;
                while (!todo.empty()) {
                    auto [cx, cy] = todo.back();
                    todo.pop_back();
                    for (auto [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
                        const int nx = cx + dx, ny = cy + dy;
                        if (nx < 0 || ny < 0 || nx >= w || ny >= h || label[ny * w + nx] >= 0 ||
                            !inBox(nx, ny))
                            continue;
                        label[ny * w + nx] = id;
                        todo.push_back({nx, ny});
                    }
                }
            }
        ASSERT_EQ(corners.size(), 10u) << "drawn boxes";
        std::vector<int> order(10);
        for (int i = 0; i < 10; ++i)
            order[i] = i;
        std::sort(order.begin(), order.end(),
                  [&](int a, int b) { return corners[a] < corners[b]; });
        std::vector<int> boxOfArea(10);
        for (int k = 0; k < 10; ++k)
            boxOfArea[order[k]] = k;

        auto marks = [&] {
            std::array<bool, 10> m{};
            for (int k = 1; k <= 9; ++k)
                m[k] = cell->Mark(k);
            return m;
        };
        auto press = [&](QPointF at) {
            const QPointF global = host.mapToGlobal(at);
            qt_handleMouseEvent(host.windowHandle(), at, global, Qt::LeftButton, Qt::LeftButton,
                                QEvent::MouseButtonPress, {}, 0);
            qt_handleMouseEvent(host.windowHandle(), at, global, {}, Qt::LeftButton,
                                QEvent::MouseButtonRelease, {}, 0);
        };
        // Everything below the strip is plain background; rows down to 27
        // cover the strip with a margin.
        // The image's last device column can lie under the next cell's first.
        const int shown = DeviceStart(origin.x() + 58, ratio) - start.x();
        const int rows = std::min(h, int(std::ceil(27 * ratio)));
        int wrong = 0;
        for (int y = 0; y < rows; ++y)
            for (int x = 0; x < shown; ++x) {
                const int area = label[y * w + x];
                const int box = area < 0 ? -1 : boxOfArea[area];
                if (box == 0 && !cell->Mark(9)) // something for the clear-all box to clear
                    press(QPointF(origin) + QPointF(51, 19.5));
                const auto before = marks();
                const int firedBefore = fired;
                press(QPointF((start.x() + x) / ratio, (start.y() + y) / ratio));
                auto expected = before;
                if (box == 0) expected.fill(false);
                if (box > 0) expected[box] = !expected[box];
                const bool ok = marks() == expected && (fired - firedBefore) == (box < 0 ? 1 : 0);
                if (!ok && ++wrong <= 3)
                    ADD_FAILURE() << "device pixel (" << x << ", " << y << ") is drawn as "
                                  << (box < 0 ? std::string("no box")
                                              : "box " + std::to_string(box))
                                  << " but the press did not act so";
            }
        EXPECT_EQ(wrong, 0);
        wrongCells += wrong > 0;
        if (wrongCells >= 3) break; // enough to go by
    }
}
