// SPDX-License-Identifier: GPL-3.0-or-later

// The solver's search, shared by SolveGrid (solver.cpp) and the bounded
// solve (bounded_solve.cpp), and the cell tables both read.
#pragma once

#include "engine.h"

#include <array>
#include <climits>
#include <cstdint>
#include <cstring>

namespace engine::detail {

constexpr std::uint16_t kAllDigits = 0x3FE; // bits 1..9
constexpr bool IsDigit(std::int32_t d) {
    return d >= 1 && d <= 9;
}

struct TCellPlace {
    std::uint8_t row, col, box;
};

constexpr std::array<TCellPlace, 81> MakePlaces() {
    std::array<TCellPlace, 81> places{};
    for (int i = 0; i < 81; ++i)
        places[i] = {static_cast<std::uint8_t>(i / 9), static_cast<std::uint8_t>(i % 9),
                     static_cast<std::uint8_t>(i / 27 * 3 + i % 9 / 3)};
    return places;
}
constexpr std::array<TCellPlace, 81> kPlaces = MakePlaces();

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
        const std::int32_t v = solution[i / 9][i % 9];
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
