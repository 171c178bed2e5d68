// SPDX-License-Identifier: GPL-3.0-or-later
// The exact test that learns (internal/learning.h).

#include "learning.h"

#include "cells.h"

#include <bit>
#include <cstring>

namespace engine::detail {

namespace {

// Variable 9 * cell + digit - 1. Constraint c < 81: cell c has a digit (bit:
// the digit); 81 + 9 * row + d, 162 + 9 * col + d, 243 + 9 * box + d: digit
// d + 1 has a place in that row (bit: the column), column (bit: the row) or
// box (bit: the place within the box).
struct TTables {
    std::uint16_t unitOf[729][4];           // the variable's four constraints
    std::uint16_t bitIn[729][4];            // and its bit in each, as a mask
    std::uint8_t cellOf[729], digitOf[729]; // cell and digit - 1
    std::uint32_t unitsOf[729];             // its row, column and box: bits 0-8, 9-17, 18-26
    std::uint16_t member[324][9];           // a constraint's variables by bit
    std::uint64_t peers[81][2];             // each cell's peers as bits of two words
};

constexpr TTables MakeTables() {
    TTables t{};
    for (int v = 0; v < 729; ++v) {
        const int cell = v / 9, d = v % 9, row = cell / 9, col = cell % 9;
        const int box = row / 3 * 3 + col / 3, inBox = row % 3 * 3 + col % 3;
        const int units[4] = {cell, 81 + 9 * row + d, 162 + 9 * col + d, 243 + 9 * box + d};
        t.cellOf[v] = static_cast<std::uint8_t>(cell);
        t.unitsOf[v] = 1u << row | 1u << (9 + col) | 1u << (18 + box);
        t.digitOf[v] = static_cast<std::uint8_t>(d);
        const int bits[4] = {d, col, row, inBox};
        for (int k = 0; k < 4; ++k) {
            t.unitOf[v][k] = static_cast<std::uint16_t>(units[k]);
            t.bitIn[v][k] = static_cast<std::uint16_t>(1u << bits[k]);
            t.member[units[k]][bits[k]] = static_cast<std::uint16_t>(v);
        }
        if (d == 0)
            for (int j = 0; j < 81; ++j)
                if (j != cell && (j / 9 == row || j % 9 == col || (j / 27 * 3 + j % 9 / 3) == box))
                    t.peers[cell][j >> 6] |= std::uint64_t{1} << (j & 63);
    }
    return t;
}
constexpr TTables kTables = MakeTables();

// The literal of v that is false now.
inline int FalseLiteral(const std::int8_t value[729], int v) {
    return 2 * v + value[v];
}

// Conflicts before a test starts again from its facts (the budget grows by
// half each time); and the learned clauses' room before they are dropped
// (they follow from the facts, so dropping them loses only time).
constexpr int kFirstRestart = 50;
constexpr std::size_t kMostClauseWords = std::size_t{1} << 20;
// Conflicts in a test before it checks after each one that the rows,
// columns and boxes involved can still take their missing digits. A dead end
// of that kind (three digits with two places between them, say) costs the
// clauses alone dozens of conflicts to see, each time; a check at every step
// would cost the quick tests more than it saves.
constexpr std::int64_t kCheckUnitsAfter = 4;

// Kuhn's augmenting path for digit k of a unit: where[k] its open places,
// owner[p] the digit given place p so far; seen collects the places tried.
bool Augment(const std::uint16_t where[9], std::int8_t owner[9], int k, std::uint16_t& seen) {
    for (unsigned places = where[k] & ~seen; places; places &= places - 1) {
        const int p = std::countr_zero(places);
        if (seen >> p & 1u) continue;
        seen = static_cast<std::uint16_t>(seen | 1u << p);
        if (owner[p] < 0 || Augment(where, owner, owner[p], seen)) {
            owner[p] = static_cast<std::int8_t>(k);
            return true;
        }
    }
    return false;
}

} // namespace

bool TLearner::Load(const std::uint8_t grid[81]) {
    std::memset(FValue, -1, sizeof FValue);
    std::memset(FSeen, 0, sizeof FSeen);
    std::memset(FDigit, 0, sizeof FDigit);
    std::memset(FSatisfied, 0, sizeof FSatisfied);
    for (std::uint16_t& open : FOpen)
        open = 0x1FF;
    std::memset(FWatch, -1, sizeof FWatch);
    FClauses.clear();
    FLevelStart.clear();
    FTrailSize = FQueue = 0;
    FDead = false;
    FConflicts = 0;
    FBump = 1;
    for (auto& cells : FNotFalse) {
        cells[0] = ~std::uint64_t{0};
        cells[1] = (std::uint64_t{1} << 17) - 1;
    }
    for (double& a : FActivity)
        a = 0;
    for (int i = 0; i < 81; ++i)
        if (grid[i] >= 1 && grid[i] <= 9) {
            const int lit = 2 * (9 * i + grid[i] - 1);
            if (Value(lit) == 0) return !(FDead = true);
            if (Value(lit) < 0) Assign(lit, kDecision);
        }
    FDead = Propagate().reason != kDecision;
    return !FDead;
}

void TLearner::AddFact(int lit) {
    Backtrack(0);
    if (FDead || Value(lit) == 1) return;
    if (Value(lit) == 0) {
        FDead = true;
        return;
    }
    Assign(lit, kDecision);
    FDead = Propagate().reason != kDecision;
}

inline void TLearner::Assign(int lit, int reason) {
    const int v = lit >> 1;
    FValue[v] = static_cast<std::int8_t>(~lit & 1);
    FLevelOf[v] = Level();
    FReason[v] = reason;
    FTrail[FTrailSize++] = lit;
    if (lit & 1) {
        for (int k = 0; k < 4; ++k)
            FOpen[kTables.unitOf[v][k]] &= static_cast<std::uint16_t>(~kTables.bitIn[v][k]);
        const int cell = kTables.cellOf[v];
        FNotFalse[kTables.digitOf[v]][cell >> 6] &= ~(std::uint64_t{1} << (cell & 63));
    } else {
        for (int k = 0; k < 4; ++k)
            FSatisfied[kTables.unitOf[v][k]] = 1;
    }
}

TLearner::TConflict TLearner::Propagate() {
    while (FQueue < FTrailSize) {
        const int lit = FTrail[FQueue++], v = lit >> 1;
        if (!(lit & 1)) {
            // True: the cell's other digits and the digit in its peers are
            // false; of those not false yet, one that is true is a conflict.
            const int cell = kTables.cellOf[v], d = kTables.digitOf[v];
            for (unsigned others = FOpen[cell] & ~(1u << d); others; others &= others - 1) {
                const int r = 9 * cell + std::countr_zero(others);
                if (FValue[r] == 1) return {kByPeer - v, r};
                Assign(2 * r + 1, kByPeer - v);
            }
            for (int k = 0; k < 2; ++k)
                for (std::uint64_t peers = FNotFalse[d][k] & kTables.peers[cell][k]; peers;
                     peers &= peers - 1) {
                    const int r = 9 * (64 * k + std::countr_zero(peers)) + d;
                    if (FValue[r] == 1) return {kByPeer - v, r};
                    Assign(2 * r + 1, kByPeer - v);
                }
        } else {
            // False: a constraint left with one open place puts it there.
            for (int k = 0; k < 4; ++k) {
                const int c = kTables.unitOf[v][k];
                if (FSatisfied[c]) continue;
                const std::uint16_t open = FOpen[c];
                if (!open) return {kByUnit - c, 0};
                if (!(open & (open - 1))) {
                    const int u = kTables.member[c][std::countr_zero(open)];
                    if (FValue[u] < 0) Assign(2 * u, kByUnit - c);
                }
            }
        }
        // The learned clauses watching the literal that just became false
        // find another literal to watch, or make their other watch true.
        const int falseLit = lit ^ 1;
        int* link = &FWatch[falseLit];
        while (*link >= 0) {
            const int at = *link;
            int* clause = &FClauses[static_cast<std::size_t>(at)];
            int* lits = clause + 3;
            if (lits[0] == falseLit) {
                std::swap(lits[0], lits[1]);
                std::swap(clause[1], clause[2]);
            }
            if (Value(lits[0]) == 1) {
                link = &clause[2];
                continue;
            }
            bool moved = false;
            for (int k = 2; k < clause[0]; ++k)
                if (Value(lits[k]) != 0) {
                    std::swap(lits[1], lits[k]);
                    *link = clause[2];
                    clause[2] = FWatch[lits[1]];
                    FWatch[lits[1]] = at;
                    moved = true;
                    break;
                }
            if (moved) continue;
            link = &clause[2];
            if (Value(lits[0]) == 0) return {at, 0};
            Assign(lits[0], at);
        }
    }
    return {};
}

void TLearner::Backtrack(int level) {
    if (Level() <= level) return;
    const int start = FLevelStart[static_cast<std::size_t>(level)];
    for (int i = FTrailSize - 1; i >= start; --i) {
        const int lit = FTrail[i], v = lit >> 1;
        if (lit & 1) {
            for (int k = 0; k < 4; ++k)
                FOpen[kTables.unitOf[v][k]] |= kTables.bitIn[v][k];
            const int cell = kTables.cellOf[v];
            FNotFalse[kTables.digitOf[v]][cell >> 6] |= std::uint64_t{1} << (cell & 63);
        } else {
            for (int k = 0; k < 4; ++k)
                FSatisfied[kTables.unitOf[v][k]] = 0;
            FDigit[kTables.cellOf[v]] = static_cast<std::uint8_t>(kTables.digitOf[v] + 1);
        }
        FValue[v] = -1;
    }
    FTrailSize = FQueue = start;
    FLevelStart.resize(static_cast<std::size_t>(level));
}

int TLearner::Analyse(TConflict conflict) {
    FLearned.clear();
    FLearned.push_back(0); // the asserting literal, once known
    int paths = 0;
    const auto visit = [&](int x) {
        if (FSeen[x] || FLevelOf[x] == 0) return;
        FSeen[x] = 1;
        if (FLevelOf[x] == Level())
            ++paths;
        else
            FLearned.push_back(FalseLiteral(FValue, x));
    };
    // The variables of a reason's clause other than skip.
    const auto visitReason = [&](int reason, int skip) {
        if (reason >= 0) {
            const int* clause = &FClauses[static_cast<std::size_t>(reason)];
            for (int k = 0; k < clause[0]; ++k)
                if (clause[3 + k] >> 1 != skip) visit(clause[3 + k] >> 1);
        } else if (reason > kByUnit) {
            visit(kByPeer - reason);
        } else {
            for (const std::uint16_t x : kTables.member[kByUnit - reason])
                if (x != skip) visit(x);
        }
    };
    visitReason(conflict.reason, -1);
    if (conflict.reason <= kByPeer && conflict.reason > kByUnit) visit(conflict.var);

    int p = 0;
    for (int i = FTrailSize - 1;; --i) {
        p = FTrail[i] >> 1;
        if (!FSeen[p]) continue;
        FSeen[p] = 0;
        if (--paths == 0) break;
        visitReason(FReason[p], p);
    }
    FLearned[0] = FalseLiteral(FValue, p);

    int back = 0;
    for (std::size_t k = 1; k < FLearned.size(); ++k) {
        const int x = FLearned[k] >> 1;
        FSeen[x] = 0;
        if (FLevelOf[x] > back) {
            back = FLevelOf[x];
            std::swap(FLearned[1], FLearned[k]);
        }
    }
    return back;
}

int TLearner::AddClause() {
    const int at = static_cast<int>(FClauses.size());
    FClauses.push_back(static_cast<int>(FLearned.size()));
    FClauses.push_back(FWatch[FLearned[0]]);
    FClauses.push_back(FWatch[FLearned[1]]);
    FClauses.insert(FClauses.end(), FLearned.begin(), FLearned.end());
    FWatch[FLearned[0]] = FWatch[FLearned[1]] = at;
    return at;
}

bool TLearner::Resolve(TConflict conflict) {
    ++FConflicts;
    if (Level() == 0) return !(FDead = true);
    Backtrack(Analyse(conflict));
    if (FLearned.size() == 1) // a fact from here on
        Assign(FLearned[0], kDecision);
    else
        Assign(FLearned[0], AddClause());
    // The cells of the clause: what the conflict came down to.
    for (const int lit : FLearned)
        Bump(lit >> 1);
    FBump *= 1 / 0.95;
    return true;
}

bool TLearner::Test(int cell, int digit, const std::uint8_t* hint, std::uint8_t out[81]) {
    if (FDead) return false;
    Backtrack(0);
    if (FClauses.size() > kMostClauseWords) { // only reasons at level 0 may point there
        FClauses.clear();
        std::memset(FWatch, -1, sizeof FWatch);
    }
    if (hint) std::memcpy(FDigit, hint, 81);
    const int assumed = cell < 0 ? -1 : 2 * (9 * cell + digit - 1);
    int sinceRestart = 0, restart = kFirstRestart;
    const std::int64_t conflictsBefore = FConflicts;
    bool checkUnits = false;
    for (;;) {
        if (const TConflict conflict = Propagate(); conflict.reason != kDecision) {
            if (!Resolve(conflict)) return false;
            ++sinceRestart;
            checkUnits = FConflicts - conflictsBefore >= kCheckUnitsAfter;
            continue;
        }
        if (checkUnits) {
            // Once after each conflict, with the search no longer quick, on
            // the units of the cells the conflict came down to.
            checkUnits = false;
            std::uint32_t units = 0;
            for (const int lit : FLearned)
                units |= kTables.unitsOf[lit >> 1];
            const TConflict unit = UnfillableUnit(units);
            if (unit.reason == kUnfillable) {
                if (!unit.var) return !(FDead = true); // the facts alone
                continue;                              // a new fact
            }
            if (unit.reason != kDecision) {
                if (!Resolve(unit)) return false;
                ++sinceRestart;
                checkUnits = true;
                continue;
            }
        }
        if (sinceRestart >= restart) {
            Backtrack(0);
            sinceRestart = 0;
            restart += restart / 2;
            continue;
        }
        int lit = -1;
        if (assumed >= 0 && Level() == 0 && Value(assumed) != 1) {
            if (Value(assumed) == 0) return false; // learned: not with this digit
            lit = assumed;
        } else {
            // Where every open cell can still take the hint's digit, the
            // filled cells and the hint's digits elsewhere are a completion:
            // no need to place them one by one.
            if (hint && Completes(hint, out)) return true;
            lit = Decide();
        }
        if (lit < 0) return Completes(nullptr, out);
        FLevelStart.push_back(FTrailSize);
        Assign(lit, kDecision);
    }
}

bool TLearner::Completes(const std::uint8_t* hint, std::uint8_t out[81]) const {
    for (int c = 0; c < 81; ++c) {
        const unsigned open = FOpen[c];
        if (!(open & (open - 1))) { // filled: a true digit rules out the others
            out[c] = static_cast<std::uint8_t>(std::countr_zero(open) + 1);
        } else {
            if (!hint || !(open >> (hint[c] - 1) & 1u)) return false;
            out[c] = hint[c];
        }
    }
    return true;
}

TLearner::TConflict TLearner::UnfillableUnit(std::uint32_t units) {
    for (; units; units &= units - 1) {
        const int unit = std::countr_zero(units);
        const int base = 81 + 9 * unit; // the unit's digits' constraints
        std::uint16_t where[9];
        int digit[9], n = 0;
        for (int d = 0; d < 9; ++d)
            if (!FSatisfied[base + d]) {
                where[n] = FOpen[base + d];
                digit[n++] = d;
            }
        std::int8_t owner[9] = {-1, -1, -1, -1, -1, -1, -1, -1, -1};
        for (int k = 0; k < n; ++k) {
            std::uint16_t seen = 0;
            if (Augment(where, owner, k, seen)) continue;
            // The digits met have fewer places between them than they are,
            // so one of them goes elsewhere in the unit: the clause of all
            // those other places, every one false, the latest first two.
            unsigned digits = 1u << digit[k];
            for (int p = 0; p < 9; ++p)
                if (seen >> p & 1u) digits |= 1u << digit[owner[p]];
            FLearned.clear();
            int top = 0;
            for (; digits; digits &= digits - 1)
                for (int p = 0; p < 9; ++p) {
                    const int v = kTables.member[base + std::countr_zero(digits)][p];
                    if (seen >> p & 1u || FLevelOf[v] == 0) continue;
                    FLearned.push_back(2 * v);
                    if (FLevelOf[v] > top) {
                        top = FLevelOf[v];
                        std::swap(FLearned.front(), FLearned.back());
                    }
                }
            if (FLearned.empty()) return {kUnfillable, 0};
            Backtrack(top); // where the clause first fails
            if (FLearned.size() == 1) {
                Backtrack(0);
                Assign(FLearned[0], kDecision);
                return {kUnfillable, 1};
            }
            for (std::size_t j = 2; j < FLearned.size(); ++j)
                if (FLevelOf[FLearned[j] >> 1] > FLevelOf[FLearned[1] >> 1])
                    std::swap(FLearned[1], FLearned[j]);
            return {AddClause(), 0};
        }
    }
    return {};
}

int TLearner::Decide() const {
    // An open cell (two digits or more left: with one it is filled) with the
    // most conflicts behind it, of those the one with the fewest digits left
    // (before any conflict, much as SolveGrid would guess), and the digit it
    // had last if that is open.
    int cell = -1, fewest = 10;
    double top = -1;
    for (int c = 0; c < 81; ++c) {
        const unsigned open = FOpen[c];
        if (!(open & (open - 1)) || FActivity[c] < top) continue;
        const int n = kDigitCounts[open << 1];
        if (FActivity[c] > top || n < fewest) {
            top = FActivity[c];
            fewest = n;
            cell = c;
        }
    }
    if (cell < 0) return -1;
    const int d = FDigit[cell];
    if (d && (FOpen[cell] >> (d - 1) & 1u)) return 2 * (9 * cell + d - 1);
    return 2 * (9 * cell + std::countr_zero(FOpen[cell]));
}

void TLearner::Bump(int var) {
    if ((FActivity[var / 9] += FBump) > 1e100) {
        for (double& a : FActivity)
            a *= 1e-100;
        FBump *= 1e-100;
    }
}

} // namespace engine::detail
