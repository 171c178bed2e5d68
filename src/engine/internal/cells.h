// SPDX-License-Identifier: GPL-3.0-or-later

// Cell tables and digit masks shared by the engine's searches and the tool's
// line parser. Cells here are 0-based row-major positions 0..80, and a digit
// set is a mask with bit d for digit d (bit 0, an empty cell, is no digit).
#pragma once

#include "engine.h"

#include <array>
#include <bit>
#include <cstdint>

namespace engine::detail {

constexpr std::uint16_t kAllDigits = 0x3FE; // bits 1..9
constexpr bool IsDigit(std::int32_t d) {
    return d >= 1 && d <= 9;
}

// Row, column and box (each 0..8) of every cell; four bytes each, so that an
// index scales by a shift in the hot loops.
struct alignas(4) TCellPlace {
    std::uint8_t row, col, box;
};

constexpr std::array<TCellPlace, 81> MakePlaces() {
    std::array<TCellPlace, 81> places{};
    for (int i = 0; i < 81; ++i)
        places[i] = {static_cast<std::uint8_t>(i / 9), static_cast<std::uint8_t>(i % 9),
                     static_cast<std::uint8_t>(i / 27 * 3 + i % 9 / 3)};
    return places;
}
inline constexpr std::array<TCellPlace, 81> kPlaces = MakePlaces();

// std::popcount without the POPCNT instruction, which the baseline x86-64
// target lacks, is a library call; this is a handful of inline operations.
constexpr int Ones(std::uint32_t x) {
    x -= x >> 1 & 0x55555555u;
    x = (x & 0x33333333u) + (x >> 2 & 0x33333333u);
    x = (x + (x >> 4)) & 0x0F0F0F0Fu;
    return static_cast<int>(x * 0x01010101u >> 24);
}

// Ones of every digit set (10-bit mask), for the solver's scan, where one
// load is cheaper still.
constexpr std::array<std::uint8_t, 1024> MakeDigitCounts() {
    std::array<std::uint8_t, 1024> counts{};
    for (int m = 0; m < 1024; ++m)
        counts[m] = static_cast<std::uint8_t>(Ones(static_cast<std::uint32_t>(m)));
    return counts;
}
inline constexpr std::array<std::uint8_t, 1024> kDigitCounts = MakeDigitCounts();

// Kuhn's augmenting path in one row, column or box: a cell for the k-th of
// its missing digits among where[k] (bit: the unit's cell), moving the digits
// that hold cells on the way (owner: by cell, the digit's index there or -1);
// seen gathers the cells tried. Where it fails, digit k and the owners of
// the cells seen fit only in those cells, one fewer than they are.
inline bool Augment(const std::uint16_t where[9], std::int8_t owner[9], int k,
                    std::uint16_t& seen) {
    for (unsigned cells = where[k] & ~seen; cells; cells &= cells - 1) {
        const int p = std::countr_zero(cells);
        if (seen >> p & 1u) continue;
        seen = static_cast<std::uint16_t>(seen | 1u << p);
        if (owner[p] < 0 || Augment(where, owner, owner[p], seen)) {
            owner[p] = static_cast<std::int8_t>(k);
            return true;
        }
    }
    return false;
}

// The digits each row, column and box holds, as bits 1..9: what SolveGrid
// and the searches in its order read a cell's candidates from, and what the
// repeat check gathers. Adding an empty cell (digit 0) sets only bit 0,
// which no digit set reads, so a grid's cells go in without a branch.
struct TUnitDigits {
    std::uint16_t rows[9] = {}, cols[9] = {}, boxes[9] = {};

    void Add(int cell, std::uint32_t digit) {
        const auto bit = static_cast<std::uint16_t>(1u << digit);
        const TCellPlace p = kPlaces[cell];
        rows[p.row] |= bit;
        cols[p.col] |= bit;
        boxes[p.box] |= bit;
    }
    // The digits the cell's row, column and box hold between them.
    std::uint16_t Seen(int cell) const {
        const TCellPlace p = kPlaces[cell];
        return static_cast<std::uint16_t>(rows[p.row] | cols[p.col] | boxes[p.box]);
    }
    std::uint16_t Candidates(int cell) const {
        return static_cast<std::uint16_t>(kAllDigits & ~Seen(cell));
    }
};

// Whether a digit repeats in a row, column or box of the cells (0 = empty).
inline bool RepeatsADigit(const std::uint8_t work[81]) {
    TUnitDigits units;
    std::uint16_t clash = 0;
    for (int i = 0; i < 81; ++i) {
        clash |= static_cast<std::uint16_t>(units.Seen(i) & 1u << work[i]);
        units.Add(i, work[i]);
    }
    return (clash & kAllDigits) != 0;
}

// A grid's digits as 81 cells; anything outside 1..9 as empty.
inline void LoadWork(const TGrid& solution, std::uint8_t work[81]) {
    for (int i = 0; i < 81; ++i) {
        const std::int32_t v = CellAt(solution, i);
        work[i] = static_cast<std::uint8_t>(IsDigit(v) ? v : 0);
    }
}

} // namespace engine::detail
