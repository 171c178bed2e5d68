// SPDX-License-Identifier: GPL-3.0-or-later
#include "fast_solver.h"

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

    // Naked and hidden singles until neither is left; false on a dead end.
    bool Propagate() {
        for (;;) {
            bool any = false;
            if (!NakedSingles(any)) return false;
            if (any) continue;
            // One sweep over the digits that changed; their fills are then
            // followed up by the naked singles they leave.
            for (int d = 0; d < 9; ++d)
                for (int b = 0; b < 3; ++b)
                    dirty |= static_cast<std::uint32_t>((places[d][b] & fresh[b]) != 0)
                             << (3 * d + b);
            fresh[0] = fresh[1] = fresh[2] = 0;
            for (int d = 0; d < 9; ++d) {
                const std::uint32_t bands = dirty >> 3 * d & 7u;
                if (!bands) continue;
                dirty &= ~(7u << 3 * d);
                if (!HiddenSingles(d, bands, any)) return false;
            }
            if (!any) return true;
        }
    }

    // The empty cell with the fewest candidates (a first one with two, if
    // any), as band and position; false when no cell is empty.
    bool GuessCell(int& band, int& pos) const {
        std::uint32_t some[3];
        for (int b = 0; b < 3; ++b) {
            std::uint32_t once = 0, twice = 0, thrice = 0;
            for (int d = 0; d < 9; ++d) {
                thrice |= twice & places[d][b];
                twice |= once & places[d][b];
                once |= places[d][b];
            }
            some[b] = empty[b] & thrice;
            if (const std::uint32_t pairs = empty[b] & twice & ~thrice) {
                band = b;
                pos = std::countr_zero(pairs);
                return true;
            }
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
    TCounter(std::uint8_t* first, std::uint8_t* second, std::int64_t maxNodes)
        : FFirst(first), FSecond(second), FNodesLeft(maxNodes) {}

    int found = 0;
    bool gaveUp = false;

    // s is propagated: no single left and no dead end seen.
    void Search(const TState& s) {
        int band = 0, pos = 0;
        if (!s.GuessCell(band, pos)) {
            std::uint8_t* out = found == 0 ? FFirst : FSecond;
            if (out) s.WriteGrid(out);
            ++found;
            return;
        }
        if (--FNodesLeft < 0) {
            gaveUp = true;
            return;
        }
        for (int d = 0; d < 9; ++d) {
            if (!(s.places[d][band] >> pos & 1u)) continue;
            TState next = s;
            next.Place(d, band, pos);
            if (next.Propagate()) Search(next);
            if (found >= 2 || gaveUp) return;
        }
    }

  private:
    std::uint8_t* FFirst;
    std::uint8_t* FSecond;
    std::int64_t FNodesLeft;
};

} // namespace

TCompletionCount CountCompletions(const std::uint8_t grid[81], std::uint8_t first[81],
                                  std::uint8_t* second, std::int64_t maxNodes) {
    TState s;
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
    for (int i = 0; i < 81; ++i) {
        const int d = grid[i] - 1;
        if (d < 0 || d > 8) continue;
        // A given's place is gone only if a peer already holds its digit.
        if (!(s.places[d][i / 27] >> i % 27 & 1u)) return TCompletionCount::kNone;
        s.Place(d, i / 27, i % 27);
    }
    if (!s.Propagate()) return TCompletionCount::kNone;

    std::uint8_t firstFound[81];
    TCounter counter(firstFound, second, maxNodes);
    counter.Search(s);
    if (counter.gaveUp) return TCompletionCount::kUnknown;
    if (counter.found == 0) return TCompletionCount::kNone;
    std::memcpy(first, firstFound, 81);
    return counter.found == 1 ? TCompletionCount::kOne : TCompletionCount::kMany;
}

} // namespace engine::detail
