// SPDX-License-Identifier: GPL-3.0-or-later

#include "engine.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <set>

using testing_support::Grid;
using testing_support::Text;
using testing_support::TScriptedRandom;

namespace {

// Runs SeedDiagonalBoxes with scripted draws, where the exact grid can be predicted, and with the
// clock-seeded generator, where just the rules of a seeded grid can be checked. The last tests
// take that generator alone, for distinct seeds and for the range of its draws.
TEST(Seeding, AllZerosDrawsExchangeNothing) {
    TScriptedRandom rng({0});
    engine::TGrid g;
    for (auto& row : g)
        row.fill(7); // must be cleared
    engine::SeedDiagonalBoxes(g, rng);
    EXPECT_EQ(Text(g), "123......456......789........."
                       "123......456......789........."
                       "123......456......789");
    EXPECT_EQ(rng.randomizeCalls, 1);
    EXPECT_EQ(rng.ranges, std::vector<std::int32_t>(3006, 9));
}

TEST(Seeding, AlternatingDrawsSwapFirstTwoAnOddNumberOfTimes) {
    // The 3006 draws, taken in pairs, make 501 swaps of positions 0 and 1 for each of the three
    // boxes; the count is odd, so 123 ends as 213.
    TScriptedRandom rng({0, 1});
    engine::TGrid g;
    engine::SeedDiagonalBoxes(g, rng);
    EXPECT_EQ(Text(g), "213......456......789........."
                       "213......456......789........."
                       "213......456......789");
}

TEST(Seeding, ClockSeededGridsHoldThreePermutations) {
    engine::TClockRandom rng;
    for (int k = 0; k < 200; ++k) {
        engine::TGrid g;
        engine::SeedDiagonalBoxes(g, rng);
        for (int i = 0; i < 9; ++i) {
            std::set<int> row, col;
            for (int j = 0; j < 9; ++j) {
                // Zeros are left out, so a size of 3 means the three filled cells differ.
                if (g[i][j]) row.insert(g[i][j]);
                if (g[j][i]) col.insert(g[j][i]);
                const bool diagonalBox = i / 3 == j / 3;
                EXPECT_EQ(g[i][j] != 0, diagonalBox) << Text(g);
            }
            EXPECT_EQ(row.size(), 3u) << Text(g);
            EXPECT_EQ(col.size(), 3u) << Text(g);
        }
        for (int b = 0; b < 9; b += 4) { // boxes 1, 5, 9 as 0-based 0, 4, 8
            std::set<int> box;
            // On the diagonal a box's first row equals its first column, so b / 3 * 3 serves both:
            // b = 4, p = 5 reads g[4][5].
            for (int p = 0; p < 9; ++p)
                box.insert(g[b / 3 * 3 + p / 3][b / 3 * 3 + p % 3]);
            EXPECT_EQ(box, (std::set<int>{1, 2, 3, 4, 5, 6, 7, 8, 9})) << Text(g);
        }
    }
}

TEST(ClockRandom, ReseedsNeverRepeatAcrossCallsAndInstances) {
    engine::TClockRandom a, b;
    std::set<std::uint64_t> seeds{a.LastSeed(), b.LastSeed()};
    for (int i = 0; i < 1000; ++i) {
        a.Randomize();
        b.Randomize();
        seeds.insert(a.LastSeed());
        seeds.insert(b.LastSeed());
    }
    // Two initial seeds plus 2 * 1000 reseeds; one repeat would make the set smaller.
    EXPECT_EQ(seeds.size(), 2002u);
}

TEST(ClockRandom, DrawsCoverTheRangeAndNothingElse) {
    engine::TClockRandom rng;
    std::set<int> seen;
    for (int i = 0; i < 2000; ++i) {
        const int v = rng.Random(9);
        ASSERT_GE(v, 0);
        ASSERT_LE(v, 8);
        seen.insert(v);
    }
    // With even draws, the chance that 2000 miss a value is negligible.
    EXPECT_EQ(seen.size(), 9u);
    EXPECT_EQ(rng.Random(1), 0);
}

} // namespace
