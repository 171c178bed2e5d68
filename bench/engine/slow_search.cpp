// SPDX-License-Identifier: GPL-3.0-or-later

// Hunts for grids on which SolveGridBounded (the engine tool's solve) is slow:
// random grids without a repeated digit, from empty to nearly full, some cut
// from a completion and so solvable, then a hill climb from the slowest ones
// that adds, removes or changes one digit at a time and keeps what is slower.
// Reports the slowest grid found, re-timed as the best of 20 runs.
//
//   engine-slow-search [--seconds S] [--seed N]   (defaults: 60, 1)

#include "engine.h"
#include "fixed_random.h"
#include "grid_io.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

using TClock = std::chrono::steady_clock;

std::string Text(const engine::TGrid& g) {
    std::string s(gridio::kGridChars, '.');
    gridio::FormatGrid(g, s.data());
    return s;
}

bool Allowed(const engine::TGrid& g, int cell, int digit) {
    const int r = cell / 9, c = cell % 9, r0 = r / 3 * 3, c0 = c / 3 * 3;
    for (int k = 0; k < 9; ++k)
        if ((k != c && g[r][k] == digit) || (k != r && g[k][c] == digit) ||
            ((r0 + k / 3 != r || c0 + k % 3 != c) && g[r0 + k / 3][c0 + k % 3] == digit))
            return false;
    return true;
}

double TimeOnce(const engine::TGrid& grid) {
    engine::TGrid g = grid;
    const auto t0 = TClock::now();
    engine::SolveGridBounded(g);
    return std::chrono::duration<double, std::micro>(TClock::now() - t0).count();
}

double BestTime(const engine::TGrid& grid, int runs) {
    double best = 1e300;
    for (int i = 0; i < runs; ++i)
        best = std::min(best, TimeOnce(grid));
    return best;
}

class TSearch {
  public:
    explicit TSearch(std::uint64_t seed) : FRng(seed) {}

    // Up to `digits` random digits, each placed only where it repeats nothing.
    engine::TGrid RandomSparse(int digits) {
        engine::TGrid g{};
        for (int k = 0; k < digits; ++k) {
            const int cell = Pick(81), digit = Pick(9) + 1;
            if (g[cell / 9][cell % 9] == 0 && Allowed(g, cell, digit))
                g[cell / 9][cell % 9] = digit;
        }
        return g;
    }

    // A completion of a random sparse grid with all but `keep` cells emptied.
    engine::TGrid CutFromCompletion(int keep) {
        engine::TGrid g;
        do {
            g = RandomSparse(12);
            engine::SolveGridBounded(g);
        } while (g[8][8] == 0); // no completion: try another
        std::vector<int> cells(81);
        for (int i = 0; i < 81; ++i)
            cells[i] = i;
        std::shuffle(cells.begin(), cells.end(), FRng);
        for (int i = keep; i < 81; ++i)
            g[cells[i] / 9][cells[i] % 9] = 0;
        return g;
    }

    // One digit added, removed or changed, never creating a repeat.
    engine::TGrid Mutate(engine::TGrid g) {
        for (int tries = 0; tries < 100; ++tries) {
            const int cell = Pick(81), r = cell / 9, c = cell % 9;
            const int kind = Pick(3);
            if (kind == 0 && g[r][c] != 0) {
                g[r][c] = 0;
                return g;
            }
            const int digit = Pick(9) + 1;
            if ((kind == 1) == (g[r][c] == 0) && digit != g[r][c]) {
                const int old = g[r][c];
                g[r][c] = 0;
                if (Allowed(g, cell, digit)) {
                    g[r][c] = digit;
                    return g;
                }
                g[r][c] = old;
            }
        }
        return g;
    }

    int Pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(FRng); }

  private:
    std::mt19937_64 FRng;
};

struct TFound {
    double us = 0;
    engine::TGrid grid{};
};

} // namespace

int main(int argc, char** argv) {
    double seconds = 60;
    std::uint64_t seed = 1;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--seconds"))
            seconds = std::atof(argv[i + 1]);
        else if (!std::strcmp(argv[i], "--seed"))
            seed = std::strtoull(argv[i + 1], nullptr, 10);
    }
    TSearch search(seed);
    const auto deadline = TClock::now() + std::chrono::duration<double>(seconds);
    const auto remaining = [&] { return std::chrono::duration<double>(deadline - TClock::now()); };
    std::vector<TFound> top; // the slowest few, slowest first
    long long grids = 0;
    const auto consider = [&](const engine::TGrid& g) {
        ++grids;
        const double us = TimeOnce(g);
        if (top.size() < 8 || us > top.back().us) {
            if (top.size() == 8) top.pop_back();
            top.push_back({us, g});
            std::sort(top.begin(), top.end(),
                      [](const TFound& a, const TFound& b) { return a.us > b.us; });
        }
        return us;
    };

    // Half the time on fresh random grids, half on climbing from the slowest.
    const double half = seconds / 2;
    while (remaining().count() > half) {
        const int kind = search.Pick(4);
        if (kind == 0)
            consider(search.CutFromCompletion(17 + search.Pick(20)));
        else
            consider(search.RandomSparse(search.Pick(60)));
    }
    std::vector<TFound> climbers = top;
    for (TFound& climber : climbers)
        climber.us = BestTime(climber.grid, 3);
    while (remaining().count() > 0) {
        for (TFound& climber : climbers) {
            const engine::TGrid next = search.Mutate(climber.grid);
            const double us = consider(next);
            if (us > climber.us && BestTime(next, 3) > climber.us) climber = {us, next};
        }
    }

    TFound slowest;
    for (TFound& found : top) {
        found.us = BestTime(found.grid, 20);
        if (found.us > slowest.us) slowest = found;
    }
    int digits = 0;
    for (const auto& row : slowest.grid)
        for (const std::int32_t v : row)
            digits += v != 0;
    engine::TGrid solved = slowest.grid;
    engine::SolveGridBounded(solved);
    bool completed = true;
    for (const auto& row : solved)
        for (const std::int32_t v : row)
            completed = completed && v != 0;
    std::printf("grids timed: %lld in %.0f s (seed %llu)\n", grids, seconds,
                static_cast<unsigned long long>(seed));
    std::printf("slowest: %.1f us (best of 20), %d digits, %s\n  %s\n", slowest.us, digits,
                completed ? "completed" : "no completion", Text(slowest.grid).c_str());
    return 0;
}
