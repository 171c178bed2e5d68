// SPDX-License-Identifier: GPL-3.0-or-later
// A fast exact count of a grid's completions, up to two, for the engine
// tool's solve.
//
// SolveGrid's search is exhaustive: on a grid without a repeated digit it ends
// on the first completion in its own order of guesses, or leaves the grid as
// it was when there is none. Where a grid has exactly one completion, the
// order does not matter: every exact method finds that one, so it is the
// completion SolveGrid reaches first. Most real puzzles are made to have
// exactly one, and on them SolveGrid's passes guess far more than a search
// that looks for hidden singles too. So the tool leans on this counter: one
// completion is its answer, none leaves the grid unchanged, and only with
// two or more does SolveGrid's own order decide (SolveGridBounded's search).
// On real puzzles it uses the counter's propagation alone at first, to cut
// SolveGrid's own search short (FirstInOrderPropagated).
//
// The counter keeps, for each digit, a bit mask of the cells where it may
// still go; fills naked singles (a cell with one candidate left) and hidden
// singles (a digit with one place left in a row, column or box), and takes
// out locked candidates (where a box meets a line), until none is left; then
// guesses on a cell with two candidates that shares units with the most
// others like it, trying each in turn, and stops at the second completion.
// A search that runs past a few dozen guesses also checks at every node that
// each unit can still take all its missing digits: sparse grids without a
// completion would otherwise take it exponentially long.
#pragma once

#include <cstdint>

namespace engine::detail {

enum class TCompletionCount {
    kNone,
    kOne,
    kMany,    // two or more
    kUnknown, // the search met its node limit first
};

// Counts the completions of grid (81 cells, row-major, 0 = empty, 1..9 a
// digit) up to two. A digit repeated in a row, column or box means none.
// first receives the completion found first (for kOne, the only one) and,
// when given, second receives another one for kMany; neither is written
// otherwise. maxNodes bounds the guesses the search may take before it gives
// up with kUnknown (for tests of how few it needs; the tool sets none).
// guesses, when given, receives how many guesses the search took.
TCompletionCount CountCompletions(const std::uint8_t grid[81], std::uint8_t first[81],
                                  std::uint8_t* second = nullptr, std::int64_t maxNodes = INT64_MAX,
                                  std::int64_t* guesses = nullptr);

// Up to most + 1 completions: returns how many were found and writes the
// first `most` of them to out. A result of most or less is all there are.
int ListCompletions(const std::uint8_t grid[81], std::uint8_t (*out)[81], int most);

// SolveGrid's own order: fill every naked single (a cell with one digit left
// by its row, column and box), then guess on the first empty cell with the
// fewest such digits, lowest digit first, and go back on a dead end. For
// grids without a repeated digit, on which SolveGrid ends only on a full grid
// or with nothing left to try.
//
// That search over digit sets, with no exact test: much faster than
// SolveGrid's passes but as exponential, so it gives up after maxGuesses
// guesses, returning false. Otherwise true, and `found` tells whether out now
// holds the first completion (false: the grid has none, out is not written).
bool SearchInOrderWithin(const std::uint8_t grid[81], std::int64_t maxGuesses, bool& found,
                         std::uint8_t out[81]);

// The first completion in that order, without ever going back: a guess
// whose branch holds no completion is never entered. The counter's search
// decides that, unless one of the completions known so far (at first the
// `knownCount` in known) shows there is one. True with the completion in
// out; false when the grid has none (out is not written).
bool FirstCompletionInOrder(const std::uint8_t grid[81], const std::uint8_t (*known)[81],
                            int knownCount, std::uint8_t out[81]);

// SolveGrid's first completion by that search (SearchInOrderWithin's),
// entering a guess's branch only when the counter's propagation with the
// guesses so far finds no dead end there: a dead branch brings SolveGrid
// back to the same grid with nothing, so it reaches the same completion.
// Where a branch is left with one completion, that is the one. kFound with
// it in out; kNone when the grid has none; kGaveUp (out not written) when it
// would take more than maxPropagations propagations.
enum class TInOrder { kNone, kFound, kGaveUp };
TInOrder FirstInOrderPropagated(const std::uint8_t grid[81], std::int64_t maxPropagations,
                                std::uint8_t out[81]);

} // namespace engine::detail
