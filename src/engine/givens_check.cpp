// SPDX-License-Identifier: GPL-3.0-or-later

// The choice of givens and the rule check.

#include "givens_check.h"
#include "engine.h"

namespace engine {

// ---- Givens and board check ---------------------------------------------

void ChooseGivens(std::int32_t draws, TRandom& rng, const TMarkGiven& markGiven) {
    rng.Randomize();
    std::int32_t accepted[10] = {}; // by box number; a repeated hit counts too
    for (std::int32_t i = 0; i < draws; ++i) {
        // Separate statements fix the row draw before the column draw; as two arguments of one
        // call, their order would be unspecified.
        const std::int32_t row = rng.Random(9) + 1;
        const std::int32_t col = rng.Random(9) + 1;
        const std::int32_t box = BoxOfCell(row, col);
        // A draw into a box with seven hits is dropped, not redrawn, so fewer than draws calls to
        // markGiven may result.
        if (accepted[box] < 7) {
            markGiven(row, col);
            ++accepted[box];
        }
    }
}

std::int32_t BoxValue(const TShownDigit& shown, std::int32_t box, std::int32_t r, std::int32_t c) {
    // Box 6 with r = 2, c = 1 gives row 3 * (5 / 3) + 2 = 5 and column 3 * (5 % 3) + 1 = 7.
    return shown(3 * ((box - 1) / 3) + r, 3 * ((box - 1) % 3) + c);
}

bool CheckBoard(const TShownDigit& shown) {
    // Only equality is tested, so two blanks showing the same value fail the board like a repeated
    // digit.
    for (int row = 1; row <= 9; ++row)
        for (int a = 1; a <= 8; ++a)
            for (int b = a + 1; b <= 9; ++b)
                if (shown(row, a) == shown(row, b)) return false;
    for (int a = 1; a <= 8; ++a)
        for (int col = 1; col <= 9; ++col)
            for (int b = a + 1; b <= 9; ++b)
                if (shown(a, col) == shown(b, col)) return false;
    // Both indexes are 1-based; index 0 is never filled or read.
    std::int32_t table[10][10];
    for (int box = 1; box <= 9; ++box)
        for (int r = 1; r <= 3; ++r)
            for (int c = 1; c <= 3; ++c)
                table[box][3 * (r - 1) + c] = BoxValue(shown, box, r, c);
    for (int box = 1; box <= 9; ++box)
        for (int m = 1; m <= 8; ++m)
            for (int n = m + 1; n <= 9; ++n)
                if (table[box][m] == table[box][n]) return false;
    return true;
}

bool CheckBoard(const TGrid& shown) {
    return CheckBoard(
        [&shown](std::int32_t row, std::int32_t col) { return shown[row - 1][col - 1]; });
}

} // namespace engine
