// SPDX-License-Identifier: GPL-3.0-or-later

#include "reference_solver.h"

#include "solver_state.h"

#include <algorithm>

namespace reference {

using engine::TCandidates;

void SolveGrid(engine::TGrid& solution, engine::TSolveStats& stats) {
    stats = {};
    engine::detail::TSolverState s;
    engine::TSearchEntry stack[82]; // entries 1..81
    s.LoadGrid(solution);
    std::int32_t curRow = 0, curCol = 0;
    TCandidates cur;
    std::int32_t depth = 1;

    for (;;) {
        ++stats.passes;
        s.UpdateAllSets();
        bool changed = false;
        for (int r = 1; r <= 9; ++r)
            for (int c = 1; c <= 9; ++c) {
                TCandidates& rec = s.records[r - 1][c - 1];
                rec = s.CellCandidates(r, c);
                if (s.grid[r - 1][c - 1] == 0 && rec.count == 1) {
                    s.grid[r - 1][c - 1] = static_cast<std::uint8_t>(engine::TakeLowestDigit(rec));
                    curRow = r;
                    curCol = c;
                    s.UpdateBoxSet(r, c);
                    s.UpdateRowSet(r);
                    s.UpdateColSet(c);
                    changed = true;
                }
            }
        const bool complete = s.AllCountsZero();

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
            if (!chosen) engine::ClearCandidates(cur); // no guess cell: no digit to try
            std::int32_t digit = engine::TakeLowestDigit(cur);
            while (digit == 0 && depth > 1) {
                --depth;
                ++stats.backtracks;
                curRow = stack[depth].row;
                curCol = stack[depth].col;
                std::copy(&stack[depth].grid[0][0], &stack[depth].grid[0][0] + 81, &s.grid[0][0]);
                cur = stack[depth].candidates;
                digit = engine::TakeLowestDigit(cur);
            }
            if (digit == 0) {
                stats.solved = false;
                return;
            }
            stack[depth].row = curRow;
            stack[depth].col = curCol;
            stack[depth].candidates = cur;
            std::copy(&s.grid[0][0], &s.grid[0][0] + 81, &stack[depth].grid[0][0]);
            if (depth < 81) ++depth;
            ++stats.guesses;
            stats.maxDepth = std::max(stats.maxDepth, depth - 1);
            s.grid[curRow - 1][curCol - 1] = static_cast<std::uint8_t>(digit);
        }
        if (complete) {
            s.WriteBackGrid(solution);
            stats.solved = std::none_of(&s.grid[0][0], &s.grid[0][0] + 81,
                                        [](std::uint8_t v) { return v == 0; });
            return;
        }
    }
}

} // namespace reference
