// SPDX-License-Identifier: GPL-3.0-or-later

// Reads every digit the board shows off the screen: the large digit of each
// cell (given, entered or revealed) and the label of each mark box, matched
// against digits that Qt alone draws in the same font and size. What a screen
// reader says of each cell is compared with what was read.
#include "SudokuAccessible.h"
#include "board_test_support.h"
#include "fixed_random.h"

#include <QAccessible>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <array>
#include <cmath>
#include <limits>
#include <sstream>
#include <vector>

namespace {

// How much of an ink colour each pixel holds over the background: 0 to 1.
struct InkMap {
    int w = 0, h = 0;
    std::vector<float> v;
    float At(int x, int y) const {
        return x < 0 || y < 0 || x >= w || y >= h ? 0.f : v[std::size_t(y * w + x)];
    }
    bool Any() const {
        return std::any_of(v.begin(), v.end(), [](float f) { return f > 0.25f; });
    }
};

int Distance(QColor a, QColor b) {
    return std::max({std::abs(a.red() - b.red()), std::abs(a.green() - b.green()),
                     std::abs(a.blue() - b.blue())});
}

// The ink in rect (device pixels) of image against background colour bg,
// scaled so that the pixel farthest from bg counts 1. A smoothed glyph edge
// is a blend of ink and background, so its share of the ink colour is its
// distance from bg over the ink's.
InkMap InkOf(const QImage& image, const QRect& rect, QColor bg) {
    InkMap ink{rect.width(), rect.height(),
               std::vector<float>(std::size_t(rect.width() * rect.height()))};
    int most = 0;
    for (int y = 0; y < rect.height(); ++y)
        for (int x = 0; x < rect.width(); ++x)
            most = std::max(most, Distance(image.pixelColor(rect.topLeft() + QPoint(x, y)), bg));
    if (most == 0) return ink;
    for (int y = 0; y < rect.height(); ++y)
        for (int x = 0; x < rect.width(); ++x)
            ink.v[std::size_t(y * ink.w + x)] =
                float(Distance(image.pixelColor(rect.topLeft() + QPoint(x, y)), bg)) / float(most);
    return ink;
}

QPoint InkCorner(const InkMap& ink) {
    for (int y = 0; y < ink.h; ++y) // top row
        for (int x = 0; x < ink.w; ++x)
            if (ink.At(x, y) > 0.25f) {
                int left = x;
                for (int yy = y; yy < ink.h; ++yy)
                    for (int xx = 0; xx < left; ++xx)
                        if (ink.At(xx, yy) > 0.25f) left = xx;
                return {left, y};
            }
    return {};
}

// How unlike two inks are, placed by the top-left corners of their ink and
// allowed a device pixel of play either way.
double Unlikeness(const InkMap& a, const InkMap& b) {
    const QPoint offset = InkCorner(b) - InkCorner(a);
    double best = std::numeric_limits<double>::max();
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
            double sum = 0;
            for (int y = -2; y < a.h + 2; ++y)
                for (int x = -2; x < a.w + 2; ++x)
                    sum += std::abs(a.At(x, y) - b.At(x + offset.x() + dx, y + offset.y() + dy));
            best = std::min(best, sum);
        }
    return best;
}

// Digit k drawn by Qt alone, black on white, centred in a rectangle of the
// given logical size at the given device pixel ratio.
InkMap DrawnByQt(int k, QSize logical, const QFont& font, qreal ratio) {
    QImage image(logical * ratio, QImage::Format_RGB32);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::white);
    {
        QPainter p(&image);
        p.setFont(font);
        p.setPen(Qt::black);
        p.drawText(QRect(QPoint(), logical), Qt::AlignCenter, QString::number(k));
    }
    return InkOf(image, image.rect(), Qt::white);
}

// The cells' two faces: bold Arial of 20 points (27 pixels at 96 dpi),
// smoothed, for the digits; Arial of 6 points (8 pixels), sharp, for the marks.
QFont DigitFont() {
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(27);
    font.setBold(true);
    font.setStyleStrategy(QFont::NoSubpixelAntialias);
    return font;
}
QFont MarkFont() {
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(8);
    font.setStyleStrategy(QFont::NoAntialias);
    return font;
}

// The nearest of the nine references; 0 when there is no ink at all.
int Nearest(const InkMap& ink, const std::array<InkMap, 10>& refs) {
    if (!ink.Any()) return 0;
    int best = 0;
    double bestScore = std::numeric_limits<double>::max();
    for (int k = 1; k <= 9; ++k) {
        const double score = Unlikeness(ink, refs[std::size_t(k)]);
        if (score < bestScore) {
            bestScore = score;
            best = k;
        }
    }
    return best;
}

// What one cell shows, read off the screen.
struct Reading {
    int digit = 0;               // the large digit, 0 for none
    std::array<int, 10> box{};   // the label read in each mark box (0: none)
    std::array<bool, 10> dark{}; // label in the colour of a set mark
    bool operator==(const Reading&) const = default;
};

class ShownDigits : public ::testing::Test {
  protected:
    // What a screen reader says comes from the layer the game's window installs.
    static void SetUpTestSuite() { InstallSudokuAccessibility(); }

    void SetUp() override {
        ratio = qGuiApp->devicePixelRatio();
        if (ratio != 1.0 && ratio != 2.0) GTEST_SKIP() << "read at scales 1 and 2";
        ASSERT_TRUE(host.Show());
        for (int k = 1; k <= 9; ++k) {
            digitRefs[std::size_t(k)] = DrawnByQt(k, QSize(56, 56), DigitFont(), ratio);
            markRefs[std::size_t(k)] = DrawnByQt(k, QSize(8, 9), MarkFont(), ratio);
        }
    }

    QRect Device(int x, int y, int w, int h) const {
        return {qRound(x * ratio), qRound(y * ratio), qRound(w * ratio), qRound(h * ratio)};
    }

    // Reads cell (row, col) off a picture of the board.
    Reading Read(const QImage& shot, int row, int col) const {
        const TSudokuCell* cell = board->Cell(row, col);
        const int ox = TSudokuPuzzle::CellOffset(col), oy = TSudokuPuzzle::CellOffset(row);
        const QColor bg = shot.pixelColor(Device(ox + 2, oy + 50, 1, 1).topLeft());
        Reading r;
        // Below the mark boxes there is only background, unless a large digit shows.
        if (InkOf(shot, Device(ox + 1, oy + 27, 56, 30), bg).Any()) {
            r.digit = Nearest(InkOf(shot, Device(ox + 1, oy + 1, 56, 56), bg), digitRefs);
            return r;
        }
        for (int k = 0; k <= 9; ++k) {
            const TRect& box = cell->MarkRect(k);
            const QRect inside =
                Device(ox + box.Left + 1, oy + box.Top + 1, box.Width() - 2, box.Height() - 2);
            const QColor fill = ColorToQColor(cell->MarkBgColor());
            r.box[std::size_t(k)] = Nearest(InkOf(shot, inside, fill), markRefs);
            for (int y = inside.top(); y <= inside.bottom(); ++y)
                for (int x = inside.left(); x <= inside.right(); ++x)
                    if (QColorToColor(shot.pixelColor(x, y)) == cell->MarkNumColor())
                        r.dark[std::size_t(k)] = true;
        }
        return r;
    }

    // Every cell read against what it must show: the digit given, typed or
    // revealed, else the ten boxes labelled 1..9 after the blank one, dark
    // where a mark is set. A screen reader gets the same digit and marks.
    void ExpectBoardReads(const std::array<int, 81>& digits,
                          const std::array<std::set<int>, 81>& marks) {
        const QImage shot = board->grab().toImage();
        ASSERT_EQ(shot.devicePixelRatio(), ratio);
        int wrong = 0;
        for (int i = 0; i < 81 && wrong < 5; ++i) {
            const int row = i / 9 + 1, col = i % 9 + 1;
            Reading want;
            want.digit = digits[std::size_t(i)];
            if (want.digit == 0)
                for (int k = 1; k <= 9; ++k) {
                    want.box[std::size_t(k)] = k;
                    want.dark[std::size_t(k)] = marks[std::size_t(i)].count(k) == 1;
                }
            const Reading got = Read(shot, row, col);
            if (!(got == want)) {
                ++wrong;
                auto text = [](const Reading& r) {
                    std::ostringstream out;
                    if (r.digit != 0)
                        out << "digit " << r.digit;
                    else
                        out << "boxes";
                    for (std::size_t k = 0; r.digit == 0 && k <= 9; ++k)
                        out << ' ' << r.box[k] << (r.dark[k] ? "*" : "");
                    return out.str();
                };
                ADD_FAILURE() << "cell (" << row << ", " << col << ") at ratio " << ratio
                              << " reads " << text(got) << "; it must show " << text(want)
                              << " (* a set mark)";
            }
            QAccessibleInterface* a = QAccessible::queryAccessibleInterface(board->Cell(row, col));
            ASSERT_NE(a, nullptr);
            const QString value = a->text(QAccessible::Value);
            if (got.digit != 0)
                EXPECT_EQ(value.toStdString(), std::to_string(got.digit))
                    << "cell " << row << ", " << col;
            else
                EXPECT_FALSE(value.contains(QRegularExpression(QStringLiteral("[0-9]"))))
                    << "cell " << row << ", " << col << " says " << value.toStdString();
            std::set<int> said;
            if (got.digit == 0)
                for (QChar c : a->text(QAccessible::Description))
                    if (c >= u'1' && c <= u'9') said.insert(c.unicode() - u'0');
            std::set<int> shown;
            for (int k = 1; k <= 9; ++k)
                if (got.dark[std::size_t(k)]) shown.insert(k);
            EXPECT_EQ(said, shown) << "marks said of cell " << row << ", " << col;
        }
    }

    void Press(int row, int col, QPoint at) {
        QTest::mouseClick(board->Cell(row, col), Qt::LeftButton, {}, at);
    }

    qreal ratio = 1;
    TBoardHost host;
    TSudokuPuzzle* board = host.board;
    std::array<InkMap, 10> digitRefs, markRefs;
};

} // namespace

// One game: the givens, nine typed digits (1 to 9), pencil marks in other
// cells, then the solution revealed.
TEST_F(ShownDigits, EveryCellAndEveryMarkBoxReadsAsTheDigitItStandsForAtBothScales) {
    board->SetRandom(std::make_unique<engine::TFixedRandom>(22));
    board->NewGame(40);
    std::array<int, 81> digits{};
    std::array<std::set<int>, 81> marks{};
    std::set<int> givenDigits;
    std::vector<int> open;
    for (int i = 0; i < 81; ++i) {
        const TSudokuCell* cell = board->Cell(i / 9 + 1, i % 9 + 1);
        if (cell->FixedNum()) {
            digits[std::size_t(i)] = board->Solution()[std::size_t(i / 9)][std::size_t(i % 9)];
            givenDigits.insert(digits[std::size_t(i)]);
        } else {
            open.push_back(i);
        }
    }
    ASSERT_EQ(givenDigits.size(), 9u) << "every digit among the givens";
    ExpectBoardReads(digits, marks);

    ASSERT_GE(open.size(), 30u);
    for (int d = 1; d <= 9; ++d) {
        const int i = open[std::size_t(d - 1)];
        Press(i / 9 + 1, i % 9 + 1, kBelowMarks);
        board->EnterNumber(d);
        digits[std::size_t(i)] = d;
    }
    // Marks in twenty cells: cell j has j % 9 + 1 and every third mark after it.
    for (std::size_t j = 9; j < 29; ++j) {
        const int i = open[j];
        for (int k = int(j % 9) + 1; k <= 9; k += 3) {
            const TRect& box = board->Cell(i / 9 + 1, i % 9 + 1)->MarkRect(k);
            Press(i / 9 + 1, i % 9 + 1, QPoint(box.Left + 4, box.Top + 4));
            marks[std::size_t(i)].insert(k);
        }
    }
    ExpectBoardReads(digits, marks);

    board->GiveUp();
    for (int i = 0; i < 81; ++i)
        digits[std::size_t(i)] = board->Solution()[std::size_t(i / 9)][std::size_t(i % 9)];
    ExpectBoardReads(digits, marks);
}
