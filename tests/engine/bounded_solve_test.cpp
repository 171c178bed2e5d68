// SPDX-License-Identifier: GPL-3.0-or-later

// SolveGridBounded, the tool's solve (bounded_solve.cpp), against SolveGrid
// and against independent evidence of a completion; and its ladder stage by
// stage.

#include "bounded_solve.h"
#include "counter.h"
#include "engine.h"
#include "fixed_random.h"
#include "independent_completion.h"
#include "made_puzzles.h"
#include "solver.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <numeric>
#include <random>
#include <vector>

using engine::detail::TCompletionCount;
using testing_support::Count;
using testing_support::FromCells;
using testing_support::Grid;
using testing_support::IsCompleteSolution;
using testing_support::Keeps;
using testing_support::MinimalPuzzle;
using testing_support::OneGivenChanged;
using testing_support::OneGivenLess;
using testing_support::Repeats;
using testing_support::Text;
using testing_support::ToCells;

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
        // Several completions, and exact tests below the answer's path that
        // took the first way of the counter's search up to a second.
        {"..........9...583......4.....3.41.......5..8...........3.........8...9......692..",
         "351897426496125837872634159683741592917256384524983761239418675168572943745369218"},
        {"..5.4....6........8..3...2....2..7....6..........3..8.14...6....5....8.6......1..",
         "395842617627591348814367529431289765586174293279635481148756932952413876763928154"},
        {"....3.......24..3..34....7........9..4...8.....34...12....7...3.51.......9...6...",
         "786935241519247836234681579175362498942718365863459712628174953451893627397526184"},
        // Exact tests that end where some digits of a unit have fewer cells
        // left than they are, found by the later hunts.
        {"..........4.......23........9...6......4.5...7......1.....9..53..7....4......7...",
         "179834526845762931236951478492176385361485297758329614614298753527613849983547162"},
        {"...1....4...5........7........3..7..9..275......41.......8..46....6.481....9.....",
         "673182954189543276245796381451368792936275148728419635312857469597624813864931527"},
        // Several completions, where the walk's test that learns took
        // hundreds of conflicts (up to a millisecond) to see a unit that
        // cannot take its missing digits, until it looked for one.
        {"..1...7..7.26...81...1.7.......1.2.4....9..............2..............4..14......",
         "431829756752634981689157423963518274145792368278346195527463819396281547814975632"},
        {"..6..................8...3.1..9.......3...5..8..7.43...........98.....71....4....",
         "316472859548391726279856134127935468463218597895764312632187945984523671751649283"},
        {".39..41.......1.4.......6........41.......2...2..................241........9....",
         "639784152257631849148529637893257416765143298421968375516372984982415763374896521"},
        // Puzzle-like, several completions, where one of the walk's tests
        // meets over 50 conflicts before it finds a completion (the first)
        // or sees that there is none (the second).
        {".....5..2..8...6..7...86.4........1.....1..........5.92........4.6.29..8.....84.6",
         "614375892328941675759286143863597214945812367172463589287654931436129758591738426"},
        {"...............2.41.6.28.7..54...3...8....42...14...9..985.....4........3.5...84.",
         "527149683839657214146328579754291368983765421261483795698574132412836957375912846"},
        // The slowest three of a longer hunt against the walk as it was
        // then: 80 to 120 conflicts over 6 to 11 tests, about 0.2 ms.
        {"5......2..3..9.....4..7.......3.2.................62.....9.....32......6.......9.",
         "578163429136294758942875361657312984281749635493586217765921843329458176814637592"},
        {"..6...1...1.........7.81......8..4...6...........6439519.45............9.........",
         "986543127514627983327981546239875461465139278871264395198456732643712859752398614"},
        {"..1463..8....5....9.....6.....74.2..1...3...6..5..1.7.....7..6....3..42....2.4..3",
         "251463798684957132937128654863749215179532846425681379342875961518396427796214583"},
        // The slowest of two hunts side by side, against the walk before
        // its decisions took the cell met in a conflict most recently and
        // against the walk after: the grid that took the walk before
        // longest (0.3 ms), and two where the walk's first test, with no
        // completion known yet, meets 50 conflicts or more.
        {".....3....7.......4.............728..62..4....5....6..8...........5.......1...327",
         "215743896673918542489265173134657289962384751758129634827431965396572418541896327"},
        {"8............351.8.......67.3574.....14...5.9...5..........6.1....92.........8..2",
         "891467235467235198523891467635749821214683579978512346782356914156924783349178652"},
        {"............31....418........6...91....8..5........7....5....2.....95.......2....",
         "973248156562319478418756239786532914249871563351964782195483627827695341634127895"},
        // The slowest of two more hunts side by side, against the walk's
        // test before it took out locked candidates (0.5 ms there) and
        // after, where the walk's tests that hold meet tens of conflicts
        // even from a completion known.
        {"..3..79.....2........53.64...9.....2............8.....6............76..5......7.6",
         "583467921467219583192538647859641372314725869726893154671352498948176235235984716"},
    };
    for (const auto& tc : cases) {
        engine::TGrid g = Grid(tc.grid);
        engine::SolveGridBounded(g);
        EXPECT_EQ(Text(g), tc.result);
    }
}

// Puzzles made from seeded solutions: minimal ones (no given can go without
// a second completion appearing), random cuts from nearly full to sparse
// that have one, several or no completions, and minimal ones with one given
// changed, mostly without a completion. Each count is checked against
// evidence of its own, and the tool's solve against SolveGrid wherever
// SolveGrid finishes within a generous pass limit.
TEST(SolveGridBounded, GivesSolveGridsAnswerOnMadePuzzles) {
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

        // The same with one given taken away, and with one given changed.
        if (const auto fewer = OneGivenLess(puzzle, rng)) check(*fewer, nullptr);
        if (const auto changed = OneGivenChanged(puzzle, rng, false)) check(*changed, nullptr);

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

// The ladder gives the same answer with any of its middle stages left out
// (which is how the benchmark weighs them), and the stage that answers is
// one that ran. Seeded grids, minimal puzzles and those less a given, and
// sparse grids with and without a completion: every stage answers some, the
// walk mostly where the searches before it are left out.
TEST(SolveGridBounded, EveryStageGivesTheLaddersAnswer) {
    using engine::detail::kStages;
    engine::TFixedRandom seeding(41);
    std::mt19937_64 rng(41);
    int answered[kStages] = {};
    const auto check = [&](const engine::TGrid& grid) {
        SCOPED_TRACE(Text(grid));
        std::uint8_t whole[81];
        ToCells(grid, whole);
        const engine::detail::TLadderRun run = engine::detail::RunLadder(whole, 0);
        ++answered[run.stage];
        for (unsigned skipped = 2; skipped < 1u << (kStages - 1); skipped += 2) {
            std::uint8_t cells[81];
            ToCells(grid, cells);
            const engine::detail::TLadderRun part = engine::detail::RunLadder(cells, skipped);
            ASSERT_EQ(part.completed, run.completed) << "stages left out " << skipped;
            ASSERT_EQ(Text(FromCells(cells)), Text(FromCells(whole)))
                << "stages left out " << skipped;
            ASSERT_FALSE(skipped >> part.stage & 1u);
            ++answered[part.stage];
        }
    };
    std::vector<int> order(81);
    std::iota(order.begin(), order.end(), 0);
    for (int k = 0; k < 150; ++k) {
        engine::TGrid solution;
        engine::SeedDiagonalBoxes(solution, seeding);
        check(solution);
        engine::SolveGrid(solution);
        engine::TGrid puzzle = MinimalPuzzle(solution, order, rng);
        check(puzzle);
        if (const auto fewer = OneGivenLess(puzzle, rng)) check(*fewer);
        engine::TGrid sparse{};
        for (int n = 0; n < 8 + k % 24; ++n) {
            const int c = static_cast<int>(rng() % 81), d = static_cast<int>(rng() % 9) + 1;
            if (engine::CellAt(sparse, c) == 0 && !Repeats(sparse, c, d))
                engine::CellAt(sparse, c) = d;
        }
        check(sparse);
        if (HasFatalFailure()) return;
    }
    for (int k = 0; k < kStages; ++k)
        EXPECT_GT(answered[k], 0) << engine::detail::kStageNames[k];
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
            ASSERT_FALSE(engine::detail::SolveCellsBounded(cells)) << Text(g);
            ASSERT_EQ(Text(testing_support::FromCells(cells)), Text(g));
        }
    }
}

} // namespace
