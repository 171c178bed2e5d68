// SPDX-License-Identifier: GPL-3.0-or-later

// Hunts for grids on which SolveGridBounded (the engine tool's solve) is slow:
// random grids without a repeated digit, from empty to nearly full, some cut
// from a completion and so solvable, then a hill climb from the slowest ones
// that adds, removes or changes one digit at a time and keeps what is slower.
// Reports the slowest grids found, re-timed as the best of 20 runs, slowest
// last. With --sparse only grids of 8 to 30 digits with several completions
// are timed, where the tool's tail has been; with --every S the slowest so
// far are reported every S seconds too, for long runs.
//
//   engine-slow-search [--seconds S] [--seed N] [--sparse] [--every S]
//   (defaults: 60, 1, all grids, only at the end)

#include "counter.h"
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

int Digits(const engine::TGrid& g) {
    int digits = 0;
    for (const auto& row : g)
        for (const std::int32_t v : row)
            digits += v != 0;
    return digits;
}

// The sparse grids the tail has been found among: 8 to 30 digits, and more
// than one completion, so that SolveGrid's order decides which is the answer.
bool SparseWithSeveral(const engine::TGrid& g) {
    const int digits = Digits(g);
    if (digits < 8 || digits > 30) return false;
    std::uint8_t cells[81], first[81];
    for (int i = 0; i < 81; ++i)
        cells[i] = static_cast<std::uint8_t>(engine::CellAt(g, i));
    return engine::detail::CountCompletions(cells, first) ==
           engine::detail::TCompletionCount::kMany;
}

void Print(std::vector<TFound> found, int runs) {
    for (TFound& f : found)
        f.us = BestTime(f.grid, runs);
    std::sort(found.begin(), found.end(),
              [](const TFound& a, const TFound& b) { return a.us < b.us; });
    for (const TFound& f : found) {
        engine::TGrid solved = f.grid;
        engine::SolveGridBounded(solved);
        std::printf("%8.1f us (best of %d), %2d digits, %-13s  %s\n", f.us, runs, Digits(f.grid),
                    solved[8][8] != 0 ? "completed" : "no completion",
                    gridio::GridText(f.grid).c_str());
    }
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv) {
    double seconds = 60, every = 0;
    std::uint64_t seed = 1;
    bool sparse = false;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--sparse"))
            sparse = true;
        else if (i + 1 < argc && !std::strcmp(argv[i], "--seconds"))
            seconds = std::atof(argv[++i]);
        else if (i + 1 < argc && !std::strcmp(argv[i], "--every"))
            every = std::atof(argv[++i]);
        else if (i + 1 < argc && !std::strcmp(argv[i], "--seed"))
            seed = std::strtoull(argv[++i], nullptr, 10);
    }
    TSearch search(seed);
    const auto begin = TClock::now();
    const auto deadline = begin + std::chrono::duration<double>(seconds);
    const auto remaining = [&] { return std::chrono::duration<double>(deadline - TClock::now()); };
    auto nextReport = begin + std::chrono::duration<double>(every);
    std::vector<TFound> top; // the slowest few, slowest first
    long long grids = 0;
    const auto consider = [&](const engine::TGrid& g) {
        if (sparse && !SparseWithSeveral(g)) return 0.0;
        ++grids;
        const double us = TimeOnce(g);
        const bool known =
            std::any_of(top.begin(), top.end(), [&](const TFound& f) { return f.grid == g; });
        if (!known && (top.size() < 8 || us > top.back().us)) {
            if (top.size() == 8) top.pop_back();
            top.push_back({us, g});
            std::sort(top.begin(), top.end(),
                      [](const TFound& a, const TFound& b) { return a.us > b.us; });
        }
        if (every > 0 && TClock::now() > nextReport) {
            nextReport += std::chrono::duration<double>(every);
            std::printf("-- after %.0f s, %lld grids timed\n",
                        std::chrono::duration<double>(TClock::now() - begin).count(), grids);
            Print(top, 5);
        }
        return us;
    };

    // Half the time on fresh random grids, half on climbing from the slowest.
    const double half = seconds / 2;
    while (remaining().count() > half) {
        const int kind = search.Pick(4);
        if (sparse)
            consider(kind == 0 ? search.CutFromCompletion(8 + search.Pick(23))
                               : search.RandomSparse(8 + search.Pick(30)));
        else if (kind == 0)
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

    std::printf("grids timed: %lld in %.0f s (seed %llu); the slowest, slowest last:\n", grids,
                seconds, static_cast<unsigned long long>(seed));
    Print(top, 20);
    return 0;
}
