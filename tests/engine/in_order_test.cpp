// SPDX-License-Identifier: GPL-3.0-or-later
// The searches in SolveGrid's order (in_order.cpp), each on its own, against
// SolveGrid itself.

#include "counter.h"
#include "engine.h"
#include "fixed_random.h"
#include "in_order.h"
#include "made_puzzles.h"
#include "solver.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>
#include <vector>

using engine::detail::CountCompletions;
using engine::detail::TCompletionCount;
using testing_support::FromCells;
using testing_support::MinimalPuzzle;
using testing_support::OneGivenChanged;
using testing_support::OneGivenLess;
using testing_support::Text;
using testing_support::ToCells;

namespace {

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
        engine::detail::TState start;
        const bool started = engine::detail::Start(cells, start);
        bool found = false;
        if (engine::detail::SearchInOrderWithin(cells, 100'000, found, out)) {
            ASSERT_EQ(found, stats.solved);
            none += !found;
            if (found) {
                ASSERT_EQ(Text(FromCells(out)), Text(plain));
            }
            ++searched;
        }
        if (!started) { // a dead end at once, where every search ends: none
            ASSERT_FALSE(stats.solved);
            pruned += 2;
            ++walked;
            return;
        }
        for (const std::int64_t propagations : {20, 100'000}) {
            switch (engine::detail::FirstInOrderPropagated(cells, start, propagations, out)) {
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
            CountCompletions(start, known[0], known[1]) == TCompletionCount::kMany ? 2 : 0;
        for (const int k : {0, knownCount}) {
            ASSERT_EQ(engine::detail::FirstCompletionInOrder(cells, start, known, k, out),
                      stats.solved);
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
        const engine::TGrid puzzle = MinimalPuzzle(solution, order, rng);
        if (const auto changed = OneGivenChanged(puzzle, rng, true)) check(*changed);
        if (const auto fewer = OneGivenLess(puzzle, rng)) check(*fewer);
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
