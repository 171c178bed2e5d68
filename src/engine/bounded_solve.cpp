// SPDX-License-Identifier: GPL-3.0-or-later

// SolveGridBounded: SolveGrid's answer in bounded time, for the engine tool,
// as one ladder of searches, cheapest first, each answering what it can and
// leaving the rest to the next. All of them reach the completion SolveGrid
// reaches first, or find that there is none (in_order.h), so where a grid is
// answered changes only the time it takes.

#include "bounded_solve.h"
#include "cells.h"
#include "counter.h"
#include "engine.h"
#include "in_order.h"

#include <cstring>

namespace engine {

namespace {

using detail::TState;

// What the stages share: the grid and the counter's state after its givens
// (worked out once, by the first stage).
struct TLadderGrid {
    std::uint8_t* cells = nullptr; // the grid; its completion once one is found
    TState start;
    std::uint8_t witnesses[2][81];
    int witnessCount = 0;
};

// A stage's verdict: the grid's answer, or that it leaves the grid to the next.
enum class TAnswer { kCompleted, kNoCompletion, kOpen };

TAnswer Completed(TLadderGrid& g, const std::uint8_t completion[81]) {
    std::memcpy(g.cells, completion, 81);
    return TAnswer::kCompleted;
}

// SolveGrid's own search without exact tests is given this many guesses:
// seeded grids need far fewer (SolveGrid averages 31 passes on them).
constexpr std::int64_t kPlainGuesses = 60;
// SolveGrid's search pruned by the counter's propagation is given this many
// propagations: real puzzles, with one completion or a few, need a handful;
// past it are grids with dead ends that the propagation does not see at
// once, where the walk's exact tests cost less.
constexpr std::int64_t kPropagations = 40;
// The count up to two is given this many guesses: a puzzle the pruned search
// left takes the counter a handful, and the walk, which learns its way to a
// first completion, tens of microseconds (hard expert puzzles: 10 us against
// 30); a grid that needs more is seldom a puzzle, and every guess more is
// paid by each such grid before the walk.
constexpr std::int64_t kCountGuesses = 8;

// Real puzzles leave few boxes without a given: the propagation at every
// guess pays there, and the plain search would mostly run out first.
bool LooksLikeAPuzzle(const std::uint8_t cells[81]) {
    std::uint16_t boxes = 0;
    int givens = 0;
    for (int i = 0; i < 81; ++i)
        if (cells[i]) {
            boxes |= static_cast<std::uint16_t>(1u << detail::kPlaces[i].box);
            ++givens;
        }
    return givens >= 17 && detail::Ones(boxes) > 5;
}

TAnswer FromStart(TLadderGrid& g) {
    if (!detail::Start(g.cells, g.start)) return TAnswer::kNoCompletion;
    if (!g.start.Full()) return TAnswer::kOpen;
    g.start.WriteGrid(g.cells);
    return TAnswer::kCompleted;
}

TAnswer PlainSearch(TLadderGrid& g) {
    if (LooksLikeAPuzzle(g.cells)) return TAnswer::kOpen;
    std::uint8_t first[81];
    bool found = false;
    if (!detail::SearchInOrderWithin(g.cells, kPlainGuesses, found, first)) return TAnswer::kOpen;
    return found ? Completed(g, first) : TAnswer::kNoCompletion;
}

TAnswer PrunedSearch(TLadderGrid& g) {
    std::uint8_t first[81];
    switch (detail::FirstInOrderPropagated(g.cells, g.start, kPropagations, first)) {
    case detail::TInOrder::kNone:
        return TAnswer::kNoCompletion;
    case detail::TInOrder::kFound:
        return Completed(g, first);
    case detail::TInOrder::kGaveUp:
        break;
    }
    return TAnswer::kOpen;
}

TAnswer Count(TLadderGrid& g) {
    if (!LooksLikeAPuzzle(g.cells)) return TAnswer::kOpen;
    switch (detail::CountCompletions(g.start, g.witnesses[0], g.witnesses[1], kCountGuesses)) {
    case detail::TCompletionCount::kOne:
        return Completed(g, g.witnesses[0]);
    case detail::TCompletionCount::kNone:
        return TAnswer::kNoCompletion;
    case detail::TCompletionCount::kMany:
        g.witnessCount = 2;
        break;
    case detail::TCompletionCount::kUnknown:
        break;
    }
    return TAnswer::kOpen;
}

TAnswer Walk(TLadderGrid& g) {
    std::uint8_t first[81];
    if (!detail::FirstCompletionInOrder(g.cells, g.start, g.witnesses, g.witnessCount, first))
        return TAnswer::kNoCompletion;
    return Completed(g, first);
}

// The ladder, cheapest first. Beside each stage: its share, the grids it
// answered, on the saved sets (bench/data: 2,000 minimal puzzles, 2,000 less
// a given, 2,000 sparse, the 18 slowest, the 73 of the tail) and on 5,000
// seeded grids and 2,000 qqwing expert puzzles; and its gain, how much
// slower the set that needs it most gets without it (mean in-process time
// per grid; engine-solve-times --stages measures both). The start and the
// walk are not optional: the start's state is what the searches after it
// start from, and the walk answers whatever is left.
struct TStage {
    const char* name;
    TAnswer (*run)(TLadderGrid&);
};
constexpr TStage kLadder[detail::kStages] = {
    // The givens and the propagation from them: a dead end (no completion;
    // every repeated digit) or a full grid (the only completion). Answers 52 %
    // of the minimal puzzles and 32 % of the sparse grids.
    {"start", FromStart},
    // SolveGrid's order without exact tests, 60 guesses, not on puzzle-like
    // grids: 100 % of the seeded grids, 43 % of the sparse ones. Without it
    // the seeded grids take 68 % longer, the sparse set 46 %.
    {"plain search", PlainSearch},
    // SolveGrid's order, a guess's branch entered only where the counter's
    // propagation meets no dead end, 40 propagations: the other minimal
    // puzzles, 100 % of those less a given and all but 5 expert puzzles, 26 % of
    // the sparse grids, 13 of the 18 slowest. Without it: puzzles less a
    // given +184 %, sparse +67 %, the slowest +92 %.
    {"pruned search", PrunedSearch},
    // The count up to two, 8 guesses, on puzzle-like grids: one completion
    // is the answer, none leaves the grid, two are the walk's first
    // witnesses. Few grids get here (1 of the slowest, 1 minimal puzzle, 5
    // expert puzzles), but they are where the walk would spend longest:
    // without it the slowest set takes 2 % longer and the worst expert
    // puzzle 23 us instead of 10.
    {"count", Count},
    // SolveGrid's order with an exact test, one that learns, before each
    // guess below a known completion's digit: whatever is left (2 of the
    // slowest, 1 puzzle less a given, all of the tail set: 33 us a grid
    // there, 153 us at worst).
    {"walk", Walk},
};

} // namespace

void SolveGridBounded(TGrid& grid) {
    std::uint8_t cells[81];
    detail::LoadWork(grid, cells);
    if (detail::RepeatsADigit(cells)) { // no bound to offer: see the header
        SolveGrid(grid);
        return;
    }
    if (detail::SolveCellsBounded(cells))
        for (int i = 0; i < 81; ++i)
            CellAt(grid, i) = cells[i];
}

namespace detail {

const char* const kStageNames[kStages] = {kLadder[0].name, kLadder[1].name, kLadder[2].name,
                                          kLadder[3].name, kLadder[4].name};

TLadderRun RunLadder(std::uint8_t cells[81], unsigned skipped) {
    TLadderGrid g; // the state and the witnesses are written before they are read
    g.cells = cells;
    skipped &= ~(1u | 1u << (kStages - 1)); // the start and the walk always run
    for (int k = 0;; ++k) {
        if (skipped >> k & 1u) continue;
        const TAnswer answer = kLadder[k].run(g);
        if (answer != TAnswer::kOpen) return {k, answer == TAnswer::kCompleted};
    }
}

bool SolveCellsBounded(std::uint8_t cells[81]) {
    return RunLadder(cells, 0).completed;
}

} // namespace detail

} // namespace engine
