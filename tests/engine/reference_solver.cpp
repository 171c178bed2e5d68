// SPDX-License-Identifier: GPL-3.0-or-later

#include "reference_solver.h"

#include <algorithm>
#include <bit>

namespace reference {

using engine::BoxOfCell;

namespace {
// Solves a sudoku grid by filling cells with one candidate and guessing when a pass fills none.
// Each pass of SolveGrid rebuilds the row, column and box sets from the working grid, then derives
// every cell's candidate record from them. Guesses go on a stack together with the grid as it
// stood before them, so a dead end restores that grid and takes the next digit. The caller's grid
// is written only when the search ends in a complete state.
constexpr std::uint16_t kAllDigits = 0x3FE; // bits 1..9
// Keeps 0, the empty cell, out of the sets and keeps the shifts by digit in range.
constexpr bool IsDigit(std::int32_t d) {
    return d >= 1 && d <= 9;
}
} // namespace

void ClearCandidates(TCandidates& c) {
    c.count = 0;
    c.digits = 0;
}

void IncludeDigit(TCandidates& c, std::int32_t digit) {
    if (!IsDigit(digit)) return;
    const auto bit = static_cast<std::uint16_t>(1u << digit);
    // Counting only a real change keeps count equal to the number of set bits, even when a unit
    // repeats a digit.
    if (!(c.digits & bit)) {
        c.digits |= bit;
        ++c.count;
    }
}

void ExcludeDigit(TCandidates& c, std::int32_t digit) {
    if (!IsDigit(digit)) return;
    const auto bit = static_cast<std::uint16_t>(1u << digit);
    if (c.digits & bit) {
        c.digits &= static_cast<std::uint16_t>(~bit);
        --c.count;
    }
}

std::int32_t TakeLowestDigit(TCandidates& c) {
    if (c.digits == 0) return 0;
    const std::int32_t digit = std::countr_zero(c.digits);
    // Clears the lowest set bit: digits 2 and 4 are 20, and 20 & 19 leaves 16, digit 4 alone.
    c.digits &= static_cast<std::uint16_t>(c.digits - 1);
    --c.count;
    return digit;
}

void TSolverState::LoadGrid(const TGrid& solution) {
    for (int r = 0; r < 9; ++r)
        for (int c = 0; c < 9; ++c)
            grid[r][c] = static_cast<std::uint8_t>(IsDigit(solution[r][c]) ? solution[r][c] : 0);
}

void TSolverState::UpdateRowSet(std::int32_t row) {
    TCandidates& set = rowSets[row - 1];
    ClearCandidates(set);
    for (int c = 0; c < 9; ++c)
        IncludeDigit(set, grid[row - 1][c]);
}

void TSolverState::UpdateColSet(std::int32_t col) {
    TCandidates& set = colSets[col - 1];
    ClearCandidates(set);
    for (int r = 0; r < 9; ++r)
        IncludeDigit(set, grid[r][col - 1]);
}

void TSolverState::UpdateBoxSet(std::int32_t row, std::int32_t col) {
    const std::int32_t box = BoxOfCell(row, col);
    TCandidates& set = boxSets[box - 1];
    ClearCandidates(set);
    // Box 6 gives r0 = 3 and c0 = 6, zero-based.
    const int r0 = 3 * ((box - 1) / 3);
    const int c0 = 3 * ((box - 1) % 3);
    for (int r = r0; r < r0 + 3; ++r)
        for (int c = c0; c < c0 + 3; ++c)
            IncludeDigit(set, grid[r][c]);
}

void TSolverState::UpdateAllSets() {
    for (int box = 1; box <= 9; ++box)
        UpdateBoxSet(3 * ((box - 1) / 3) + 1, 3 * ((box - 1) % 3) + 1);
    for (int row = 1; row <= 9; ++row)
        UpdateRowSet(row);
    for (int col = 1; col <= 9; ++col)
        UpdateColSet(col);
}

// A digit found in two or three of the sets is subtracted once, as ExcludeDigit ignores absent
// digits. A filled cell gets a record too, holding the digits its units still lack.
TCandidates TSolverState::CellCandidates(std::int32_t row, std::int32_t col) const {
    TCandidates result{9, kAllDigits};
    const TCandidates* sets[3] = {&rowSets[row - 1], &colSets[col - 1],
                                  &boxSets[BoxOfCell(row, col) - 1]};
    for (const TCandidates* set : sets)
        for (int d = 1; d <= 9; ++d)
            if (set->digits & (1u << d)) ExcludeDigit(result, d);
    return result;
}

// Looks at filled cells as well as empty ones, so true does not by itself mean that the grid is
// full.
bool TSolverState::AllCountsZero() const {
    for (const auto& row : records)
        for (const TCandidates& rec : row)
            if (rec.count != 0) return false;
    return true;
}

void TSolverState::WriteBackGrid(TGrid& solution) const {
    for (int r = 0; r < 9; ++r)
        for (int c = 0; c < 9; ++c)
            solution[r][c] = grid[r][c];
}

void SolveGrid(engine::TGrid& solution, engine::TSolveStats& stats) {
    stats = {};
    TSolverState s;
    TSearchEntry stack[82]; // entries 1..81
    s.LoadGrid(solution);
    std::int32_t curRow = 0, curCol = 0;
    TCandidates cur;
    std::int32_t depth = 1;

    for (;;) {
        ++stats.passes;
        // A guess or a restored grid changes cells without touching the sets, so they are rebuilt
        // here.
        s.UpdateAllSets();
        bool changed = false;
        for (int r = 1; r <= 9; ++r)
            for (int c = 1; c <= 9; ++c) {
                TCandidates& rec = s.records[r - 1][c - 1];
                rec = s.CellCandidates(r, c);
                if (s.grid[r - 1][c - 1] == 0 && rec.count == 1) {
                    s.grid[r - 1][c - 1] = static_cast<std::uint8_t>(TakeLowestDigit(rec));
                    curRow = r;
                    curCol = c;
                    // Later cells in this scan must see the new digit, or two cells of one unit
                    // could both take it.
                    s.UpdateBoxSet(r, c);
                    s.UpdateRowSet(r);
                    s.UpdateColSet(c);
                    changed = true;
                }
            }
        const bool complete = s.AllCountsZero();

        // Records scanned before a placement may be stale, so a guess waits for a pass that placed
        // nothing.
        if (!changed && !complete) {
            std::int32_t best = 10; // a cell with nine candidates can be chosen too
            bool chosen = false;
            for (int r = 1; r <= 9; ++r)
                for (int c = 1; c <= 9; ++c)
                    if (s.grid[r - 1][c - 1] == 0 && s.records[r - 1][c - 1].count < best) {
                        curRow = r;
                        curCol = c;
                        cur = s.records[r - 1][c - 1];
                        best = cur.count;
                        chosen = true;
                    }
            if (!chosen) ClearCandidates(cur); // no guess cell: no digit to try
            std::int32_t digit = TakeLowestDigit(cur);
            // An entry whose digits are used up yields 0 again, so the loop keeps popping until
            // one has a digit left.
            while (digit == 0 && depth > 1) {
                --depth;
                ++stats.backtracks;
                curRow = stack[depth].row;
                curCol = stack[depth].col;
                std::copy(&stack[depth].grid[0][0], &stack[depth].grid[0][0] + 81, &s.grid[0][0]);
                cur = stack[depth].candidates;
                digit = TakeLowestDigit(cur);
            }
            // No saved guess remains; solution is left as it was passed in.
            if (digit == 0) {
                stats.solved = false;
                return;
            }
            stack[depth].row = curRow;
            stack[depth].col = curCol;
            // Holds only the untried digits, since the current one was already taken out.
            stack[depth].candidates = cur;
            // Saved before the guess is written, so that a restore finds the cell empty again.
            std::copy(&s.grid[0][0], &s.grid[0][0] + 81, &stack[depth].grid[0][0]);
            if (depth < 81) ++depth;
            ++stats.guesses;
            stats.maxDepth = std::max(stats.maxDepth, depth - 1);
            s.grid[curRow - 1][curCol - 1] = static_cast<std::uint8_t>(digit);
        }
        if (complete) {
            s.WriteBackGrid(solution);
            // Empty cells without candidates also count as complete, so solved is decided by the
            // grid itself.
            stats.solved = std::none_of(&s.grid[0][0], &s.grid[0][0] + 81,
                                        [](std::uint8_t v) { return v == 0; });
            return;
        }
    }
}

} // namespace reference
