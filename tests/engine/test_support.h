// SPDX-License-Identifier: GPL-3.0-or-later

// Shared helpers of the engine tests: scripted generators, grid text and the
// grid as 81 cells.
#pragma once

#include "engine.h"
#include "fixed_random.h"

#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace testing_support {

// Returns its script over and over and records what was asked of it.
class TScriptedRandom final : public engine::TRandom {
  public:
    explicit TScriptedRandom(std::vector<std::int32_t> script) : FScript(std::move(script)) {}
    void Randomize() override { ++randomizeCalls; }
    std::int32_t Random(std::int32_t n) override {
        ranges.push_back(n);
        return FScript[FNext++ % FScript.size()];
    }
    int randomizeCalls = 0;
    std::vector<std::int32_t> ranges; // the n of every draw

  private:
    std::vector<std::int32_t> FScript;
    std::size_t FNext = 0;
};

// 81 characters, row-major, '.' or '0' empty.
inline engine::TGrid Grid(std::string_view text) {
    engine::TGrid g{};
    for (int i = 0; i < 81; ++i)
        engine::CellAt(g, i) = text[i] == '.' ? 0 : text[i] - '0';
    return g;
}

inline std::string Text(const engine::TGrid& g) {
    std::string s;
    for (const auto& row : g)
        for (const std::int32_t v : row)
            s += v ? static_cast<char>('0' + v) : '.';
    return s;
}

// Every cell 1..9 and no value twice in a row, column or box.
inline bool IsCompleteSolution(const engine::TGrid& g) {
    for (const auto& row : g)
        for (const std::int32_t v : row)
            if (v < 1 || v > 9) return false;
    return engine::CheckBoard(g);
}

// The grid as 81 cells, row-major, and back: the form of the completion count.
inline void ToCells(const engine::TGrid& g, std::uint8_t cells[81]) {
    for (int i = 0; i < 81; ++i)
        cells[i] = static_cast<std::uint8_t>(engine::CellAt(g, i));
}

inline engine::TGrid FromCells(const std::uint8_t cells[81]) {
    engine::TGrid g{};
    for (int i = 0; i < 81; ++i)
        engine::CellAt(g, i) = cells[i];
    return g;
}

// Every non-empty cell of part holds the same digit in whole.
inline bool Keeps(const engine::TGrid& part, const engine::TGrid& whole) {
    for (int r = 0; r < 9; ++r)
        for (int c = 0; c < 9; ++c)
            if (part[r][c] != 0 && part[r][c] != whole[r][c]) return false;
    return true;
}

// A complete, valid grid.
inline const char* const kSolved = "123456789456789123789123456"
                                   "214365897365897214897214365"
                                   "531642978642978531978531642";

// Whether digit already stands in the row, column or box of cell (0..80).
inline bool Repeats(const engine::TGrid& g, int cell, int digit) {
    const int r = cell / 9, c = cell % 9;
    for (int k = 0; k < 9; ++k)
        if (g[r][k] == digit || g[k][c] == digit ||
            g[r / 3 * 3 + k / 3][c / 3 * 3 + k % 3] == digit)
            return true;
    return false;
}

} // namespace testing_support
