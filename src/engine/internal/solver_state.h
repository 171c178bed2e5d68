// SPDX-License-Identifier: GPL-3.0-or-later

// The solver's named inner operations over one call's working state: the
// working grid, the digit sets of rows, columns and boxes, and the candidate
// records. SolveGrid runs an equivalent bit-mask loop of its own (it keeps the
// sets up to date with IncludeDigit instead of rebuilding them, and folds the
// records into the scan); these operations are the plain reading it must
// match, and the tests build a reference solver from them to compare against.
#pragma once

#include "engine.h"

#include <cstdint>

namespace engine::detail {

struct TSolverState {
    std::uint8_t grid[9][9] = {}; // working grid, [row - 1][col - 1], 0 = empty
    TCandidates rowSets[9];
    TCandidates colSets[9];
    TCandidates boxSets[9]; // by box number - 1
    TCandidates records[9][9];

    // Copies the solution grid into the working grid (values outside 0..9 as empty).
    void LoadGrid(const TGrid& solution);

    void UpdateRowSet(std::int32_t row);
    void UpdateColSet(std::int32_t col);
    void UpdateBoxSet(std::int32_t row, std::int32_t col);
    // Boxes first, then rows, then columns.
    void UpdateAllSets();
    // Digits 1..9 minus those of the cell's row, column and box sets.
    TCandidates CellCandidates(std::int32_t row, std::int32_t col) const;
    bool AllCountsZero() const;
    void WriteBackGrid(TGrid& solution) const;
};

} // namespace engine::detail
