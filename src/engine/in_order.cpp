// SPDX-License-Identifier: GPL-3.0-or-later
// The searches in SolveGrid's order (internal/in_order.h).

#include "in_order.h"

#include "cells.h"
#include "counter.h"
#include "learning.h"

#include <bit>
#include <cstring>

namespace engine::detail {

namespace {

// Each cell's peers as bits of two words, for the walk's naked singles.
struct TPeerMasks {
    std::uint64_t of[81][2];
};

constexpr TPeerMasks MakePeerMasks() {
    TPeerMasks t{};
    for (int i = 0; i < 81; ++i)
        for (int j = 0; j < 81; ++j)
            if (j != i && (kPlaces[j].row == kPlaces[i].row || kPlaces[j].col == kPlaces[i].col ||
                           kPlaces[j].box == kPlaces[i].box))
                t.of[i][j >> 6] |= std::uint64_t{1} << (j & 63);
    return t;
}
constexpr TPeerMasks kPeerMasks = MakePeerMasks();

// The grid as SolveGrid sees it: digits, and the digits of each row, column
// and box.
struct TPlainGrid {
    std::uint8_t cells[81];
    TUnitDigits units;
    std::uint64_t empty[2] = {~std::uint64_t{0}, (std::uint64_t{1} << 17) - 1};
    std::uint64_t check[2] = {0, 0}; // empty cells that may have become singles

    // The givens, with every empty cell to be looked at for a single.
    explicit TPlainGrid(const std::uint8_t grid[81]) {
        std::memset(cells, 0, 81);
        for (int i = 0; i < 81; ++i)
            if (grid[i] >= 1 && grid[i] <= 9) Place(i, grid[i]);
        check[0] = empty[0];
        check[1] = empty[1];
    }

    std::uint16_t Candidates(int i) const { return units.Candidates(i); }
    void Place(int i, int digit) {
        cells[i] = static_cast<std::uint8_t>(digit);
        units.Add(i, static_cast<std::uint32_t>(digit));
        empty[i >> 6] &= ~(std::uint64_t{1} << (i & 63));
        check[i >> 6] &= ~(std::uint64_t{1} << (i & 63));
        check[0] |= kPeerMasks.of[i][0] & empty[0];
        check[1] |= kPeerMasks.of[i][1] & empty[1];
    }
    // Naked singles until none is left; false on an empty cell without a digit.
    bool NakedSingles() {
        for (int k = 0; k < 2; ++k)
            while (check[k]) {
                const int i = 64 * k + std::countr_zero(check[k]);
                check[k] &= check[k] - 1;
                const std::uint16_t digits = Candidates(i);
                if (!digits) return false;
                if (!(digits & (digits - 1))) {
                    Place(i, std::countr_zero(digits));
                    k = -1; // a placement may make a lower cell a single
                    break;
                }
            }
        return true;
    }
    // SolveGrid's guess cell: the first empty cell with the fewest candidates;
    // -1 when none is empty. Called with no single left, where two is the
    // fewest there can be.
    int GuessCell(std::uint16_t& digits) const {
        int cell = -1, fewest = 10;
        for (int k = 0; k < 2; ++k)
            for (std::uint64_t e = empty[k]; e; e &= e - 1) {
                const int i = 64 * k + std::countr_zero(e);
                const std::uint16_t d = Candidates(i);
                const int n = kDigitCounts[d];
                if (n < fewest) {
                    fewest = n;
                    cell = i;
                    digits = d;
                    if (n <= 2) return cell;
                }
            }
        return cell;
    }
};

// SearchInOrderWithin's search from g: 1 with the first completion in out,
// 0 for none, -1 when the guesses ran out.
int SearchInOrder(TPlainGrid& g, std::int64_t& guessesLeft, std::uint8_t out[81]) {
    if (!g.NakedSingles()) return 0;
    std::uint16_t digits = 0;
    const int cell = g.GuessCell(digits);
    if (cell < 0) {
        std::memcpy(out, g.cells, 81);
        return 1;
    }
    for (; digits; digits &= static_cast<std::uint16_t>(digits - 1)) {
        if (--guessesLeft < 0) return -1;
        TPlainGrid next = g;
        next.Place(cell, std::countr_zero(digits));
        if (const int result = SearchInOrder(next, guessesLeft, out)) return result;
    }
    return 0;
}

// SearchInOrder's search from g, entering a branch only where the counter's
// propagation from s, the state with g's guesses placed, meets no dead end.
// s is propagated and still has empty cells.
TInOrder SearchInOrderPropagated(TPlainGrid& g, const TState& s, std::int64_t& propagationsLeft,
                                 std::uint8_t out[81]) {
    if (!g.NakedSingles()) return TInOrder::kNone;
    std::uint16_t digits = 0;
    const int cell = g.GuessCell(digits);
    if (cell < 0) {
        std::memcpy(out, g.cells, 81);
        return TInOrder::kFound;
    }
    const int band = cell / 27, pos = cell % 27;
    if (!(s.empty[band] >> pos & 1u)) {
        // Settled by the propagation: every other digit's branch is dead.
        int d = 0;
        while (!(s.filled[d][band] >> pos & 1u))
            ++d;
        if (!(digits >> (d + 1) & 1u)) return TInOrder::kNone;
        g.Place(cell, d + 1);
        return SearchInOrderPropagated(g, s, propagationsLeft, out);
    }
    for (; digits; digits &= static_cast<std::uint16_t>(digits - 1)) {
        const int d = std::countr_zero(digits) - 1;
        if (!(s.places[d][band] >> pos & 1u)) continue;
        if (--propagationsLeft < 0) return TInOrder::kGaveUp;
        TState next = s;
        next.Place(d, band, pos);
        if (!next.Propagate()) continue;
        if (next.Full()) {
            // The branch's only completion, so its first in any order.
            next.WriteGrid(out);
            return TInOrder::kFound;
        }
        TPlainGrid branch = g;
        branch.Place(cell, d + 1);
        const TInOrder result = SearchInOrderPropagated(branch, next, propagationsLeft, out);
        if (result != TInOrder::kNone) return result;
    }
    return TInOrder::kNone;
}

} // namespace

bool SearchInOrderWithin(const std::uint8_t grid[81], std::int64_t maxGuesses, bool& found,
                         std::uint8_t out[81]) {
    TPlainGrid plain(grid);
    const int result = SearchInOrder(plain, maxGuesses, out);
    found = result == 1;
    return result >= 0;
}

TInOrder FirstInOrderPropagated(const std::uint8_t grid[81], const TState& start,
                                std::int64_t maxPropagations, std::uint8_t out[81]) {
    if (start.Full()) { // the only completion
        start.WriteGrid(out);
        return TInOrder::kFound;
    }
    TPlainGrid plain(grid);
    return SearchInOrderPropagated(plain, start, maxPropagations, out);
}

bool FirstCompletionInOrder(const std::uint8_t grid[81], const TState& start,
                            const std::uint8_t (*known)[81], int knownCount, std::uint8_t out[81]) {
    TLearner learner;
    learner.Load(start);
    constexpr int kMost = 4;
    std::uint8_t witnesses[kMost][81];
    int count = 0;
    for (; count < knownCount && count < kMost; ++count)
        std::memcpy(witnesses[count], known[count], 81);

    // The walk's guesses, told to the learner only when it next tests: the
    // guesses after the last test would be propagated for nothing.
    int untold[81], told = 0, guesses = 0;

    TPlainGrid plain(grid);
    for (;;) {
        // A dead end here means no completion: once one is known, every
        // placement is forced and none comes.
        if (!plain.NakedSingles()) return false;
        std::uint16_t digits = 0;
        const int cell = plain.GuessCell(digits);
        if (cell < 0) {
            std::memcpy(out, plain.cells, 81);
            return true;
        }
        std::uint16_t backed = 0;
        for (int k = 0; k < count; ++k)
            backed = static_cast<std::uint16_t>(backed | 1u << witnesses[k][cell]);
        int chosen = 0;
        for (; digits; digits &= static_cast<std::uint16_t>(digits - 1)) {
            const int digit = std::countr_zero(digits);
            if (backed >> digit & 1u) {
                chosen = digit;
                break;
            }
            // A digit below every known completion's (every digit, before the
            // first is found): the exact test, from the latest completion
            // known. Where it fails the digit is ruled out for the rest of
            // the walk.
            for (; told < guesses; ++told)
                learner.Require(untold[told] / 10, untold[told] % 10);
            std::uint8_t found[81];
            if (learner.Test(cell, digit, count ? witnesses[count - 1] : nullptr, found)) {
                std::memcpy(witnesses[count < kMost ? count++ : kMost - 1], found, 81);
                chosen = digit;
                break;
            }
            learner.Exclude(cell, digit);
        }
        if (!chosen) return false; // every digit here is dead: no completion
        // Only the completions with this digit here complete the grid now.
        int kept = 0;
        for (int k = 0; k < count; ++k)
            if (witnesses[k][cell] == chosen) {
                if (kept != k) std::memcpy(witnesses[kept], witnesses[k], 81);
                ++kept;
            }
        count = kept;
        plain.Place(cell, chosen);
        untold[guesses++] = 10 * cell + chosen;
    }
}

} // namespace engine::detail
