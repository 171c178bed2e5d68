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

namespace detail {
// SolveGrid with a limit on its passes: false, with grid and stats untouched,
// when the search needs more than maxPasses; otherwise exactly SolveGrid.
bool SolveGridWithin(TGrid& grid, TSolveStats& stats, std::int64_t maxPasses);
} // namespace detail

} // namespace engine
