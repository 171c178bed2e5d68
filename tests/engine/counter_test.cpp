// SPDX-License-Identifier: GPL-3.0-or-later
// The completion counter (counter.cpp) against independent evidence: the
// completion a puzzle was cut from, two completions that differ, counts known
// by construction, qqwing's verdicts.

#include "counter.h"
#include "engine.h"
#include "fixed_random.h"
#include "made_puzzles.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string_view>
#include <vector>

using engine::detail::TCompletionCount;
using testing_support::Count;
using testing_support::FromCells;
using testing_support::Grid;
using testing_support::IsCompleteSolution;
using testing_support::Keeps;
using testing_support::kSolved;
using testing_support::Text;
using testing_support::ToCells;

namespace {

// Up to most + 1 completions: how many were found, the first `most` of them
// in out (which has room for most + 1). A result of most or less is all
// there are.
int ListCompletions(const std::uint8_t grid[81], std::uint8_t (*out)[81], int most) {
    engine::detail::TState start;
    if (!engine::detail::Start(grid, start)) return 0;
    return engine::detail::FindCompletions(start, out, most + 1);
}

TEST(CountCompletions, SmallCases) {
    std::string oneEmpty = kSolved, twoRows = kSolved, deadEnd(81, '.');
    oneEmpty[40] = '.';
    // Rows 1 and 2 can trade places.
    std::fill(twoRows.begin(), twoRows.begin() + 18, '.');
    // Row 1 holds 1 to 8, column 9 a 9 in row 5: (1, 9) has no candidate.
    for (int c = 0; c < 8; ++c)
        deadEnd[c] = static_cast<char>('1' + c);
    deadEnd[4 * 9 + 8] = '9';
    const struct {
        std::string grid;
        TCompletionCount kind;
    } cases[] = {
        {kSolved, TCompletionCount::kOne},
        {oneEmpty, TCompletionCount::kOne},
        {twoRows, TCompletionCount::kMany},
        {std::string(81, '.'), TCompletionCount::kMany},
        {deadEnd, TCompletionCount::kNone},
        {"11" + std::string(79, '.'), TCompletionCount::kNone}, // a repeat
        {"1........1" + std::string(71, '.'), TCompletionCount::kNone},
        {"1.........1" + std::string(70, '.'), TCompletionCount::kNone},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.grid);
        const engine::TGrid g = Grid(tc.grid);
        engine::TGrid first{}, second{};
        ASSERT_EQ(Count(g, &first, &second), tc.kind);
        if (tc.kind == TCompletionCount::kNone) {
            EXPECT_EQ(Text(first), std::string(81, '.')); // nothing written
            continue;
        }
        EXPECT_TRUE(IsCompleteSolution(first));
        EXPECT_TRUE(Keeps(g, first));
        if (tc.kind == TCompletionCount::kOne) {
            EXPECT_EQ(Text(first), kSolved);
            EXPECT_EQ(Text(second), std::string(81, '.'));
        } else {
            EXPECT_TRUE(IsCompleteSolution(second));
            EXPECT_TRUE(Keeps(g, second));
            EXPECT_NE(Text(first), Text(second));
        }
    }
}

// Grids that took the count hundreds of guesses before it looked for locked
// candidates, with qqwing's verdict (--solve --count-solutions): its unique
// solution, or how many there are.
TEST(CountCompletions, HardGridsAgreeWithQqwing) {
    const struct {
        const char* grid;
        const char* only; // the one completion, or nullptr for several
    } cases[] = {
        {"8....1...93........4..963....8.....1..9..7....2.5..48.5...7..2..........2.49..83.",
         "876351942932784165145296378358642791469817253721539486593178624687423519214965837"},
        // 7,705 completions.
        {".4.8........5.6...2...4....1.........87...31.......4..9.67......7.1..........9872",
         nullptr},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.grid);
        const engine::TGrid g = Grid(tc.grid);
        engine::TGrid first{}, second{};
        const TCompletionCount kind = Count(g, &first, &second, 100);
        if (tc.only) {
            ASSERT_EQ(kind, TCompletionCount::kOne);
            EXPECT_EQ(Text(first), tc.only);
            engine::TGrid bounded = g;
            engine::SolveGridBounded(bounded);
            EXPECT_EQ(Text(bounded), tc.only);
        } else {
            ASSERT_EQ(kind, TCompletionCount::kMany);
            EXPECT_TRUE(Keeps(g, first) && Keeps(g, second));
        }
    }
}

// Sparse grids on which the exact search, going its first way, spent
// thousands of guesses: without a completion, where each of the first cell's
// digits meets a dead end by singles but the search guessed elsewhere; and
// with several, where a wrong first guess hid them. (Each verdict was also
// given by a SAT solver.)
TEST(CountCompletions, SparseGridsWhereTheFirstWayIsLong) {
    const struct {
        const char* grid;
        TCompletionCount kind;
    } cases[] = {
        {"..5.4.3..6........8..3...2....2..7....6..........3..8.14...6....5....8.6.6....1..",
         TCompletionCount::kNone},
        {"469235781...4162.....87946....7..5....................284.5........6...8.........",
         TCompletionCount::kNone},
        {"....3.......24..3..34....7........9..4...8.5...34...12....7...3.51.......9...6...",
         TCompletionCount::kNone},
        {"..........9...583......4.....3.41.......5..8...........3.........8...9......692..",
         TCompletionCount::kMany},
        {"...1....4...................7.......9...7........1.......8..46....6.481..........",
         TCompletionCount::kMany},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.grid);
        const engine::TGrid g = Grid(tc.grid);
        engine::TGrid first{}, second{};
        ASSERT_EQ(Count(g, &first, &second), tc.kind);
        if (tc.kind != TCompletionCount::kMany) continue;
        EXPECT_TRUE(IsCompleteSolution(first) && Keeps(g, first));
        EXPECT_TRUE(IsCompleteSolution(second) && Keeps(g, second));
        EXPECT_NE(Text(first), Text(second));
    }
}

// The list of completions against counts known by construction: the solved
// grid; an unavoidable rectangle (two digits that can trade places in four
// cells across two boxes); rows 1 and 2, which can trade the digits of any
// set of columns whose digits are the same in both (a union of the cycles of
// the permutation that takes row 1 to row 2): 2^cycles completions.
TEST(FindCompletions, FindsExactlyThoseThereAre) {
    std::string rectangle = kSolved, twoRows = kSolved;
    // A rectangle: two digits that trade places in two rows and two columns,
    // across two boxes.
    int rect[4] = {-1, -1, -1, -1};
    const auto at = [](int r, int c) { return kSolved[9 * r + c]; };
    for (int r1 = 0; r1 < 9; ++r1)
        for (int r2 = r1 + 1; r2 < 9; ++r2)
            for (int c1 = 0; c1 < 9; ++c1)
                for (int c2 = c1 + 1; c2 < 9; ++c2) {
                    const bool twoBoxes = (r1 / 3 == r2 / 3) != (c1 / 3 == c2 / 3);
                    if (rect[0] < 0 && twoBoxes && at(r1, c1) == at(r2, c2) &&
                        at(r1, c2) == at(r2, c1)) {
                        rect[0] = 9 * r1 + c1, rect[1] = 9 * r1 + c2;
                        rect[2] = 9 * r2 + c1, rect[3] = 9 * r2 + c2;
                    }
                }
    ASSERT_GE(rect[0], 0) << "no rectangle in the solved grid";
    for (const int i : rect)
        rectangle[i] = '.';
    std::fill(twoRows.begin(), twoRows.begin() + 18, '.');
    int cycles = 0;
    bool seen[9] = {};
    for (int c = 0; c < 9; ++c) {
        if (seen[c]) continue;
        ++cycles;
        for (int k = c; !seen[k];) { // follow row 2's digit to its column in row 1
            seen[k] = true;
            k = static_cast<int>(std::string_view(kSolved).find(kSolved[9 + k]));
        }
    }
    const struct {
        std::string grid;
        int completions;
    } cases[] = {
        {kSolved, 1}, {rectangle, 2}, {twoRows, 1 << cycles}, {"11" + std::string(79, '.'), 0}};
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.grid);
        std::uint8_t cells[81], out[40][81];
        ToCells(Grid(tc.grid), cells);
        for (const int most : {1, 2, 39}) {
            const int found = ListCompletions(cells, out, most);
            ASSERT_EQ(found, std::min(tc.completions, most + 1)) << "most " << most;
            std::vector<std::string> texts;
            for (int k = 0; k < std::min(found, most); ++k) {
                const engine::TGrid g = FromCells(out[k]);
                EXPECT_TRUE(IsCompleteSolution(g) && Keeps(Grid(tc.grid), g));
                texts.push_back(Text(g));
            }
            std::sort(texts.begin(), texts.end());
            EXPECT_EQ(std::unique(texts.begin(), texts.end()), texts.end()) << "listed twice";
        }
    }
}

TEST(CountCompletions, GivesUpAtTheNodeLimitWithoutWriting) {
    engine::TGrid first{};
    // The empty grid needs guesses; none are allowed.
    EXPECT_EQ(Count(engine::TGrid{}, &first, nullptr, 0), TCompletionCount::kUnknown);
    EXPECT_EQ(Text(first), std::string(81, '.'));
    // Singles alone decide this one: no guess, no limit met.
    std::string oneEmpty = kSolved;
    oneEmpty[80] = '.';
    EXPECT_EQ(Count(Grid(oneEmpty), &first, nullptr, 0), TCompletionCount::kOne);
}

// Seeded grids have many completions: the count says so and proves it, and
// the tool's solve keeps SolveGrid's answer.
TEST(CountCompletions, SeededGridsHaveMany) {
    engine::TFixedRandom seeding(81);
    for (int k = 0; k < 500; ++k) {
        engine::TGrid seeded;
        engine::SeedDiagonalBoxes(seeded, seeding);
        engine::TGrid first{}, second{};
        ASSERT_EQ(Count(seeded, &first, &second), TCompletionCount::kMany) << Text(seeded);
        ASSERT_TRUE(Keeps(seeded, first) && Keeps(seeded, second));
        engine::TGrid plain = seeded, bounded = seeded;
        engine::SolveGrid(plain);
        engine::SolveGridBounded(bounded);
        ASSERT_EQ(Text(bounded), Text(plain)) << Text(seeded);
    }
}

} // namespace
