// SPDX-License-Identifier: GPL-3.0-or-later

// SolveGrid with counters, for the tests and the benchmarks.
#pragma once

#include "engine.h"

#include <cstdint>

namespace engine {

// Counters a solve can report, for benchmarks and tests (optional).
struct TSolveStats {
    std::int64_t passes = 0;
    std::int64_t guesses = 0;    // digits placed by a guess step (pushes)
    std::int64_t backtracks = 0; // stack entries taken back
    std::int32_t maxDepth = 0;   // most stack entries in use at once
    // True only when the grid written back has no empty cell. False when the
    // search was exhausted (nothing written back), and also when the counts all
    // went to zero around an empty cell, which repeated digits can cause: that
    // grid is written back with its empty cells.
    bool solved = false;
};
void SolveGrid(TGrid& grid, TSolveStats& stats);

} // namespace engine
