// SPDX-License-Identifier: GPL-3.0-or-later

// Solves many seeded grids one by one and reports how the solver fared: the
// spread of passes and guesses, the slowest grids, and whether every result is
// a complete, valid grid that keeps its 27 seeded digits.
//
//   engine-solve-survey [--count N] [--seed S]
//
// The grids come from a fixed-seed generator, so a run can be repeated.

#include "engine.h"
#include "fixed_random.h"
#include "grid_io.h"
#include "solver.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

// A zero in seeded means the cell was empty, so only nonzero seeds are compared. The 1 to 9 range
// test runs first, so CheckBoard sees only completely filled grids.
bool SolvedKeepingSeeds(const engine::TGrid& seeded, const engine::TGrid& solved) {
    for (int r = 0; r < 9; ++r)
        for (int c = 0; c < 9; ++c)
            if (solved[r][c] < 1 || solved[r][c] > 9 ||
                (seeded[r][c] != 0 && seeded[r][c] != solved[r][c]))
                return false;
    return engine::CheckBoard(solved);
}

// The copy is made before the clock starts, so copying isn't timed, and the caller's grid stays
// unsolved for another run.
double TimeSolve(const engine::TGrid& seeded) {
    engine::TGrid grid = seeded;
    const auto t0 = std::chrono::steady_clock::now();
    engine::SolveGrid(grid);
    const auto t1 = std::chrono::steady_clock::now();
    return std::chrono::duration<double, std::nano>(t1 - t0).count();
}

// One timing can catch a preemption: the slowest candidates are re-timed.
double BestTime(const engine::TGrid& seeded) {
    // Larger than a real timing, so the first run replaces it.
    double best = 1e300;
    for (int i = 0; i < 20; ++i)
        best = std::min(best, TimeSolve(seeded));
    return best;
}

// ns first holds a single timing and is overwritten with the best of 20 before the record is
// shown.
struct TRecord {
    double ns = 0;
    engine::TSolveStats stats;
    engine::TGrid seeded{};
};

// The "best of 20" text is fixed, so r.ns must already come from BestTime. It is in nanoseconds:
// 12500 prints as 12.5 us.
void Show(const char* what, const TRecord& r) {
    std::printf("%s: %lld passes, %lld guesses, %lld backtracks, %.1f us (best of 20)\n  %s\n",
                what, static_cast<long long>(r.stats.passes),
                static_cast<long long>(r.stats.guesses), static_cast<long long>(r.stats.backtracks),
                r.ns / 1000.0, gridio::GridText(r.seeded).c_str());
}

} // namespace

int main(int argc, char** argv) {
    long long count = 100000;
    unsigned long long seed = 1;
    // Options are read as name and value pairs: an unknown name is skipped with its value, and a
    // last name without a value is ignored.
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--count"))
            count = std::atoll(argv[i + 1]);
        else if (!std::strcmp(argv[i], "--seed"))
            seed = std::strtoull(argv[i + 1], nullptr, 10);
    }
    // Keeps the divisions by n below away from zero; text that atoll reads as 0 also ends up as
    // one grid.
    if (count < 1) count = 1;

    engine::TFixedRandom rng(seed);
    long long invalid = 0, exhausted = 0, withBacktrack = 0, over60 = 0, over1000 = 0;
    double totalPasses = 0, totalGuesses = 0, totalNs = 0;
    std::int32_t deepest = 0;
    TRecord mostPasses;
    std::vector<TRecord> slowest; // the slowest single timings, best first
    for (long long k = 0; k < count; ++k) {
        engine::TGrid seeded;
        engine::SeedDiagonalBoxes(seeded, rng);
        engine::TGrid grid = seeded;
        engine::TSolveStats stats;
        // This solve supplies the statistics and the grid to check. TimeSolve then solves the
        // seeds again without collecting statistics.
        engine::SolveGrid(grid, stats);
        const double ns = TimeSolve(seeded);
        if (!stats.solved) ++exhausted;
        // The increment runs only for a bad grid, so all are counted but just the first ten are
        // printed.
        if (!SolvedKeepingSeeds(seeded, grid) && ++invalid <= 10)
            std::printf("INVALID: %s -> %s\n", gridio::GridText(seeded).c_str(),
                        gridio::GridText(grid).c_str());
        totalPasses += static_cast<double>(stats.passes);
        totalGuesses += static_cast<double>(stats.guesses);
        totalNs += ns;
        withBacktrack += stats.backtracks > 0;
        over60 += stats.passes > 60;
        over1000 += stats.passes > 1000;
        deepest = std::max(deepest, stats.maxDepth);
        if (stats.passes > mostPasses.stats.passes) mostPasses = {ns, stats, seeded};
        // The list is sorted slowest first, so back() is the one to beat once 16 are held. The
        // size test comes first because back() on an empty vector is undefined.
        if (slowest.size() < 16 || ns > slowest.back().ns) {
            if (slowest.size() == 16) slowest.pop_back();
            slowest.push_back({ns, stats, seeded});
            std::sort(slowest.begin(), slowest.end(),
                      [](const TRecord& a, const TRecord& b) { return a.ns > b.ns; });
        }
    }
    mostPasses.ns = BestTime(mostPasses.seeded);
    // Starting from the grid with the most passes lets it win even if its single timing missed the
    // list.
    TRecord worst = mostPasses;
    for (TRecord& r : slowest) {
        // Re-timing must precede the comparison, so that both sides are best-of-20 figures.
        r.ns = BestTime(r.seeded);
        if (r.ns > worst.ns) worst = r;
    }

    const auto n = static_cast<double>(count);
    std::printf("grids: %lld (generator seed %llu)\n", count, seed);
    std::printf("valid complete solutions keeping the seeds: %lld, invalid: %lld, "
                "exhausted: %lld\n",
                count - invalid, invalid, exhausted);
    // The mean time uses the single timings, interruptions included.
    std::printf("mean: %.1f passes, %.1f guesses, %.0f ns per solve\n", totalPasses / n,
                totalGuesses / n, totalNs / n);
    std::printf("backtracked: %.1f %%; more than 60 passes: %lld; more than 1000 passes: %lld; "
                "deepest stack: %d entries\n",
                100.0 * static_cast<double>(withBacktrack) / n, over60, over1000, deepest);
    Show("most passes", mostPasses);
    Show("slowest", worst);
    // A script can rely on the exit status: one invalid or unsolved grid makes it 1.
    return invalid == 0 && exhausted == 0 ? 0 : 1;
}
