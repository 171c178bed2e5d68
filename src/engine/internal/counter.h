// SPDX-License-Identifier: GPL-3.0-or-later
// The completion counter: an exact search over where each digit may still go,
// with naked and hidden singles and locked candidates at every node. The
// tool's solve starts from its state after the givens (Start) and hands that
// state to the searches in SolveGrid's order (internal/in_order.h), which
// propagate it at their guesses. The count itself (CountCompletions) is what
// the benchmarks classify grids by and what the tests hold the other exact
// searches to; the tool's walk has an exact test of its own (learning.h).
//
// The counter fills naked singles (a cell with one candidate left) and hidden
// singles (a digit with one place left in a row, column or box), and takes
// out locked candidates (where a box meets a line), until none is left; then
// guesses on a cell with two candidates that shares units with the most
// others like it, or, where no cell has two, on the cell or the digit's
// places in a unit with the fewest choices, trying each in turn. A search
// that runs past a few dozen guesses also checks at every node that each
// unit can still take all its missing digits: sparse grids without a
// completion would otherwise take it exponentially long. One that runs past
// its budget starts again another way, from a probed state (FindCompletions).
//
// Where a grid has exactly one completion, every exact method finds that
// one, so it is also the one SolveGrid reaches first.
#pragma once

#include <cstdint>

namespace engine::detail {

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
inline constexpr TPeers kPeers = MakePeers();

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
    // Fills every empty cell that has one candidate left; false when an empty
    // cell has none. Sets `any` when it filled one.
    bool NakedSingles(bool& any);

    // Fills the cells that are digit d's only place in a row, column or box,
    // looking at rows and boxes only in the bands where its places changed;
    // false when it has no place left in one. Sets `any` when it filled one.
    bool HiddenSingles(int d, std::uint32_t bands, bool& any);

    // Naked and hidden singles, then locked candidates, until none is left;
    // false on a dead end.
    bool Propagate();

    // Where a box meets a row or column: a digit that in the box can only go
    // on that line cannot go elsewhere on the line (pointing), and one that on
    // the line can only go in that box cannot go elsewhere in the box
    // (claiming). Takes such places of digit d away; sets `any` when it did.
    // On hard puzzles this is what keeps the search to a few guesses: singles
    // alone leave it hundreds.
    void LockedCandidates(int d, bool& any);

    // Naked and hidden singles until neither is left; false on a dead end.
    bool Singles();

    // Whether every row, column and box can still take each digit it lacks
    // in a cell of its own (a perfect matching of its missing digits to its
    // empty cells). Fails where, say, three digits have only two cells
    // between them: a dead end that singles and locked candidates never see,
    // and that a search on other cells would otherwise meet again at the
    // bottom of every branch. Sparse grids without a completion are full of
    // them.
    bool UnitsCanBeFilled() const;

    // Each of n digits, with the unit's cells it may go in, into a cell of its
    // own (augmenting paths, Kuhn's method).
    static bool Matches(const std::uint16_t where[9], int n);

    // The cell to guess on, as band and position: of the empty cells with two
    // candidates the one that shares a unit with the most others like it (a
    // guess there settles the most), else the first with the fewest
    // candidates; false when no cell is empty.
    bool GuessCell(int& band, int& pos) const;

    // Where the guess cell (band, pos) has more than two candidates: the
    // digit with the fewest places left in a row, column or box, if fewer
    // than the cell's candidates, and those places by band. Sparse grids have
    // few cells with two candidates but many digits with two places, and a
    // guess with fewer choices settles more.
    bool FewestPlaces(int band, int pos, int& digit, std::uint32_t where[3]) const;

    // Takes out every candidate whose placement meets a dead end by singles
    // alone, then propagates, until none is left; false on a dead end. Costs
    // a search of each candidate's own, so it is kept for searches that have
    // not ended quickly: there it finds the cell no digit fits that a guess
    // elsewhere would meet again below every branch.
    bool Probe();

    // The filled cells' digits into out (81 cells); the empty ones are left.
    void WriteGrid(std::uint8_t out[81]) const;
    bool Full() const { return !(empty[0] | empty[1] | empty[2]); }
};

// The state of grid (81 cells, row-major, 0 = empty, 1..9 a digit) after its
// givens and the first propagation; false when that already meets a dead end,
// as a repeated digit among the givens does: then there is no completion.
bool Start(const std::uint8_t grid[81], TState& s);

// Up to `wanted` completions of the grid that s (propagated, as Start and
// Propagate leave it) stands for, into outs: how many there were, up to
// wanted. maxNodes bounds the guesses of one search the first way, for the
// tests of how few a grid needs (the tool sets none); past it *gaveUp is set
// (when given) and the count so far returned. Without it the search starts
// again, probed and another way, each time its budget runs out, with twice
// the budget.
int FindCompletions(const TState& s, std::uint8_t (*outs)[81], int wanted,
                    std::int64_t maxNodes = INT64_MAX, bool* gaveUp = nullptr);

enum class TCompletionCount {
    kNone,
    kOne,
    kMany,    // two or more
    kUnknown, // the search met its node limit first
};

// Counts the completions from start up to two. first receives the
// completion found first (for kOne, the only one) and, when given, second
// receives another one for kMany; neither is written otherwise. maxNodes as
// for FindCompletions.
TCompletionCount CountCompletions(const TState& start, std::uint8_t first[81],
                                  std::uint8_t* second = nullptr,
                                  std::int64_t maxNodes = INT64_MAX);
// The same from the grid's cells; a digit repeated in a row, column or box
// means none.
TCompletionCount CountCompletions(const std::uint8_t grid[81], std::uint8_t first[81],
                                  std::uint8_t* second = nullptr,
                                  std::int64_t maxNodes = INT64_MAX);

} // namespace engine::detail
