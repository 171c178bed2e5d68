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

} // namespace engine::detail
