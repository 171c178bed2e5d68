// SPDX-License-Identifier: GPL-3.0-or-later
// Times the engine tool's solve in-process, grid by grid: reads grid lines
// from standard input and prints the median, mean and worst time per grid of
// SolveGridBounded (what the tool runs) and of the completion count it falls
// back on, each the best of a few runs so that another process's time slice
// counts less. Also how many grids had one, none or several completions, and
// with --worst K the K grids the tool's solve took longest on. With --stages,
// the ladder of the tool's solve stage by stage instead: how many grids each
// stage answered (its share), and the mean time per grid with each stage
// between the first and the last left out (its gain is what that costs).
//
//   engine-solve-times [--runs R] [--worst K] [--stages] < grids.txt
//   (default R 5, K 0)

#include "bounded_solve.h"
#include "counter.h"
#include "engine.h"
#include "grid_io.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

namespace {

using TClock = std::chrono::steady_clock;

template <typename Fn> double BestMicros(int runs, Fn fn) {
    double best = 1e300;
    for (int r = 0; r < runs; ++r) {
        const auto t0 = TClock::now();
        fn();
        best =
            std::min(best, std::chrono::duration<double, std::micro>(TClock::now() - t0).count());
    }
    return best;
}

void Report(const char* what, std::vector<double> us) {
    std::sort(us.begin(), us.end());
    double sum = 0;
    for (const double t : us)
        sum += t;
    std::printf("%-26s median %8.2f us   mean %8.2f us   worst %10.2f us\n", what,
                us[us.size() / 2], sum / static_cast<double>(us.size()), us.back());
}

// The ladder's stages: each one's share of the grids, and the mean time per
// grid with it left out against the whole ladder's.
int Stages(const std::vector<engine::TGrid>& grids, int runs) {
    using engine::detail::kStages;
    const auto cellsOf = [](const engine::TGrid& grid, std::uint8_t cells[81]) {
        for (int i = 0; i < 81; ++i)
            cells[i] = static_cast<std::uint8_t>(engine::CellAt(grid, i));
    };
    int answered[kStages] = {};
    for (const engine::TGrid& grid : grids) {
        std::uint8_t cells[81];
        cellsOf(grid, cells);
        ++answered[engine::detail::RunLadder(cells, 0).stage];
    }
    // The mean time with stage k left out (k = 0: nothing left out).
    const auto meanWithout = [&](int k) {
        double sum = 0;
        for (const engine::TGrid& grid : grids)
            sum += BestMicros(runs, [&] {
                std::uint8_t cells[81];
                cellsOf(grid, cells);
                engine::detail::RunLadder(cells, k ? 1u << k : 0u);
                asm volatile("" : : "r"(cells) : "memory");
            });
        return sum / static_cast<double>(grids.size());
    };
    const double whole = meanWithout(0);
    std::printf("%zu grids, best of %d runs each; whole ladder %.2f us per grid\n", grids.size(),
                runs, whole);
    for (int k = 0; k < kStages; ++k) {
        std::printf("  %-14s answered %6d (%5.1f %%)", engine::detail::kStageNames[k], answered[k],
                    100.0 * answered[k] / static_cast<double>(grids.size()));
        if (k > 0 && k < kStages - 1) {
            const double without = meanWithout(k);
            std::printf("   without it %8.2f us per grid (%+.0f %%)", without,
                        100.0 * (without / whole - 1));
        }
        std::printf("\n");
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    int runs = 5;
    std::size_t worst = 0;
    bool stages = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--stages") == 0)
            stages = true;
        else if (i + 1 < argc && std::strcmp(argv[i], "--runs") == 0)
            runs = std::max(1, std::atoi(argv[++i]));
        else if (i + 1 < argc && std::strcmp(argv[i], "--worst") == 0)
            worst = static_cast<std::size_t>(std::max(0, std::atoi(argv[++i])));
    }
    std::vector<engine::TGrid> grids;
    std::string line, error;
    for (std::size_t n = 1; std::getline(std::cin, line); ++n) {
        engine::TGrid g;
        if (!gridio::ParseGridLine(line, g, error)) {
            std::fprintf(stderr, "line %zu: %s\n", n, error.c_str());
            return 1;
        }
        grids.push_back(g);
    }
    if (grids.empty()) {
        std::fprintf(stderr, "no grids on standard input\n");
        return 1;
    }

    if (stages) return Stages(grids, runs);

    std::vector<double> solve, count;
    int kinds[4] = {};
    for (const engine::TGrid& grid : grids) {
        std::uint8_t cells[81], out[81];
        for (int i = 0; i < 81; ++i)
            cells[i] = static_cast<std::uint8_t>(grid[i / 9][i % 9]);
        engine::detail::TCompletionCount kind{};
        count.push_back(BestMicros(runs, [&] {
            kind = engine::detail::CountCompletions(cells, out);
            asm volatile("" : : "r"(out) : "memory");
        }));
        ++kinds[static_cast<int>(kind)];
        solve.push_back(BestMicros(runs, [&] {
            engine::TGrid g = grid;
            engine::SolveGridBounded(g);
            asm volatile("" : : "r"(&g) : "memory");
        }));
    }
    std::printf("%zu grids (one completion %d, none %d, several %d), best of %d runs each\n",
                grids.size(), kinds[1], kinds[0], kinds[2], runs);
    Report("CountCompletions", count);
    std::vector<std::size_t> order(grids.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::sort(order.begin(), order.end(),
              [&](std::size_t a, std::size_t b) { return solve[a] > solve[b]; });
    Report("SolveGridBounded (tool)", solve);
    for (std::size_t k = 0; k < std::min(worst, order.size()); ++k) {
        char text[gridio::kGridChars + 1] = {};
        gridio::FormatGrid(grids[order[k]], text);
        std::printf("  %8.2f us  %s\n", solve[order[k]], text);
    }
    return 0;
}
