// SPDX-License-Identifier: GPL-3.0-or-later

// libFuzzer target: the engine tool's `check` command, input as its stdin.
#include "fuzz_entries.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::ToolCheck(data, size);
    return 0;
}
