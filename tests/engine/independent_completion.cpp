// SPDX-License-Identifier: GPL-3.0-or-later

#include "independent_completion.h"

#include <array>
#include <bit>
#include <cstring>

namespace testing_support {

namespace {

constexpr std::uint16_t kAll = 0x3FE; // digits 1..9 as bits 1..9

struct TTables {
    std::uint8_t units[27][9]; // rows, then columns, then boxes
    std::uint8_t peers[81][20];
    std::uint8_t counts[1024];
};

constexpr TTables MakeTables() {
    TTables t{};
    for (int u = 0; u < 9; ++u)
        for (int k = 0; k < 9; ++k) {
            t.units[u][k] = static_cast<std::uint8_t>(9 * u + k);
            t.units[9 + u][k] = static_cast<std::uint8_t>(9 * k + u);
            t.units[18 + u][k] =
                static_cast<std::uint8_t>(9 * (3 * (u / 3) + k / 3) + 3 * (u % 3) + k % 3);
        }
    for (int i = 0; i < 81; ++i) {
        int n = 0;
        for (int j = 0; j < 81; ++j) {
            const bool row = i / 9 == j / 9, col = i % 9 == j % 9;
            const bool box = i / 27 == j / 27 && i % 9 / 3 == j % 9 / 3;
            if (j != i && (row || col || box)) t.peers[i][n++] = static_cast<std::uint8_t>(j);
        }
    }
    for (int m = 0; m < 1024; ++m)
        t.counts[m] = static_cast<std::uint8_t>(std::popcount(unsigned(m)));
    return t;
}
constexpr TTables kT = MakeTables();

struct TBoard {
    std::uint16_t cand[81]; // candidates of an empty cell; 0 once filled
    std::uint8_t value[81];
};

// Fills cell with digit and takes the digit from its peers' candidates; false
// when a peer is left without any.
bool Place(TBoard& b, int cell, int digit) {
    const auto bit = static_cast<std::uint16_t>(1u << digit);
    b.value[cell] = static_cast<std::uint8_t>(digit);
    b.cand[cell] = 0;
    for (const std::uint8_t p : kT.peers[cell]) {
        if (b.cand[p] & bit) {
            b.cand[p] &= static_cast<std::uint16_t>(~bit);
            if (b.cand[p] == 0) return false;
        }
    }
    return true;
}

// Where a box meets a row or column, a digit that in the box can only be on
// that line cannot be elsewhere on the line, and one that on the line can only
// be in that box cannot be elsewhere in the box. Removes such candidates;
// `changed` tells whether any went. False when a cell is left with none.
bool LockedCandidates(TBoard& b, bool& changed) {
    for (int dir = 0; dir < 2; ++dir) {
        // seg[line][stack]: candidates where line `line` meets the box band.
        const auto at = [dir](int line, int k) { return dir == 0 ? 9 * line + k : 9 * k + line; };
        std::uint16_t seg[9][3];
        for (int line = 0; line < 9; ++line)
            for (int st = 0; st < 3; ++st)
                seg[line][st] = b.cand[at(line, 3 * st)] | b.cand[at(line, 3 * st + 1)] |
                                b.cand[at(line, 3 * st + 2)];
        for (int line = 0; line < 9; ++line) {
            const int l0 = line / 3 * 3;
            for (int st = 0; st < 3; ++st) {
                std::uint16_t othersInBox = 0, othersOnLine = 0;
                for (int k = 0; k < 3; ++k) {
                    if (l0 + k != line) othersInBox |= seg[l0 + k][st];
                    if (k != st) othersOnLine |= seg[line][k];
                }
                const auto pointing = static_cast<std::uint16_t>(seg[line][st] & ~othersInBox);
                const auto claiming = static_cast<std::uint16_t>(seg[line][st] & ~othersOnLine);
                const auto strip = [&](int cell, std::uint16_t digits) {
                    if (!(b.cand[cell] & digits)) return true;
                    b.cand[cell] &= static_cast<std::uint16_t>(~digits);
                    changed = true;
                    return b.cand[cell] != 0;
                };
                if (pointing & othersOnLine)
                    for (int k = 0; k < 9; ++k)
                        if (k / 3 != st && !strip(at(line, k), pointing)) return false;
                if (claiming & othersInBox)
                    for (int l = l0; l < l0 + 3; ++l)
                        for (int k = 3 * st; l != line && k < 3 * st + 3; ++k)
                            if (!strip(at(l, k), claiming)) return false;
            }
        }
    }
    return true;
}

// Whether the digits missing from a unit can all be put into its empty cells,
// each into a different one (a perfect matching, by augmenting paths). Fails
// where, say, three digits have only two cells between them: a dead end
// that singles never see and that a search could otherwise rediscover deep
// in every branch below.
class TUnitMatching {
  public:
    bool Complete(const TBoard& b, const std::uint8_t unit[9]) {
        std::uint16_t missing = kAll;
        for (int k = 0; k < 9; ++k) {
            FPlaces[k] = 0;
            missing &= static_cast<std::uint16_t>(~(1u << b.value[unit[k]]));
        }
        for (int k = 0; k < 9; ++k)
            for (std::uint16_t c = b.cand[unit[k]]; c; c &= c - 1)
                FPlaces[std::countr_zero(c) - 1] |= static_cast<std::uint16_t>(1u << k);
        for (int k = 0; k < 9; ++k)
            FOwner[k] = -1;
        for (std::uint16_t m = missing; m; m &= m - 1) {
            FSeen = 0;
            if (!Augment(std::countr_zero(m) - 1)) return false;
        }
        return true;
    }

  private:
    bool Augment(int digit) {
        for (std::uint16_t places = FPlaces[digit] & ~FSeen; places; places &= places - 1) {
            const int k = std::countr_zero(places);
            FSeen |= static_cast<std::uint16_t>(1u << k);
            if (FOwner[k] < 0 || Augment(FOwner[k])) {
                FOwner[k] = static_cast<std::int8_t>(digit);
                return true;
            }
        }
        return false;
    }

    std::uint16_t FPlaces[9]; // by digit - 1: the unit's cells (bit k) that may take it
    std::int8_t FOwner[9];    // by cell of the unit: the digit matched to it, -1 none
    std::uint16_t FSeen;
};

// Places naked and hidden singles, and takes out locked candidates, until
// nothing changes; false on a contradiction (a cell without candidates, a
// digit with no place left in a unit, or a unit that cannot be filled).
bool Propagate(TBoard& b) {
    for (bool changed = true; changed;) {
        changed = false;
        for (int i = 0; i < 81; ++i) {
            const std::uint16_t c = b.cand[i];
            if (c && (c & (c - 1)) == 0) {
                if (!Place(b, i, std::countr_zero(c))) return false;
                changed = true;
            }
        }
        for (const auto& unit : kT.units) {
            std::uint16_t once = 0, twice = 0, placed = 0;
            for (const std::uint8_t i : unit) {
                const std::uint16_t c = b.cand[i];
                twice |= once & c;
                once |= c;
                placed |= static_cast<std::uint16_t>(1u << b.value[i]);
            }
            const auto missing = static_cast<std::uint16_t>(kAll & ~placed);
            if ((once & missing) != missing) return false;
            for (std::uint16_t hidden = once & ~twice & missing; hidden; hidden &= hidden - 1) {
                const auto bit = static_cast<std::uint16_t>(hidden & -hidden);
                for (const std::uint8_t i : unit)
                    if (b.cand[i] & bit) {
                        if (!Place(b, i, std::countr_zero(bit))) return false;
                        break;
                    }
                changed = true;
            }
        }
        if (!changed && !LockedCandidates(b, changed)) return false;
    }
    TUnitMatching matching;
    for (const auto& unit : kT.units)
        if (!matching.Complete(b, unit)) return false;
    return true;
}

enum class TOutcome { kFound, kNone, kGaveUp };

// Depth-first: branches on a cell with the fewest candidates, or, when every
// cell has three or more, on the two places of a digit that has only two left
// in some unit. At most one level per empty cell. Ties and the order of the
// digits are broken at random, and a search gives up after a number of nodes:
// one bad early choice can hide the answer behind a large subtree without
// one, which another order walks around.
class TSearch {
  public:
    // Seed 0: no randomness, the first cell of a tie and the digits in
    // ascending order, which tends to find the completion the solver itself
    // would reach, so that its guesses need no further test.
    TSearch(std::uint8_t* out, std::uint64_t seed, std::int64_t budget)
        : FOut(out), FState(seed * 0x9E3779B97F4A7C15u), FBudget(budget) {}

    TOutcome Run(TBoard& b) {
        if (--FBudget < 0) return TOutcome::kGaveUp;
        if (!Propagate(b)) return TOutcome::kNone;
        int best = -1, fewest = 10;
        std::uint32_t ties = 0;
        for (int i = 0; i < 81; ++i) {
            const int count = kT.counts[b.cand[i]];
            if (count == 0 || count > fewest) continue;
            if (count < fewest) {
                fewest = count;
                ties = 0;
            }
            if (Next() % ++ties == 0 && (ties == 1 || FState != 0)) best = i;
        }
        if (best < 0) {
            std::memcpy(FOut, b.value, 81);
            return TOutcome::kFound;
        }
        if (fewest > 2) {
            const std::uint32_t first = Next() % 27;
            for (std::uint32_t k = 0; k < 27; ++k) {
                const auto& unit = kT.units[(first + k) % 27];
                std::uint16_t once = 0, twice = 0, thrice = 0;
                for (const std::uint8_t i : unit) {
                    const std::uint16_t c = b.cand[i];
                    thrice |= twice & c;
                    twice |= once & c;
                    once |= c;
                }
                if (const std::uint16_t pairs = twice & ~thrice) {
                    const auto bit = static_cast<std::uint16_t>(pairs & -pairs);
                    for (const std::uint8_t i : unit)
                        if (b.cand[i] & bit) {
                            TBoard next = b;
                            if (Place(next, i, std::countr_zero(bit))) {
                                const TOutcome here = Run(next);
                                if (here != TOutcome::kNone) return here;
                            }
                            // Not here: then in the unit's other place.
                            b.cand[i] &= static_cast<std::uint16_t>(~bit);
                            return Run(b);
                        }
                }
            }
        }
        int digits[9], n = 0;
        for (std::uint16_t c = b.cand[best]; c; c &= c - 1)
            digits[n++] = std::countr_zero(c);
        const std::uint32_t first = Next() % static_cast<std::uint32_t>(n);
        for (int k = 0; k < n; ++k) {
            TBoard next = b;
            if (!Place(next, best, digits[(first + k) % n])) continue;
            const TOutcome here = Run(next);
            if (here != TOutcome::kNone) return here;
        }
        return TOutcome::kNone;
    }

  private:
    std::uint32_t Next() { // xorshift64*; 0 stays 0
        FState ^= FState >> 12;
        FState ^= FState << 25;
        FState ^= FState >> 27;
        return static_cast<std::uint32_t>((FState * 0x2545F4914F6CDD1Du) >> 32);
    }

    std::uint8_t* FOut;
    std::uint64_t FState;
    std::int64_t FBudget;
};

} // namespace

bool FindCompletion(const std::uint8_t grid[81], std::uint8_t out[81]) {
    TBoard b;
    for (int i = 0; i < 81; ++i) {
        b.cand[i] = kAll;
        b.value[i] = 0;
    }
    for (int i = 0; i < 81; ++i) {
        const int d = grid[i];
        if (d < 1 || d > 9) continue;
        // A digit already taken from this cell's candidates repeats in a unit.
        if (!(b.cand[i] & (1u << d)) || !Place(b, i, d)) return false;
    }
    // Restarts with twice the budget each time: still exhaustive in the end,
    // and never more than about twice the work of the run that decides.
    std::uint8_t found[81];
    for (std::int64_t budget = 128, seed = 0;; budget *= 2, ++seed) {
        TBoard copy = b;
        const TOutcome outcome = TSearch(found, static_cast<std::uint64_t>(seed), budget).Run(copy);
        if (outcome == TOutcome::kGaveUp) continue;
        if (outcome == TOutcome::kFound) std::memcpy(out, found, 81);
        return outcome == TOutcome::kFound;
    }
}

} // namespace testing_support
