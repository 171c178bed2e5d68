// SPDX-License-Identifier: GPL-3.0-or-later

// Entry functions shared by the libFuzzer targets and by the regression test
// that replays saved inputs with the normal compiler. Each one aborts when an
// oracle fails, so a fuzzer sees a crash and a replay sees a dead test.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine.h"

namespace fuzz {

// Stops the run with a message: a crash to the fuzzer, a dead test to a replay.
[[noreturn]] void Fail(const char* what);

// Whether a value stands twice in a row, a column or a box, written the
// obvious way, apart from the engine's own tests; with emptyCounts two empty
// cells count as well.
bool ValueTwice(const engine::TGrid& g, bool emptyCounts);

// The rule check: no value, 0 included, twice in a row, a column or a box.
bool ReferenceCheck(const engine::TGrid& g);

// Splits the bytes into '\n'-separated lines, parses each as a grid line and,
// for every line that parses, checks the board against a plain reference
// check and the formatted grid against the parsed one.
void GridLinesAndCheck(const std::uint8_t* data, std::size_t size);

// Turns the bytes into a grid shaped like a seeded one (boxes 1, 5 and 9 each
// a permutation of 1..9, every other cell empty), solves it and verifies that
// the result is a complete valid grid that keeps the seeded digits.
void SolveSeeded(const std::uint8_t* data, std::size_t size);

// Runs the engine tool's `check` command on the bytes as its standard input
// and compares its verdicts and exit status with a plain model of the command.
void ToolCheck(const std::uint8_t* data, std::size_t size);

// Runs the tool's `solve` command on the bytes as its standard input. Each
// grid's line must be SolveGrid's own result where SolveGrid finishes within
// a few thousand passes, elsewhere a valid completion keeping the given
// digits, or the grid unchanged when it has no completion; a grid with a
// repeated digit stops the run with status 1.
void ToolSolve(const std::uint8_t* data, std::size_t size);

} // namespace fuzz
