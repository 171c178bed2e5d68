// SPDX-License-Identifier: GPL-3.0-or-later

// SolveGridBounded: SolveGrid's answer in bounded time, for the engine tool.

#include "bounded_solve.h"
#include "cells.h"
#include "engine.h"
#include "fast_solver.h"

#include <climits>
#include <cstring>

namespace engine {

namespace {

using detail::kPlaces;
using detail::LoadWork;
using detail::RepeatsADigit;

// The completions the count found, which the walk in SolveGrid's order
// takes as known (see FirstCompletionInOrder).
struct TWitnesses {
    std::uint8_t grids[2][81];
    int count = 0;
};

// SolveGrid's own search, without exact tests, is given this many guesses:
// seeded grids need far fewer (SolveGrid averages 31 passes on them), and
// past it the walk with exact tests costs less on the sparse grids.
constexpr std::int64_t kPlainGuesses = 60;
// A count that found two completions in fewer guesses than this (a puzzle
// short of a given, nearly always) leaves a grid whose completions are few
// and far apart: SolveGrid's short search there runs out more often than not
// and costs more than the exact tests it would spare, so it is skipped.
constexpr std::int64_t kFewCountGuesses = 8;
// SolveGrid's search pruned by the counter's propagation is given this many
// propagations: real puzzles, with one completion or a few, and the grids
// that SolveGrid's short search leaves need a handful; past it are grids
// with dead ends that the propagation does not see at once, where the exact
// tests cost less.
constexpr std::int64_t kPropagations = 40;

// Real puzzles leave few boxes without a given and nearly all have one
// completion or a few: SolveGrid's search pruned by the counter's
// propagation decides them in microseconds, and only the rest are counted.
// Grids with many empty boxes, such as the seeded ones, or with fewer than 17
// givens (none of which has only one completion), nearly always have many,
// and SolveGrid's own short search, which propagates nothing at a guess, is
// cheaper there. Either order gives the same answer.
bool PrunedFirst(const std::uint8_t work[81]) {
    std::uint16_t boxes = 0;
    int givens = 0;
    for (int i = 0; i < 81; ++i)
        if (work[i]) {
            boxes |= static_cast<std::uint16_t>(1u << kPlaces[i].box);
            ++givens;
        }
    return givens >= 17 && detail::Ones(boxes) > 5;
}

// A grid with exactly one completion has that one for its answer, and a grid
// with none stays as it is, whatever the search (see fast_solver.h): true,
// and completed tells which. False, with work untouched, when it has more than one: then the two
// the count found are put into witnesses for the walk in its order. Listing more, to know them all
// where there are few, costs more than the tests it saves, on puzzles short of a given as on sparse
// grids.
bool AnsweredByCount(std::uint8_t work[81], TWitnesses& witnesses, std::int64_t& guesses,
                     bool& completed) {
    completed = false;
    switch (detail::CountCompletions(work, witnesses.grids[0], witnesses.grids[1], INT64_MAX,
                                     &guesses)) {
    case detail::TCompletionCount::kOne:
        std::memcpy(work, witnesses.grids[0], 81);
        completed = true;
        return true;
    case detail::TCompletionCount::kMany:
        witnesses.count = 2;
        return false;                        // SolveGrid's own order decides
    case detail::TCompletionCount::kUnknown: // not without a node limit
        witnesses.count = 0;
        return false;
    case detail::TCompletionCount::kNone:
        break;
    }
    return true; // the grid stays as it is
}

// SolveGrid's search pruned by the counter's propagation: true when it
// finished within kPropagations, and completed tells whether work now holds
// the completion; false, with work untouched, when it gave up.
bool AnsweredByPrunedSearch(std::uint8_t work[81], bool& completed) {
    std::uint8_t first[81];
    switch (detail::FirstInOrderPropagated(work, kPropagations, first)) {
    case detail::TInOrder::kNone:
        completed = false;
        return true;
    case detail::TInOrder::kFound:
        std::memcpy(work, first, 81);
        completed = true;
        return true;
    case detail::TInOrder::kGaveUp:
        break;
    }
    return false;
}

} // namespace

void SolveGridBounded(TGrid& grid) {
    std::uint8_t work[81];
    LoadWork(grid, work);
    if (RepeatsADigit(work)) { // no bound to offer: see the header
        SolveGrid(grid);
        return;
    }
    detail::SolveGridBoundedNoRepeats(grid);
}

namespace detail {

bool SolveCellsBoundedNoRepeats(std::uint8_t work[81]) {
    TWitnesses witnesses;
    std::int64_t countGuesses = INT64_MAX;
    bool completed = false;
    const bool prunedFirst = PrunedFirst(work);
    if (prunedFirst && AnsweredByPrunedSearch(work, completed)) return completed;
    if (prunedFirst && AnsweredByCount(work, witnesses, countGuesses, completed)) return completed;
    // Before SolveGrid's short search, the count's propagation alone, without
    // a guess (a fraction of a microsecond): on sparse grids it finds most
    // of those without a completion, where the short search would run out.
    std::uint8_t only[81];
    if (!prunedFirst) switch (detail::CountCompletions(work, only, nullptr, 0)) {
        case detail::TCompletionCount::kNone:
            return false;
        case detail::TCompletionCount::kOne:
            std::memcpy(work, only, 81);
            return true;
        case detail::TCompletionCount::kMany:
        case detail::TCompletionCount::kUnknown:
            break;
        }
    // Nearly every grid with a completion within easy reach (every seeded one
    // but about one in a thousand) is done within the limit by a search in
    // SolveGrid's order without exact tests; nearly all the rest by the same
    // search pruned by the counter's propagation. Only what is left pays for
    // exact tests, starting from the two completions the count found. Grids
    // the count found two for at once go straight to the exact tests (see
    // kFewCountGuesses).
    std::uint8_t first[81];
    bool found = false;
    if (countGuesses >= kFewCountGuesses &&
        detail::SearchInOrderWithin(work, kPlainGuesses, found, first)) {
        if (found) std::memcpy(work, first, 81);
        return found;
    }
    if (!prunedFirst && AnsweredByPrunedSearch(work, completed)) return completed;
    if (!prunedFirst && AnsweredByCount(work, witnesses, countGuesses, completed)) return completed;
    if (!detail::FirstCompletionInOrder(work, witnesses.grids, witnesses.count, first))
        return false;
    std::memcpy(work, first, 81);
    return true;
}

void SolveGridBoundedNoRepeats(TGrid& grid) {
    std::uint8_t work[81];
    LoadWork(grid, work);
    if (SolveCellsBoundedNoRepeats(work))
        for (int i = 0; i < 81; ++i)
            CellAt(grid, i) = work[i];
}

} // namespace detail

} // namespace engine
