// SPDX-License-Identifier: GPL-3.0-or-later

#include "fuzz_entries.h"

#include "engine.h"
#include "grid_io.h"
#include "solver.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace fuzz {

// Raw bytes are turned into grids here, run through the parser, formatter, rule check and solver,
// and judged by slow, plain reference code. GridLinesAndCheck treats each line of the input on its
// own, while SolveSeeded builds a single grid and solves it twice. Both rely on ReferenceCheck,
// which is ValueTwice with empty cells counted. A mismatch ends in Fail, which aborts, so code
// after a check can take that check as passed.
[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "fuzz oracle failed: %s\n", what);
    std::abort();
}

bool ValueTwice(const engine::TGrid& g, bool emptyCounts) {
    for (int a = 0; a < 81; ++a)
        for (int b = a + 1; b < 81; ++b) {
            // Cells are numbered 0 to 80 row by row, and b starts above a, so a pair is compared
            // once. Cells 10 and 20 are (1,1) and (2,2): different rows and columns, but both in
            // the first box.
            const int ra = a / 9, ca = a % 9, rb = b / 9, cb = b % 9;
            const bool shareUnit = ra == rb || ca == cb || (ra / 3 == rb / 3 && ca / 3 == cb / 3);
            if (shareUnit && (emptyCounts || g[ra][ca] != 0) && g[ra][ca] == g[rb][cb]) return true;
        }
    return false;
}

bool ReferenceCheck(const engine::TGrid& g) {
    return !ValueTwice(g, true);
}

namespace {

// ReferenceCheck accepts a 0 that is alone in its row, column and box, so a solution needs this
// range test as well.
bool Complete(const engine::TGrid& g) {
    for (const auto& row : g)
        for (const std::int32_t v : row)
            if (v < 1 || v > 9) return false;
    return true;
}

} // namespace

void GridLinesAndCheck(const std::uint8_t* data, std::size_t size) {
    const std::string_view all(reinterpret_cast<const char*>(data), size);
    std::size_t start = 0;
    // With <= an empty input still tries one empty line, and so does the end of an input that
    // closes with '\n'.
    while (start <= all.size()) {
        std::size_t end = all.find('\n', start);
        if (end == std::string_view::npos) end = all.size();
        const std::string_view line = all.substr(start, end - start);
        start = end + 1;

        engine::TGrid grid;
        for (auto& row : grid)
            row.fill(-7); // must survive a failed parse
        const engine::TGrid before = grid;
        std::string error;
        if (!gridio::ParseGridLine(line, grid, error)) {
            if (grid != before) Fail("a rejected line changed the grid");
            if (error.empty()) Fail("a rejected line without an error text");
            continue;
        }
        for (const auto& row : grid)
            for (const std::int32_t v : row)
                if (v < 0 || v > 9) Fail("a parsed digit outside 0..9");
        if (engine::CheckBoard(grid) != ReferenceCheck(grid)) Fail("CheckBoard disagrees");
        if (engine::CheckBoard([&](std::int32_t r, std::int32_t c) {
                return grid[r - 1][c - 1];
            }) != ReferenceCheck(grid))
            Fail("CheckBoard over shown digits disagrees");

        char text[gridio::kGridChars];
        gridio::FormatGrid(grid, text);
        engine::TGrid again;
        if (!gridio::ParseGridLine(std::string_view(text, sizeof text), again, error) ||
            again != grid)
            Fail("formatted grid does not parse back to itself");
    }
}

void SolveSeeded(const std::uint8_t* data, std::size_t size) {
    // Three permutations of 1..9 by Fisher-Yates, each swap index taken from
    // one input byte (missing bytes count as 0), for boxes 1, 5 and 9.
    engine::TGrid grid{};
    std::size_t pos = 0;
    for (int box = 0; box < 3; ++box) {
        std::int32_t perm[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
        for (int i = 8; i > 0; --i) {
            // The modulo keeps j within 0..i: byte 200 at i = 8 gives 200 % 9 = 2.
            const int j = (pos < size ? data[pos] : 0) % (i + 1);
            ++pos;
            std::swap(perm[i], perm[j]);
        }
        // For box = 1 and k = 5 this fills row 3 + 1 = 4, column 3 + 2 = 5. The three boxes share
        // no row or column, so the permutations cannot conflict.
        for (int k = 0; k < 9; ++k)
            grid[box * 3 + k / 3][box * 3 + k % 3] = perm[k];
    }
    const engine::TGrid seeded = grid;

    engine::TSolveStats stats;
    engine::SolveGrid(grid, stats);
    if (!stats.solved) Fail("a seeded grid was not solved");
    if (!Complete(grid) || !ReferenceCheck(grid)) Fail("the solution is not a valid grid");
    for (int r = 0; r < 9; ++r)
        for (int c = 0; c < 9; ++c)
            if (seeded[r][c] != 0 && seeded[r][c] != grid[r][c]) Fail("a seeded digit changed");
    if (stats.maxDepth > 81) Fail("search deeper than its stack");

    // Solving again from the saved start shows that the first solve left nothing behind that
    // alters the result.
    engine::TGrid second = seeded;
    engine::SolveGrid(second);
    if (second != grid) Fail("two solves of one grid differ");
}

} // namespace fuzz
