// SPDX-License-Identifier: GPL-3.0-or-later

// libFuzzer target: the solver on grids shaped like seeded ones.
#include "fuzz_entries.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::SolveSeeded(data, size);
    return 0;
}
