// SPDX-License-Identifier: GPL-3.0-or-later

// A repeatable generator for benchmarks and tests over many grids: one fixed
// stream, which Randomize leaves alone (the game uses TClockRandom).
#pragma once

#include "engine.h"

#include <cstdint>
#include <random>

namespace engine {

class TFixedRandom final : public TRandom {
  public:
    explicit TFixedRandom(std::uint64_t seed) : FEngine(seed) {}
    void Randomize() override {}
    std::int32_t Random(std::int32_t n) override {
        return std::uniform_int_distribution<std::int32_t>(0, n - 1)(FEngine);
    }

  private:
    std::mt19937_64 FEngine;
};

} // namespace engine
