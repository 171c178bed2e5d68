// SPDX-License-Identifier: GPL-3.0-or-later

// The puzzle engine as the game (src/board) and the engine tool (tools) call
// it: board coordinates, diagonal seeding, the solver, the choice of givens
// and the rule check, as free functions over plain grids. Plain C++: no Qt
// here. Which search serves whom: the game completes its new games with
// SolveGrid; the tool's solve runs SolveGridBounded, SolveGrid's answer in
// bounded time (through its entry on 81 cells, in internal/bounded_solve.h).
// The pieces behind them, for the tool, the tests and the benchmarks, are in
// internal/.
//
// Rows, columns, digits, boxes and cell indices are 1-based throughout;
// 0 means "empty" for a digit and "no cell" for an index. Type names carry a
// T prefix (TGrid, TRandom) and data members an F prefix (FSeed), the naming
// the whole game keeps.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <random>
#include <utility>

namespace engine {

// A 9x9 grid of digits 0..9, stored 0-based: grid[row - 1][col - 1].
using TGrid = std::array<std::array<std::int32_t, 9>, 9>;

// The cell at row-major position i, 0..80 (0-based, unlike the rest of this
// header): the flat view of a grid that the solvers and the grid text take.
constexpr std::int32_t& CellAt(TGrid& grid, int i) {
    return grid[i / 9][i % 9];
}
constexpr std::int32_t CellAt(const TGrid& grid, int i) {
    return grid[i / 9][i % 9];
}

// ---- Board coordinates --------------------------------------------------

// Box number 1..9 of a cell index 1..81; 0 for any index outside 1..81.
std::int32_t BoxOfIndex(std::int32_t index);
// Box number of (row, col); a row or column outside 1..9 counts as one of 1..3.
std::int32_t BoxOfCell(std::int32_t row, std::int32_t col);
// (row, col) of a cell index 1..81; (0, 0) for any index outside 1..81.
std::pair<std::int32_t, std::int32_t> IndexToRowCol(std::int32_t index);

// ---- Random source ------------------------------------------------------

// The generator the seeding and the givens draw from. The game passes a
// TClockRandom; tests pass scripted ones to get exact, known results.
class TRandom {
  public:
    virtual ~TRandom() = default;
    // Re-seeds from the clock (a scripted generator may ignore it).
    virtual void Randomize() = 0;
    // A uniform integer 0..n-1, for n >= 1.
    virtual std::int32_t Random(std::int32_t n) = 0;
};

// A standard engine re-seeded from a high-resolution clock. Two re-seeds never
// share a seed, however close together they come (also across instances).
class TClockRandom final : public TRandom {
  public:
    TClockRandom();
    void Randomize() override;
    // Defined here so that the seeding and the givens, in files of their own,
    // can still see through the virtual call (3,000 draws per new game).
    std::int32_t Random(std::int32_t n) override {
        if (n <= 1) return 0;
        return std::uniform_int_distribution<std::int32_t>(0, n - 1)(FEngine);
    }
    std::uint64_t LastSeed() const { return FSeed; }

  private:
    std::uint64_t FSeed = 0;
    std::mt19937_64 FEngine;
};

// ---- Diagonal seeding ---------------------------------------------------

// Re-seeds rng, zeroes grid and fills boxes 1, 5 and 9 with three shuffled
// permutations of 1..9 (501 exchanges each, 3006 draws in one sequence).
void SeedDiagonalBoxes(TGrid& grid, TRandom& rng);

// ---- Solver -------------------------------------------------------------

// Completes grid by passes of single placements and depth-first guessing.
// When the search is exhausted the grid is left exactly as passed in. A cell
// holding anything but 0..9 counts as empty. The guess goes to the first empty
// cell with the fewest candidates, nine included, so that the all-empty grid
// gets a completion like any other (a new game never asks for one). The game's
// search. tests/engine/reference_solver.h spells out the same steps with named
// operations.
void SolveGrid(TGrid& grid);

// SolveGrid's answer, the same completion or the grid left as passed in, in
// bounded time, where SolveGrid can search for minutes (sparse grids, above
// all those without a completion). The tool's search; the game keeps
// SolveGrid. A ladder of searches, cheapest first, each answering what it
// can (bounded_solve.cpp lists them): the propagation of the givens alone,
// SolveGrid's own search cut short, the same skipping every guess that the
// exact counter's propagation shows to lead nowhere, a short count of the
// completions up to two on puzzle-like grids (one is the answer), and
// SolveGrid's order with an exact test before every guess, one that learns
// from each dead end (internal/learning.h). None of them can change the
// first completion SolveGrid reaches. A few microseconds on real puzzles and
// seeded grids; tens of microseconds, up to about a sixth of a
// millisecond, on the slowest sparse grids with several completions that
// searches have found (bench/data/solve-tail.txt).
// A grid whose digits repeat has no completion but no such bound either: it
// goes to SolveGrid as it is.
void SolveGridBounded(TGrid& grid);

// ---- Givens and board check ---------------------------------------------

using TMarkGiven = std::function<void(std::int32_t row, std::int32_t col)>;
using TShownDigit = std::function<std::int32_t(std::int32_t row, std::int32_t col)>;

// Re-seeds rng and marks given cells: one random cell per draw, at most seven
// accepted draws per box. Only ever marks; never clears.
void ChooseGivens(std::int32_t draws, TRandom& rng, const TMarkGiven& markGiven);

// True when no row, column or box holds the same value twice (0 included).
bool CheckBoard(const TShownDigit& shown);
bool CheckBoard(const TGrid& shown);

} // namespace engine
