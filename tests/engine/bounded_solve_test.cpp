// SPDX-License-Identifier: GPL-3.0-or-later

// SolveGridBounded against SolveGrid, and the completion test it rests on.

#include "bounded_solve.h"
#include "engine.h"
#include "fixed_random.h"
#include "independent_completion.h"
#include "solver.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>

using testing_support::Grid;
using testing_support::IsCompleteSolution;
using testing_support::Keeps;
using testing_support::Repeats;
using testing_support::Text;

namespace {

bool HasCompletion(const engine::TGrid& g, engine::TGrid* completion = nullptr) {
    std::uint8_t cells[81], out[81];
    testing_support::ToCells(g, cells);
    if (!testing_support::FindCompletion(cells, out)) return false;
    if (completion) *completion = testing_support::FromCells(out);
    return true;
}

// Up to `digits` random digits, each only where it repeats nothing.
engine::TGrid RandomSparse(std::mt19937_64& rng, int digits) {
    engine::TGrid g{};
    for (int k = 0; k < digits; ++k) {
        const int cell = static_cast<int>(rng() % 81), digit = static_cast<int>(rng() % 9) + 1;
        if (engine::CellAt(g, cell) == 0 && !Repeats(g, cell, digit))
            engine::CellAt(g, cell) = digit;
    }
    return g;
}

TEST(FindCompletion, DecidesHardCasesExactly) {
    const struct {
        const char* grid;
        bool completes;
    } cases[] = {
        // 2, 6 and 7 have only (7,3) and (9,3) left in box 7: a dead end that a
        // search on other cells first would meet again deep in every branch.
        {"7......9................2..6...1...2.........2..3...7..9......4......726.4.......",
         false},
        {"...1...................365....3....6........8........98...1........7.....3.......",
         false},
        // Slow for a search that commits early to a wrong branch.
        {"..2...89.53............42........9...49....1.......628........4..................", true},
        {".....9...9...4......4....7.....7.........6....4..1.7..4......36.....1............", true},
        {".................................................................................", true},
        {"11...............................................................................",
         false},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.grid);
        const engine::TGrid g = Grid(tc.grid);
        engine::TGrid completion{};
        ASSERT_EQ(HasCompletion(g, &completion), tc.completes);
        if (tc.completes) {
            EXPECT_TRUE(IsCompleteSolution(completion));
            EXPECT_TRUE(Keeps(g, completion));
        }
    }
}

// The same result as SolveGrid itself: on seeded grids, and on
// sparse grids with and without a completion wherever SolveGrid finishes
// within a pass limit, which SolveGridWithin enforces on SolveGrid's own
// search. Where it does not finish, the result is at least a completion, or
// the grid unchanged exactly when there is none.
TEST(SolveGridBounded, GivesSolveGridsAnswer) {
    engine::TFixedRandom seeding(11);
    for (int k = 0; k < 2000; ++k) {
        engine::TGrid seeded;
        engine::SeedDiagonalBoxes(seeded, seeding);
        engine::TGrid plain = seeded, bounded = seeded;
        engine::SolveGrid(plain);
        engine::SolveGridBounded(bounded);
        ASSERT_EQ(Text(bounded), Text(plain)) << Text(seeded);
    }

    std::mt19937_64 rng(5);
    int compared[2] = {}, beyondLimit = 0;
    for (int k = 0; k < 2500; ++k) {
        const engine::TGrid sparse = RandomSparse(rng, 8 + static_cast<int>(rng() % 40));
        engine::TGrid plain = sparse, bounded = sparse;
        engine::SolveGridBounded(bounded);
        engine::TSolveStats stats;
        const bool completes = HasCompletion(sparse);
        if (engine::detail::SolveGridWithin(plain, stats, 2000)) {
            ASSERT_EQ(Text(bounded), Text(plain)) << Text(sparse);
            ++compared[stats.solved];
        } else {
            ++beyondLimit;
        }
        if (completes) {
            ASSERT_TRUE(IsCompleteSolution(bounded)) << Text(sparse);
            ASSERT_TRUE(Keeps(sparse, bounded)) << Text(sparse);
        } else {
            ASSERT_EQ(Text(bounded), Text(sparse));
        }
    }
    // Both kinds were compared, and SolveGrid's long searches were met too.
    EXPECT_GT(compared[0], 100);
    EXPECT_GT(compared[1], 100);
    EXPECT_GT(beyondLimit, 10);
}

TEST(SolveGridBounded, SparseGridsThatSolveGridSearchesForLong) {
    const struct {
        const char* grid;
        const char* result;
    } cases[] = {
        // No completion; SolveGrid was stopped after 120 s.
        {"...1...................365....3....6........8........98...1........7.....3.......",
         "...1...................365....3....6........8........98...1........7.....3......."},
        // 16.6 million passes and about 2 s for SolveGrid, which gave this result.
        {".......4...4.9..........3.......4....9.............5.....9...2.......1...........",
         "819235647364798215572416389258364791691587432437129568746951823983672154125843976"},
    };
    for (const auto& tc : cases) {
        engine::TGrid g = Grid(tc.grid);
        engine::SolveGridBounded(g);
        EXPECT_EQ(Text(g), tc.result);
    }
}

// A digit twice in a row, column or box: the cells come back as they were,
// unsolved, whichever search the rest of the grid would go to (a full grid,
// a puzzle, a sparse grid). The tool names a repeat only in such a grid.
TEST(SolveGridBounded, CellsWithARepeatComeBackUnsolved) {
    engine::TFixedRandom seeding(3);
    std::mt19937_64 rng(9);
    for (int k = 0; k < 200; ++k) {
        engine::TGrid full;
        engine::SeedDiagonalBoxes(full, seeding);
        engine::SolveGrid(full);
        for (const int givens : {81, 40, 24, 8}) {
            engine::TGrid g{};
            for (int n = 0; n < givens;) {
                const int cell = static_cast<int>(rng() % 81);
                if (!engine::CellAt(g, cell))
                    engine::CellAt(g, cell) = engine::CellAt(full, cell), ++n;
            }
            int cell, digit;
            do {
                cell = static_cast<int>(rng() % 81), digit = static_cast<int>(rng() % 9) + 1;
                engine::TGrid without = g;
                engine::CellAt(without, cell) = 0;
                if (Repeats(without, cell, digit)) break;
            } while (true);
            engine::CellAt(g, cell) = digit;
            std::uint8_t cells[81];
            testing_support::ToCells(g, cells);
            ASSERT_FALSE(engine::detail::SolveCellsBoundedNoRepeats(cells)) << Text(g);
            ASSERT_EQ(Text(testing_support::FromCells(cells)), Text(g));
        }
    }
}

} // namespace
