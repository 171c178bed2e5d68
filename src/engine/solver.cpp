// SPDX-License-Identifier: GPL-3.0-or-later

// Diagonal seeding and SolveGrid, the search the game runs.

#include "solver.h"
#include "engine.h"
#include "search.h"

#include <utility>

namespace engine {

// ---- Diagonal seeding ---------------------------------------------------

void SeedDiagonalBoxes(TGrid& grid, TRandom& rng) {
    rng.Randomize();
    for (auto& row : grid)
        row.fill(0);
    for (const int r0 : {0, 3, 6}) { // boxes 1, 5 and 9, in this order
        std::array<std::int32_t, 9> list = {1, 2, 3, 4, 5, 6, 7, 8, 9};
        for (int i = 0; i < 501; ++i) {
            const std::int32_t a = rng.Random(9);
            const std::int32_t b = rng.Random(9);
            if (a != b) std::swap(list[a], list[b]);
        }
        for (int p = 0; p < 9; ++p)
            grid[r0 + p / 3][r0 + p % 3] = list[p];
    }
}

// ---- Solver -------------------------------------------------------------
// The search itself is in internal/search.h, shared with the bounded solve.

using detail::kNoLimit;
using detail::Solve;

void SolveGrid(TGrid& grid) {
    Solve<false>(grid, nullptr, kNoLimit);
}

void SolveGrid(TGrid& grid, TSolveStats& stats) {
    Solve<false>(grid, &stats, kNoLimit);
}

} // namespace engine
