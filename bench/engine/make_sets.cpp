// SPDX-License-Identifier: GPL-3.0-or-later
// Writes one of the solve benchmark's grid sets to standard output, the same
// every time for the same seed: completions come from seeded grids through
// SolveGrid, and the puzzles are cut from them with the completion count.
//
//   engine-make-sets minimal|one-removed|sparse [--count N] [--seed S]
//
// minimal:     puzzles with one completion from which no given can go
//              without a second completion appearing (about 22-26 givens);
// one-removed: such a puzzle with one given taken away (several completions);
// sparse:      5 to 30 random digits that repeat nothing, with one, several
//              or (mostly among the fuller ones) no completion.

#include "counter.h"
#include "engine.h"
#include "fixed_random.h"
#include "grid_io.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <numeric>
#include <random>
#include <string>

namespace {

using engine::detail::CountCompletions;
using engine::detail::TCompletionCount;

TCompletionCount Count(const engine::TGrid& g) {
    std::uint8_t cells[81], out[81];
    for (int i = 0; i < 81; ++i)
        cells[i] = static_cast<std::uint8_t>(g[i / 9][i % 9]);
    return CountCompletions(cells, out);
}

bool Allowed(const engine::TGrid& g, int cell, int digit) {
    const int r = cell / 9, c = cell % 9, r0 = r / 3 * 3, c0 = c / 3 * 3;
    for (int k = 0; k < 9; ++k)
        if (g[r][k] == digit || g[k][c] == digit || g[r0 + k / 3][c0 + k % 3] == digit)
            return false;
    return true;
}

void Put(const engine::TGrid& g) {
    char line[gridio::kGridChars + 1];
    gridio::FormatGrid(g, line);
    line[gridio::kGridChars] = '\n';
    std::fwrite(line, 1, sizeof line, stdout);
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr,
                     "usage: engine-make-sets minimal|one-removed|sparse [--count N] [--seed S]\n");
        return 2;
    }
    const std::string kind = argv[1];
    long count = 1000;
    std::uint64_t seed = 1;
    for (int i = 2; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--count")) count = std::atol(argv[i + 1]);
        if (!std::strcmp(argv[i], "--seed")) seed = std::strtoull(argv[i + 1], nullptr, 10);
    }
    engine::TFixedRandom seeding(seed);
    std::mt19937_64 rng(seed);
    const auto pick = [&rng](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };
    std::vector<int> order(81);
    std::iota(order.begin(), order.end(), 0);

    for (long k = 0; k < count; ++k) {
        if (kind == "sparse") {
            engine::TGrid g{};
            const int digits = 5 + pick(26);
            for (int placed = 0; placed < digits;) {
                const int cell = pick(81), digit = pick(9) + 1;
                if (g[cell / 9][cell % 9] == 0 && Allowed(g, cell, digit)) {
                    g[cell / 9][cell % 9] = digit;
                    ++placed;
                }
            }
            Put(g);
            continue;
        }
        engine::TGrid puzzle;
        engine::SeedDiagonalBoxes(puzzle, seeding);
        engine::SolveGrid(puzzle);
        std::shuffle(order.begin(), order.end(), rng);
        for (const int i : order) {
            const int keep = puzzle[i / 9][i % 9];
            puzzle[i / 9][i % 9] = 0;
            if (Count(puzzle) != TCompletionCount::kOne) puzzle[i / 9][i % 9] = keep;
        }
        if (kind == "one-removed") {
            int i;
            do
                i = pick(81);
            while (puzzle[i / 9][i % 9] == 0);
            puzzle[i / 9][i % 9] = 0;
        } else if (kind != "minimal") {
            std::fprintf(stderr, "engine-make-sets: unknown set '%s'\n", kind.c_str());
            return 2;
        }
        Put(puzzle);
    }
    return 0;
}
