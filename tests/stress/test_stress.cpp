// SPDX-License-Identifier: GPL-3.0-or-later

// A long random-input run on the main window, offscreen: mouse presses and
// double clicks anywhere on the window, typed characters, and the three
// buttons with the message boxes answered. After every event the board is
// checked against its rules and against a small model of what the event did.
//
// ORVO_STRESS_SEED and ORVO_STRESS_EVENTS replay a run (a failure prints both).
// The board's puzzles draw from a generator with the same seed, so a replay
// repeats the puzzles too.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <memory>
#include <optional>
#include <random>
#include <sstream>
#include <string>

#include "Unit1.h"
#include "board_host.h"
#include "fixed_random.h"

namespace {

// Random events go to the real main window one at a time, and a model kept in the fixture predicts
// their effect. For each event the test records digits, marks and click counters, sends the event,
// derives the expected change from the counters, the typed digit or the hit position, and
// compares. CheckInvariants reads the model's fields too, so the model must be updated before it
// runs. TBoxAnswerer closes message boxes from an application-wide event filter. The first fault
// ends the run.
constexpr std::uint64_t kDefaultSeed = 20240515;
constexpr std::int64_t kDefaultEvents = 50'000;

// An unset or empty variable gives the fallback. Text that does not begin with a number is read as
// 0 by strtoull, which for the event count means that the loop does not run at all.
std::uint64_t EnvNumber(const char* name, std::uint64_t fallback) {
    const char* text = std::getenv(name);
    if (!text || !*text) return fallback;
    return std::strtoull(text, nullptr, 10);
}

// Answers every message box as soon as it is shown, and notes what it said.
class TBoxAnswerer : public QObject {
  public:
    int answered = 0;
    QString lastText;

  protected:
    // Installed on the application object, the filter sees events of every widget, so it finds a
    // message box without being told when one is created.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show)
            if (auto* box = qobject_cast<QMessageBox*>(watched)) {
                ++answered;
                lastText = box->text();
                // The zero timer delays the click until the show event has been dealt with,
                // instead of closing the box from inside it. The box is also the timer's context
                // object, so the click is dropped if the box is destroyed first.
                QTimer::singleShot(0, box, [box] { box->button(QMessageBox::Ok)->click(); });
            }
        // Returning false lets the event go on to its receiver; true would keep the box from
        // handling its own show event.
        return false;
    }
};

using TDigits = std::array<std::array<std::int32_t, 9>, 9>;
using TFlags = std::array<std::array<bool, 9>, 9>;
using TMarks = std::array<std::array<std::array<bool, 10>, 9>, 9>;

// Where a window point lands on the board.
struct TBoardHit {
    bool onBoard = false; // inside the board's 538x538
    int row = 0, col = 0; // 0 on a strip between boxes or along the edges
    int markBox = -1;     // 0..9 when inside a mark box of that cell
};

// Holds the window under test, the random generator and the model. The helpers that return a
// string append every fault they find, so one failure message can show several broken rules
// together.
class StressTest : public ::testing::Test {
  protected:
    void SetUp() override {
        qApp->installEventFilter(&answerer);
        form = std::make_unique<TForm1>();
        ASSERT_TRUE(ShowExposed(*form, true));
        window = form->windowHandle();
        // The counters follow the clicked signals, not the mouse positions sent, so a button hit
        // by a random point or triggered by a key is counted like one that was aimed at.
        QObject::connect(form->SpeedButton1, &QPushButton::clicked, [this] { ++newGames; });
        QObject::connect(form->SpeedButton2, &QPushButton::clicked, [this] { ++giveUps; });
        QObject::connect(form->SpeedButton3, &QPushButton::clicked, [this] { ++checks; });
    }
    // Members are destroyed in reverse order of declaration, answerer before form, so the filter
    // is taken off while both still exist.
    void TearDown() override { qApp->removeEventFilter(&answerer); }

    TSudokuPuzzle& Board() { return *form->Puzzle(); }
    TSudokuCell& Cell(int r, int c) { return *Board().Cell(r, c); }

    // Takes a point in window coordinates and finds the cell from the board's own offsets and mark
    // rectangles. A point off the board, on a strip or outside the mark boxes keeps the defaults
    // of TBoardHit.
    TBoardHit HitTest(QPoint p) {
        TBoardHit hit;
        const QPoint b = p - Board().pos();
        if (b.x() < 0 || b.y() < 0 || b.x() >= 538 || b.y() >= 538) return hit;
        hit.onBoard = true;
        // Works for one axis: gives the cell number 1..9 and the offset 0..57 inside that cell, or
        // 0 and 0 on a strip.
        auto lane = [](int v) {
            for (int k = 1; k <= 9; ++k) {
                const int off = TSudokuPuzzle::CellOffset(k);
                if (v >= off && v < off + 58) return std::pair{k, v - off};
            }
            return std::pair{0, 0};
        };
        const auto [col, x] = lane(b.x());
        const auto [row, y] = lane(b.y());
        // A strip on either axis leaves both row and col at 0, so callers can test hit.row alone
        // to know whether a cell was hit.
        if (!row || !col) return hit;
        hit.row = row;
        hit.col = col;
        for (int k = 0; k <= 9; ++k) {
            const TRect& r = Cell(row, col).MarkRect(k);
            // Right and Bottom are exclusive: a rectangle with Left 10 and Right 20 covers x from
            // 10 to 19.
            if (x >= r.Left && x < r.Right && y >= r.Top && y < r.Bottom) hit.markBox = k;
        }
        return hit;
    }

    // A random point, drawn so that every kind of target is hit often.
    QPoint RandomPoint() {
        // Both ends are included. The standard leaves the distribution's algorithm to the library,
        // so a seed is sure to repeat its events only with the same standard library.
        auto pick = [this](int lo, int hi) {
            return std::uniform_int_distribution<int>(lo, hi)(rng);
        };
        const QPoint board = Board().pos();
        switch (pick(0, 9)) {
        case 0: // anywhere in the window
            return {pick(0, form->width() - 1), pick(0, form->height() - 1)};
        case 1: // anywhere on the board, strips included
            return board + QPoint(pick(0, 537), pick(0, 537));
        case 2: { // a strip between boxes or along an edge
            const int strips[] = {0, 178, 358, 534};
            // A strip start plus 0..3 covers four pixels; the last one, 534 + 3 = 537, is the
            // board's final pixel.
            const int s = strips[pick(0, 3)] + pick(0, 3);
            const int along = pick(0, 537);
            return board + (pick(0, 1) ? QPoint(s, along) : QPoint(along, s));
        }
        case 3:
        case 4:
        case 5: { // a mark box region of a cell, its gaps and margins
            const QPoint cell(TSudokuPuzzle::CellOffset(pick(1, 9)),
                              TSudokuPuzzle::CellOffset(pick(1, 9)));
            // The y range 0..27 here and 25..57 in the next case overlap on 25 to 27, so the zone
            // where the two regions meet is drawn from both.
            return board + cell + QPoint(pick(0, 57), pick(0, 27));
        }
        case 6:
        case 7: { // below the mark boxes of a cell
            const QPoint cell(TSudokuPuzzle::CellOffset(pick(1, 9)),
                              TSudokuPuzzle::CellOffset(pick(1, 9)));
            return board + cell + QPoint(pick(0, 57), pick(25, 57));
        }
        case 8: { // the level choice
            QRadioButton* radios[] = {form->RadioButton1, form->RadioButton2, form->RadioButton3};
            QRadioButton* radio = radios[pick(0, 2)];
            // The point is drawn in the radio button's own coordinates and must be mapped to the
            // form, since the events are sent to the window.
            return radio->mapTo(form.get(),
                                QPoint(pick(0, radio->width() - 1), pick(0, radio->height() - 1)));
        }
        default: { // the column of buttons and labels on the right
            // The window has to be wider than 545 pixels, because the distribution requires its
            // lower bound not to exceed its upper one.
            return {pick(545, form->width() - 1), pick(0, 300)};
        }
        }
    }

    // Copies what the cells show, with 0 for an empty cell. Cells are addressed from 1 and the
    // arrays from 0, hence the - 1 here and in the two snapshots below.
    TDigits Digits() {
        TDigits d;
        for (int r = 1; r <= 9; ++r)
            for (int c = 1; c <= 9; ++c)
                d[r - 1][c - 1] = Cell(r, c).NumValue();
        return d;
    }
    TFlags Givens() {
        TFlags f;
        for (int r = 1; r <= 9; ++r)
            for (int c = 1; c <= 9; ++c)
                f[r - 1][c - 1] = Cell(r, c).FixedNum();
        return f;
    }
    TMarks Marks() {
        TMarks m;
        for (int r = 1; r <= 9; ++r)
            for (int c = 1; c <= 9; ++c)
                for (int k = 0; k <= 9; ++k)
                    m[r - 1][c - 1][k] = Cell(r, c).Mark(k);
        return m;
    }

    // Two empty cells in one row, column or box also count as a repeat, since their 0s are equal.
    // A true result still does not prove the grid full, so callers test that separately.
    static bool RulesHold(const TDigits& d) {
        for (int a = 0; a < 81; ++a)
            for (int b = a + 1; b < 81; ++b) {
                const int ra = a / 9, ca = a % 9, rb = b / 9, cb = b % 9;
                const bool sameUnit =
                    ra == rb || ca == cb || (ra / 3 == rb / 3 && ca / 3 == cb / 3);
                if (sameUnit && d[ra][ca] == d[rb][cb]) return false;
            }
        return true;
    }

    // The rules of the board that hold after any event; empty when they hold.
    std::string CheckInvariants() {
        std::ostringstream out;
        int givens = 0, selected = 0, selRow = 0, selCol = 0;
        // Givens per box, indexed from 0, while BoxOfCell counts from 1.
        std::array<int, 9> perBox{};
        for (int r = 1; r <= 9; ++r)
            for (int c = 1; c <= 9; ++c) {
                TSudokuCell& cell = Cell(r, c);
                if (cell.NumValue() < 0 || cell.NumValue() > 9)
                    out << "cell " << r << "," << c << " shows " << cell.NumValue() << "; ";
                if (cell.FixedNum()) {
                    ++givens;
                    ++perBox[engine::BoxOfCell(r, c) - 1];
                    if (cell.Selected()) out << "given " << r << "," << c << " selected; ";
                    if (cell.NumValue() != Board().Solution()[r - 1][c - 1])
                        out << "given " << r << "," << c << " shows " << cell.NumValue()
                            << " instead of its solution digit; ";
                    // gameGivens is the snapshot from the latest new game, and all false before
                    // the first one, so givens may change only through a new game.
                    if (!gameGivens[r - 1][c - 1])
                        out << "cell " << r << "," << c << " became a given during the game; ";
                } else if (gameGivens[r - 1][c - 1]) {
                    out << "given " << r << "," << c << " lost its flag during the game; ";
                }
                // selRow and selCol keep the last selected cell found, so they are meaningful only
                // when selected ends up as 1, which the tests below require before using them.
                if (cell.Selected()) ++selected, selRow = r, selCol = c;
            }
        // Nine boxes with at most 7 givens make 63, so this total agrees with the limit per box
        // checked next.
        if (givens > 63) out << givens << " givens; ";
        for (int b = 0; b < 9; ++b)
            if (perBox[b] > 7) out << perBox[b] << " givens in box " << b + 1 << "; ";
        if (selected > 1) out << selected << " cells shown selected; ";
        // The index is 9 * (row - 1) + column, so row 2, column 3 is 12. An index without a cell
        // shown selected is accepted here, because the model keeps its index after a give-up.
        if (selected == 1 && Board().SelectedIndex() != 9 * (selRow - 1) + selCol)
            out << "shown selection " << selRow << "," << selCol << " is not the selected index "
                << Board().SelectedIndex() << "; ";
        for (int r = 1; r <= 9; ++r)
            for (int c = 1; c <= 9; ++c) {
                // One selected cell lights 21 cells, itself included: 9 in its row, 8 more in its
                // column and 4 more in its box. With no cell selected, none may be lit.
                const bool expected =
                    selected == 1 && (r == selRow || c == selCol ||
                                      engine::BoxOfCell(r, c) == engine::BoxOfCell(selRow, selCol));
                if (Cell(r, c).Hilight() != expected)
                    out << "cell " << r << "," << c << " highlight " << Cell(r, c).Hilight()
                        << ", expected " << expected << "; ";
            }
        // Mode and selection are compared with the model, so the event must already have been
        // applied to it.
        if (Board().Mode() != mode)
            out << "mode " << int(Board().Mode()) << ", expected " << int(mode) << "; ";
        if (Board().SelectedIndex() != selection)
            out << "selected index " << Board().SelectedIndex() << ", expected " << selection
                << "; ";
        return out.str();
    }

    // What a new game must have produced.
    std::string CheckNewGame() {
        std::ostringstream out;
        const engine::TGrid& solution = Board().Solution();
        // The solution is copied into a TDigits because RulesHold takes that type; the range test
        // in the same loop makes sure that no 0 takes part in the comparison.
        TDigits full;
        for (int r = 0; r < 9; ++r)
            for (int c = 0; c < 9; ++c) {
                full[r][c] = solution[r][c];
                if (solution[r][c] < 1 || solution[r][c] > 9) out << "solution incomplete; ";
            }
        if (!RulesHold(full)) out << "solution breaks the rules; ";
        int givens = 0;
        for (int r = 1; r <= 9; ++r)
            for (int c = 1; c <= 9; ++c) {
                TSudokuCell& cell = Cell(r, c);
                givens += cell.FixedNum();
                // A given must show its solution digit and all other cells must start empty.
                const int want = cell.FixedNum() ? solution[r - 1][c - 1] : 0;
                if (cell.NumValue() != want)
                    out << "new game: cell " << r << "," << c << " shows " << cell.NumValue()
                        << "; ";
                if (cell.Selected() || cell.Hilight())
                    out << "new game: cell " << r << "," << c << " keeps the selection look; ";
                for (int k = 0; k <= 9; ++k)
                    if (cell.Mark(k)) out << "new game: cell " << r << "," << c << " keeps marks; ";
            }
        // Fewer givens than draws are accepted, but there must be at least one and never more than
        // the draws.
        if (givens < 1 || givens > form->LevelDraws())
            out << givens << " givens for " << form->LevelDraws() << " draws; ";
        return out.str();
    }

    std::unique_ptr<TForm1> form;
    // Belongs to the form and is valid only as long as the form lives.
    QWindow* window = nullptr;
    TBoxAnswerer answerer;
    // Draws the events only. The board gets a generator of its own, so the number of draws a
    // puzzle takes does not shift the events that follow.
    std::mt19937_64 rng;
    // These only ever grow; the test compares values from before and after an event to see which
    // buttons it clicked.
    int newGames = 0, giveUps = 0, checks = 0;

    // The model: mode and selected index follow only from the events.
    TSudokuMode mode = smNone;
    // The selected cell's index from 1 to 81, or 0 for none.
    std::int32_t selection = 0;
    TFlags gameGivens{};
};

TEST_F(StressTest, RandomEventsKeepTheBoardConsistent) {
    const std::uint64_t seed = EnvNumber("ORVO_STRESS_SEED", kDefaultSeed);
    const auto events = static_cast<std::int64_t>(EnvNumber("ORVO_STRESS_EVENTS", kDefaultEvents));
    rng.seed(seed);
    Board().SetRandom(std::make_unique<engine::TFixedRandom>(seed));
    auto pick = [this](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };

    std::deque<std::string> recent; // the last few events, for the failure message
    int boxesExpected = 0, markToggles = 0, selections = 0, digitsEntered = 0;

    // Counting from 1 makes n the number of events needed to reach a failure, so the replay line
    // can pass it on as ORVO_STRESS_EVENTS.
    for (std::int64_t n = 1; n <= events; ++n) {
        // These copies must be taken before the event is sent, since the expected state is built
        // from them.
        const TDigits digitsBefore = Digits();
        const TMarks marksBefore = Marks();
        const TSudokuMode modeBefore = mode;
        const int newBefore = newGames, giveBefore = giveUps, checkBefore = checks;
        const int boxesBefore = answerer.answered;
        std::ostringstream what;

        std::optional<int> typedDigit;
        TMarks marksExpected = marksBefore;
        // Stays 0 for keys and for aimed button clicks, which keeps them out of the model's cell
        // click branch.
        int presses = 0;
        Qt::MouseButton button = Qt::LeftButton;
        TBoardHit hit;

        // Of 100 values, 0..54 are clicks, 55..95 keys and 96..99 aimed buttons: two for a new
        // game, one for giving up and one for a check.
        const int kind = pick(0, 99);
        if (kind < 55) { // a click or a double click
            // Left is listed twice, so it gets half of the clicks and the other two buttons a
            // quarter each.
            const Qt::MouseButton buttons[] = {Qt::LeftButton, Qt::LeftButton, Qt::RightButton,
                                               Qt::MiddleButton};
            button = buttons[pick(0, 3)];
            const QPoint p = RandomPoint();
            presses = pick(0, 4) == 0 ? 2 : 1;
            hit = HitTest(p);
            what << (presses == 2 ? "double click " : "click ")
                 << (button == Qt::LeftButton    ? "left"
                     : button == Qt::RightButton ? "right"
                                                 : "middle")
                 << " at " << p.x() << "," << p.y();
            if (presses == 2)
                QTest::mouseDClick(window, button, Qt::NoModifier, p);
            else
                QTest::mouseClick(window, button, Qt::NoModifier, p);
        } else if (kind < 96) { // a typed character
            const int k = pick(0, 9);
            if (k < 4) {
                const int d = pick(0, 9);
                const bool keypad = pick(0, 1);
                typedDigit = d;
                what << "digit " << d << (keypad ? " (keypad)" : "");
                QTest::keyClick(window, Qt::Key(Qt::Key_0 + d),
                                keypad ? Qt::KeypadModifier : Qt::NoModifier);
            } else if (k < 6) {
                // typedDigit stays unset for Thai digits, as for the letters and keys below, so
                // the model expects them to leave the shown digits alone.
                const QString thai(QChar(char16_t(0x0E50 + pick(0, 9))));
                what << "Thai digit U+" << std::hex << int(thai[0].unicode()) << std::dec;
                QTest::sendKeyEvent(QTest::Click, window, Qt::Key_unknown, thai, Qt::NoModifier);
            } else if (k < 8) {
                const int letter = pick(0, 25);
                what << "letter " << char('a' + letter);
                QTest::keyClick(window, Qt::Key(Qt::Key_A + letter));
            } else {
                const Qt::Key keys[] = {Qt::Key_Backspace, Qt::Key_Left, Qt::Key_Right,
                                        Qt::Key_Up,        Qt::Key_Down, Qt::Key_Delete,
                                        Qt::Key_Tab,       Qt::Key_Space};
                const Qt::Key key = keys[pick(0, 7)];
                what << "key 0x" << std::hex << int(key) << std::dec;
                QTest::keyClick(window, key);
            }
        } else { // one of the three buttons, aimed at
            QPushButton* buttonsRight[] = {form->SpeedButton1, form->SpeedButton2,
                                           form->SpeedButton3};
            const int which = kind < 98 ? 0 : kind < 99 ? 1 : 2;
            QPushButton* target = buttonsRight[which];
            // The point keeps two pixels away from the edges: a button 20 pixels wide is hit at x
            // from 2 to 17.
            const QPoint p = target->mapTo(
                form.get(), QPoint(pick(2, target->width() - 3), pick(2, target->height() - 3)));
            what << "button " << which + 1 << " at " << p.x() << "," << p.y();
            QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, p);
            // An aimed click must register exactly once; otherwise the event did not do what its
            // description says and the model has nothing to go by.
            if ((which == 0   ? newGames - newBefore
                 : which == 1 ? giveUps - giveBefore
                              : checks - checkBefore) != 1) {
                FAIL() << "seed " << seed << ", event " << n << ": " << what.str()
                       << " did not click the button";
            }
        }
        recent.push_back(what.str());
        if (recent.size() > 8) recent.pop_front();

        // The model's view of what the event did.
        std::ostringstream fault;
        TDigits digitsExpected = digitsBefore;
        boxesExpected += checks - checkBefore;
        // Button clicks are tested first and by counter, so a random point that happened to hit a
        // button is modelled as that button.
        if (newGames > newBefore) {
            mode = smPlay;
            selection = 0; // a new game starts with no cell selected
            gameGivens = Givens();
            fault << CheckNewGame();
            // The digits of a new puzzle cannot be predicted, so they are adopted as expected and
            // CheckNewGame judges them instead.
            digitsExpected = Digits();
            marksExpected = Marks(); // all clear, checked by CheckNewGame
        } else if (giveUps > giveBefore) {
            // Giving up reveals the solution only while a game is running; in smNone the shown
            // digits must stay as they were.
            if (modeBefore == smPlay)
                for (int r = 0; r < 9; ++r)
                    for (int c = 0; c < 9; ++c)
                        digitsExpected[r][c] = Board().Solution()[r][c];
            mode = smNone;
        } else if (typedDigit) {
            const auto [r, c] = engine::IndexToRowCol(selection);
            // The row test keeps Cell from being called when nothing is selected. A digit counts
            // only during a game and on a cell that is not a given, and a typed 0 makes the cell
            // empty.
            if (mode != smNone && r >= 1 && !Cell(r, c).FixedNum()) {
                digitsExpected[r - 1][c - 1] = *typedDigit;
                ++digitsEntered;
            }
        } else if (presses && hit.row) {
            TSudokuCell& cell = Cell(hit.row, hit.col);
            // A press on a mark box of a given is no mark click and falls through to the selection
            // rules. On other cells marks react to all three mouse buttons and in any mode.
            const bool markClick = hit.markBox >= 0 && !cell.FixedNum();
            // A double click is two presses: toggling mark 5 twice leaves it as it was, whereas
            // box 0 clears all marks both times.
            for (int i = 0; i < presses; ++i) {
                if (markClick) {
                    auto& marks = marksExpected[hit.row - 1][hit.col - 1];
                    if (hit.markBox == 0)
                        marks.fill(false);
                    else
                        marks[hit.markBox] = !marks[hit.markBox];
                    ++markToggles;
                } else if (mode != smNone) {
                    // A press with another button drops the selection, even on a given. A left
                    // press on a given keeps the earlier selection.
                    if (button != Qt::LeftButton)
                        selection = 0;
                    else if (!cell.FixedNum())
                        selection = 9 * (hit.row - 1) + hit.col, ++selections;
                }
            }
        }
        // All 81 cells are compared, not just the one aimed at, so a stray change elsewhere shows
        // up too.
        if (Digits() != digitsExpected) fault << "shown digits differ from the model; ";
        if (Marks() != marksExpected) fault << "pencil marks differ from the model; ";
        // The answers must arrive within the same event as the clicks, so a box that opens late
        // counts as a fault.
        if (answerer.answered - boxesBefore != checks - checkBefore)
            fault << "Check board clicked " << checks - checkBefore << " times but "
                  << answerer.answered - boxesBefore << " message boxes answered; ";
        if (checks > checkBefore) {
            // Praised only full: empty cells that share no row, column or box
            // keep the rules but leave the game unfinished.
            const TDigits shown = Digits();
            const bool full = std::all_of(shown.begin(), shown.end(), [](const auto& row) {
                return std::find(row.begin(), row.end(), 0) == row.end();
            });
            // A full grid that keeps the rules earns the win message; a grid with a repeat or an
            // empty cell must get the other one.
            const QString want =
                full && RulesHold(shown) ? TForm1::WinMessage() : TForm1::LoseMessage();
            if (answerer.lastText != want) fault << "wrong verdict; ";
        }
        if (QApplication::activeModalWidget()) fault << "a modal box stayed open; ";
        fault << CheckInvariants();

        if (!fault.str().empty()) {
            std::ostringstream log;
            for (const auto& e : recent)
                log << "\n  " << e;
            // FAIL returns from the test, since after the first mismatch the model no longer
            // describes the board and later faults would mean little.
            FAIL() << "seed " << seed << ", event " << n << " of " << events << ": " << fault.str()
                   << "\nlast events:" << log.str() << "\nreplay: ORVO_STRESS_SEED=" << seed
                   << " ORVO_STRESS_EVENTS=" << n;
        }
    }

    // The run must have exercised what it claims to.
    std::printf("%lld events from seed %llu: %d new games, %d give-ups, %d checks, %d mark "
                "toggles, %d selections, %d digits entered\n",
                static_cast<long long>(events), static_cast<unsigned long long>(seed), newGames,
                giveUps, checks, markToggles, selections, digitsEntered);
    // Short replays skip these minimums. At 10'000 events the aimed clicks alone average 200 new
    // games, 100 give-ups and 100 checks, about twice what is asked for.
    if (events >= 10'000) {
        EXPECT_GT(newGames, 100);
        EXPECT_GT(giveUps, 50);
        EXPECT_GT(checks, 50);
        EXPECT_GT(markToggles, 1000);
        EXPECT_GT(selections, 1000);
        EXPECT_GT(digitsEntered, 1000);
    }
    EXPECT_EQ(answerer.answered, boxesExpected);
}

} // namespace
