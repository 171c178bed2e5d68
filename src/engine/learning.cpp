// SPDX-License-Identifier: GPL-3.0-or-later
// The exact test that learns (internal/learning.h).

#include "learning.h"

#include "cells.h"
#include "counter.h"

#include <algorithm>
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
    std::uint16_t member[324][9];           // a constraint's variables by bit
    std::uint64_t peers[81][2];             // each cell's peers as bits of two words
    std::uint32_t unitsOf[81];              // bit row, 9 + column, 18 + box
    // Locked candidates. A row's or column's places (bits) fall in three
    // boxes of three, a box's in three rows and three columns: lineOf[0]
    // for rows and columns, [1] for boxes, the line of those that holds all
    // of a mask of two places or more, else -1. lockMask: line j's bits of
    // constraint c; lockTarget: the same digit's six places that the line
    // shares with no place of c (the rest of the box, or of the row or
    // column), which a digit confined to the line cannot take.
    std::int8_t lineOf[2][512];
    std::uint16_t lockMask[324][6];
    std::uint16_t lockTarget[324][6][6];
};

constexpr TTables MakeTables() {
    TTables t{};
    for (int v = 0; v < 729; ++v) {
        const int cell = v / 9, d = v % 9, row = cell / 9, col = cell % 9;
        const int box = row / 3 * 3 + col / 3, inBox = row % 3 * 3 + col % 3;
        const int units[4] = {cell, 81 + 9 * row + d, 162 + 9 * col + d, 243 + 9 * box + d};
        t.cellOf[v] = static_cast<std::uint8_t>(cell);
        t.digitOf[v] = static_cast<std::uint8_t>(d);
        const int bits[4] = {d, col, row, inBox};
        for (int k = 0; k < 4; ++k) {
            t.unitOf[v][k] = static_cast<std::uint16_t>(units[k]);
            t.bitIn[v][k] = static_cast<std::uint16_t>(1u << bits[k]);
            t.member[units[k]][bits[k]] = static_cast<std::uint16_t>(v);
        }
        t.unitsOf[cell] = 1u << row | 1u << (9 + col) | 1u << (18 + box);
        if (d == 0)
            for (int j = 0; j < 81; ++j)
                if (j != cell && (j / 9 == row || j % 9 == col || (j / 27 * 3 + j % 9 / 3) == box))
                    t.peers[cell][j >> 6] |= std::uint64_t{1} << (j & 63);
    }
    for (int m = 0; m < 512; ++m) {
        t.lineOf[0][m] = t.lineOf[1][m] = -1;
        if (!(m & (m - 1))) continue;
        for (int j = 0; j < 3; ++j) {
            if (!(m & ~(7 << 3 * j))) t.lineOf[0][m] = t.lineOf[1][m] = static_cast<std::int8_t>(j);
            if (!(m & ~(0x49 << j))) t.lineOf[1][m] = static_cast<std::int8_t>(3 + j);
        }
    }
    const auto var = [](int row, int col, int d) {
        return static_cast<std::uint16_t>(9 * (9 * row + col) + d);
    };
    for (int c = 81; c < 324; ++c) {
        const int u = (c - 81) % 81 / 9, d = (c - 81) % 9;
        for (int j = 0; j < 3; ++j) {
            int n = 0;
            if (c < 162) { // row u, its places in box j of the band
                t.lockMask[c][j] = static_cast<std::uint16_t>(7u << 3 * j);
                for (int r = u / 3 * 3; r < u / 3 * 3 + 3; ++r)
                    for (int col = 3 * j; col < 3 * j + 3; ++col)
                        if (r != u) t.lockTarget[c][j][n++] = var(r, col, d);
            } else if (c < 243) { // column u, its places in box j of the stack
                t.lockMask[c][j] = static_cast<std::uint16_t>(7u << 3 * j);
                for (int r = 3 * j; r < 3 * j + 3; ++r)
                    for (int col = u / 3 * 3; col < u / 3 * 3 + 3; ++col)
                        if (col != u) t.lockTarget[c][j][n++] = var(r, col, d);
            } else { // box u, its row j and its column j
                t.lockMask[c][j] = static_cast<std::uint16_t>(7u << 3 * j);
                t.lockMask[c][3 + j] = static_cast<std::uint16_t>(0x49u << j);
                const int row = u / 3 * 3 + j, col = u % 3 * 3 + j;
                for (int k = 0; k < 9; ++k)
                    if (k / 3 != u % 3) t.lockTarget[c][j][n++] = var(row, k, d);
                n = 0;
                for (int k = 0; k < 9; ++k)
                    if (k / 3 != u / 3) t.lockTarget[c][3 + j][n++] = var(k, col, d);
            }
        }
    }
    return t;
}
constexpr TTables kTables = MakeTables();

// The literal of v that is false now.
inline int FalseLiteral(const std::int8_t value[729], int v) {
    return 2 * v + value[v];
}

// Conflicts before a test starts again from its facts, and the growth of
// that budget; and the learned clauses' room before they are dropped (they
// follow from the facts, so dropping them loses only time).
constexpr int kFirstRestart = 50;
// Conflicts a test meets before it also checks, once after each conflict,
// that every row, column and box can still take all its digits: a
// satisfiable test mostly repairs the last completion without a conflict and
// need not pay for it, while a dead one is often dead by exactly that (a few
// digits with fewer cells than they are), which the clauses learn only
// slowly.
constexpr int kMatchAfter = 4;
// Conflicts a test meets before its decisions follow the conflicts rather
// than SolveGrid's order (Decide).
constexpr int kInOrderUntil = 2;
constexpr std::size_t kMostClauseWords = std::size_t{1} << 20;

} // namespace

void TLearner::Load(const TState& start) {
    std::memset(FSeen, 0, sizeof FSeen);
    std::memset(FDigit, 0, sizeof FDigit);
    std::memset(FSatisfied, 0, sizeof FSatisfied);
    std::memset(FMatch, 0, sizeof FMatch);
    for (std::uint16_t& open : FOpen)
        open = 0x1FF;
    std::memset(FWatch, -1, sizeof FWatch);
    FClauses.clear();
    FLevel = 0;
    FTrailSize = FQueue = 0;
    FDead = false;
    for (auto& cells : FNotFalse) {
        cells[0] = ~std::uint64_t{0};
        cells[1] = (std::uint64_t{1} << 17) - 1;
    }
    FFilled[0] = FFilled[1] = 0;
    // Before any conflict, the last cell comes first (the first cell does
    // about as well; some order is needed).
    for (int c = 0; c < 81; ++c)
        FInConflict[c] = c;
    FConflicts = 81;
    // The counter's state after the givens is propagated further than the
    // singles here would take them, and at level 0 no reason is ever asked
    // for: its digits and candidates are the facts as they stand.
    for (int cell = 0; cell < 81; ++cell) {
        const int band = cell / 27, pos = cell % 27;
        const bool filled = !(start.empty[band] >> pos & 1u);
        const std::uint64_t bit = std::uint64_t{1} << (cell & 63);
        if (filled) FFilled[cell >> 6] |= bit;
        for (int d = 0; d < 9; ++d) {
            const int v = 9 * cell + d;
            FLevelOf[v] = 0;
            if (filled ? start.filled[d][band] >> pos & 1u : start.places[d][band] >> pos & 1u) {
                FValue[v] = filled ? 1 : -1;
                if (filled)
                    for (int k = 0; k < 4; ++k)
                        FSatisfied[kTables.unitOf[v][k]] = 1;
                continue;
            }
            FValue[v] = 0;
            for (int k = 0; k < 4; ++k)
                FOpen[kTables.unitOf[v][k]] &= static_cast<std::uint16_t>(~kTables.bitIn[v][k]);
            FNotFalse[d][cell >> 6] &= ~bit;
        }
    }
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

inline void TLearner::SetFalse(int v, int reason) {
    FValue[v] = 0;
    FLevelOf[v] = Level();
    FReason[v] = reason;
    FTrail[FTrailSize++] = 2 * v + 1;
    for (int k = 0; k < 4; ++k)
        FOpen[kTables.unitOf[v][k]] &= static_cast<std::uint16_t>(~kTables.bitIn[v][k]);
}

inline void TLearner::Assign(int lit, int reason) {
    const int v = lit >> 1;
    if (lit & 1) {
        const int cell = kTables.cellOf[v];
        SetFalse(v, reason);
        FNotFalse[kTables.digitOf[v]][cell >> 6] &= ~(std::uint64_t{1} << (cell & 63));
    } else {
        FValue[v] = 1;
        FLevelOf[v] = Level();
        FReason[v] = reason;
        FTrail[FTrailSize++] = lit;
        for (int k = 0; k < 4; ++k)
            FSatisfied[kTables.unitOf[v][k]] = 1;
        const int cell = kTables.cellOf[v];
        FFilled[cell >> 6] |= std::uint64_t{1} << (cell & 63);
    }
}

TLearner::TConflict TLearner::Propagate() {
    while (FQueue < FTrailSize) {
        const int lit = FTrail[FQueue++], v = lit >> 1;
        if (!(lit & 1)) {
            // True: the cell's other digits and the digit in its peers are
            // false; of those not false yet, one that is true is a conflict.
            const int cell = kTables.cellOf[v], d = kTables.digitOf[v];
            const std::uint64_t bit = std::uint64_t{1} << (cell & 63);
            for (unsigned others = FOpen[cell] & ~(1u << d); others; others &= others - 1) {
                const int e = std::countr_zero(others), r = 9 * cell + e;
                if (FValue[r] == 1) return {kByPeer - v, r};
                SetFalse(r, kByPeer - v);
                FNotFalse[e][cell >> 6] &= ~bit;
            }
            // The peers' bits of the digit go as one mask: only up to a
            // conflict, where one is true.
            for (int k = 0; k < 2; ++k) {
                const std::uint64_t all = FNotFalse[d][k] & kTables.peers[cell][k];
                for (std::uint64_t peers = all; peers; peers &= peers - 1) {
                    const int j = 64 * k + std::countr_zero(peers), r = 9 * j + d;
                    if (FValue[r] == 1) {
                        FNotFalse[d][k] &= ~(all ^ peers);
                        return {kByPeer - v, r};
                    }
                    SetFalse(r, kByPeer - v);
                }
                FNotFalse[d][k] &= ~all;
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
                    continue;
                }
                // A digit's places in a row, column or box that have just
                // come to lie on one line: the rest of that line cannot take
                // the digit. Sparse grids' dead ends are full of these, which
                // clauses would learn only one conflict at a time.
                if (k == 0) continue;
                const int kind = k == 3, j = kTables.lineOf[kind][open];
                if (j < 0 || kTables.lineOf[kind][open | kTables.bitIn[v][k]] == j) continue;
                const int reason = kByLock - (8 * c + j);
                for (const std::uint16_t r : kTables.lockTarget[c][j]) {
                    if (FValue[r] == 0) continue;
                    if (FValue[r] == 1) return {reason, r};
                    Assign(2 * r + 1, reason);
                }
            }
        }
        // The learned clauses watching the literal that just became false
        // find another literal to watch, or make their other watch true.
        const int falseLit = lit ^ 1;
        if (FWatch[falseLit] < 0) continue; // mostly: few clauses are learned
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

void TLearner::NewLevel() {
    if (FLevel == 0) { // the facts, to go back to by copying
        std::memcpy(FFacts.open, FOpen, sizeof FOpen);
        std::memcpy(FFacts.notFalse, FNotFalse, sizeof FNotFalse);
        std::memcpy(FFacts.filled, FFilled, sizeof FFilled);
        std::memcpy(FFacts.satisfied, FSatisfied, sizeof FSatisfied);
    }
    FLevelStart[FLevel++] = FTrailSize;
}

void TLearner::Backtrack(int level) {
    if (Level() <= level) return;
    const int start = FLevelStart[level];
    if (level == 0) {
        for (int i = FTrailSize - 1; i >= start; --i) {
            const int lit = FTrail[i], v = lit >> 1;
            if (!(lit & 1))
                FDigit[kTables.cellOf[v]] = static_cast<std::uint8_t>(kTables.digitOf[v] + 1);
            FValue[v] = -1;
        }
        std::memcpy(FOpen, FFacts.open, sizeof FOpen);
        std::memcpy(FNotFalse, FFacts.notFalse, sizeof FNotFalse);
        std::memcpy(FFilled, FFacts.filled, sizeof FFilled);
        std::memcpy(FSatisfied, FFacts.satisfied, sizeof FSatisfied);
        FTrailSize = FQueue = start;
        FLevel = 0;
        return;
    }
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
            const int cell = kTables.cellOf[v];
            FDigit[cell] = static_cast<std::uint8_t>(kTables.digitOf[v] + 1);
            FFilled[cell >> 6] &= ~(std::uint64_t{1} << (cell & 63));
        }
        FValue[v] = -1;
    }
    FTrailSize = FQueue = start;
    FLevel = level;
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
        } else if (reason <= kByLock) { // the constraint's places off the line
            const int c = (kByLock - reason) / 8,
                      off = ~kTables.lockMask[c][(kByLock - reason) % 8];
            for (int b = 0; b < 9; ++b)
                if (off >> b & 1) visit(kTables.member[c][b]);
        } else {
            for (const std::uint16_t x : kTables.member[kByUnit - reason])
                if (x != skip) visit(x);
        }
    };
    visitReason(conflict.reason, -1);
    if ((conflict.reason <= kByPeer && conflict.reason > kByUnit) || conflict.reason <= kByLock)
        visit(conflict.var);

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

void TLearner::Learn() {
    const int first = FLearned[0];
    if (FLearned.size() == 1) { // a fact from here on
        Assign(first, kDecision);
        return;
    }
    const int at = static_cast<int>(FClauses.size());
    FClauses.push_back(static_cast<int>(FLearned.size()));
    FClauses.push_back(FWatch[first]);
    FClauses.push_back(FWatch[FLearned[1]]);
    FClauses.insert(FClauses.end(), FLearned.begin(), FLearned.end());
    FWatch[first] = FWatch[FLearned[1]] = at;
    Assign(first, at);
}

std::uint32_t TLearner::LearnedUnits() const {
    std::uint32_t units = 0;
    for (const int lit : FLearned)
        units |= kTables.unitsOf[kTables.cellOf[lit >> 1]];
    return units;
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
    FTestConflicts = 0;
    bool checkUnits = false;
    int sinceRestart = 0, restart = kFirstRestart;
    for (;;) {
        TConflict conflict = Propagate();
        int hall = -1;
        if (conflict.reason == kDecision && checkUnits &&
            (hall = UnitsCannotBeFilled(LearnedUnits())) >= 0) {
            // Analysed from the level where it first held.
            int top = 0;
            const int* clause = &FClauses[static_cast<std::size_t>(hall)];
            for (int k = 0; k < clause[0]; ++k)
                top = std::max(top, FLevelOf[clause[3 + k] >> 1]);
            if (top == 0) return !(FDead = true);
            Backtrack(top);
            conflict = {hall, 0};
        }
        checkUnits = false;
        if (conflict.reason != kDecision) {
            checkUnits = ++FTestConflicts >= kMatchAfter;
            if (Level() == 0) return !(FDead = true);
            const int back = Analyse(conflict);
            if (hall >= 0) FClauses.resize(static_cast<std::size_t>(hall));
            Backtrack(back);
            Learn();
            // The cells of the clause: what the conflict came down to.
            for (const int lit : FLearned)
                FInConflict[kTables.cellOf[lit >> 1]] = ++FConflicts;
            ++sinceRestart;
            continue;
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
        NewLevel();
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

int TLearner::UnitsCannotBeFilled(std::uint32_t units) {
    for (; units; units &= units - 1) {
        const int u = std::countr_zero(units);
        if (!KeepsMatching(u)) return HallClause(u);
    }
    return -1;
}

bool TLearner::KeepsMatching(int u) {
    // With nothing left to propagate, a digit the unit holds has its cell
    // for the only place left, which no other digit has open: every digit,
    // placed or not, needs a cell of its own. Mostly the last matching still
    // holds, or all but a digit or two of it.
    const int base = 81 + 9 * u;
    std::uint16_t* const match = FMatch[u];
    // Four digits to a word: a digit whose cell is no longer open leaves a
    // zero lane, which the subtraction finds (a lane above a zero one may
    // also show, which only sends the unit to the repair).
    constexpr std::uint64_t kOnes = 0x0001000100010001, kHighs = 0x8000800080008000;
    std::uint64_t open[2], cells[2];
    std::memcpy(open, &FOpen[base], sizeof open);
    std::memcpy(cells, match, sizeof cells);
    if (!((((open[0] & cells[0]) - kOnes) | ((open[1] & cells[1]) - kOnes)) & kHighs) &&
        (FOpen[base + 8] & match[8]))
        return true;
    std::uint16_t where[9];
    std::int8_t owner[9] = {-1, -1, -1, -1, -1, -1, -1, -1, -1};
    unsigned lost = 0;
    for (int d = 0; d < 9; ++d) {
        where[d] = FOpen[base + d];
        if (where[d] & match[d])
            owner[std::countr_zero(match[d])] = static_cast<std::int8_t>(d);
        else
            lost |= 1u << d;
    }
    for (; lost; lost &= lost - 1) {
        std::uint16_t seen = 0;
        if (!Augment(where, owner, std::countr_zero(lost), seen)) return false;
    }
    for (int p = 0; p < 9; ++p)
        match[owner[p]] = static_cast<std::uint16_t>(1u << p);
    return true;
}

int TLearner::HallClause(int u) {
    // Constraint of digit d in unit u: 81 + 9 * u + d (rows, columns and
    // boxes follow one another there); bit p: the unit's p-th cell.
    const int base = 81 + 9 * u;
    // A digit already in the unit holds its cell, which no other digit can
    // take any more: only the others need a cell each.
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
        // Digit k and the owners of the cells it reached fit only in those
        // cells, one fewer than they are: one of them must go to a cell
        // outside, and each such place is false now.
        std::uint16_t digits = static_cast<std::uint16_t>(1u << digit[k]);
        for (unsigned cells = seen; cells; cells &= cells - 1)
            digits =
                static_cast<std::uint16_t>(digits | 1u << digit[owner[std::countr_zero(cells)]]);
        const int at = static_cast<int>(FClauses.size());
        FClauses.push_back(0);
        FClauses.push_back(-1);
        FClauses.push_back(-1);
        for (unsigned ds = digits; ds; ds &= ds - 1)
            for (unsigned out = 0x1FFu & ~seen; out; out &= out - 1)
                FClauses.push_back(
                    2 * kTables.member[base + std::countr_zero(ds)][std::countr_zero(out)]);
        FClauses[static_cast<std::size_t>(at)] = static_cast<int>(FClauses.size()) - at - 3;
        return at;
    }
    return -1; // not reached: KeepsMatching found no matching
}

int TLearner::Decide() const {
    // Until the test has met a few conflicts, as SolveGrid guesses: the
    // first cell with the fewest digits left, its lowest digit. The
    // completion found so tends to hold SolveGrid's own digits further down
    // the walk, which then needs no test there.
    const std::uint64_t left[2] = {~FFilled[0], ~FFilled[1] & ((std::uint64_t{1} << 17) - 1)};
    if (FTestConflicts < kInOrderUntil) {
        int cell = -1, fewest = 10;
        for (int k = 0; k < 2 && fewest > 2; ++k)
            for (std::uint64_t cells = left[k]; cells; cells &= cells - 1) {
                const int c = 64 * k + std::countr_zero(cells);
                const int n = kDigitCounts[FOpen[c] << 1];
                if (n >= 2 && n < fewest) {
                    fewest = n;
                    cell = c;
                    if (n == 2) break;
                }
            }
        return cell < 0 ? -1 : 2 * (9 * cell + std::countr_zero(FOpen[cell]));
    }
    // Then the open cell (with nothing left to propagate, a cell not filled
    // has two digits or more left) met in a conflict most recently, with the
    // digit it had last if that is open, else its highest.
    int cell = -1, latest = -1;
    for (int k = 0; k < 2; ++k)
        for (std::uint64_t cells = left[k]; cells; cells &= cells - 1) {
            const int c = 64 * k + std::countr_zero(cells);
            if (FInConflict[c] > latest) {
                latest = FInConflict[c];
                cell = c;
            }
        }
    if (cell < 0) return -1;
    const int d = FDigit[cell];
    if (d && (FOpen[cell] >> (d - 1) & 1u)) return 2 * (9 * cell + d - 1);
    return 2 * (9 * cell + 15 - std::countl_zero(FOpen[cell]));
}

} // namespace engine::detail
