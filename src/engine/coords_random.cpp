// SPDX-License-Identifier: GPL-3.0-or-later

// Board coordinates and the clock-seeded random source.

#include "engine.h"

#include <algorithm>
#include <atomic>
#include <chrono>

namespace engine {

// ---- Board coordinates --------------------------------------------------

std::int32_t BoxOfIndex(std::int32_t index) {
    if (index < 1 || index > 81) return 0;
    const auto [row, col] = IndexToRowCol(index);
    return BoxOfCell(row, col);
}

std::int32_t BoxOfCell(std::int32_t row, std::int32_t col) {
    // Anything off the board falls into the first band or stack.
    const std::int32_t band = (row >= 1 && row <= 9) ? (row - 1) / 3 : 0;
    const std::int32_t stack = (col >= 1 && col <= 9) ? (col - 1) / 3 : 0;
    return 3 * band + stack + 1;
}

std::pair<std::int32_t, std::int32_t> IndexToRowCol(std::int32_t index) {
    if (index < 1 || index > 81) return {0, 0};
    return {(index - 1) / 9 + 1, (index - 1) % 9 + 1};
}

// ---- Random source ------------------------------------------------------

namespace {
// Shared by every TClockRandom so that two re-seeds in the same clock tick,
// from the same or different instances, still get different seeds.
std::atomic<std::uint64_t> lastSeed{0};

std::uint64_t NextSeed() {
    const auto now = static_cast<std::uint64_t>(
        std::chrono::high_resolution_clock::now().time_since_epoch().count());
    std::uint64_t prev = lastSeed.load(std::memory_order_relaxed);
    std::uint64_t next;
    do {
        next = std::max(now, prev + 1);
    } while (!lastSeed.compare_exchange_weak(prev, next, std::memory_order_relaxed));
    return next;
}
} // namespace

TClockRandom::TClockRandom() {
    Randomize();
}

void TClockRandom::Randomize() {
    FSeed = NextSeed();
    FEngine.seed(FSeed);
}

} // namespace engine
