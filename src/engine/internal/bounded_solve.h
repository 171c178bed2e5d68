// SPDX-License-Identifier: GPL-3.0-or-later

// The searches that SolveGridBounded is made of. Apart from engine.h so that
// the tool, the tests and the fuzz targets can reach each piece on its own.
#pragma once

#include "engine.h"
#include "solver.h"

#include <cstdint>

namespace engine::detail {

// SolveGridBounded for a grid already known to repeat no digit in a row,
// column or box.
void SolveGridBoundedNoRepeats(TGrid& grid);

// The same on the grid's 81 cells (row-major, 0 empty, 1..9 a digit), in
// place: the tool reads its lines straight into cells, and writes them out.
// True when the cells now hold a completion; false when they stay as given.
// A grid with a repeated digit is given back as it is, false: the start of
// every search here finds the repeat before anything else, so the tool looks
// for one to name only in a grid that comes back unsolved.
bool SolveCellsBoundedNoRepeats(std::uint8_t cells[81]);

} // namespace engine::detail
