// SPDX-License-Identifier: GPL-3.0-or-later

// Replays every saved fuzz input (crashes found, and the seed inputs) through
// the same entry functions the fuzz targets call, with the normal compiler.
#include <gtest/gtest.h>

#include "fuzz_entries.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::vector<fs::path> Inputs(const char* target) {
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(fs::path(ORVO_FUZZ_REGRESSIONS) / target))
        if (entry.is_regular_file()) files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

std::vector<std::uint8_t> Read(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void ReplayAll(const char* target, void (*entry)(const std::uint8_t*, std::size_t)) {
    const auto files = Inputs(target);
    ASSERT_FALSE(files.empty()) << "no saved inputs for " << target;
    for (const auto& file : files) {
        SCOPED_TRACE(file.string());
        const auto bytes = Read(file);
        entry(bytes.data(), bytes.size()); // aborts on a failed oracle
    }
}

TEST(FuzzRegressions, GridLinesAndCheck) {
    ReplayAll("grid_lines", fuzz::GridLinesAndCheck);
}

TEST(FuzzRegressions, SolveSeeded) {
    ReplayAll("seeded_solve", fuzz::SolveSeeded);
}

TEST(FuzzRegressions, ToolCheck) {
    ReplayAll("tool_check", fuzz::ToolCheck);
}

TEST(FuzzRegressions, ToolSolve) {
    ReplayAll("tool_solve", fuzz::ToolSolve);
}

} // namespace
