// SPDX-License-Identifier: GPL-3.0-or-later

// Diagonal seeding and SolveGrid, the search the game runs.

#include "solver.h"
#include "cells.h"
#include "engine.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cstring>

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

namespace {

using detail::kPlaces;
using detail::LoadWork;
using detail::TCellPlace;

// SolveGrid's search: passes of single placements and depth-first guessing,
// over bit masks. Step for step this is the algorithm the tests' reference
// solver spells out with named operations (tests/engine/reference_solver.h);
// the differences are constant factors only:
//  - a placement adds its digit to the three sets instead of rebuilding them
//    from the grid (same sets), and the sets carry over to the next pass
//    unless a backtrack restored an older grid;
//  - the scan visits only the empty cells (a bit mask of them is kept with the
//    grid); the records are not stored but ORed together, and the first empty
//    cell with the fewest candidates is kept as the guess cell for a pass that
//    places nothing;
//  - the filled cells' records matter only to the all-counts-zero test, and
//    only when no empty cell had a candidate left; then the scan is replayed
//    over the filled cells with the sets as each of them saw them;
//  - a push after a backtrack rewrites the same entry with the same cell and
//    grid, so only its untried candidates are written back.

// Cells 0..80 as bits of two words.
struct TCellMask {
    std::uint64_t w[2] = {0, 0};

    void Set(int i) { w[i >> 6] |= std::uint64_t{1} << (i & 63); }
    void Clear(int i) { w[i >> 6] &= ~(std::uint64_t{1} << (i & 63)); }
    bool Has(int i) const { return (w[i >> 6] >> (i & 63)) & 1; }
    // Calls fn(i) for every cell in the mask, in ascending order.
    template <typename Fn> void ForEach(Fn fn) const {
        for (int k = 0; k < 2; ++k)
            for (std::uint64_t bits = w[k]; bits; bits &= bits - 1)
                fn(64 * k + std::countr_zero(bits));
    }
};

// The digit sets of one working grid, and which of its cells are empty.
struct TSets : detail::TUnitDigits {
    TCellMask empty;

    void Rebuild(const std::uint8_t* grid) {
        *this = TSets{};
        for (int i = 0; i < 81; ++i) {
            if (grid[i])
                Add(i, grid[i]);
            else
                empty.Set(i);
        }
    }
};

// One stack entry: the grid before a guess, the guess cell and its untried candidates.
struct TFastEntry {
    std::uint8_t grid[81];
    std::uint8_t cell;
    std::uint16_t candidates;
};

// The search. Returns false, writing nothing, when it would need more than
// maxPasses passes.
bool Solve(TGrid& solution, TSolveStats* stats, std::int64_t maxPasses) {
    std::uint8_t work[81];
    LoadWork(solution, work);

    TFastEntry stack[82]; // entries 1..81 in use; left uninitialised on purpose
    int depth = 1;
    TSets sets;
    bool setsValid = false;
    std::int64_t passes = 0, guesses = 0, backtracks = 0;
    std::int32_t maxDepth = 0;

    const auto finish = [&](bool solved) {
        if (!stats) return;
        stats->passes = passes;
        stats->guesses = guesses;
        stats->backtracks = backtracks;
        stats->maxDepth = maxDepth;
        stats->solved = solved;
    };

    for (;;) {
        if (++passes > maxPasses) return false;
        if (!setsValid) sets.Rebuild(work);
        setsValid = true;
        const TSets atStart = sets;

        bool changed = false;
        std::uint16_t anyCandidate = 0;
        // 10, not 9: where every empty cell has nine candidates (only the
        // all-empty grid) the guess goes to the first one; elsewhere the first
        // cell with the fewest candidates has fewer than nine and wins.
        int best = 10;
        int guessCell = -1;
        std::uint16_t guessDigits = 0;
        atStart.empty.ForEach([&](int i) {
            const std::uint16_t digits = sets.Candidates(i);
            const int count = detail::kDigitCounts[digits];
            if (count == 1) { // a single: placed at once, its record left at 0
                work[i] = static_cast<std::uint8_t>(std::countr_zero(digits));
                const TCellPlace p = kPlaces[i];
                sets.rows[p.row] |= digits;
                sets.cols[p.col] |= digits;
                sets.boxes[p.box] |= digits;
                sets.empty.Clear(i);
                changed = true;
                return;
            }
            if (count < best) {
                best = count;
                guessCell = i;
                guessDigits = digits;
            }
            anyCandidate |= digits;
        });

        if (anyCandidate == 0) {
            // Only the filled cells can still hold a candidate: replay the scan
            // over them, each with the sets as they stood at its turn.
            TSets replay = atStart;
            for (int i = 0; i < 81 && anyCandidate == 0; ++i) {
                if (!atStart.empty.Has(i))
                    anyCandidate |= replay.Candidates(i);
                else if (work[i])
                    replay.Add(i, work[i]); // placed in this pass
            }
        }
        if (anyCandidate == 0) { // every count is 0: complete
            for (int i = 0; i < 81; ++i)
                CellAt(solution, i) = work[i];
            // Complete can leave empty cells only when digits repeat; such a
            // grid is written back but does not count as solved.
            finish(sets.empty.w[0] == 0 && sets.empty.w[1] == 0);
            return true;
        }
        if (changed) continue;

        // Guess step. Without a guess cell there is no digit to try.
        int cell = guessCell;
        std::uint16_t candidates = guessCell >= 0 ? guessDigits : 0;
        bool popped = false;
        while (candidates == 0 && depth > 1) {
            --depth;
            ++backtracks;
            popped = true;
            cell = stack[depth].cell;
            candidates = stack[depth].candidates;
            std::memcpy(work, stack[depth].grid, sizeof work);
        }
        if (candidates == 0) { // exhausted: the solution grid stays as it was
            finish(false);
            return true;
        }
        int digit = std::countr_zero(candidates);
        candidates &= static_cast<std::uint16_t>(candidates - 1);

        TFastEntry& entry = stack[depth];
        if (!popped) {
            std::memcpy(entry.grid, work, sizeof work);
            entry.cell = static_cast<std::uint8_t>(cell);
        }
        entry.candidates = candidates;
        if (depth < 81) ++depth;
        ++guesses;
        maxDepth = std::max(maxDepth, depth - 1);

        work[cell] = static_cast<std::uint8_t>(digit);
        if (popped) {
            setsValid = false;
        } else {
            sets.Add(cell, static_cast<std::uint32_t>(digit));
            sets.empty.Clear(cell);
        }
    }
}

} // namespace

void SolveGrid(TGrid& grid) {
    Solve(grid, nullptr, INT64_MAX);
}

void SolveGrid(TGrid& grid, TSolveStats& stats) {
    Solve(grid, &stats, INT64_MAX);
}

namespace detail {

bool SolveGridWithin(TGrid& grid, TSolveStats& stats, std::int64_t maxPasses) {
    return Solve(grid, &stats, maxPasses);
}

} // namespace detail

} // namespace engine
