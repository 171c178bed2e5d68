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
// digit. Propagation also takes out locked candidates, as the counter does:
// where a digit's places in a row, column or box all lie on one line (a box
// meeting the row or column), the rest of that line cannot take it; the
// constraint's places off the line are the reason.
//
// Until a test meets two conflicts, decisions take the first cell with the
// fewest digits left and its lowest, much as SolveGrid does, so that a
// completion found tends to hold the walk's own digits and leaves it few
// tests to make. Then they take the cell met in a conflict most recently
// (before any, the last cell) and try the digit it had in the hint, a
// completion found before, so that a test that holds mostly repairs that
// completion, else its highest, away from the lowest digits the start tried.
// Once a test has met a few conflicts, each conflict is also followed by a
// look at the rows, columns and boxes it came from: where some of a unit's
// digits have fewer cells left than they are, the clause that says so is
// learned too (such pigeonhole dead ends are what sparse grids are full of,
// and clauses alone learn them slowly). A search that meets many conflicts
// starts again from the facts, keeping what it learned.
#pragma once

#include <cstdint>
#include <vector>

namespace engine::detail {

struct TState;

class TLearner {
  public:
    // A grid's state after its givens (Start's, which met no dead end) as
    // the facts.
    void Load(const TState& start);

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
    // reason: kDecision, a learned clause's offset in FClauses (>= 0), the
    // true variable u that ruled it out (kByPeer - u), the constraint c it
    // was the last open place of (kByUnit - c), or constraint c's places
    // all lying on line j (kByLock - (8 * c + j)).
    static constexpr int kDecision = -1, kByPeer = -2, kByUnit = -1000, kByLock = -4000;

    struct TConflict {
        int reason = kDecision; // kDecision: none
        int var = 0;            // with kByPeer and kByLock: the true variable it rules out
    };

    void AddFact(int lit);
    void Assign(int lit, int reason);
    // Variable v false, all but its bit in FNotFalse.
    void SetFalse(int v, int reason);
    TConflict Propagate();
    void NewLevel(); // a decision's level begins
    void Backtrack(int level);
    // 1UIP analysis of the conflict into FLearned; the level to jump back to.
    int Analyse(TConflict conflict);
    void Learn();
    int Decide() const;
    // Where some digits of one of the given rows, columns and boxes (bit
    // row, 9 + column, 18 + box) have fewer cells left than there are
    // digits, the clause that says so, all of it false now, at the end of
    // FClauses; its offset, or -1 where each can still be filled.
    int UnitsCannotBeFilled(std::uint32_t units);
    // The rows, columns and boxes of the cells in the clause learned last:
    // where the last conflict came from, and so where a unit that cannot be
    // filled is to be looked for.
    std::uint32_t LearnedUnits() const;
    // Whether unit u (0-8 rows, 9-17 columns, 18-26 boxes) can still take
    // each digit in a cell of its own: its last such matching (FMatch) still
    // holds, or holds once repaired.
    bool KeepsMatching(int u);
    // For a unit that cannot, the clause that says so, each time by the same
    // search from nothing, so that it never depends on the matchings kept.
    int HallClause(int u);
    // Whether every open cell can still take the hint's digit (with no hint:
    // whether none is open); the completion they make into out if so.
    bool Completes(const std::uint8_t* hint, std::uint8_t out[81]) const;

    int Value(int lit) const { // 1 true, 0 false, -1 open
        const int v = FValue[lit >> 1];
        return v < 0 ? v : v ^ (lit & 1);
    }
    int Level() const { return FLevel; }

    std::int8_t FValue[729];
    std::uint8_t FSeen[729];
    int FLevelOf[729], FReason[729];
    std::uint16_t FOpen[324];      // by constraint: its places not yet false
    std::uint64_t FNotFalse[9][2]; // by digit - 1: the cells where it is not false
    std::uint64_t FFilled[2];      // the cells with a true digit
    std::uint8_t FSatisfied[324];  // by constraint: whether a place is true
    std::uint16_t FMatch[27][9];   // by unit and digit - 1: its cell's bit when last matched
    int FTrail[729], FTrailSize = 0, FQueue = 0;
    // Trail size at each decision: each fills a cell, so there are at most
    // 81 of them.
    int FLevelStart[81], FLevel = 0;
    // The masks with the facts alone (level 0), saved as the first decision
    // is taken: each test and each fact goes back there, mostly from deep in
    // a search, where a copy beats undoing literal by literal.
    struct {
        std::uint16_t open[324];
        std::uint64_t notFalse[9][2];
        std::uint64_t filled[2];
        std::uint8_t satisfied[324];
    } FFacts;
    std::uint8_t FDigit[81]; // the digit each cell last had: decisions try it first
    int FTestConflicts = 0;  // conflicts the test under way has met
    bool FDead = false;      // the facts alone meet a dead end

    // Learned clauses, each [size, next0, next1, literals...], the first two
    // literals watched; FWatch[lit] heads the list of clauses watching lit,
    // linked through next0 / next1.
    std::vector<int> FClauses;
    int FWatch[1458];
    std::vector<int> FLearned;

    // By cell: the number of the conflict it last took part in (a learned
    // clause's cells), numbered on from 81.
    int FInConflict[81], FConflicts = 81;
};

} // namespace engine::detail
