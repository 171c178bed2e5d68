// SPDX-License-Identifier: GPL-3.0-or-later

#include "engine.h"
#include "reference_solver.h"
#include "solver.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <cstdlib>

using testing_support::Grid;
using testing_support::IsCompleteSolution;
using testing_support::Keeps;
using testing_support::kSolved;
using testing_support::Text;

namespace {

TEST(Candidates, RecordOperationsKeepTheCount) {
    reference::TCandidates c{5, 0x3FE};
    reference::ClearCandidates(c);
    EXPECT_EQ(c.count, 0);
    EXPECT_EQ(c.digits, 0);
    reference::IncludeDigit(c, 7);
    reference::IncludeDigit(c, 7);
    reference::IncludeDigit(c, 3);
    EXPECT_EQ(c.count, 2);
    EXPECT_EQ(c.digits, (1 << 7) | (1 << 3));
    reference::ExcludeDigit(c, 5);
    reference::ExcludeDigit(c, 7);
    reference::ExcludeDigit(c, 7);
    EXPECT_EQ(c.count, 1);
    EXPECT_EQ(reference::TakeLowestDigit(c), 3);
    EXPECT_EQ(c.count, 0);
    EXPECT_EQ(reference::TakeLowestDigit(c), 0);
    EXPECT_EQ(c.count, 0);
    EXPECT_EQ(c.digits, 0);
}

TEST(Candidates, SetsAndCellCandidatesFollowTheGrid) {
    reference::TSolverState s;
    // Row 1 holds 1 2 3, column 9 holds 4 below, box 3 holds 5 at (2,7).
    s.LoadGrid(Grid("123......"
                    "......5.."
                    "........4" +
                    std::string(54, '.')));
    s.UpdateAllSets();
    EXPECT_EQ(s.rowSets[0].count, 3);
    EXPECT_EQ(s.colSets[8].digits, 1 << 4);
    EXPECT_EQ(s.boxSets[2].count, 2);
    const reference::TCandidates c = s.CellCandidates(1, 9);
    EXPECT_EQ(c.count, 4);
    EXPECT_EQ(c.digits, (1 << 6) | (1 << 7) | (1 << 8) | (1 << 9));
    EXPECT_EQ(s.CellCandidates(1, 1).count, 6); // a filled cell has candidates too
    s.grid[0][8] = 6;
    s.UpdateRowSet(1);
    EXPECT_EQ(s.rowSets[0].count, 4);
    EXPECT_TRUE(s.AllCountsZero());
    s.records[8][8] = s.CellCandidates(9, 9);
    EXPECT_FALSE(s.AllCountsZero());
}

struct TSolveCase {
    const char* name;
    std::string input;
    std::string expected;
    std::int64_t passes;
    std::int64_t guesses;
    bool solved;
};

TEST(SolveGrid, EdgeCases) {
    std::string oneEmpty = kSolved;
    oneEmpty[40] = '.';
    const std::string deadEnd = "12345678." + std::string(27, '.') + "........9" +
                                std::string(36, '.'); // (1,9) has no candidate
    // No direct dead end, but no completion either: exhausted after 26 guesses.
    const std::string unsolvable = "572....4.841...2..396.........759......862......134........."
                                   "179......423......856";
    // Two 2s in row 1: the first pass fills (6,6), and then every count is 0
    // although (9,1) has no candidate: written back with that cell empty, not solved.
    const std::string repeatedDigit = "123456782456789123789123456214365897365897214"
                                      "89721.365531642978642978531.78531649";
    const std::string repeatedDigitOut = "123456782456789123789123456214365897365897214"
                                         "897214365531642978642978531.78531649";
    const TSolveCase cases[] = {
        {"complete grid", kSolved, kSolved, 1, 0, true},
        {"one empty cell", oneEmpty, kSolved, 1, 0, true},
        {"dead end before any guess", deadEnd, deadEnd, 1, 0, false},
        {"exhausted after guessing", unsolvable, unsolvable, 55, 26, false},
        {"complete around an empty cell", repeatedDigit, repeatedDigitOut, 1, 0, false},
        // Nine candidates everywhere: the first guess goes to (1,1), then on as usual.
        {"all empty", std::string(81, '.'),
         "123456789456789123789123456231674895875912364694538217317265948542897631968341572", 67,
         47, true},
    };
    for (const TSolveCase& tc : cases) {
        SCOPED_TRACE(tc.name);
        engine::TGrid g = Grid(tc.input);
        engine::TSolveStats stats;
        engine::SolveGrid(g, stats);
        EXPECT_EQ(Text(g), tc.expected);
        EXPECT_EQ(stats.passes, tc.passes);
        EXPECT_EQ(stats.guesses, tc.guesses);
        EXPECT_EQ(stats.solved, tc.solved);
    }
}

TEST(SolveGrid, ScriptedSeedingsGiveKnownSolutions) {
    // The all-zeros and alternating generators' seeded grids (see the seeding tests).
    const std::pair<const char*, const char*> cases[] = {
        {"123......456......789.........123......456......789.........123......456......789",
         "123564897456897231789231564975123648318456972264789315597648123831972456642315789"},
        {"213......456......789.........213......456......789.........213......456......789",
         "213564897456897132789132564975213648328456971164789325597648213832971456641325789"},
    };
    for (const auto& [seeded, solution] : cases) {
        engine::TGrid g = Grid(seeded);
        engine::SolveGrid(g);
        EXPECT_EQ(Text(g), solution);
    }
}

TEST(SolveGrid, FirstGuessIsFirstCellWithFewestCandidatesAndItsLowestDigit) {
    // Rows 1-3 leave every empty cell at least four candidates; (4,1) is the first
    // empty cell with three ({1, 4, 9}), and later cells tie with it. This grid
    // never backtracks, so the first guess survives into the solution.
    const engine::TGrid seeded = Grid("715......294......638.........385......216......749........."
                                      "685......492......173");
    engine::TGrid g = seeded;
    engine::TSolveStats stats;
    engine::SolveGrid(g, stats);
    EXPECT_EQ(stats.backtracks, 0);
    EXPECT_EQ(g[3][0], 1);
    EXPECT_TRUE(IsCompleteSolution(g));
    EXPECT_TRUE(Keeps(seeded, g));
}

TEST(SolveGrid, WrongGuessesBacktrackToAValidSolution) {
    // The seeded grid with the most passes among 100,000 (about a thousand backtracks).
    const engine::TGrid seeded = Grid("982......645......713.........394......276......851........."
                                      "972......841......635");
    engine::TGrid g = seeded;
    engine::TSolveStats stats;
    engine::SolveGrid(g, stats);
    EXPECT_EQ(stats.passes, 3316);
    EXPECT_EQ(stats.backtracks, 991);
    EXPECT_TRUE(IsCompleteSolution(g));
    EXPECT_TRUE(Keeps(seeded, g));
    engine::TGrid again = seeded;
    engine::SolveGrid(again);
    EXPECT_EQ(again, g);
}

// SolveGrid against the step-by-step reading built from the named operations:
// same grid and same passes, guesses, backtracks and stack depth on every
// grid. ORVO_REFERENCE_GRIDS raises the number of seeded grids for a long run.
TEST(SolveGrid, MatchesTheStepByStepReading) {
    int count = 3000;
    if (const char* env = std::getenv("ORVO_REFERENCE_GRIDS")) count = std::atoi(env);
    engine::TFixedRandom rng(42);
    std::vector<std::string> grids = {
        "12345678." + std::string(27, '.') + "........9" + std::string(36, '.'),
        "982......645......713.........394......276......851.........972......841......635",
        std::string(81, '.'),                         // nine candidates in every cell
        "11......." + std::string(kSolved).substr(9), // a repeated digit, then full
        "22." + std::string(kSolved).substr(3),       // a repeated digit beside a gap
        std::string(kSolved).replace(0, 2, "21"),     // complete but invalid
        std::string(kSolved).replace(0, 3, "..."),    // three singles in one row
        std::string(kSolved).substr(0, 27) + std::string(54, '.'),
    };
    int backtracked = 0;
    for (int k = 0; k < count; ++k) {
        engine::TGrid g;
        engine::SeedDiagonalBoxes(g, rng);
        grids.push_back(Text(g));
    }
    for (const std::string& text : grids) {
        engine::TGrid fast = Grid(text), slow = Grid(text);
        engine::TSolveStats fastStats, slowStats;
        engine::SolveGrid(fast, fastStats);
        reference::SolveGrid(slow, slowStats);
        ASSERT_EQ(Text(fast), Text(slow)) << text;
        ASSERT_EQ(fastStats.passes, slowStats.passes) << text;
        ASSERT_EQ(fastStats.guesses, slowStats.guesses) << text;
        ASSERT_EQ(fastStats.backtracks, slowStats.backtracks) << text;
        ASSERT_EQ(fastStats.maxDepth, slowStats.maxDepth) << text;
        ASSERT_EQ(fastStats.solved, slowStats.solved) << text;
        backtracked += fastStats.backtracks > 0;
    }
    EXPECT_GT(backtracked, count / 10); // the backtracking paths were exercised
}

} // namespace
