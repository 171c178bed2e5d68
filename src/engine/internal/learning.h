// SPDX-License-Identifier: GPL-3.0-or-later
// An exact test that learns, for the walk (internal/in_order.h): is there a
// completion of a grid with the walk's guesses so far and one more digit?
//
// The counter's search backtracks in order, so a dead end confined to one
// corner of a sparse grid is found again under every choice made elsewhere:
// that is what made the walk's tests slow. Here each dead end is analysed
// down to the few placements that cause it, kept as a clause, and the search
// jumps back to where that clause first bites. Every clause follows from the
// grid and the facts added so far, and facts are only ever added, so what one
// test learns holds for all the later tests of the same grid.
//
// The formula: one variable per (cell, digit). Each cell has a digit and each
// digit has a place in each row, column and box (324 constraints, each a mask
// of the places still open); at most one is true in each, which a true
// variable enforces directly on its cell's other digits and its peers' same
// digit. Decisions take the cell with the most conflicts behind it and try
// the digit it had in the hint, a completion found before, so that a test
// that holds mostly repairs that completion; before any conflict they take
// the cell with the fewest digits left and its lowest, much as SolveGrid
// does, so that a first completion tends to be the walk's answer and leaves
// it few tests to make. A search that meets many conflicts starts again from
// the facts, keeping what it learned; one that meets more than a few also
// checks after each conflict that the rows, columns and boxes involved can
// still take their missing digits, a dead end the clauses see only slowly.
#pragma once

#include <cstdint>
#include <vector>

namespace engine::detail {

class TLearner {
  public:
    // The grid's givens (81 cells, 0 empty) as facts; false when they already
    // meet a dead end by singles (a repeated digit, say): then no test holds.
    bool Load(const std::uint8_t grid[81]);

    // Facts from here on: the cell holds the digit (a guess the walk made),
    // or does not.
    void Require(int cell, int digit) { AddFact(2 * (9 * cell + digit - 1)); }
    void Exclude(int cell, int digit) { AddFact(2 * (9 * cell + digit - 1) + 1); }

    // Whether a completion of the facts with digit in cell exists (cell -1:
    // any completion), written to out when there is. `hint`, when given, is
    // a solved grid, best a completion of the facts before: decisions follow
    // it, and the test ends as soon as its digits complete what is placed.
    bool Test(int cell, int digit, const std::uint8_t* hint, std::uint8_t out[81]);

  private:
    // Literals: 2 * variable for "true", + 1 for "false". A variable's
    // reason: kDecision (a decision, or a fact at level 0), a learned
    // clause's offset in FClauses (>= 0), the true variable u that ruled it
    // out (kByPeer - u), or the constraint c it was the last open place of
    // (kByUnit - c). A conflict names the clause that failed the same way.
    static constexpr int kDecision = -1, kByPeer = -2, kByUnit = -1000, kUnfillable = -2000;

    struct TConflict {
        int reason = kDecision; // kDecision: none
        int var = 0;            // with kByPeer: the other true variable; see UnfillableUnit
    };

    void AddFact(int lit);
    void Assign(int lit, int reason);
    TConflict Propagate();
    void Backtrack(int level);
    // 1UIP analysis of the conflict into FLearned; the level to jump back to.
    int Analyse(TConflict conflict);
    int Decide() const;
    // Of the rows, columns and boxes in units (bits 0-8, 9-17, 18-26), one
    // whose missing digits cannot all have a place of their own (Kuhn's
    // matching): the clause that says so, added, backed up to where it first
    // fails and returned as the conflict. kUnfillable with var 0 when the
    // facts alone meet it, with var 1 when it came down to a fact (now
    // assigned); kDecision (no conflict) when each of them can be filled.
    TConflict UnfillableUnit(std::uint32_t units);
    // Learns from the conflict, jumps back and asserts what was learned;
    // false when the facts alone conflict.
    bool Resolve(TConflict conflict);
    int AddClause(); // FLearned as a clause, watched on its first two
    // Whether every open cell can still take the hint's digit (with no hint:
    // whether none is open); the completion they make into out if so.
    bool Completes(const std::uint8_t* hint, std::uint8_t out[81]) const;
    void Bump(int var);

    int Value(int lit) const { // 1 true, 0 false, -1 open
        const int v = FValue[lit >> 1];
        return v < 0 ? v : v ^ (lit & 1);
    }
    int Level() const { return static_cast<int>(FLevelStart.size()); }

    std::int8_t FValue[729]; // by variable: 1 true, 0 false, -1 open
    std::uint8_t FSeen[729]; // by variable: met in the analysis under way
    int FLevelOf[729], FReason[729];
    std::uint16_t FOpen[324];      // by constraint: its places not yet false
    std::uint64_t FNotFalse[9][2]; // by digit - 1: the cells where it is not false
    std::uint8_t FSatisfied[324];  // by constraint: whether a place is true
    int FTrail[729], FTrailSize = 0, FQueue = 0;
    std::vector<int> FLevelStart; // trail size at each decision
    std::uint8_t FDigit[81];      // the digit each cell last had: decisions try it first
    bool FDead = false;           // the facts alone meet a dead end
    std::int64_t FConflicts = 0;  // since Load

    // Learned clauses, each [size, next0, next1, literals...], the first two
    // literals watched; FWatch[lit] heads the list of clauses watching lit,
    // linked through next0 / next1.
    std::vector<int> FClauses;
    int FWatch[1458];
    std::vector<int> FLearned; // the clause being learned, asserting literal first

    double FActivity[81], FBump = 1; // by cell: how often it took part in a conflict
};

} // namespace engine::detail
