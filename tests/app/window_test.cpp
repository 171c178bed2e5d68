// SPDX-License-Identifier: GPL-3.0-or-later

// The main window, offscreen: layout, levels, keys and the two verdicts.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QBackingStore>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QMessageBox>
#include <QPaintDevice>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QStyle>
#include <QStyleFactory>
#include <QTest>
#include <QTimer>

#include "Unit1.h"
#include "board_test_support.h"
#include "platform/application.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <random>
#include <stdexcept>
#include <string>

namespace {

const QString kWin = QStringLiteral("ยินดีด้วย คุณเล่นได้เก่งมาก");
const QString kLose = QStringLiteral("เสียใจด้วยยังไม่ถูกต้อง");

// A verdict named in English, for failure messages.
std::string Verdict(const QString& text) {
    return text == kWin ? "congratulations" : text == kLose ? "not right yet" : text.toStdString();
}

struct SeenBox {
    bool shown = false;
    QString title, text;
    int buttons = 0;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
};

// Runs action, answers the modal message box it opens with OK and reports
// what the box showed.
SeenBox AnswerBoxOf(const std::function<void()>& action) {
    SeenBox seen;
    QTimer::singleShot(0, [&seen] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) return;
        seen = {true, box->windowTitle(), box->text(), int(box->buttons().size()), box->icon()};
        box->button(QMessageBox::Ok)->click();
    });
    action();
    return seen;
}

SeenBox ClickAndAnswer(QAbstractButton* button) {
    return AnswerBoxOf([button] { QTest::mouseClick(button, Qt::LeftButton); });
}

class WindowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        form = std::make_unique<TForm1>();
        ASSERT_TRUE(ShowExposed(*form, true));
    }
    // Presses a key through the window system, so it reaches the focused
    // widget first, as a real key press does.
    void Type(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QTest::keyClick(form->windowHandle(), key, mods);
    }
    TSudokuPuzzle& Board() { return *form->Puzzle(); }
    // First cell, row-major, that is not a given.
    TSudokuCell* FirstOpenCell() {
        for (int r = 1; r <= 9; ++r)
            for (int c = 1; c <= 9; ++c)
                if (!Board().Cell(r, c)->FixedNum()) return Board().Cell(r, c);
        return nullptr;
    }
    std::unique_ptr<TForm1> form;
};

TEST_F(WindowTest, LayoutMatchesTheForm) {
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Orvo Sudoku  1.0t"));
    EXPECT_EQ(form->size(), QSize(708, 567));
    EXPECT_EQ(form->minimumSize(), form->maximumSize());
    EXPECT_FALSE(form->windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(form->windowFlags() & Qt::WindowMinimizeButtonHint);

    struct Row {
        QWidget* w;
        QRect geometry;
        QString text;
    };
    const Row rows[] = {
        {form->SpeedButton1, {560, 84, 133, 36}, QStringLiteral("เล่นใหม่")},
        {form->SpeedButton2, {560, 123, 133, 36}, QStringLiteral("ยอมแพ้")},
        {form->SpeedButton3, {560, 161, 133, 36}, QStringLiteral("ตรวจกระดาน")},
        {form->Label1, {560, 20, 133, 25}, QStringLiteral("เกมซูโดกุ")},
        {form->Label2, {560, 44, 133, 25}, QStringLiteral("รุ่น ๑.๐ท")},
        {form->GroupBox1, {560, 203, 133, 58}, QStringLiteral(" ระดับเกม ")},
        {form->RadioButton1, {12, 28, 33, 17}, QStringLiteral("1")},
        {form->RadioButton2, {51, 27, 31, 17}, QStringLiteral("2")},
        {form->RadioButton3, {88, 26, 37, 17}, QStringLiteral("3")},
        {form->StatusBar1, {0, 548, 708, 19}, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.w->objectName().toStdString());
        EXPECT_EQ(row.w->geometry(), row.geometry);
        if (auto* b = qobject_cast<QAbstractButton*>(row.w)) {
            EXPECT_EQ(b->text(), row.text);
        }
        if (auto* l = qobject_cast<QLabel*>(row.w)) {
            EXPECT_EQ(l->text(), row.text);
            EXPECT_EQ(l->alignment(), Qt::AlignHCenter | Qt::AlignTop);
            EXPECT_TRUE(l->autoFillBackground());
            EXPECT_EQ(l->palette().color(QPalette::Window), QColor(128, 128, 128));
            EXPECT_EQ(l->palette().color(QPalette::WindowText), QColor(255, 255, 255));
        }
        if (auto* g = qobject_cast<QGroupBox*>(row.w)) {
            EXPECT_EQ(g->title(), row.text);
        }
    }
    EXPECT_TRUE(form->StatusBar1->currentMessage().startsWith(QStringLiteral(" Valtrane - ")));
    EXPECT_TRUE(form->RadioButton1->isChecked());
    EXPECT_EQ(form->font().pixelSize(), 16);

    // Only the radio buttons take the keyboard focus.
    for (QWidget* w :
         {static_cast<QWidget*>(form->SpeedButton1), static_cast<QWidget*>(form->SpeedButton2),
          static_cast<QWidget*>(form->SpeedButton3), static_cast<QWidget*>(form->Puzzle())})
        EXPECT_EQ(w->focusPolicy(), Qt::NoFocus);
    EXPECT_NE(form->RadioButton2->focusPolicy(), Qt::NoFocus);

    EXPECT_EQ(Board().geometry(), QRect(4, 4, 538, 538));
    EXPECT_EQ(Board().parentWidget(), form.get());
    EXPECT_EQ(Board().Mode(), smNone);
}

TEST_F(WindowTest, LevelChoiceGivesTheNumberOfDraws) {
    EXPECT_EQ(form->LevelDraws(), 80);
    QTest::mouseClick(form->RadioButton2, Qt::LeftButton);
    EXPECT_EQ(form->LevelDraws(), 60);
    QTest::mouseClick(form->RadioButton3, Qt::LeftButton);
    EXPECT_EQ(form->LevelDraws(), 40);
    EXPECT_FALSE(form->RadioButton1->isChecked());

    QTest::mouseClick(form->SpeedButton1, Qt::LeftButton);
    EXPECT_EQ(Board().Mode(), smPlay);
    int givens = 0;
    for (int r = 1; r <= 9; ++r)
        for (int c = 1; c <= 9; ++c)
            givens += Board().Cell(r, c)->FixedNum();
    EXPECT_GE(givens, 1);
    EXPECT_LE(givens, 40);
}

// Counts the numbers drawn for the givens: a new game re-seeds before the
// seeding and again before the givens, which take two numbers (row, column)
// per draw.
class TCountingRandom : public engine::TRandom {
  public:
    void Randomize() override {
        ++reseeds;
        numbers = 0;
    }
    std::int32_t Random(std::int32_t n) override {
        ++numbers;
        return std::uniform_int_distribution<std::int32_t>(0, n - 1)(FEngine);
    }
    int reseeds = 0, numbers = 0;

  private:
    std::mt19937_64 FEngine{22};
};

// Each level, then New game through its button: the board draws the givens
// exactly 80, 60 or 40 times. Levels in an order where each differs from the
// one before.
TEST_F(WindowTest, EachLevelThenNewGameDrawsItsNumberOfGivens) {
    auto owned = std::make_unique<TCountingRandom>();
    TCountingRandom& counting = *owned;
    Board().SetRandom(std::move(owned));
    const struct {
        QRadioButton* level;
        int draws;
    } levels[] = {{form->RadioButton1, 80}, {form->RadioButton3, 40}, {form->RadioButton2, 60},
                  {form->RadioButton1, 80}, {form->RadioButton2, 60}, {form->RadioButton3, 40}};
    for (const auto& l : levels) {
        SCOPED_TRACE(l.level->objectName().toStdString());
        QTest::mouseClick(l.level, Qt::LeftButton);
        ASSERT_TRUE(l.level->isChecked());
        counting.reseeds = 0;
        QTest::mouseClick(form->SpeedButton1, Qt::LeftButton);
        EXPECT_EQ(counting.reseeds, 2);
        EXPECT_EQ(counting.numbers, 2 * l.draws);
        EXPECT_EQ(Board().Mode(), smPlay);
    }
}

TEST_F(WindowTest, OnlyTheTenDigitCharactersReachTheBoard) {
    QTest::mouseClick(form->SpeedButton1, Qt::LeftButton);
    TSudokuCell* cell = FirstOpenCell();
    ASSERT_NE(cell, nullptr);
    QTest::mouseClick(cell, Qt::LeftButton, {}, QPoint(29, 45));
    ASSERT_TRUE(cell->Selected());

    // Keys count by the character they produce, and only a plainly typed
    // digit is one: with Control, Alt or the logo key held nothing is typed.
    const struct {
        const char* what;
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        QString text;
        int value; // the cell afterwards
    } keys[] = {
        {"digit row", Qt::Key_5, Qt::NoModifier, "5", 5},
        {"keypad", Qt::Key_7, Qt::KeypadModifier, "7", 7},
        {"Ctrl+1", Qt::Key_1, Qt::ControlModifier, "1", 7},
        {"Alt+2", Qt::Key_2, Qt::AltModifier, "2", 7},
        {"Super+4", Qt::Key_4, Qt::MetaModifier, "4", 7},
        {"Ctrl+keypad 6", Qt::Key_6, Qt::ControlModifier | Qt::KeypadModifier, "6", 7},
        {"Ctrl+Shift+3", Qt::Key_3, Qt::ControlModifier | Qt::ShiftModifier, "3", 7},
        {"Shift giving a digit", Qt::Key_1, Qt::ShiftModifier, "1", 1},
        {"AltGr giving a digit", Qt::Key_8, Qt::GroupSwitchModifier, "8", 8},
        {"Shift+1 giving !", Qt::Key_Exclam, Qt::ShiftModifier, "!", 8},
        {"letter", Qt::Key_A, Qt::NoModifier, "a", 8},
        {"Backspace", Qt::Key_Backspace, Qt::NoModifier, "\b", 8},
        {"Delete", Qt::Key_Delete, Qt::NoModifier, "\x7f", 8},
        {"arrow", Qt::Key_Left, Qt::NoModifier, "", 8},
        {"Thai digit five", Qt::Key_unknown, Qt::NoModifier, "๕", 8},
        {"0 empties", Qt::Key_0, Qt::NoModifier, "0", 0},
    };
    for (const auto& k : keys) {
        QTest::sendKeyEvent(QTest::Click, form->windowHandle(), k.key, k.text, k.mods);
        EXPECT_EQ(cell->NumValue(), k.value) << k.what;
    }

    // With a radio button focused the digit still reaches the board, and the level stays.
    form->RadioButton2->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), form->RadioButton2);
    Type(Qt::Key_3);
    EXPECT_EQ(cell->NumValue(), 3);
    EXPECT_TRUE(form->RadioButton1->isChecked());
}

TEST_F(WindowTest, CheckBoardShowsTheVerdictInAModalBox) {
    SeenBox before = ClickAndAnswer(form->SpeedButton3);
    ASSERT_TRUE(before.shown);
    EXPECT_EQ(before.text, kLose);
    EXPECT_EQ(before.buttons, 1);
    EXPECT_EQ(before.title, TForm1::ApplicationTitle(QCoreApplication::applicationFilePath()));

    QTest::mouseClick(form->SpeedButton2, Qt::LeftButton); // give up before a game: nothing
    EXPECT_EQ(Board().Mode(), smNone);

    QTest::mouseClick(form->SpeedButton1, Qt::LeftButton);
    QTest::mouseClick(form->SpeedButton2, Qt::LeftButton);
    SeenBox after = ClickAndAnswer(form->SpeedButton3);
    ASSERT_TRUE(after.shown);
    EXPECT_EQ(after.text, kWin);
    EXPECT_EQ(after.icon, QMessageBox::NoIcon);
}

// Check board praises a full board that keeps the rules, whichever digits it
// holds, and nothing else: not a board with empty cells, even when no two of
// them share a row, column or box, which the rule check alone lets pass.
TEST_F(WindowTest, CheckBoardPraisesOnlyAFullBoardThatKeepsTheRules) {
    ScriptGivens(Board(), {{1, 2}}); // a single given: every other cell is typed
    QTest::mouseClick(form->SpeedButton1, Qt::LeftButton);
    ASSERT_TRUE(Board().Cell(1, 2)->FixedNum());
    const engine::TGrid solution = Board().Solution();
    auto with = [&](const std::function<void(engine::TGrid&)>& change) {
        engine::TGrid grid = solution;
        change(grid);
        return grid;
    };
    // Nine cells, one in each row, column and box, the given not among them.
    auto clearNine = [](engine::TGrid& g) {
        for (int r = 0; r < 9; ++r)
            g[r][3 * (r % 3) + r / 3] = 0;
    };
    // Two digits other than the given's, exchanged all over the board.
    const int a = solution[0][1] % 9 + 1, b = a % 9 + 1;
    auto relabel = [a, b](engine::TGrid& g) {
        for (auto& row : g)
            for (int& d : row)
                d = d == a ? b : d == b ? a : d;
    };
    const struct {
        const char* what;
        engine::TGrid grid;
        bool praised;
    } cases[] = {
        {"the solution typed in", solution, true},
        {"one cell left empty", with([](engine::TGrid& g) { g[8][8] = 0; }), false},
        {"nine empty cells in nine rows, columns and boxes", with(clearNine), false},
        {"only the given", with([](engine::TGrid& g) {
             for (int i = 0; i < 81; ++i)
                 if (i != 1) g[i / 9][i % 9] = 0;
         }),
         false},
        {"two digits of a row exchanged",
         with([](engine::TGrid& g) { std::swap(g[4][0], g[4][1]); }), false},
        {"another full board that keeps the rules", with(relabel), true},
        {"nine empty cells again", with(clearNine), false},
    };
    auto show = [&](const engine::TGrid& grid) {
        for (int r = 1; r <= 9; ++r)
            for (int c = 1; c <= 9; ++c) {
                TSudokuCell* cell = Board().Cell(r, c);
                const int digit = grid[r - 1][c - 1];
                if (cell->FixedNum() || cell->NumValue() == digit) continue;
                QTest::mouseClick(cell, Qt::LeftButton, {}, kBelowMarks);
                Type(Qt::Key(Qt::Key_0 + digit));
                ASSERT_EQ(cell->NumValue(), digit);
            }
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        show(c.grid);
        const SeenBox seen = ClickAndAnswer(form->SpeedButton3);
        ASSERT_TRUE(seen.shown);
        EXPECT_EQ(Verdict(seen.text), Verdict(c.praised ? kWin : kLose));
    }
    // Given up with those nine cells still empty: the solution shows and is praised.
    QTest::mouseClick(form->SpeedButton2, Qt::LeftButton);
    EXPECT_EQ(Verdict(ClickAndAnswer(form->SpeedButton3).text), Verdict(kWin));
}

// The status bar's line is drawn whole (not cut short) and stays through a
// game, its verdict and giving up.
TEST_F(WindowTest, StatusBarShowsItsWholeLineThroughAGame) {
    const QString line = QStringLiteral(" Valtrane - https://www.valtrane.example/");
    // Width of the dark ink on the bar, which shows nothing but the line.
    auto inkWidth = [&] {
        const QImage bar = form->StatusBar1->grab().toImage().convertToFormat(QImage::Format_RGB32);
        int left = bar.width(), right = -1;
        for (int y = 0; y < bar.height(); ++y)
            for (int x = 0; x < bar.width(); ++x)
                if (qGray(bar.pixel(x, y)) < 128) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
        return right - left + 1;
    };
    const int width = QFontMetrics(form->StatusBar1->font()).boundingRect(line.trimmed()).width();
    auto expectLine = [&](const char* when) {
        EXPECT_EQ(form->StatusBar1->currentMessage().toStdString(), line.toStdString()) << when;
        EXPECT_NEAR(inkWidth(), width, 4) << when;
    };
    expectLine("at the start");
    QTest::mouseClick(form->SpeedButton1, Qt::LeftButton);
    TSudokuCell* cell = FirstOpenCell();
    ASSERT_NE(cell, nullptr);
    QTest::mouseClick(cell, Qt::LeftButton, {}, kBelowMarks);
    Type(Qt::Key_4);
    EXPECT_TRUE(ClickAndAnswer(form->SpeedButton3).shown);
    QTest::mouseClick(form->SpeedButton2, Qt::LeftButton);
    expectLine("after a game");
}

// An exception escaping a handler is reported in a modal box with the
// application's title, and the program goes on. The handler is reached
// straight from the event loop's dispatch, so no library frame with resources
// of its own is unwound on the way (that would leak under the sanitizers).
TEST_F(WindowTest, AnExceptionFromAHandlerIsReportedAndTheProgramGoesOn) {
    class Thrower : public QWidget {
      public:
        using QWidget::QWidget;

      protected:
        bool event(QEvent* e) override {
            if (e->type() == QEvent::User) throw std::runtime_error("no solution in memory");
            return QWidget::event(e);
        }
    };
    Thrower thrower(form.get());
    const SeenBox seen = AnswerBoxOf([&thrower] {
        QEvent event(QEvent::User);
        QCoreApplication::sendEvent(&thrower, &event);
    });
    ASSERT_TRUE(seen.shown);
    EXPECT_EQ(seen.text, QStringLiteral("no solution in memory"));
    EXPECT_EQ(seen.title, TForm1::ApplicationTitle(QCoreApplication::applicationFilePath()));
    EXPECT_EQ(seen.buttons, 1);
    EXPECT_EQ(seen.icon, QMessageBox::Critical);

    QTest::mouseClick(form->SpeedButton1, Qt::LeftButton);
    EXPECT_EQ(Board().Mode(), smPlay);
    QTest::mouseClick(form->SpeedButton2, Qt::LeftButton);
    EXPECT_EQ(Board().Mode(), smNone);
}

TEST(WindowTexts, MessagesDecodeFromThaiCodePage) {
    EXPECT_EQ(TForm1::WinMessage(), kWin);
    EXPECT_EQ(TForm1::WinMessage().size(), 27);
    EXPECT_EQ(TForm1::LoseMessage(), kLose);
    EXPECT_EQ(TForm1::LoseMessage().size(), 23);
}

TEST(WindowTexts, ApplicationTitleFromExecutableName) {
    const std::pair<const char*, const char*> cases[] = {
        {"build/orvo-sudoku", "orvo-sudoku"},
        {"/usr/bin/Orvo-Sudoku", "Orvo-sudoku"},
        {"C/SUDOKU.EXE", "Sudoku"},
        {"/opt/my.game.v2", "my"},
        {"x", "x"},
    };
    for (const auto& [path, title] : cases)
        EXPECT_EQ(TForm1::ApplicationTitle(QString::fromUtf8(path)), QString::fromUtf8(title))
            << path;
}

// The title bars show their text from the top, as the form lays labels out:
// clearly less room above the ink than below it (centred, the two would match).
// What the window system was last given of a widget: offscreen, the window's
// backing store is its screen. Against the widget as it draws itself now.
::testing::AssertionResult ShownAsItDraws(QWidget* widget) {
    QWidget* window = widget->window();
    QPaintDevice* device = window->backingStore()->paintDevice();
    if (!device || device->devType() != QInternal::Image)
        return ::testing::AssertionFailure() << "no image behind the window";
    const qreal r = window->devicePixelRatioF();
    const QRect at(widget->mapTo(window, QPoint()) * r, widget->size() * r);
    const QImage shown =
        static_cast<QImage*>(device)->copy(at).convertToFormat(QImage::Format_RGB32);
    QImage drawn = widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
    drawn.setDevicePixelRatio(1);
    if (shown == drawn) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the screen shows another picture";
}

// Qt paints a button at once on a press and again on the release, each a
// screen update of its own, before the click's handler makes the one that
// matters. A click sent at once (as a test tool or a fast hand does) paints
// the button once, with the board the handler changed; a press alone shows
// the pressed look on the next turn of the event loop.
TEST_F(WindowTest, AClickReachesTheScreenInOnePaint) {
    PaintCounter counter;
    for (QPushButton* b : {form->SpeedButton1, form->SpeedButton2})
        counter.Watch(b);
    for (QPushButton* b : {form->SpeedButton1, form->SpeedButton2, form->SpeedButton1}) {
        SCOPED_TRACE(b->objectName().toStdString());
        const TSudokuMode before = Board().Mode();
        QTest::mouseMove(b); // the hover look first, as a hand moves there before it clicks
        QCoreApplication::processEvents();
        counter.Reset();
        QTest::mouseClick(b, Qt::LeftButton);
        EXPECT_NE(Board().Mode(), before) << "the click did not reach its handler";
        EXPECT_EQ(counter.Of(b), 1) << "when the click returns";
        // (A grab paints the widget too.)
        EXPECT_TRUE(ShownAsItDraws(b)) << "when the click returns";
        EXPECT_TRUE(ShownAsItDraws(&Board())) << "when the click returns";
        counter.Reset();
        QCoreApplication::processEvents();
        EXPECT_EQ(counter.Of(b), 0) << "after the events";

        QTest::mousePress(b, Qt::LeftButton);
        EXPECT_TRUE(b->isDown());
        EXPECT_EQ(counter.Of(b), 0) << "the pressed look, before the events";
        QCoreApplication::processEvents();
        EXPECT_EQ(counter.Of(b), 1) << "the pressed look";
        EXPECT_TRUE(ShownAsItDraws(b)) << "the pressed look";
        QTest::mouseRelease(b, Qt::LeftButton, {}, QPoint(-5, -5)); // off the button: no click
        QCoreApplication::processEvents();
        EXPECT_FALSE(b->isDown());
        EXPECT_TRUE(ShownAsItDraws(b)) << "released off the button";
    }
}

// The level box as the form lays it out, under each style and scale: the
// frame's top line runs through the middle of the title, and the three radio
// buttons stand inside the frame, below that line and clear of the title.
TEST_F(WindowTest, LevelBoxHoldsTheChoicesInsideTheFrameBelowTheTitle) {
    QStringList styles{QStringLiteral("Fusion"), QStringLiteral("Windows")};
    if (QStyleFactory::keys().contains(QStringLiteral("Breeze"), Qt::CaseInsensitive))
        styles << QStringLiteral("Breeze");
    QGroupBox* box = form->GroupBox1;
    const QColor background = box->palette().color(QPalette::Window);
    for (const QString& name : styles) {
        std::unique_ptr<QStyle> style(QStyleFactory::create(name));
        ASSERT_TRUE(style) << name.toStdString();
        // A widget's style is not its children's: the choices get it too.
        const QList<QWidget*> styled{box, form->RadioButton1, form->RadioButton2,
                                     form->RadioButton3};
        for (QWidget* w : styled)
            w->setStyle(style.get());
        for (const qreal scale : {1.0, 1.25, 1.5, 2.0}) {
            SCOPED_TRACE(name.toStdString() + " at scale " + std::to_string(scale));
            QImage shot((QSizeF(box->size()) * scale).toSize(), QImage::Format_RGB32);
            shot.setDevicePixelRatio(scale);
            shot.fill(background);
            box->render(&shot);
            shot.setDevicePixelRatio(1);
            auto differs = [&](int x, int y) { return QColor(shot.pixel(x, y)) != background; };
            auto device = [scale](qreal logical) { return int(std::floor(logical * scale)); };
            // The title's ink: dark pixels above the radio buttons, left of
            // the box's middle.
            const int buttonsTop = device(form->RadioButton3->y());
            QRect title;
            for (int y = 0; y < buttonsTop; ++y)
                for (int x = 0; x < shot.width() * 3 / 4; ++x)
                    if (qGray(shot.pixel(x, y)) < 96) title |= QRect(x, y, 1, 1);
            ASSERT_FALSE(title.isEmpty()) << "no title";
            // The frame's top line: the first row drawn right across, right of the title.
            int line = -1;
            for (int y = 0; y < shot.height() && line < 0; ++y) {
                int drawn = 0;
                const int from = title.right() + device(6), to = shot.width() - device(6);
                for (int x = from; x < to; ++x)
                    drawn += differs(x, y);
                if (to > from && drawn >= (to - from) * 9 / 10) line = y;
            }
            ASSERT_GE(line, 0) << "no frame line right of the title";
            EXPECT_NEAR(line, (title.top() + title.bottom()) / 2.0, 2 * scale)
                << "title ink rows " << title.top() << ".." << title.bottom() << ", frame line "
                << line;
            for (QRadioButton* b : {form->RadioButton1, form->RadioButton2, form->RadioButton3}) {
                const QRect at(device(b->x()), device(b->y()), device(b->width()),
                               device(b->height()));
                EXPECT_GT(at.top(), line) << b->objectName().toStdString() << " crosses the frame";
                EXPECT_GT(at.top(), title.bottom())
                    << b->objectName().toStdString() << " reaches into the title";
                EXPECT_LT(at.bottom(), shot.height() - 1) << b->objectName().toStdString();
                // The digit whole: a cut one has ink up to the button's right edge.
                int cut = 0;
                for (int y = at.top(); y <= at.bottom(); ++y)
                    cut += qGray(shot.pixel(at.right(), y)) < 96;
                EXPECT_EQ(cut, 0) << b->objectName().toStdString() << "'s digit is cut";
            }
            if (qEnvironmentVariableIsSet("ORVO_LEVEL_BOX_PICTURES"))
                shot.save(qEnvironmentVariable("ORVO_LEVEL_BOX_PICTURES") +
                          QStringLiteral("/%1-%2.png").arg(name).arg(scale));
        }
        for (QWidget* w : styled)
            w->setStyle(nullptr);
    }
}

TEST_F(WindowTest, TitleLabelsLayTheirTextOutFromTheTop) {
    const QImage shot = form->grab().toImage().convertToFormat(QImage::Format_RGB32);
    for (QLabel* label : {form->Label1, form->Label2}) {
        SCOPED_TRACE(label->objectName().toStdString());
        // Label2 is drawn over the last row of Label1; stop each bar above it.
        const QRect bar = label->geometry().intersected(QRect(0, 0, 708, label->y() + 24));
        int first = -1, last = -1;
        for (int y = bar.top(); y <= bar.bottom(); ++y)
            for (int x = bar.left(); x <= bar.right(); ++x)
                if (qGray(shot.pixel(x, y)) > 200) {
                    if (first < 0) first = y;
                    last = y;
                }
        ASSERT_GE(first, 0) << "no text";
        const int above = first - bar.top(), below = bar.bottom() - last;
        EXPECT_GE(below - above, 2) << "ink rows " << first << ".." << last;
        // Marks above the letters (vowels, tone marks) are whole: a row of the
        // bar's colour is left above them.
        EXPECT_GE(above, 1) << "the text is cut off at the top of the bar";
    }
}

} // namespace

namespace {

// The window system path the game asks Qt for: X11 (XWayland) only on
// GNOME's Wayland with a Qt whose own decorations offer to maximise the fixed
// window, and never against the player's choice.
TEST(WindowSystemPath, X11OnlyWhereQtsWaylandDecorationsCannotKeepTheWindowFixed) {
    const QVersionNumber qt64(6, 4, 2), qt68(6, 8, 2);
    const struct {
        const char* what;
        TSession session;
        QByteArray platform;
    } cases[] = {
        {"GNOME on Wayland, Qt 6.4", {qt64, {}, "GNOME", true, true}, "xcb"},
        {"a GNOME flavour on Wayland, Qt 6.4", {qt64, {}, "ubuntu:GNOME", true, true}, "xcb"},
        {"GNOME on Wayland, Qt 6.5", {QVersionNumber(6, 5), {}, "GNOME", true, true}, {}},
        {"GNOME on Wayland, Qt 6.8", {qt68, {}, "GNOME", true, true}, {}},
        {"GNOME on Wayland without XWayland", {qt64, {}, "GNOME", true, false}, {}},
        {"GNOME on Wayland, the player chose Wayland", {qt64, "wayland", "GNOME", true, true}, {}},
        {"GNOME on Xorg", {qt64, {}, "GNOME", false, true}, {}},
        {"KDE on Wayland (server-side decorations)", {qt64, {}, "KDE", true, true}, {}},
        {"sway", {qt64, {}, "sway", true, true}, {}},
        {"no desktop named", {qt64, {}, {}, true, true}, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(QtPlatformFor(c.session), c.platform) << c.what;
}

} // namespace
