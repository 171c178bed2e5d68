// SPDX-License-Identifier: GPL-3.0-or-later

// A plain, slow reading of the solver built from its named operations, step
// by step, for comparing SolveGrid against.
#pragma once

#include "engine.h"
#include "solver.h"

#include <cstdint>

namespace reference {

using engine::TGrid;

// A digit set / candidate record: bit d stands for digit d (1..9).
struct TCandidates {
    std::int32_t count = 0;
    std::uint16_t digits = 0;
};

struct TSearchEntry {
    std::int32_t row = 0;
    std::int32_t col = 0;
    TCandidates candidates;
    std::uint8_t grid[9][9] = {};
};

void ClearCandidates(TCandidates& c);
void IncludeDigit(TCandidates& c, std::int32_t digit);
void ExcludeDigit(TCandidates& c, std::int32_t digit);
// Removes and returns the lowest digit of the set; 0 (record unchanged) if empty.
std::int32_t TakeLowestDigit(TCandidates& c);

// The solver's named inner operations over one call's working state: the
// working grid, the digit sets of rows, columns and boxes, and the candidate
// records. SolveGrid runs an equivalent bit-mask loop of its own (it adds each
// placed digit to the sets instead of rebuilding them, and folds the records
// into the scan); these operations are the plain reading it must match.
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

void SolveGrid(engine::TGrid& solution, engine::TSolveStats& stats);

} // namespace reference
