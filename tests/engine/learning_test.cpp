// SPDX-License-Identifier: GPL-3.0-or-later
// The exact test that learns (learning.cpp) against the completion counter:
// its verdicts, and completions that really complete what was asked, alone
// and over long runs of tests on one grid, where a clause learned wrongly
// would turn a later verdict.

#include "counter.h"
#include "engine.h"
#include "learning.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

using engine::detail::CountCompletions;
using engine::detail::TCompletionCount;
using engine::detail::TLearner;
using testing_support::FromCells;
using testing_support::Grid;
using testing_support::IsCompleteSolution;
using testing_support::Keeps;
using testing_support::kSolved;
using testing_support::Repeats;
using testing_support::Text;
using testing_support::ToCells;

namespace {

// States the walk tested on hunted grids (givens with its guesses so far and
// the digit under test) that cost the counter longest: the first five have
// no completion, the next four two or more.
const char* const kHardStates[] = {
    "....3.......24..3..34....7........9..4...8.5...34...12....7...3.51.......9...6...",
    ".28..47...476.2...156....9..72.......34......691....5.215.6.9...6912.....83......",
    ".6...7...243.1.........8..........62.798............5....34.......18.....8.......",
    "469235781...4162.....87946....7..5....................284.5........6...8.........",
    "821..4...6935...1.4572............3...9.........6......4.8......8...........4.981",
    ".................1................8..1726.5.3.....4.....1...9........85..8.......",
    ".................1................8..1736.5.2.....4.....1...9........85..8.......",
    "..8..47...476.2...1.6....9..72.....9..4......691....5.215.6.9...6912.....83......",
    "..8..47...4.6.2...1......9..72........4......6912...5.2.5.6.9.....12......3......",
    // Hunted grids where the walk's tests took hundreds of conflicts before
    // the check that every unit can take its missing digits.
    "..1...7..7.26...81...1.7.......1.2.4....9..............2..............4..14......",
    "..6..................8...3.1..9.......3...5..8..7.43...........98.....71....4....",
    ".39..41.......1.4.......6........41.......2...2..................241........9....",
    // And states of those walks, none with a completion, that took the most.
    "..1...7..74263..81...1.7.......1.2.4....9..............2..............4..14......",
    "..6........8.........8...3.1..9.......31..5..8..7.43...........98.....71....4....",
    ".39..412......1.4.......6........41.......2...2..................241........9....",
};

// Whether out is a completion of cells (with digit in cell, when cell >= 0).
::testing::AssertionResult Completes(const std::uint8_t cells[81], const std::uint8_t out[81],
                                     int cell = -1, int digit = 0) {
    const engine::TGrid grid = FromCells(cells), full = FromCells(out);
    if (!IsCompleteSolution(full) || !Keeps(grid, full) || (cell >= 0 && out[cell] != digit))
        return ::testing::AssertionFailure() << Text(full) << " does not complete it";
    return ::testing::AssertionSuccess();
}

// One test of each state from its givens, with no hint and with one that
// is not a completion of the state (a solved grid that keeps none of its
// digits, say): the counter's verdict, and a completion when there is one.
TEST(Learner, AgreesWithTheCounterOnHardStates) {
    std::string oneEmpty = kSolved, deadEnd(81, '.');
    oneEmpty[40] = '.';
    for (int c = 0; c < 8; ++c) // row 1 holds 1 to 8, column 9 a 9: (1, 9) has none
        deadEnd[c] = static_cast<char>('1' + c);
    deadEnd[4 * 9 + 8] = '9';
    std::vector<std::string> states(std::begin(kHardStates), std::end(kHardStates));
    states.insert(states.end(),
                  {kSolved, oneEmpty, std::string(81, '.'), deadEnd, "11" + std::string(79, '.')});
    std::uint8_t solved[81];
    ToCells(Grid(kSolved), solved);
    int none = 0;
    for (const std::string& text : states) {
        SCOPED_TRACE(text);
        std::uint8_t cells[81], first[81], out[81];
        ToCells(Grid(text), cells);
        const bool any = CountCompletions(cells, first) != TCompletionCount::kNone;
        none += !any;
        const std::uint8_t* const hints[] = {nullptr, solved};
        for (const std::uint8_t* hint : hints) {
            TLearner learner;
            engine::detail::TState start;
            const bool loaded = engine::detail::Start(cells, start);
            if (loaded) learner.Load(start);
            if (any) {
                ASSERT_TRUE(loaded);
            }
            ASSERT_EQ(loaded && learner.Test(-1, 0, hint, out), any);
            if (any) {
                ASSERT_TRUE(Completes(cells, out));
            }
        }
    }
    EXPECT_EQ(none, 10);
}

// Long runs on one learner per grid, as the walk makes them: a test of a
// digit in an empty cell, then that digit as a fact where the test held and
// its absence where it did not, the last completion as the next hint. Every
// verdict is the counter's on the givens and the facts so far; each
// completion keeps them. Hunted grids and random sparse ones (8 to 30
// digits); as the facts pile up, more and more tests fail.
TEST(Learner, FactsAndTestsOverOneGridAgreeWithTheCounter) {
    std::vector<engine::TGrid> grids;
    for (int k = 5; k < 12; ++k)
        grids.push_back(Grid(kHardStates[k]));
    std::mt19937_64 rng(35);
    for (int k = 0; k < 60; ++k) {
        engine::TGrid sparse{};
        for (int n = 0; n < 8 + k % 23; ++n) {
            const int c = static_cast<int>(rng() % 81), d = static_cast<int>(rng() % 9) + 1;
            if (engine::CellAt(sparse, c) == 0 && !Repeats(sparse, c, d))
                engine::CellAt(sparse, c) = d;
        }
        grids.push_back(sparse);
    }
    int held = 0, failed = 0;
    for (const engine::TGrid& grid : grids) {
        SCOPED_TRACE(Text(grid));
        std::uint8_t facts[81], out[81], hint[81];
        ToCells(grid, facts);
        TLearner learner;
        engine::detail::TState start;
        if (!engine::detail::Start(facts, start)) continue;
        learner.Load(start);
        bool haveHint = false;
        for (int step = 0; step < 40; ++step) {
            std::vector<int> empty;
            for (int i = 0; i < 81; ++i)
                if (!facts[i]) empty.push_back(i);
            if (empty.empty()) break;
            // A digit no fact rules out at once: the propagation alone would
            // settle that.
            const int cell = empty[rng() % empty.size()];
            std::vector<int> open;
            for (int d = 1; d <= 9; ++d)
                if (!Repeats(FromCells(facts), cell, d)) open.push_back(d);
            if (open.empty()) break;
            const int digit = open[rng() % open.size()];
            std::uint8_t asked[81];
            std::copy(facts, facts + 81, asked);
            asked[cell] = static_cast<std::uint8_t>(digit);
            std::uint8_t first[81];
            const bool any = CountCompletions(asked, first) != TCompletionCount::kNone;
            SCOPED_TRACE(testing::Message()
                         << "step " << step << ", " << digit << " in cell " << cell);
            ASSERT_EQ(learner.Test(cell, digit, haveHint ? hint : nullptr, out), any);
            if (any) {
                ASSERT_TRUE(Completes(asked, out, cell, digit));
                std::copy(out, out + 81, hint);
                haveHint = true;
                learner.Require(cell, digit);
                facts[cell] = static_cast<std::uint8_t>(digit);
                ++held;
            } else {
                learner.Exclude(cell, digit);
                ++failed;
            }
        }
    }
    EXPECT_GT(held, 500);
    EXPECT_GT(failed, 500);
}

} // namespace
