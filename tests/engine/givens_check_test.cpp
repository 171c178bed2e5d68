// SPDX-License-Identifier: GPL-3.0-or-later

#include "engine.h"
#include "givens_check.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <set>

using testing_support::Grid;
using testing_support::TScriptedRandom;

namespace {

struct TMarks {
    std::vector<std::pair<int, int>> calls;
    std::set<std::pair<int, int>> cells;
    engine::TMarkGiven Mark() {
        return [this](std::int32_t r, std::int32_t c) {
            calls.emplace_back(r, c);
            cells.emplace(r, c);
        };
    }
};

TEST(ChooseGivens, NoDrawsOnlyReseeds) {
    for (const int draws : {0, -1, -80}) {
        TScriptedRandom rng({0});
        TMarks marks;
        engine::ChooseGivens(draws, rng, marks.Mark());
        EXPECT_EQ(rng.randomizeCalls, 1);
        EXPECT_TRUE(rng.ranges.empty());
        EXPECT_TRUE(marks.calls.empty());
    }
}

TEST(ChooseGivens, RowIsDrawnFirstThenColumn) {
    TScriptedRandom rng({4, 7});
    TMarks marks;
    engine::ChooseGivens(1, rng, marks.Mark());
    EXPECT_EQ(marks.calls, (std::vector<std::pair<int, int>>{{5, 8}}));
    EXPECT_EQ(rng.ranges, (std::vector<std::int32_t>{9, 9}));
}

TEST(ChooseGivens, RepeatedHitsUseUpTheBoxsSevenAcceptances) {
    TScriptedRandom zeros({0}); // every draw hits (1,1)
    TMarks marks;
    engine::ChooseGivens(80, zeros, marks.Mark());
    EXPECT_EQ(marks.calls, (std::vector<std::pair<int, int>>(7, {1, 1})));
    EXPECT_EQ(marks.cells.size(), 1u);
    EXPECT_EQ(zeros.ranges.size(), 160u);

    // Three hits on (1,1), then the other eight cells of box 1, then (1,4) of
    // box 2: box 1 accepts only four of the eight, (2,3) and row 3 are dropped.
    TScriptedRandom rng({0, 0, 0, 0, 0, 0, 0, 1, 0, 2, 1, 0, 1, 1, 1, 2, 2, 0, 2, 1, 2, 2, 0, 3});
    TMarks box;
    engine::ChooseGivens(12, rng, box.Mark());
    EXPECT_EQ(box.calls.size(), 8u);
    EXPECT_EQ(box.cells,
              (std::set<std::pair<int, int>>{{1, 1}, {1, 2}, {1, 3}, {2, 1}, {2, 2}, {1, 4}}));
}

TEST(ChooseGivens, ManyDrawsStayWithinSevenPerBox) {
    engine::TClockRandom rng;
    for (const int draws : {80, 1000, 100000}) {
        TMarks marks;
        engine::ChooseGivens(draws, rng, marks.Mark());
        EXPECT_LE(marks.cells.size(), 63u);
        if (draws >= 1000) {
            EXPECT_EQ(marks.calls.size(), 63u); // every box reached 7
        }
        int perBox[10] = {};
        for (const auto& [r, c] : marks.cells)
            ++perBox[engine::BoxOfCell(r, c)];
        for (int b = 1; b <= 9; ++b)
            EXPECT_LE(perBox[b], 7);
    }
}

const char* const kSolved = "123456789456789123789123456"
                            "214365897365897214897214365"
                            "531642978642978531978531642";

TEST(CheckBoard, Cases) {
    auto with = [](std::initializer_list<std::pair<int, char>> changes) {
        std::string s = kSolved;
        for (const auto& [i, ch] : changes)
            s[i] = ch;
        return s;
    };
    std::string cyclic; // row r holds 1..9 shifted by r-1: rows and columns fine, boxes not
    for (int r = 0; r < 9; ++r)
        for (int c = 0; c < 9; ++c)
            cyclic += static_cast<char>('1' + (r + c) % 9);
    const std::pair<std::string, bool> cases[] = {
        {std::string(81, '.'), false},
        {kSolved, true},
        {with({{0, '2'}, {1, '1'}}), false},  // swap in row 1: the column pass catches it
        {with({{40, '.'}}), true},            // one cleared cell
        {with({{0, '.'}, {4, '.'}}), false},  // two empties in one row
        {with({{0, '.'}, {27, '.'}}), false}, // two empties in one column only
        {with({{0, '.'}, {20, '.'}}), false}, // two empties in one box only
        {with({{0, '.'}, {40, '.'}, {80, '.'}}), true},
        {cyclic, false},
    };
    for (const auto& [board, expected] : cases) {
        EXPECT_EQ(engine::CheckBoard(Grid(board)), expected) << board;
        const engine::TGrid g = Grid(board);
        EXPECT_EQ(
            engine::CheckBoard([&g](std::int32_t r, std::int32_t c) { return g[r - 1][c - 1]; }),
            expected)
            << board;
    }
}

// Two empty cells that share exactly one unit, for each of the 27 units: a
// check that skips any single row, column or box passes one of them.
TEST(CheckBoard, EveryRowColumnAndBoxIsChecked) {
    const auto at = [](int r, int c) { return 9 * (r - 1) + (c - 1); };
    for (int k = 1; k <= 9; ++k) {
        const int r0 = 3 * ((k - 1) / 3) + 1, c0 = 3 * ((k - 1) % 3) + 1; // box k's corner
        const std::pair<const char*, std::pair<int, int>> pairs[] = {
            {"row", {at(k, 1), at(k, 5)}},
            {"column", {at(1, k), at(5, k)}},
            {"box", {at(r0, c0), at(r0 + 1, c0 + 1)}},
        };
        for (const auto& [unit, cells] : pairs) {
            std::string board = kSolved;
            board[cells.first] = board[cells.second] = '.';
            EXPECT_FALSE(engine::CheckBoard(Grid(board))) << unit << " " << k;
        }
    }
}

TEST(CheckBoard, BoxValueReadsThroughTheBoxOffsets) {
    const engine::TShownDigit shown = [](std::int32_t r, std::int32_t c) { return 10 * r + c; };
    EXPECT_EQ(engine::BoxValue(shown, 1, 1, 1), 11);
    EXPECT_EQ(engine::BoxValue(shown, 5, 2, 3), 56);
    EXPECT_EQ(engine::BoxValue(shown, 6, 1, 2), 48);
    EXPECT_EQ(engine::BoxValue(shown, 9, 3, 3), 99);
}

} // namespace
