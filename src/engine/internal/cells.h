// SPDX-License-Identifier: GPL-3.0-or-later

// Cell tables and digit masks shared by the engine's searches and the tool's
// line parser. Cells here are 0-based row-major positions 0..80, and a digit
// set is a mask with bit d for digit d (bit 0, an empty cell, is no digit).
#pragma once

#include "engine.h"

#include <array>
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

// The digit sets of rows, columns and boxes, gathered cell by cell, and
// whether a digit came twice into one of them. Without a branch per cell: an
// empty cell's bit 0 is dropped at the end.
class TUnitDigits {
  public:
    void Add(int cell, std::uint32_t digit) {
        const auto bit = static_cast<std::uint16_t>(1u << digit);
        const TCellPlace p = kPlaces[cell];
        FClash |= static_cast<std::uint16_t>((FRows[p.row] | FCols[p.col] | FBoxes[p.box]) & bit);
        FRows[p.row] |= bit;
        FCols[p.col] |= bit;
        FBoxes[p.box] |= bit;
    }
    bool RepeatsADigit() const { return (FClash & kAllDigits) != 0; }

  private:
    std::uint16_t FRows[9] = {}, FCols[9] = {}, FBoxes[9] = {}, FClash = 0;
};

// Whether a digit repeats in a row, column or box of the cells (0 = empty).
inline bool RepeatsADigit(const std::uint8_t work[81]) {
    TUnitDigits units;
    for (int i = 0; i < 81; ++i)
        units.Add(i, work[i]);
    return units.RepeatsADigit();
}

// A grid's digits as 81 cells; anything outside 1..9 as empty.
inline void LoadWork(const TGrid& solution, std::uint8_t work[81]) {
    for (int i = 0; i < 81; ++i) {
        const std::int32_t v = CellAt(solution, i);
        work[i] = static_cast<std::uint8_t>(IsDigit(v) ? v : 0);
    }
}

} // namespace engine::detail
