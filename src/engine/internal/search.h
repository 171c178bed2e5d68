// SPDX-License-Identifier: GPL-3.0-or-later

// The solver's search, shared by SolveGrid (solver.cpp) and the bounded
// solve (bounded_solve.cpp).
#pragma once

#include "cells.h"
#include "engine.h"
#include "solver.h"

#include <climits>
#include <cstdint>
#include <cstring>

namespace engine::detail {

// Completions of the working grid that Prune keeps at hand (see Solve).
struct TWitnesses {
    static constexpr int kMost = 4;
    std::uint8_t grids[kMost][81];
    int count = 0;

    void Add(const std::uint8_t grid[81]) {
        // When full, the newest takes the last place: it is the one a guess is about to keep.
        std::memcpy(grids[count < kMost ? count++ : kMost - 1], grid, 81);
    }
    // Digits some completion has at cell, as bits.
    std::uint16_t At(int cell) const {
        std::uint16_t digits = 0;
        for (int k = 0; k < count; ++k)
            digits |= static_cast<std::uint16_t>(1u << grids[k][cell]);
        return digits;
    }
    // Keeps those that put digit at cell: the others no longer complete the grid.
    void Keep(int cell, int digit) {
        int kept = 0;
        for (int k = 0; k < count; ++k)
            if (grids[k][cell] == digit) {
                if (kept != k) std::memcpy(grids[kept], grids[k], 81);
                ++kept;
            }
        count = kept;
    }
};

inline void LoadWork(const TGrid& solution, std::uint8_t work[81]) {
    for (int i = 0; i < 81; ++i) {
        const std::int32_t v = CellAt(solution, i);
        work[i] = static_cast<std::uint8_t>(IsDigit(v) ? v : 0);
    }
}

constexpr std::int64_t kNoLimit = INT64_MAX;

// The search. Prune: skip every guess whose branch holds no completion (see
// detail::SolveGridPruned), starting from the given completions of the grid
// when there are any. Returns false, writing nothing, when the search would
// need more than maxPasses passes.
template <bool Prune>
bool Solve(TGrid& solution, TSolveStats* stats, std::int64_t maxPasses,
           const TWitnesses* known = nullptr);

} // namespace engine::detail
