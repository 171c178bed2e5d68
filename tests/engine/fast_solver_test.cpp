// SPDX-License-Identifier: GPL-3.0-or-later
// The completion count against independent evidence (the completion a puzzle
// was cut from, two completions that differ, FindCompletion), and the tool's
// solve, which answers from it, against SolveGrid on many made puzzles.

#include "bounded_solve.h"
#include "engine.h"
#include "fast_solver.h"
#include "fixed_random.h"
#include "independent_completion.h"
#include "solver.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <numeric>
#include <random>

using engine::detail::CountCompletions;
using engine::detail::TCompletionCount;
using testing_support::FromCells;
using testing_support::Grid;
using testing_support::IsCompleteSolution;
using testing_support::Keeps;
using testing_support::kSolved;
using testing_support::Repeats;
using testing_support::Text;
using testing_support::ToCells;

namespace {

TCompletionCount Count(const engine::TGrid& g, engine::TGrid* first = nullptr,
                       engine::TGrid* second = nullptr, std::int64_t maxNodes = INT64_MAX) {
    std::uint8_t cells[81], a[81], b[81];
    ToCells(g, cells);
    std::memset(a, 0, 81);
    std::memset(b, 0, 81);
    const TCompletionCount kind = CountCompletions(cells, a, b, maxNodes);
    if (first) *first = FromCells(a);
    if (second) *second = FromCells(b);
    return kind;
}

// Drops the givens of solution in a fresh random order, each while exactly one
// completion is left: a minimal puzzle.
engine::TGrid MinimalPuzzle(const engine::TGrid& solution, std::vector<int>& order,
                            std::mt19937_64& rng) {
    engine::TGrid puzzle = solution;
    std::shuffle(order.begin(), order.end(), rng);
    for (const int i : order) {
        const int keep = engine::CellAt(puzzle, i);
        engine::CellAt(puzzle, i) = 0;
        if (Count(puzzle) != TCompletionCount::kOne) engine::CellAt(puzzle, i) = keep;
    }
    return puzzle;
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

// The list of completions against counts known by construction: the solved
// grid; an unavoidable rectangle (two digits that can trade places in four
// cells across two boxes); rows 1 and 2, which can trade the digits of any
// set of columns whose digits are the same in both (a union of the cycles of
// the permutation that takes row 1 to row 2): 2^cycles completions.
TEST(ListCompletions, FindsExactlyThoseThereAre) {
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
            const int found = engine::detail::ListCompletions(cells, out, most);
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

// Puzzles made from seeded solutions: minimal ones (no given can go without
// a second completion appearing), random cuts from nearly full to sparse
// that have one, several or no completions, and minimal ones with one given
// changed, mostly without a completion. Each count is checked against
// evidence of its own, and the tool's solve against SolveGrid wherever
// SolveGrid finishes within a generous pass limit.
TEST(CountCompletions, ToolSolveGivesSolveGridsAnswerOnMadePuzzles) {
    engine::TFixedRandom seeding(18);
    std::mt19937_64 rng(18);
    int kinds[4] = {}, compared = 0, beyondLimit = 0;

    const auto check = [&](const engine::TGrid& puzzle, const engine::TGrid* cutFrom) {
        SCOPED_TRACE(Text(puzzle));
        engine::TGrid first{}, second{};
        const TCompletionCount kind = Count(puzzle, &first, &second);
        ++kinds[static_cast<int>(kind)];
        std::uint8_t cells[81], any[81];
        ToCells(puzzle, cells);
        switch (kind) {
        case TCompletionCount::kNone:
            ASSERT_FALSE(testing_support::FindCompletion(cells, any));
            break;
        case TCompletionCount::kOne:
            ASSERT_TRUE(IsCompleteSolution(first));
            ASSERT_TRUE(Keeps(puzzle, first));
            // The grid it was cut from is a completion: if there is one, it's that.
            if (cutFrom) {
                ASSERT_EQ(Text(first), Text(*cutFrom));
            }
            break;
        case TCompletionCount::kMany:
            ASSERT_TRUE(IsCompleteSolution(first) && IsCompleteSolution(second));
            ASSERT_TRUE(Keeps(puzzle, first) && Keeps(puzzle, second));
            ASSERT_NE(Text(first), Text(second));
            break;
        case TCompletionCount::kUnknown:
            FAIL() << "no node limit was given";
        }
        engine::TGrid bounded = puzzle, plain = puzzle;
        engine::SolveGridBounded(bounded);
        if (kind == TCompletionCount::kOne) {
            ASSERT_EQ(Text(bounded), Text(first));
        }
        if (kind == TCompletionCount::kNone) {
            ASSERT_EQ(Text(bounded), Text(puzzle));
        }
        engine::TSolveStats stats;
        if (engine::detail::SolveGridWithin(plain, stats, 200'000)) {
            ASSERT_EQ(Text(bounded), Text(plain));
            ++compared;
        } else {
            ++beyondLimit;
        }
    };

    std::vector<int> order(81);
    std::iota(order.begin(), order.end(), 0);
    for (int k = 0; k < 300; ++k) {
        engine::TGrid solution;
        engine::SeedDiagonalBoxes(solution, seeding);
        engine::SolveGrid(solution);

        // A minimal puzzle: drop givens in random order while one completion is left.
        const engine::TGrid puzzle = MinimalPuzzle(solution, order, rng);
        check(puzzle, &solution);

        // The same with one given taken away: mostly a few completions, where
        // the tool's solve lists them all and tests nothing.
        for (int tries = 0; tries < 100; ++tries) {
            const int i = static_cast<int>(rng() % 81);
            if (engine::CellAt(puzzle, i) == 0) continue;
            engine::TGrid fewer = puzzle;
            engine::CellAt(fewer, i) = 0;
            check(fewer, nullptr);
            break;
        }

        // The same with one given changed to a digit that repeats nothing.
        for (int tries = 0; tries < 100; ++tries) {
            const int i = static_cast<int>(rng() % 81), d = static_cast<int>(rng() % 9) + 1;
            engine::TGrid changed = puzzle;
            if (engine::CellAt(changed, i) == 0 || engine::CellAt(changed, i) == d) continue;
            engine::CellAt(changed, i) = 0;
            if (Repeats(changed, i, d)) continue;
            engine::CellAt(changed, i) = d;
            check(changed, nullptr);
            break;
        }

        // Random cuts, from nearly full to sparse.
        for (int keep = 20 + k % 7; keep <= 75; keep += 11) {
            std::shuffle(order.begin(), order.end(), rng);
            engine::TGrid cut = solution;
            for (int j = keep; j < 81; ++j)
                engine::CellAt(cut, order[j]) = 0;
            check(cut, &solution);
        }
        if (HasFatalFailure()) return;
    }
    // Every kind was met often, and SolveGrid finished nearly everywhere.
    EXPECT_GT(kinds[static_cast<int>(TCompletionCount::kOne)], 1000);
    EXPECT_GT(kinds[static_cast<int>(TCompletionCount::kMany)], 500);
    EXPECT_GT(kinds[static_cast<int>(TCompletionCount::kNone)], 50);
    EXPECT_GT(compared, 20 * beyondLimit);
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

// The searches in SolveGrid's order, each on its own, against SolveGrid:
// the one without exact tests wherever it finishes within its guesses, the
// same pruned by the counter's propagation wherever it finishes within its
// propagations (the tool's few and many), and the walk with exact tests both
// without a known completion and from those the count found. Seeded grids
// (long walks, most digits tested), minimal puzzles less a given (few
// completions, far apart) and sparse random cuts.
TEST(SearchInOrder, AllGiveSolveGridsAnswer) {
    engine::TFixedRandom seeding(25);
    std::mt19937_64 rng(25);
    int searched = 0, walked = 0, none = 0, pruned = 0, prunedGaveUp = 0;
    const auto check = [&](const engine::TGrid& grid) {
        SCOPED_TRACE(Text(grid));
        engine::TGrid plain = grid;
        engine::TSolveStats stats;
        if (!engine::detail::SolveGridWithin(plain, stats, 200'000)) return;
        std::uint8_t cells[81], out[81], known[2][81];
        ToCells(grid, cells);
        bool found = false;
        if (engine::detail::SearchInOrderWithin(cells, 100'000, found, out)) {
            ASSERT_EQ(found, stats.solved);
            none += !found;
            if (found) {
                ASSERT_EQ(Text(FromCells(out)), Text(plain));
            }
            ++searched;
        }
        for (const std::int64_t propagations : {20, 100'000}) {
            switch (engine::detail::FirstInOrderPropagated(cells, propagations, out)) {
            case engine::detail::TInOrder::kNone:
                ASSERT_FALSE(stats.solved);
                ++pruned;
                break;
            case engine::detail::TInOrder::kFound:
                ASSERT_TRUE(stats.solved);
                ASSERT_EQ(Text(FromCells(out)), Text(plain));
                ++pruned;
                break;
            case engine::detail::TInOrder::kGaveUp:
                ++prunedGaveUp;
                break;
            }
        }
        const int knownCount =
            CountCompletions(cells, known[0], known[1]) == TCompletionCount::kMany ? 2 : 0;
        for (const int k : {0, knownCount}) {
            ASSERT_EQ(engine::detail::FirstCompletionInOrder(cells, known, k, out), stats.solved);
            if (stats.solved) {
                ASSERT_EQ(Text(FromCells(out)), Text(plain));
            }
        }
        ++walked;
    };
    std::vector<int> order(81);
    std::iota(order.begin(), order.end(), 0);
    for (int k = 0; k < 100; ++k) {
        engine::TGrid solution;
        engine::SeedDiagonalBoxes(solution, seeding);
        check(solution);
        engine::SolveGrid(solution);
        engine::TGrid puzzle = MinimalPuzzle(solution, order, rng);
        // One given changed where that repeats nothing: mostly no completion.
        for (int tries = 0; tries < 100; ++tries) {
            const int c = static_cast<int>(rng() % 81), d = static_cast<int>(rng() % 9) + 1;
            engine::TGrid changed = puzzle;
            if (engine::CellAt(changed, c) == 0) continue;
            engine::CellAt(changed, c) = 0;
            if (Repeats(changed, c, d)) continue;
            engine::CellAt(changed, c) = d;
            check(changed);
            break;
        }
        for (int tries = 0; tries < 100; ++tries) {
            const int c = static_cast<int>(rng() % 81);
            if (engine::CellAt(puzzle, c) == 0) continue;
            engine::CellAt(puzzle, c) = 0;
            check(puzzle);
            break;
        }
        engine::TGrid cut = solution;
        std::shuffle(order.begin(), order.end(), rng);
        for (int j = 10 + k % 20; j < 81; ++j)
            engine::CellAt(cut, order[j]) = 0;
        check(cut);
        if (HasFatalFailure()) return;
    }
    EXPECT_GT(searched, 350);
    EXPECT_GT(walked, 350);
    EXPECT_GT(none, 15);
    // Both ways out of the short one are taken, and the long one nearly always finishes.
    EXPECT_GT(prunedGaveUp, 10);
    EXPECT_GT(pruned, 700);
}

} // namespace
