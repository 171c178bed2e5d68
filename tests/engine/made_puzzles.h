// SPDX-License-Identifier: GPL-3.0-or-later

// Puzzles made from a completion with the engine's count, for the tests of
// the searches that the tool's solve is made of.
#pragma once

#include "counter.h"
#include "engine.h"
#include "test_support.h"

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

namespace testing_support {

// The count of g's completions, with the two it found when asked for.
inline engine::detail::TCompletionCount Count(const engine::TGrid& g,
                                              engine::TGrid* first = nullptr,
                                              engine::TGrid* second = nullptr,
                                              std::int64_t maxNodes = INT64_MAX) {
    std::uint8_t cells[81], a[81], b[81];
    ToCells(g, cells);
    std::memset(a, 0, 81);
    std::memset(b, 0, 81);
    const auto kind = engine::detail::CountCompletions(cells, a, b, maxNodes);
    if (first) *first = FromCells(a);
    if (second) *second = FromCells(b);
    return kind;
}

// Drops the givens of solution in a fresh random order, each while exactly one
// completion is left: a minimal puzzle.
inline engine::TGrid MinimalPuzzle(const engine::TGrid& solution, std::vector<int>& order,
                                   std::mt19937_64& rng) {
    engine::TGrid puzzle = solution;
    std::shuffle(order.begin(), order.end(), rng);
    for (const int i : order) {
        const int keep = engine::CellAt(puzzle, i);
        engine::CellAt(puzzle, i) = 0;
        if (Count(puzzle) != engine::detail::TCompletionCount::kOne)
            engine::CellAt(puzzle, i) = keep;
    }
    return puzzle;
}

} // namespace testing_support
