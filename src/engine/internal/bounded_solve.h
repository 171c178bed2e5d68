// SPDX-License-Identifier: GPL-3.0-or-later

// The ladder behind SolveGridBounded, on the grid's 81 cells: the tool reads
// its lines straight into cells and writes them out, and the benchmarks run
// the ladder stage by stage.
#pragma once

#include <cstdint>

namespace engine::detail {

// SolveGridBounded's answer on the cells (row-major, 0 empty, 1..9 a digit),
// in place: true when they now hold SolveGrid's first completion, false when
// they stay as given because there is none. A grid with a repeated digit is
// given back as it is, false, without a search: the start of the ladder
// finds the repeat first, so the tool looks for one to name only in a grid
// that comes back unsolved.
bool SolveCellsBounded(std::uint8_t cells[81]);

// The ladder's stages in order (bounded_solve.cpp says what each answers),
// and a run of it that tells which stage answered, with any of the stages
// between the first and the last left out (bit k of `skipped` leaves out
// stage k): the benchmark measures each stage's share and gain with it. The
// answer is the same whatever is left out.
inline constexpr int kStages = 5;
extern const char* const kStageNames[kStages];
struct TLadderRun {
    int stage;      // the stage that answered
    bool completed; // as SolveCellsBounded's result
};
TLadderRun RunLadder(std::uint8_t cells[81], unsigned skipped);

} // namespace engine::detail
