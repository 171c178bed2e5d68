// SPDX-License-Identifier: GPL-3.0-or-later

// The searches that SolveGridBounded is made of. Apart from engine.h so that
// the tool, the tests and the fuzz targets can reach each piece on its own.
#pragma once

#include "engine.h"
#include "solver.h"

#include <cstdint>

namespace engine::detail {

// SolveGridBounded for a grid already known to repeat no digit in a row,
// column or box (the tool checks that as it reads a line).
void SolveGridBoundedNoRepeats(TGrid& grid);

// SolveGrid with a limit on its passes: false, with grid and stats untouched,
// when the search needs more than maxPasses; otherwise exactly SolveGrid.
bool SolveGridWithin(TGrid& grid, TSolveStats& stats, std::int64_t maxPasses);

// SolveGrid's search, except that a guess whose branch the completion count
// (fast_solver.h) proves to hold no completion is skipped instead of walked. The exhaustive search
// would come back from such a branch with nothing and go on with the next
// candidate on the same grid, so the first completion it reaches, and with it
// the result, is the same. For grids without a repeated digit only: there
// SolveGrid ends complete only on a valid full grid, which this relies on.
// Counters are those of the shortened search.
void SolveGridPruned(TGrid& grid, TSolveStats& stats);

} // namespace engine::detail
