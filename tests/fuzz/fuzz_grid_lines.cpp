// SPDX-License-Identifier: GPL-3.0-or-later

// libFuzzer target: grid-line parser, formatter and rule check.
#include "fuzz_entries.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::GridLinesAndCheck(data, size);
    return 0;
}
