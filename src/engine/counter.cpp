// SPDX-License-Identifier: GPL-3.0-or-later
// The completion counter (internal/counter.h).

#include "counter.h"

#include "cells.h"

#include <bit>
#include <cstring>

namespace engine::detail {

namespace {

// Locked candidates within one band (or stack) and digit, worked out for every
// pattern up front. A pattern is a 3 x 3 matrix of segments, a segment being
// where a line (row or column) meets a box, set where the digit may still go.
struct TLocks {
    std::uint16_t rowSegments[512]; // a row's 9 places -> its 3 box segments
    // By pattern with bit 3 * line + box (keep) or 3 * box + line (keepByBox):
    // the segments left once pointing and claiming are applied until they
    // change nothing more.
    std::uint16_t keep[512], keepByBox[512];
    std::uint32_t segmentCells[512]; // bit 3 * row + box -> the band's cells
};

constexpr std::uint16_t LockedPattern(std::uint16_t m, bool byBox) {
    const auto bit = [byBox](int line, int box) {
        return 1u << (byBox ? 3 * box + line : 3 * line + box);
    };
    for (bool changed = true; changed;) {
        changed = false;
        for (int u = 0; u < 3; ++u) {
            int inBox = 0, onLine = 0, lineOf = 0, boxOf = 0;
            for (int v = 0; v < 3; ++v) {
                if (m & bit(v, u)) ++inBox, lineOf = v; // box u on line v
                if (m & bit(u, v)) ++onLine, boxOf = v; // line u in box v
            }
            for (int v = 0; v < 3; ++v) {
                // Pointing: box u only on line lineOf; claiming: line u only in box boxOf.
                const std::uint16_t drop =
                    static_cast<std::uint16_t>((inBox == 1 && v != u ? bit(lineOf, v) : 0u) |
                                               (onLine == 1 && v != u ? bit(v, boxOf) : 0u));
                if (m & drop) {
                    m = static_cast<std::uint16_t>(m & ~drop);
                    changed = true;
                }
            }
        }
    }
    return m;
}

constexpr TLocks MakeLocks() {
    TLocks t{};
    for (int m = 0; m < 512; ++m) {
        t.rowSegments[m] = static_cast<std::uint16_t>(((m & 7) != 0) | ((m & 070) != 0) << 1 |
                                                      ((m & 0700) != 0) << 2);
        t.keep[m] = LockedPattern(static_cast<std::uint16_t>(m), false);
        t.keepByBox[m] = LockedPattern(static_cast<std::uint16_t>(m), true);
        for (int k = 0; k < 9; ++k)
            if (m >> k & 1) t.segmentCells[m] |= 7u << 3 * k;
    }
    return t;
}
constexpr TLocks kLocks = MakeLocks();

// The guesses an exact search gets before it starts again (FindCompletions).
constexpr std::int64_t kFirstBudget = 64;

class TCounter {
  public:
    // Stops at the wanted-th completion, all of them written to outs. Each
    // guess tries its choices in turn from the shift-th on (modulo their
    // number), so that a search started again goes another way.
    TCounter(std::uint8_t (*outs)[81], int wanted, std::int64_t maxNodes, int shift = 0)
        : FOuts(outs), FWanted(wanted), FNodesLeft(maxNodes), FShift(shift) {}

    int found = 0;
    bool gaveUp = false;

    // s is propagated: no single left and no dead end seen.
    void Search(const TState& s) {
        int band = 0, pos = 0;
        if (!s.GuessCell(band, pos)) {
            s.WriteGrid(FOuts[found++]);
            return;
        }
        if (--FNodesLeft < 0) {
            gaveUp = true;
            return;
        }
        // Only once a search has not ended quickly: real puzzles never need it.
        if (++FNodes > kMatchAfter && !s.UnitsCanBeFilled()) return;
        // A guess on a cell or on where a digit goes in a unit, whichever has
        // fewer choices: each choice placed is one branch.
        int cells[9], digits[9], n = 0;
        int digit = 0;
        std::uint32_t where[3];
        if (s.FewestPlaces(band, pos, digit, where)) {
            for (int b = 0; b < 3; ++b)
                for (std::uint32_t w = where[b]; w; w &= w - 1) {
                    cells[n] = 27 * b + std::countr_zero(w);
                    digits[n++] = digit;
                }
        } else {
            for (int d = 0; d < 9; ++d)
                if (s.places[d][band] >> pos & 1u) {
                    cells[n] = 27 * band + pos;
                    digits[n++] = d;
                }
        }
        for (int k = 0; k < n; ++k) {
            const int i = (k + FShift) % n, cell = cells[i];
            TState next = s;
            next.Place(digits[i], cell / 27, cell % 27);
            if (next.Propagate()) Search(next);
            if (found >= FWanted || gaveUp) return;
        }
    }

  private:
    std::uint8_t (*FOuts)[81];
    int FWanted;
    std::int64_t FNodesLeft;
    std::int64_t FNodes = 0;
    int FShift;
    static constexpr std::int64_t kMatchAfter = 32;
};

} // namespace

// The steps of Propagate and the counter's own helpers are inline: used only
// in this file, and at every node of the count. Left to the compiler as plain
// members they were not all inlined, and the slowest grids took 15 % more
// instructions.
inline bool TState::NakedSingles(bool& any) {
    for (int b = 0; b < 3; ++b) {
        std::uint32_t once = 0, twice = 0;
        for (int d = 0; d < 9; ++d) {
            twice |= once & places[d][b];
            once |= places[d][b];
        }
        if (empty[b] & ~once) return false;
        for (std::uint32_t singles = empty[b] & ~twice; singles; singles &= singles - 1) {
            const int pos = std::countr_zero(singles);
            // A single filled just before may have taken this one's digit.
            int d = 0;
            while (d < 9 && !(places[d][b] >> pos & 1u))
                ++d;
            if (d == 9) return false;
            Place(d, b, pos);
            any = true;
        }
    }
    return true;
}

inline bool TState::HiddenSingles(int d, std::uint32_t bands, bool& any) {
    // One unit: its places and whether d is in it already.
    // Mostly neither: one test for both, which the branch predictor gets right.
    const auto unit = [&](int band, std::uint32_t where, bool done) {
        if (done | ((where & (where - 1)) != 0)) return true;
        if (where == 0) return false;
        Place(d, band, std::countr_zero(where));
        any = true;
        return true;
    };
    for (int b = 0; b < 3; ++b) {
        if (!(bands >> b & 1u)) continue;
        for (int r = 0; r < 3; ++r) {
            const std::uint32_t mask = kRow << 9 * r;
            if (!unit(b, places[d][b] & empty[b] & mask, filled[d][b] & mask)) return false;
        }
        for (int s = 0; s < 3; ++s) {
            const std::uint32_t mask = kBox << 3 * s;
            if (!unit(b, places[d][b] & empty[b] & mask, filled[d][b] & mask)) return false;
        }
    }
    // Columns run through all three bands: fold each band's three rows.
    std::uint32_t once = 0, twice = 0, done = 0;
    for (int b = 0; b < 3; ++b) {
        const std::uint32_t p = places[d][b] & empty[b], f = filled[d][b];
        for (int r = 0; r < 3; ++r) {
            const std::uint32_t slice = p >> 9 * r & kRow;
            twice |= once & slice;
            once |= slice;
        }
        done |= (f | f >> 9 | f >> 18) & kRow;
    }
    if ((once | done) != kRow) return false;
    for (std::uint32_t cols = once & ~twice & ~done; cols; cols &= cols - 1) {
        const int col = std::countr_zero(cols);
        int b = 0;
        while (b < 3 && !(places[d][b] & empty[b] & kCol << col))
            ++b;
        if (b == 3) return false; // taken by a placement just before
        Place(d, b, std::countr_zero(places[d][b] & empty[b] & kCol << col));
        any = true;
    }
    return true;
}

bool TState::Propagate() {
    for (;;) {
        if (!Singles()) return false;
        if (!(empty[0] | empty[1] | empty[2])) return true; // solved by singles
        bool any = false;
        for (std::uint32_t digits = lockDirty; digits; digits &= digits - 1)
            LockedCandidates(std::countr_zero(digits), any);
        lockDirty = 0;
        if (!any) return true;
    }
}

inline void TState::LockedCandidates(int d, bool& any) {
    // Rows: each band on its own, its three rows against its three boxes.
    for (int b = 0; b < 3; ++b) {
        const std::uint32_t p = places[d][b] & empty[b];
        const std::uint32_t occ = kLocks.rowSegments[p & kRow] |
                                  kLocks.rowSegments[p >> 9 & kRow] << 3 |
                                  kLocks.rowSegments[p >> 18] << 6;
        const std::uint32_t gone = occ & ~kLocks.keep[occ];
        if (gone) {
            places[d][b] &= ~kLocks.segmentCells[gone];
            dirty |= 1u << (3 * d + b);
            any = true;
        }
    }
    // Columns: each stack on its own, its three columns against its three boxes.
    std::uint32_t cols[3];
    for (int b = 0; b < 3; ++b) {
        const std::uint32_t p = places[d][b] & empty[b];
        cols[b] = (p | p >> 9 | p >> 18) & kRow;
    }
    for (int s = 0; s < 3; ++s) {
        // Bit 3 * band + column within the stack: line = column, box = band.
        const std::uint32_t occ =
            (cols[0] >> 3 * s & 7u) | (cols[1] >> 3 * s & 7u) << 3 | (cols[2] >> 3 * s & 7u) << 6;
        const std::uint32_t gone = occ & ~kLocks.keepByBox[occ];
        for (std::uint32_t g = gone; g; g &= g - 1) {
            const int k = std::countr_zero(g), b = k / 3;
            places[d][b] &= ~(kCol << (3 * s + k % 3));
            dirty |= 1u << (3 * d + b);
            any = true;
        }
    }
}

inline bool TState::Singles() {
    for (;;) {
        bool any = false;
        if (!NakedSingles(any)) return false;
        if (any) continue;
        // One sweep over the digits that changed; their fills are then
        // followed up by the naked singles they leave.
        for (int b = 0; b < 3; ++b) {
            if (!fresh[b]) continue;
            for (int d = 0; d < 9; ++d)
                dirty |= static_cast<std::uint32_t>((places[d][b] & fresh[b]) != 0) << (3 * d + b);
        }
        fresh[0] = fresh[1] = fresh[2] = 0;
        for (int d = 0; d < 9; ++d) {
            const std::uint32_t bands = dirty >> 3 * d & 7u;
            if (!bands) continue;
            dirty &= ~(7u << 3 * d);
            lockDirty |= 1u << d;
            if (!HiddenSingles(d, bands, any)) return false;
        }
        if (!any) return true;
    }
}

inline bool TState::UnitsCanBeFilled() const {
    std::uint32_t p[9][3];
    for (int d = 0; d < 9; ++d)
        for (int b = 0; b < 3; ++b)
            p[d][b] = places[d][b] & empty[b];
    std::uint16_t where[9];
    for (int b = 0; b < 3; ++b)
        for (int r = 0; r < 3; ++r) { // rows
            int n = 0;
            for (int d = 0; d < 9; ++d)
                if (!(filled[d][b] >> 9 * r & kRow))
                    where[n++] = static_cast<std::uint16_t>(p[d][b] >> 9 * r & kRow);
            if (!Matches(where, n)) return false;
        }
    for (int b = 0; b < 3; ++b)
        for (int st = 0; st < 3; ++st) { // boxes
            const std::uint32_t box = kBox << 3 * st;
            int n = 0;
            for (int d = 0; d < 9; ++d)
                if (!(filled[d][b] & box)) {
                    const std::uint32_t q = p[d][b] >> 3 * st;
                    where[n++] =
                        static_cast<std::uint16_t>((q & 7) | (q >> 6 & 070) | (q >> 12 & 0700));
                }
            if (!Matches(where, n)) return false;
        }
    for (int c = 0; c < 9; ++c) { // columns
        int n = 0;
        for (int d = 0; d < 9; ++d) {
            std::uint32_t cells = 0, done = 0;
            for (int b = 0; b < 3; ++b) {
                const std::uint32_t q = p[d][b] >> c, f = filled[d][b] >> c;
                cells |= ((q & 1) | (q >> 8 & 2) | (q >> 16 & 4)) << 3 * b;
                done |= (f & 1) | (f >> 9 & 1) | (f >> 18 & 1);
            }
            if (!done) where[n++] = static_cast<std::uint16_t>(cells);
        }
        if (!Matches(where, n)) return false;
    }
    return true;
}

inline bool TState::Matches(const std::uint16_t where[9], int n) {
    std::int8_t owner[9] = {-1, -1, -1, -1, -1, -1, -1, -1, -1};
    for (int k = 0; k < n; ++k) {
        std::uint16_t seen = 0;
        if (!Augment(where, owner, k, seen)) return false;
    }
    return true;
}

inline bool TState::GuessCell(int& band, int& pos) const {
    std::uint32_t some[3], pairs[3];
    for (int b = 0; b < 3; ++b) {
        std::uint32_t once = 0, twice = 0, thrice = 0;
        for (int d = 0; d < 9; ++d) {
            thrice |= twice & places[d][b];
            twice |= once & places[d][b];
            once |= places[d][b];
        }
        some[b] = empty[b] & thrice;
        pairs[b] = empty[b] & twice & ~thrice;
    }
    if (pairs[0] | pairs[1] | pairs[2]) {
        int most = -1;
        for (int b = 0; b < 3; ++b)
            for (std::uint32_t cells = pairs[b]; cells; cells &= cells - 1) {
                const int p = std::countr_zero(cells);
                const std::uint32_t* peers = kPeers.of[27 * b + p];
                const int n = Ones(pairs[0] & peers[0]) + Ones(pairs[1] & peers[1]) +
                              Ones(pairs[2] & peers[2]);
                if (n > most) {
                    most = n;
                    band = b;
                    pos = p;
                }
            }
        return true;
    }
    // No cell with two: count the rest (rare in puzzles made to be solved).
    int fewest = 10;
    for (int b = 0; b < 3; ++b)
        for (std::uint32_t cells = empty[b] & some[b]; cells; cells &= cells - 1) {
            const int p = std::countr_zero(cells);
            int n = 0;
            for (int d = 0; d < 9; ++d)
                n += static_cast<int>(places[d][b] >> p & 1u);
            if (n < fewest) {
                fewest = n;
                band = b;
                pos = p;
            }
        }
    return fewest < 10;
}

inline bool TState::FewestPlaces(int band, int pos, int& digit, std::uint32_t where[3]) const {
    int fewest = 0;
    for (int d = 0; d < 9; ++d)
        fewest += static_cast<int>(places[d][band] >> pos & 1u);
    if (fewest <= 2) return false;
    bool any = false;
    const auto consider = [&](int d, std::uint32_t w0, std::uint32_t w1, std::uint32_t w2) {
        const int n = Ones(w0) + Ones(w1) + Ones(w2);
        if (n >= fewest) return;
        fewest = n;
        digit = d;
        where[0] = w0;
        where[1] = w1;
        where[2] = w2;
        any = true;
    };
    for (int d = 0; d < 9; ++d) {
        std::uint32_t p[3];
        for (int b = 0; b < 3; ++b)
            p[b] = places[d][b] & empty[b];
        for (int b = 0; b < 3; ++b)
            for (int u = 0; u < 3; ++u) {
                const std::uint32_t row = kRow << 9 * u, box = kBox << 3 * u;
                const std::uint32_t inRow = p[b] & row, inBox = p[b] & box;
                if (!(filled[d][b] & row))
                    consider(d, b == 0 ? inRow : 0, b == 1 ? inRow : 0, b == 2 ? inRow : 0);
                if (!(filled[d][b] & box))
                    consider(d, b == 0 ? inBox : 0, b == 1 ? inBox : 0, b == 2 ? inBox : 0);
            }
        for (int c = 0; c < 9; ++c) {
            const std::uint32_t col = kCol << c;
            if (!((filled[d][0] | filled[d][1] | filled[d][2]) & col))
                consider(d, p[0] & col, p[1] & col, p[2] & col);
        }
    }
    return any;
}

bool TState::Probe() {
    for (bool changed = true; changed;) {
        changed = false;
        for (int b = 0; b < 3; ++b)
            for (std::uint32_t cells = empty[b]; cells; cells &= cells - 1) {
                const int pos = std::countr_zero(cells);
                for (int d = 0; d < 9; ++d) {
                    if (!(empty[b] >> pos & 1u)) break; // filled since
                    if (!(places[d][b] >> pos & 1u)) continue;
                    TState tried = *this;
                    tried.Place(d, b, pos);
                    if (tried.Singles()) continue;
                    places[d][b] &= ~(1u << pos);
                    dirty |= 1u << (3 * d + b);
                    lockDirty |= 1u << d;
                    changed = true;
                    if (!Propagate()) return false;
                }
            }
    }
    return true;
}

void TState::WriteGrid(std::uint8_t out[81]) const {
    for (int d = 0; d < 9; ++d)
        for (int b = 0; b < 3; ++b)
            for (std::uint32_t cells = filled[d][b]; cells; cells &= cells - 1)
                out[27 * b + std::countr_zero(cells)] = static_cast<std::uint8_t>(d + 1);
}

bool Start(const std::uint8_t grid[81], TState& s) {
    for (int d = 0; d < 9; ++d)
        for (int b = 0; b < 3; ++b) {
            s.places[d][b] = kBand;
            s.filled[d][b] = 0;
        }
    for (int b = 0; b < 3; ++b) {
        s.empty[b] = kBand;
        s.fresh[b] = 0;
    }
    s.dirty = kAllBands;
    s.lockDirty = 0;
    for (int i = 0; i < 81; ++i) {
        const int d = grid[i] - 1;
        if (d < 0 || d > 8) continue;
        // A given's place is gone only if a peer already holds its digit.
        if (!(s.places[d][i / 27] >> i % 27 & 1u)) return false;
        s.Place(d, i / 27, i % 27);
    }
    return s.Propagate();
}

int FindCompletions(const TState& s, std::uint8_t (*outs)[81], int wanted, std::int64_t maxNodes,
                    bool* gaveUp) {
    if (maxNodes != INT64_MAX) {
        TCounter counter(outs, wanted, maxNodes);
        counter.Search(s);
        if (gaveUp) *gaveUp = counter.gaveUp;
        return counter.found;
    }
    // A search that goes wrong early can spend thousands of guesses under
    // one choice, with or without a completion below it, where another way
    // takes a few dozen: sparse grids with several completions meet this
    // often. So a search gets a budget, and one that runs out starts again,
    // another way, with twice the budget; before the second, the state is
    // probed, which proves most such dead grids at once. All the runs before
    // the one that ends cost about as much as that one.
    if (gaveUp) *gaveUp = false;
    TState root = s;
    std::int64_t budget = kFirstBudget;
    for (int run = 0;; ++run, budget *= 2) {
        if (run == 1 && !root.Probe()) return 0;
        TCounter counter(outs, wanted, budget, run);
        counter.Search(root);
        if (!counter.gaveUp) return counter.found;
    }
}

TCompletionCount CountCompletions(const TState& start, std::uint8_t first[81], std::uint8_t* second,
                                  std::int64_t maxNodes) {
    std::uint8_t found[2][81];
    bool gaveUp = false;
    const int n = FindCompletions(start, found, 2, maxNodes, &gaveUp);
    if (gaveUp) return TCompletionCount::kUnknown;
    if (n == 0) return TCompletionCount::kNone;
    std::memcpy(first, found[0], 81);
    if (n == 1) return TCompletionCount::kOne;
    if (second) std::memcpy(second, found[1], 81);
    return TCompletionCount::kMany;
}

TCompletionCount CountCompletions(const std::uint8_t grid[81], std::uint8_t first[81],
                                  std::uint8_t* second, std::int64_t maxNodes) {
    TState s;
    if (!Start(grid, s)) return TCompletionCount::kNone;
    return CountCompletions(s, first, second, maxNodes);
}

} // namespace engine::detail
