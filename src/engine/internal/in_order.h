// SPDX-License-Identifier: GPL-3.0-or-later
// The searches in SolveGrid's own order, for the tool's solve: fill every
// naked single (a cell with one digit left by its row, column and box), then
// guess on the first empty cell with the fewest such digits, lowest digit
// first, and go back on a dead end. On a grid without a repeated digit
// SolveGrid ends only on a full grid or with nothing left to try, so each of
// these reaches the completion SolveGrid reaches first, or finds that there
// is none; they differ in what they spend to skip a guess that leads nowhere.
#pragma once

#include "counter.h"

#include <cstdint>

namespace engine::detail {

// That search over digit sets, with no exact test: much faster than
// SolveGrid's passes but as exponential, so it gives up after maxGuesses
// guesses, returning false. Otherwise true, and `found` tells whether out now
// holds the first completion (false: the grid has none, out is not written).
bool SearchInOrderWithin(const std::uint8_t grid[81], std::int64_t maxGuesses, bool& found,
                         std::uint8_t out[81]);

// The same search, entering a guess's branch only when the counter's
// propagation (from start, Start's state of grid) with the guesses so far
// finds no dead end there: a dead branch brings SolveGrid back to the same
// grid with nothing, so it reaches the same completion. Where a branch is
// left with one completion, that is the one. kFound with it in out; kNone
// when the grid has none; kGaveUp (out not written) when it would take more
// than maxPropagations propagations.
enum class TInOrder { kNone, kFound, kGaveUp };
TInOrder FirstInOrderPropagated(const std::uint8_t grid[81], const TState& start,
                                std::int64_t maxPropagations, std::uint8_t out[81]);

// The walk: the same search without ever going back, as a guess whose branch
// holds no completion is never entered. An exact test that learns decides
// that (learning.h: one for the whole walk, from start, Start's state of
// grid, each guess made a fact for it), unless one of the completions known
// so far (at first the `knownCount` in known, up to four; with none, the
// first test that holds gives one) shows there is one. True with the
// completion in out; false when the grid has none (out is not written).
bool FirstCompletionInOrder(const std::uint8_t grid[81], const TState& start,
                            const std::uint8_t (*known)[81], int knownCount, std::uint8_t out[81]);

} // namespace engine::detail
