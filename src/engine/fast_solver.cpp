// SPDX-License-Identifier: GPL-3.0-or-later
#include "fast_solver.h"

#include "cells.h"

#include <bit>
#include <cstring>

namespace engine::detail {

namespace {

// The board as three bands of three rows: cell (row, col) is bit
// 9 * (row % 3) + col of band row / 3. For each digit one 27-bit word per band
// says where it may still go, so a placement takes the digit from all its
// peers in three operations, and a row, column or box is a mask.
constexpr std::uint32_t kBand = (1u << 27) - 1;
constexpr std::uint32_t kRow = 0x1FF;               // row 0 of a band
constexpr std::uint32_t kCol = 0x40201;             // column 0 of a band
constexpr std::uint32_t kBox = 0x1C0E07;            // the band's first box
constexpr std::uint32_t kAllBands = (1u << 27) - 1; // every digit in every band

struct TPeers {
    std::uint32_t of[81][3]; // by band: the cells that share a unit with the cell
};

constexpr TPeers MakePeers() {
    TPeers t{};
    for (int i = 0; i < 81; ++i) {
        const int band = i / 27, row = i % 27 / 9, col = i % 9;
        for (int b = 0; b < 3; ++b)
            t.of[i][b] = kCol << col;
        t.of[i][band] |= kRow << 9 * row | kBox << 3 * (col / 3);
        t.of[i][band] &= ~(1u << i % 27);
    }
    return t;
}
constexpr TPeers kPeers = MakePeers();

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

// One node of the search; copied whole for each guess (244 bytes).
struct TState {
    // By digit - 1 and band: where the digit may still go. A filled cell is
    // taken out of its peers' words only, so these are read through `empty`.
    std::uint32_t places[9][3];
    std::uint32_t filled[9][3]; // by digit - 1 and band: the cells it fills
    std::uint32_t empty[3];
    // Bit 3 * (digit - 1) + band: that word of `places` changed since the
    // digit's units there were last looked at; and the cells filled since,
    // which the other digits that could go there have lost as a place.
    std::uint32_t dirty;
    std::uint32_t fresh[3];
    // Bit digit - 1: its places changed since its locked candidates were
    // last looked for.
    std::uint32_t lockDirty;

    void Place(int digit, int band, int pos) {
        const std::uint32_t bit = 1u << pos;
        filled[digit][band] |= bit;
        empty[band] &= ~bit;
        fresh[band] |= bit;
        const std::uint32_t* peers = kPeers.of[27 * band + pos];
        for (int b = 0; b < 3; ++b)
            places[digit][b] &= ~peers[b];
        dirty |= 7u << 3 * digit;
    }

    // Fills every empty cell that has one candidate left; false when an empty
    // cell has none. Sets `any` when it filled one.
    bool NakedSingles(bool& any) {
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

    // Fills the cells that are digit d's only place in a row, column or box,
    // looking at rows and boxes only in the bands where its places changed;
    // false when it has no place left in one. Sets `any` when it filled one.
    bool HiddenSingles(int d, std::uint32_t bands, bool& any) {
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

    // Naked and hidden singles, then locked candidates, until none is left;
    // false on a dead end.
    bool Propagate() {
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

    // Where a box meets a row or column: a digit that in the box can only go
    // on that line cannot go elsewhere on the line (pointing), and one that on
    // the line can only go in that box cannot go elsewhere in the box
    // (claiming). Takes such places of digit d away; sets `any` when it did.
    // On hard puzzles this is what keeps the search to a few guesses: singles
    // alone leave it hundreds.
    void LockedCandidates(int d, bool& any) {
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
            const std::uint32_t occ = (cols[0] >> 3 * s & 7u) | (cols[1] >> 3 * s & 7u) << 3 |
                                      (cols[2] >> 3 * s & 7u) << 6;
            const std::uint32_t gone = occ & ~kLocks.keepByBox[occ];
            for (std::uint32_t g = gone; g; g &= g - 1) {
                const int k = std::countr_zero(g), b = k / 3;
                places[d][b] &= ~(kCol << (3 * s + k % 3));
                dirty |= 1u << (3 * d + b);
                any = true;
            }
        }
    }

    // Naked and hidden singles until neither is left; false on a dead end.
    bool Singles() {
        for (;;) {
            bool any = false;
            if (!NakedSingles(any)) return false;
            if (any) continue;
            // One sweep over the digits that changed; their fills are then
            // followed up by the naked singles they leave.
            for (int b = 0; b < 3; ++b) {
                if (!fresh[b]) continue;
                for (int d = 0; d < 9; ++d)
                    dirty |= static_cast<std::uint32_t>((places[d][b] & fresh[b]) != 0)
                             << (3 * d + b);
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

    // Whether every row, column and box can still take each digit it lacks
    // in a cell of its own (a perfect matching of its missing digits to its
    // empty cells). Fails where, say, three digits have only two cells
    // between them: a dead end that singles and locked candidates never see,
    // and that a search on other cells would otherwise meet again at the
    // bottom of every branch. Sparse grids without a completion are full of
    // them.
    bool UnitsCanBeFilled() const {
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

    // Each of n digits, with the unit's cells it may go in, into a cell of its
    // own (augmenting paths, Kuhn's method).
    static bool Matches(const std::uint16_t where[9], int n) {
        std::int8_t owner[9] = {-1, -1, -1, -1, -1, -1, -1, -1, -1};
        for (int k = 0; k < n; ++k) {
            std::uint16_t seen = 0;
            if (!Augment(where, owner, k, seen)) return false;
        }
        return true;
    }
    static bool Augment(const std::uint16_t where[9], std::int8_t owner[9], int k,
                        std::uint16_t& seen) {
        for (std::uint32_t cells = where[k] & ~seen; cells; cells &= cells - 1) {
            const int cell = std::countr_zero(cells);
            if (seen >> cell & 1u) continue;
            seen |= static_cast<std::uint16_t>(1u << cell);
            if (owner[cell] < 0 || Augment(where, owner, owner[cell], seen)) {
                owner[cell] = static_cast<std::int8_t>(k);
                return true;
            }
        }
        return false;
    }

    // The cell to guess on, as band and position: of the empty cells with two
    // candidates the one that shares a unit with the most others like it (a
    // guess there settles the most), else the first with the fewest
    // candidates; false when no cell is empty.
    bool GuessCell(int& band, int& pos) const {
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

    void WriteGrid(std::uint8_t out[81]) const {
        for (int d = 0; d < 9; ++d)
            for (int b = 0; b < 3; ++b)
                for (std::uint32_t cells = filled[d][b]; cells; cells &= cells - 1)
                    out[27 * b + std::countr_zero(cells)] = static_cast<std::uint8_t>(d + 1);
    }
};

class TCounter {
  public:
    // Stops at the wanted-th completion; the first `keep` are written to outs.
    TCounter(std::uint8_t (*outs)[81], int keep, int wanted, std::int64_t maxNodes)
        : FOuts(outs), FKeep(keep), FWanted(wanted), FNodesLeft(maxNodes) {}

    int found = 0;
    bool gaveUp = false;

    // s is propagated: no single left and no dead end seen.
    void Search(const TState& s) {
        int band = 0, pos = 0;
        if (!s.GuessCell(band, pos)) {
            if (found < FKeep) s.WriteGrid(FOuts[found]);
            ++found;
            return;
        }
        if (--FNodesLeft < 0) {
            gaveUp = true;
            return;
        }
        // Only once a search has not ended quickly: real puzzles never need it.
        if (++FNodes > kMatchAfter && !s.UnitsCanBeFilled()) return;
        for (int d = 0; d < 9; ++d) {
            if (!(s.places[d][band] >> pos & 1u)) continue;
            TState next = s;
            next.Place(d, band, pos);
            if (next.Propagate()) Search(next);
            if (found >= FWanted || gaveUp) return;
        }
    }

    std::int64_t Guesses() const { return FNodes; }

  private:
    std::uint8_t (*FOuts)[81];
    int FKeep, FWanted;
    std::int64_t FNodesLeft;
    std::int64_t FNodes = 0;
    static constexpr std::int64_t kMatchAfter = 32;
};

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
// and box as bits 1..9.
struct TPlainGrid {
    std::uint8_t cells[81];
    std::uint16_t rows[9] = {}, cols[9] = {}, boxes[9] = {};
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

    std::uint16_t Candidates(int i) const {
        return static_cast<std::uint16_t>(
            0x3FE & ~(rows[kPlaces[i].row] | cols[kPlaces[i].col] | boxes[kPlaces[i].box]));
    }
    void Place(int i, int digit) {
        cells[i] = static_cast<std::uint8_t>(digit);
        const auto bit = static_cast<std::uint16_t>(1u << digit);
        rows[kPlaces[i].row] |= bit;
        cols[kPlaces[i].col] |= bit;
        boxes[kPlaces[i].box] |= bit;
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

// The state after the givens and the first propagation; false when that
// already shows there is no completion (a repeated digit among them).
bool StartAfresh(const std::uint8_t grid[81], TState& s) {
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

// The tool's solve starts several searches on the same grid (the count,
// then a walk): the start is worked out once and copied after that.
bool Start(const std::uint8_t grid[81], TState& s) {
    struct TLast {
        std::uint8_t grid[81];
        TState state;
        bool ok;
        bool valid = false;
    };
    thread_local TLast last;
    if (last.valid && std::memcmp(last.grid, grid, 81) == 0) {
        s = last.state;
        return last.ok;
    }
    last.ok = StartAfresh(grid, s);
    std::memcpy(last.grid, grid, 81);
    last.state = s;
    last.valid = true;
    return last.ok;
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
        if (!(next.empty[0] | next.empty[1] | next.empty[2])) {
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

TCompletionCount CountCompletions(const std::uint8_t grid[81], std::uint8_t first[81],
                                  std::uint8_t* second, std::int64_t maxNodes,
                                  std::int64_t* guesses) {
    TState s;
    if (!Start(grid, s)) return TCompletionCount::kNone;
    std::uint8_t found[2][81];
    TCounter counter(found, 2, 2, maxNodes);
    counter.Search(s);
    if (guesses) *guesses = counter.Guesses();
    if (counter.gaveUp) return TCompletionCount::kUnknown;
    if (counter.found == 0) return TCompletionCount::kNone;
    std::memcpy(first, found[0], 81);
    if (counter.found == 1) return TCompletionCount::kOne;
    if (second) std::memcpy(second, found[1], 81);
    return TCompletionCount::kMany;
}

int ListCompletions(const std::uint8_t grid[81], std::uint8_t (*out)[81], int most) {
    TState s;
    if (!Start(grid, s)) return 0;
    TCounter counter(out, most, most + 1, INT64_MAX);
    counter.Search(s);
    return counter.found;
}

bool SearchInOrderWithin(const std::uint8_t grid[81], std::int64_t maxGuesses, bool& found,
                         std::uint8_t out[81]) {
    TPlainGrid plain(grid);
    const int result = SearchInOrder(plain, maxGuesses, out);
    found = result == 1;
    return result >= 0;
}

TInOrder FirstInOrderPropagated(const std::uint8_t grid[81], std::int64_t maxPropagations,
                                std::uint8_t out[81]) {
    TState s;
    if (!Start(grid, s)) return TInOrder::kNone;
    if (!(s.empty[0] | s.empty[1] | s.empty[2])) { // the only completion
        s.WriteGrid(out);
        return TInOrder::kFound;
    }
    TPlainGrid plain(grid);
    return SearchInOrderPropagated(plain, s, maxPropagations, out);
}

bool FirstCompletionInOrder(const std::uint8_t grid[81], const std::uint8_t (*known)[81],
                            int knownCount, std::uint8_t out[81]) {
    // The counter's state of the grid with every guess so far: its places
    // are what the exact tests start from. Brought up to date only when a
    // test needs it, with all the guesses since in one propagation.
    TState cur;
    if (!Start(grid, cur)) return false;
    constexpr int kMost = 4;
    std::uint8_t witnesses[kMost][81];
    int count = 0;
    for (; count < knownCount && count < kMost; ++count)
        std::memcpy(witnesses[count], known[count], 81);
    if (count == 0) {
        TCounter counter(witnesses, 1, 1, INT64_MAX);
        counter.Search(cur);
        if (counter.found == 0) return false;
        count = 1;
    }

    TPlainGrid plain(grid);
    std::uint8_t pending[81];
    int pendingCount = 0;

    for (;;) {
        // Every placement is forced while a completion is known, so naked
        // singles never meet a dead end here.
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
        const int band = cell / 27, pos = cell % 27;
        int chosen = 0;
        bool curHasIt = false;
        for (; digits; digits &= static_cast<std::uint16_t>(digits - 1)) {
            const int digit = std::countr_zero(digits);
            if (backed >> digit & 1u) {
                chosen = digit;
                break;
            }
            // A digit below every known completion's: the exact test, from
            // the state with the guesses since the last test placed too, all
            // in one propagation. Where that rules the digit out, the state
            // without it is worked out for the next digit.
            TState next = cur;
            for (int k = 0; k < pendingCount; ++k) {
                const int c = pending[k], d = plain.cells[c] - 1;
                if (next.filled[d][c / 27] >> c % 27 & 1u) continue;
                if (!(next.empty[c / 27] >> c % 27 & 1u) ||
                    !(next.places[d][c / 27] >> c % 27 & 1u))
                    return false; // not with a completion known
                next.Place(d, c / 27, c % 27);
            }
            const bool open =
                (next.empty[band] >> pos & 1u) && (next.places[digit - 1][band] >> pos & 1u);
            if (open) next.Place(digit - 1, band, pos);
            if (!open || !next.Propagate()) {
                if (pendingCount) {
                    for (int k = 0; k < pendingCount; ++k) {
                        const int c = pending[k], d = plain.cells[c] - 1;
                        if (!(cur.filled[d][c / 27] >> c % 27 & 1u)) cur.Place(d, c / 27, c % 27);
                    }
                    pendingCount = 0;
                    if (!cur.Propagate()) return false;
                }
                continue;
            }
            std::uint8_t found[1][81];
            TCounter counter(found, 1, 1, INT64_MAX);
            counter.Search(next);
            if (counter.found) {
                std::memcpy(witnesses[count < kMost ? count++ : kMost - 1], found[0], 81);
                cur = next;
                pendingCount = 0;
                curHasIt = true;
                chosen = digit;
                break;
            }
        }
        if (!chosen) return false; // not with a completion known
        // Only the completions with this digit here complete the grid now.
        int kept = 0;
        for (int k = 0; k < count; ++k)
            if (witnesses[k][cell] == chosen) {
                if (kept != k) std::memcpy(witnesses[kept], witnesses[k], 81);
                ++kept;
            }
        count = kept;
        plain.Place(cell, chosen);
        if (!curHasIt) pending[pendingCount++] = static_cast<std::uint8_t>(cell);
    }
}

} // namespace engine::detail
