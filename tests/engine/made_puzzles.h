// SPDX-License-Identifier: GPL-3.0-or-later

// Puzzles made from a completion with the engine's count, for the tests of
// the searches that the tool's solve is made of.
#pragma once

#include "counter.h"
#include "engine.h"
#include "test_support.h"

#include <algorithm>
#include <cstring>
#include <optional>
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

// The puzzle with one given, drawn at random, taken away: mostly a few
// completions. Nothing after 100 draws of an empty cell.
inline std::optional<engine::TGrid> OneGivenLess(const engine::TGrid& puzzle,
                                                 std::mt19937_64& rng) {
    for (int tries = 0; tries < 100; ++tries) {
        const int i = static_cast<int>(rng() % 81);
        if (engine::CellAt(puzzle, i) == 0) continue;
        engine::TGrid fewer = puzzle;
        engine::CellAt(fewer, i) = 0;
        return fewer;
    }
    return std::nullopt;
}

// The puzzle with one given changed to a random digit that repeats nothing:
// mostly no completion. With sameAllowed the digit may be the one it had.
// Nothing after 100 draws that do not fit.
inline std::optional<engine::TGrid> OneGivenChanged(const engine::TGrid& puzzle,
                                                    std::mt19937_64& rng, bool sameAllowed) {
    for (int tries = 0; tries < 100; ++tries) {
        const int i = static_cast<int>(rng() % 81), d = static_cast<int>(rng() % 9) + 1;
        engine::TGrid changed = puzzle;
        if (engine::CellAt(changed, i) == 0 || (!sameAllowed && engine::CellAt(changed, i) == d))
            continue;
        engine::CellAt(changed, i) = 0;
        if (Repeats(changed, i, d)) continue;
        engine::CellAt(changed, i) = d;
        return changed;
    }
    return std::nullopt;
}

} // namespace testing_support
