// SPDX-License-Identifier: GPL-3.0-or-later

// SolveGrid on seeded grids, and the whole engine side of a new game.

#include "engine.h"
#include "fixed_random.h"

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

namespace {

// The same 4096 seeded grids for every run, so figures compare across builds.
const std::vector<engine::TGrid>& SeededGrids() {
    static const std::vector<engine::TGrid> grids = [] {
        engine::TFixedRandom rng(2024);
        std::vector<engine::TGrid> v(4096);
        for (auto& g : v)
            engine::SeedDiagonalBoxes(g, rng);
        return v;
    }();
    return grids;
}

void BM_SolveSeeded(benchmark::State& state) {
    const auto& grids = SeededGrids();
    std::size_t i = 0;
    for (auto _ : state) {
        engine::TGrid g = grids[i++ % grids.size()];
        engine::SolveGrid(g);
        benchmark::DoNotOptimize(g);
    }
}
BENCHMARK(BM_SolveSeeded);

void BM_Seed(benchmark::State& state) {
    engine::TClockRandom rng;
    engine::TGrid g;
    for (auto _ : state) {
        engine::SeedDiagonalBoxes(g, rng);
        benchmark::DoNotOptimize(g);
    }
}
BENCHMARK(BM_Seed);

// Seed, solve and choose givens at the hardest level, as a new game does.
void BM_NewGame(benchmark::State& state) {
    engine::TClockRandom rng;
    engine::TGrid g;
    for (auto _ : state) {
        bool given[9][9] = {};
        engine::SeedDiagonalBoxes(g, rng);
        engine::SolveGrid(g);
        engine::ChooseGivens(80, rng,
                             [&](std::int32_t r, std::int32_t c) { given[r - 1][c - 1] = true; });
        benchmark::DoNotOptimize(g);
        benchmark::DoNotOptimize(given);
    }
}
BENCHMARK(BM_NewGame);

} // namespace

BENCHMARK_MAIN();
