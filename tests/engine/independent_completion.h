// SPDX-License-Identifier: GPL-3.0-or-later

// An exact test of whether a grid can be completed, written apart from the
// engine's completion count (other propagation, other branching, random
// restarts), so that the tests and the fuzz targets can check the count and
// the tool's solve against evidence that does not share their faults.
#pragma once

#include <cstdint>

namespace testing_support {

// True when the grid (81 cells, row-major, 0 = empty, 1..9 a digit) has a
// completion, one is then written to out (which may be the grid itself). A
// digit repeated in a row, column or box means no completion. Exhaustive, so
// never wrong; fast because it places naked and hidden singles before every
// branch and branches on a cell with the fewest candidates.
bool FindCompletion(const std::uint8_t grid[81], std::uint8_t out[81]);

} // namespace testing_support
