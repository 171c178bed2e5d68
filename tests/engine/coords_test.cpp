// SPDX-License-Identifier: GPL-3.0-or-later

#include "engine.h"

#include <gtest/gtest.h>

namespace {

// Checks the conversions between a cell's index (1 to 81, row by row), its row and column, and its
// box, all counted from 1. Written-out tables pin the values, and a sweep of the whole grid then
// holds the three functions to each other. An index outside 1 to 81 must give 0, or the pair (0,
// 0).
TEST(Coordinates, BoxOfIndex) {
    const std::pair<int, int> cases[] = {{1, 1},  {2, 1},  {3, 1},  {4, 2}, {9, 3},  {10, 1},
                                         {28, 4}, {41, 5}, {81, 9}, {0, 0}, {82, 0}, {-1, 0}};
    for (const auto& [index, box] : cases)
        EXPECT_EQ(engine::BoxOfIndex(index), box) << index;
}

TEST(Coordinates, IndexToRowCol) {
    const std::tuple<int, int, int> cases[] = {{1, 1, 1},  {9, 1, 9}, {10, 2, 1}, {41, 5, 5},
                                               {81, 9, 9}, {0, 0, 0}, {82, 0, 0}, {-1, 0, 0}};
    for (const auto& [index, row, col] : cases)
        EXPECT_EQ(engine::IndexToRowCol(index), std::make_pair(row, col)) << index;
}

// The rows and columns on both sides of every band and stack edge, with the
// boxes they lie in, written out.
TEST(Coordinates, BoxesAtTheBandAndStackEdges) {
    const int lines[] = {1, 3, 4, 6, 7, 9};
    // Indexed by positions in lines, not by row and column: boxes[2][3] is row 4, column 6, so box
    // 5.
    const char* const boxes[] = {
        "112233", // row 1
        "112233", // row 3
        "445566", // row 4
        "445566", // row 6
        "778899", // row 7
        "778899", // row 9
    };
    for (int i = 0; i < 6; ++i)
        for (int j = 0; j < 6; ++j) {
            const int row = lines[i], col = lines[j], box = boxes[i][j] - '0';
            EXPECT_EQ(engine::BoxOfCell(row, col), box) << row << "," << col;
            EXPECT_EQ(engine::BoxOfIndex(9 * (row - 1) + col), box) << row << "," << col;
        }
}

TEST(Coordinates, BoxOfCellAgreesWithBoxOfIndexAndRoundTrips) {
    for (int r = 1; r <= 9; ++r)
        for (int c = 1; c <= 9; ++c) {
            // Row 5, column 5 gives 9 * 4 + 5 = 41.
            const int index = 9 * (r - 1) + c;
            EXPECT_EQ(engine::BoxOfCell(r, c), engine::BoxOfIndex(index));
            EXPECT_EQ(engine::IndexToRowCol(index), std::make_pair(r, c));
        }
}

// Each coordinate falls back on its own: (5, 0) keeps row 5's middle band and takes the first
// stack, so box 4.
TEST(Coordinates, BoxOfCellOutOfRangeCountsAsFirstBandOrStack) {
    const std::tuple<int, int, int> cases[] = {{0, 0, 1}, {10, 10, 1}, {5, 0, 4},
                                               {0, 5, 2}, {-7, 9, 3},  {9, 100, 7}};
    for (const auto& [row, col, box] : cases)
        EXPECT_EQ(engine::BoxOfCell(row, col), box) << row << "," << col;
}

} // namespace
