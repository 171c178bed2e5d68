// SPDX-License-Identifier: GPL-3.0-or-later

#include "engine.h"
#include "completion.h"
#include "fast_solver.h"
#include "solver_state.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <chrono>
#include <climits>
#include <cstring>

namespace engine {

// ---- Board coordinates --------------------------------------------------

std::int32_t BoxOfIndex(std::int32_t index) {
    if (index < 1 || index > 81) return 0;
    const std::int32_t row = (index - 1) / 9 + 1;
    const std::int32_t col = (index - 1) % 9 + 1;
    return BoxOfCell(row, col);
}

std::int32_t BoxOfCell(std::int32_t row, std::int32_t col) {
    // Anything off the board falls into the first band or stack.
    const std::int32_t band = (row >= 1 && row <= 9) ? (row - 1) / 3 : 0;
    const std::int32_t stack = (col >= 1 && col <= 9) ? (col - 1) / 3 : 0;
    return 3 * band + stack + 1;
}

std::pair<std::int32_t, std::int32_t> IndexToRowCol(std::int32_t index) {
    if (index < 1 || index > 81) return {0, 0};
    return {(index - 1) / 9 + 1, (index - 1) % 9 + 1};
}

// ---- Random source ------------------------------------------------------

namespace {
// Shared by every TClockRandom so that two re-seeds in the same clock tick,
// from the same or different instances, still get different seeds.
std::atomic<std::uint64_t> lastSeed{0};

std::uint64_t NextSeed() {
    const auto now = static_cast<std::uint64_t>(
        std::chrono::high_resolution_clock::now().time_since_epoch().count());
    std::uint64_t prev = lastSeed.load(std::memory_order_relaxed);
    std::uint64_t next;
    do {
        next = std::max(now, prev + 1);
    } while (!lastSeed.compare_exchange_weak(prev, next, std::memory_order_relaxed));
    return next;
}
} // namespace

TClockRandom::TClockRandom() {
    Randomize();
}

void TClockRandom::Randomize() {
    FSeed = NextSeed();
    FEngine.seed(FSeed);
}

std::int32_t TClockRandom::Random(std::int32_t n) {
    if (n <= 1) return 0;
    return std::uniform_int_distribution<std::int32_t>(0, n - 1)(FEngine);
}

// ---- Diagonal seeding ---------------------------------------------------

void SeedDiagonalBoxes(TGrid& grid, TRandom& rng) {
    rng.Randomize();
    for (auto& row : grid)
        row.fill(0);
    for (const int r0 : {0, 3, 6}) { // boxes 1, 5 and 9, in this order
        std::array<std::int32_t, 9> list = {1, 2, 3, 4, 5, 6, 7, 8, 9};
        for (int i = 0; i < 501; ++i) {
            const std::int32_t a = rng.Random(9);
            const std::int32_t b = rng.Random(9);
            if (a != b) std::swap(list[a], list[b]);
        }
        for (int p = 0; p < 9; ++p)
            grid[r0 + p / 3][r0 + p % 3] = list[p];
    }
}

// ---- Candidate records --------------------------------------------------

namespace {
constexpr std::uint16_t kAllDigits = 0x3FE; // bits 1..9
constexpr bool IsDigit(std::int32_t d) {
    return d >= 1 && d <= 9;
}
} // namespace

void ClearCandidates(TCandidates& c) {
    c.count = 0;
    c.digits = 0;
}

void IncludeDigit(TCandidates& c, std::int32_t digit) {
    if (!IsDigit(digit)) return;
    const auto bit = static_cast<std::uint16_t>(1u << digit);
    if (!(c.digits & bit)) {
        c.digits |= bit;
        ++c.count;
    }
}

void ExcludeDigit(TCandidates& c, std::int32_t digit) {
    if (!IsDigit(digit)) return;
    const auto bit = static_cast<std::uint16_t>(1u << digit);
    if (c.digits & bit) {
        c.digits &= static_cast<std::uint16_t>(~bit);
        --c.count;
    }
}

std::int32_t TakeLowestDigit(TCandidates& c) {
    if (c.digits == 0) return 0;
    const std::int32_t digit = std::countr_zero(c.digits);
    c.digits &= static_cast<std::uint16_t>(c.digits - 1);
    --c.count;
    return digit;
}

// ---- Solver: named operations -------------------------------------------

namespace detail {

void TSolverState::LoadGrid(const TGrid& solution) {
    for (int r = 0; r < 9; ++r)
        for (int c = 0; c < 9; ++c)
            grid[r][c] = static_cast<std::uint8_t>(IsDigit(solution[r][c]) ? solution[r][c] : 0);
}

void TSolverState::UpdateRowSet(std::int32_t row) {
    TCandidates& set = rowSets[row - 1];
    ClearCandidates(set);
    for (int c = 0; c < 9; ++c)
        IncludeDigit(set, grid[row - 1][c]);
}

void TSolverState::UpdateColSet(std::int32_t col) {
    TCandidates& set = colSets[col - 1];
    ClearCandidates(set);
    for (int r = 0; r < 9; ++r)
        IncludeDigit(set, grid[r][col - 1]);
}

void TSolverState::UpdateBoxSet(std::int32_t row, std::int32_t col) {
    const std::int32_t box = BoxOfCell(row, col);
    TCandidates& set = boxSets[box - 1];
    ClearCandidates(set);
    const int r0 = 3 * ((box - 1) / 3);
    const int c0 = 3 * ((box - 1) % 3);
    for (int r = r0; r < r0 + 3; ++r)
        for (int c = c0; c < c0 + 3; ++c)
            IncludeDigit(set, grid[r][c]);
}

void TSolverState::UpdateAllSets() {
    for (int box = 1; box <= 9; ++box)
        UpdateBoxSet(3 * ((box - 1) / 3) + 1, 3 * ((box - 1) % 3) + 1);
    for (int row = 1; row <= 9; ++row)
        UpdateRowSet(row);
    for (int col = 1; col <= 9; ++col)
        UpdateColSet(col);
}

TCandidates TSolverState::CellCandidates(std::int32_t row, std::int32_t col) const {
    TCandidates result{9, kAllDigits};
    const TCandidates* sets[3] = {&rowSets[row - 1], &colSets[col - 1],
                                  &boxSets[BoxOfCell(row, col) - 1]};
    for (const TCandidates* set : sets)
        for (int d = 1; d <= 9; ++d)
            if (set->digits & (1u << d)) ExcludeDigit(result, d);
    return result;
}

bool TSolverState::AllCountsZero() const {
    for (const auto& row : records)
        for (const TCandidates& rec : row)
            if (rec.count != 0) return false;
    return true;
}

void TSolverState::WriteBackGrid(TGrid& solution) const {
    for (int r = 0; r < 9; ++r)
        for (int c = 0; c < 9; ++c)
            solution[r][c] = grid[r][c];
}

} // namespace detail

// ---- Solver -------------------------------------------------------------
//
// Passes of single placements and depth-first guessing, over bit masks. Step
// for step this is the named operations' algorithm; the differences are
// constant factors only:
//  - a placement adds its digit to the three sets instead of rebuilding them
//    from the grid (same sets), and the sets carry over to the next pass
//    unless a backtrack restored an older grid;
//  - the scan visits only the empty cells (a bit mask of them is kept with the
//    grid); the records are not stored but ORed together, and the first empty
//    cell with the fewest candidates is kept as the guess cell for a pass that
//    places nothing;
//  - the filled cells' records matter only to the all-counts-zero test, and
//    only when no empty cell had a candidate left; then the scan is replayed
//    over the filled cells with the sets as each of them saw them;
//  - a push after a backtrack rewrites the same entry with the same cell and
//    grid, so only its untried candidates are written back.

namespace {

struct TCellPlace {
    std::uint8_t row, col, box;
};

constexpr std::array<TCellPlace, 81> MakePlaces() {
    std::array<TCellPlace, 81> places{};
    for (int i = 0; i < 81; ++i)
        places[i] = {static_cast<std::uint8_t>(i / 9), static_cast<std::uint8_t>(i % 9),
                     static_cast<std::uint8_t>(i / 27 * 3 + i % 9 / 3)};
    return places;
}
constexpr std::array<TCellPlace, 81> kPlaces = MakePlaces();

// Cells 0..80 as bits of two words.
struct TCellMask {
    std::uint64_t w[2] = {0, 0};

    void Set(int i) { w[i >> 6] |= std::uint64_t{1} << (i & 63); }
    void Clear(int i) { w[i >> 6] &= ~(std::uint64_t{1} << (i & 63)); }
    bool Has(int i) const { return (w[i >> 6] >> (i & 63)) & 1; }
    // Calls fn(i) for every cell in the mask, in ascending order.
    template <typename Fn> void ForEach(Fn fn) const {
        for (int k = 0; k < 2; ++k)
            for (std::uint64_t bits = w[k]; bits; bits &= bits - 1)
                fn(64 * k + std::countr_zero(bits));
    }
};

// The digit sets of one working grid, and which of its cells are empty.
struct TSets {
    std::uint16_t rows[9], cols[9], boxes[9];
    TCellMask empty;

    void Rebuild(const std::uint8_t* grid) {
        *this = TSets{};
        for (int i = 0; i < 81; ++i) {
            if (grid[i])
                Add(i, grid[i]);
            else
                empty.Set(i);
        }
    }
    void Add(int cell, std::uint32_t digit) {
        const auto bit = static_cast<std::uint16_t>(1u << digit);
        rows[kPlaces[cell].row] |= bit;
        cols[kPlaces[cell].col] |= bit;
        boxes[kPlaces[cell].box] |= bit;
    }
    std::uint16_t Candidates(int cell) const {
        const TCellPlace p = kPlaces[cell];
        return static_cast<std::uint16_t>(kAllDigits & ~(rows[p.row] | cols[p.col] | boxes[p.box]));
    }
};

// Digit counts of the 10-bit masks: one load, where std::popcount without a
// POPCNT instruction (not in the baseline x86-64 target) costs a dozen.
constexpr std::array<std::uint8_t, 1024> MakeCounts() {
    std::array<std::uint8_t, 1024> counts{};
    for (int m = 0; m < 1024; ++m)
        counts[m] = static_cast<std::uint8_t>(std::popcount(unsigned(m)));
    return counts;
}
constexpr std::array<std::uint8_t, 1024> kCounts = MakeCounts();

// One stack entry: the grid before a guess, the guess cell and its untried candidates.
struct TFastEntry {
    std::uint8_t grid[81];
    std::uint8_t cell;
    std::uint16_t candidates;
};

void LoadWork(const TGrid& solution, std::uint8_t work[81]) {
    for (int i = 0; i < 81; ++i) {
        const std::int32_t v = solution[i / 9][i % 9];
        work[i] = static_cast<std::uint8_t>(IsDigit(v) ? v : 0);
    }
}

// Completions of the working grid that Prune keeps at hand (see Solve).
struct TWitnesses {
    static constexpr int kMost = 4;
    std::uint8_t grids[kMost][81];
    int count = 0;

    void Add(const std::uint8_t grid[81]) {
        // When full, the newest takes the last place: it is the one a guess is about to keep.
        std::memcpy(grids[count < kMost ? count++ : kMost - 1], grid, 81);
    }
    // Digits some completion has at cell, as bits.
    std::uint16_t At(int cell) const {
        std::uint16_t digits = 0;
        for (int k = 0; k < count; ++k)
            digits |= static_cast<std::uint16_t>(1u << grids[k][cell]);
        return digits;
    }
    // Keeps those that put digit at cell: the others no longer complete the grid.
    void Keep(int cell, int digit) {
        int kept = 0;
        for (int k = 0; k < count; ++k)
            if (grids[k][cell] == digit) {
                if (kept != k) std::memcpy(grids[kept], grids[k], 81);
                ++kept;
            }
        count = kept;
    }
};

// The search. Prune: skip every guess whose branch holds no completion (see
// detail::SolveGridPruned), starting from the given completions of the grid
// when there are any. Returns false, writing nothing, when the search would
// need more than maxPasses passes.
template <bool Prune>
bool Solve(TGrid& solution, TSolveStats* stats, std::int64_t maxPasses,
           const TWitnesses* known = nullptr) {
    std::uint8_t work[81];
    LoadWork(solution, work);

    TFastEntry stack[82]; // entries 1..81 in use; left uninitialised on purpose
    int depth = 1;
    TSets sets;
    bool setsValid = false;
    std::int64_t passes = 0, guesses = 0, backtracks = 0;
    std::int32_t maxDepth = 0;

    const auto finish = [&](bool solved) {
        if (!stats) return;
        stats->passes = passes;
        stats->guesses = guesses;
        stats->backtracks = backtracks;
        stats->maxDepth = maxDepth;
        stats->solved = solved;
    };

    // With Prune, at least one completion of the working grid, kept so all
    // along: the singles a pass places are forced, and a guess either takes a
    // digit a witness has there or one that the exact count finds a new
    // witness for. So no branch entered is ever a dead end and the search
    // never backtracks.
    TWitnesses witnesses;
    if constexpr (Prune) {
        if (known) witnesses = *known;
        std::uint8_t any[81];
        if (witnesses.count == 0) {
            if (!detail::FindAnyCompletion(work, any)) {
                finish(false);
                return true;
            }
            witnesses.Add(any);
        }
    }

    for (;;) {
        if (++passes > maxPasses) return false;
        if (!setsValid) sets.Rebuild(work);
        setsValid = true;
        const TSets atStart = sets;

        bool changed = false;
        std::uint16_t anyCandidate = 0;
        // 10, not 9: where every empty cell has nine candidates (only the
        // all-empty grid) the guess goes to the first one; elsewhere the first
        // cell with the fewest candidates has fewer than nine and wins as before.
        int best = 10;
        int guessCell = -1;
        std::uint16_t guessDigits = 0;
        atStart.empty.ForEach([&](int i) {
            const std::uint16_t digits = sets.Candidates(i);
            const int count = kCounts[digits];
            if (count == 1) { // a single: placed at once, its record left at 0
                work[i] = static_cast<std::uint8_t>(std::countr_zero(digits));
                const TCellPlace p = kPlaces[i];
                sets.rows[p.row] |= digits;
                sets.cols[p.col] |= digits;
                sets.boxes[p.box] |= digits;
                sets.empty.Clear(i);
                changed = true;
                return;
            }
            if (count < best) {
                best = count;
                guessCell = i;
                guessDigits = digits;
            }
            anyCandidate |= digits;
        });

        if (anyCandidate == 0) {
            // Only the filled cells can still hold a candidate: replay the scan
            // over them, each with the sets as they stood at its turn.
            TSets replay = atStart;
            for (int i = 0; i < 81 && anyCandidate == 0; ++i) {
                if (!atStart.empty.Has(i))
                    anyCandidate |= replay.Candidates(i);
                else if (work[i])
                    replay.Add(i, work[i]); // placed in this pass
            }
        }
        if (anyCandidate == 0) { // every count is 0: complete
            for (int i = 0; i < 81; ++i)
                solution[i / 9][i % 9] = work[i];
            // Complete can leave empty cells only when digits repeat; such a
            // grid is written back but does not count as solved.
            finish(sets.empty.w[0] == 0 && sets.empty.w[1] == 0);
            return true;
        }
        if (changed) continue;

        // Guess step. Without a guess cell there is no digit to try.
        int cell = guessCell;
        std::uint16_t candidates = guessCell >= 0 ? guessDigits : 0;
        bool popped = false;
        while (candidates == 0 && depth > 1) {
            --depth;
            ++backtracks;
            popped = true;
            cell = stack[depth].cell;
            candidates = stack[depth].candidates;
            std::memcpy(work, stack[depth].grid, sizeof work);
        }
        if (candidates == 0) { // exhausted: the solution grid stays as it was
            finish(false);
            return true;
        }
        int digit = std::countr_zero(candidates);
        candidates &= static_cast<std::uint16_t>(candidates - 1);
        if constexpr (Prune) {
            // The lower candidates' branches are walked only if they hold a
            // completion; every witness's digit is one of the candidates.
            const std::uint16_t backed = witnesses.At(cell);
            while (!(backed >> digit & 1u) && candidates != 0) {
                // The exact test alone: a short run of SolveGrid's own search
                // of the branch first cost more than it saved.
                work[cell] = static_cast<std::uint8_t>(digit);
                std::uint8_t next[81];
                if (detail::FindAnyCompletion(work, next)) {
                    work[cell] = 0;
                    witnesses.Add(next);
                    break;
                }
                work[cell] = 0;
                digit = std::countr_zero(candidates);
                candidates &= static_cast<std::uint16_t>(candidates - 1);
            }
            witnesses.Keep(cell, digit);
        }

        TFastEntry& entry = stack[depth];
        if (!popped) {
            std::memcpy(entry.grid, work, sizeof work);
            entry.cell = static_cast<std::uint8_t>(cell);
        }
        entry.candidates = candidates;
        if (depth < 81) ++depth;
        ++guesses;
        maxDepth = std::max(maxDepth, depth - 1);

        work[cell] = static_cast<std::uint8_t>(digit);
        if (popped) {
            setsValid = false;
        } else {
            sets.Add(cell, static_cast<std::uint32_t>(digit));
            sets.empty.Clear(cell);
        }
    }
}

constexpr std::int64_t kNoLimit = INT64_MAX;
// SolveGrid's own search, without exact tests, is given this many guesses:
// seeded grids need far fewer (SolveGrid averages 31 passes on them), and
// past it the walk with exact tests costs less on the sparse grids.
constexpr std::int64_t kPlainGuesses = 60;
// A count that found two completions in fewer guesses than this (a puzzle
// short of a given, nearly always) leaves a grid whose completions are few
// and far apart: SolveGrid's short search there runs out more often than not
// and costs more than the exact tests it would spare, so it is skipped.
constexpr std::int64_t kFewCountGuesses = 8;

// Real puzzles leave few boxes without a given and nearly all have exactly
// one completion: the count decides them in microseconds. Grids with many
// empty boxes, such as the seeded ones, or with fewer than 17 givens (none of
// which has only one completion), nearly always have many, and SolveGrid's
// own short search is cheaper there than a count that must find two before
// it hands over. Either order gives the same answer.
bool CountFirst(const std::uint8_t work[81]) {
    std::uint16_t boxes = 0;
    int givens = 0;
    for (int i = 0; i < 81; ++i)
        if (work[i]) {
            boxes |= static_cast<std::uint16_t>(1u << kPlaces[i].box);
            ++givens;
        }
    return givens >= 17 && std::popcount(boxes) > 5;
}

// A grid with exactly one completion has that one for its answer, and a grid
// with none stays as it is, whatever the search (see fast_solver.h). False,
// with grid untouched, when it has more than one: then the two the count
// found are put into witnesses for the pruned search. Listing more, to know
// them all where there are few, costs more than the tests it saves, on
// puzzles short of a given as on sparse grids.
bool AnsweredByCount(const std::uint8_t work[81], TGrid& grid, TWitnesses& witnesses,
                     std::int64_t& guesses) {
    switch (detail::CountCompletions(work, witnesses.grids[0], witnesses.grids[1], INT64_MAX,
                                     &guesses)) {
    case detail::TCompletionCount::kOne:
        for (int i = 0; i < 81; ++i)
            grid[i / 9][i % 9] = witnesses.grids[0][i];
        return true;
    case detail::TCompletionCount::kMany:
        witnesses.count = 2;
        return false;                        // SolveGrid's own order decides
    case detail::TCompletionCount::kUnknown: // not without a node limit
        witnesses.count = 0;
        return false;
    case detail::TCompletionCount::kNone:
        break;
    }
    return true; // the grid stays as it is
}

bool RepeatsADigit(const std::uint8_t work[81]) {
    // Without a branch per cell: an empty cell's bit 0 is dropped at the end.
    std::uint16_t rows[9] = {}, cols[9] = {}, boxes[9] = {}, clash = 0;
    for (int i = 0; i < 81; ++i) {
        const auto bit = static_cast<std::uint16_t>(1u << work[i]);
        const TCellPlace p = kPlaces[i];
        clash |= static_cast<std::uint16_t>((rows[p.row] | cols[p.col] | boxes[p.box]) & bit);
        rows[p.row] |= bit;
        cols[p.col] |= bit;
        boxes[p.box] |= bit;
    }
    return (clash & kAllDigits) != 0;
}

} // namespace

void SolveGrid(TGrid& grid) {
    Solve<false>(grid, nullptr, kNoLimit);
}

void SolveGrid(TGrid& grid, TSolveStats& stats) {
    Solve<false>(grid, &stats, kNoLimit);
}

void SolveGridBounded(TGrid& grid) {
    std::uint8_t work[81];
    LoadWork(grid, work);
    if (RepeatsADigit(work)) { // no bound to offer: see the header
        SolveGrid(grid);
        return;
    }
    detail::SolveGridBoundedNoRepeats(grid);
}

namespace detail {

void SolveGridBoundedNoRepeats(TGrid& grid) {
    std::uint8_t work[81];
    LoadWork(grid, work);
    TWitnesses witnesses;
    std::int64_t countGuesses = INT64_MAX;
    const bool countFirst = CountFirst(work);
    if (countFirst && AnsweredByCount(work, grid, witnesses, countGuesses)) return;
    // Before SolveGrid's short search, the count's propagation alone, without
    // a guess (a fraction of a microsecond): on sparse grids it finds most
    // of those without a completion, where the short search would run out.
    std::uint8_t only[81];
    if (!countFirst) switch (detail::CountCompletions(work, only, nullptr, 0)) {
        case detail::TCompletionCount::kNone:
            return;
        case detail::TCompletionCount::kOne:
            for (int i = 0; i < 81; ++i)
                grid[i / 9][i % 9] = only[i];
            return;
        case detail::TCompletionCount::kMany:
        case detail::TCompletionCount::kUnknown:
            break;
        }
    // Nearly every grid with a completion within easy reach (every seeded one
    // but about one in a thousand) is done within the limit by a search in
    // SolveGrid's order without exact tests; only the rest pay for them,
    // starting from the two completions the count found. Grids the count found two
    // for at once go straight to the exact tests (see kFewCountGuesses).
    std::uint8_t first[81];
    bool found = false;
    if (countGuesses >= kFewCountGuesses &&
        detail::SearchInOrderWithin(work, kPlainGuesses, found, first)) {
        if (found)
            for (int i = 0; i < 81; ++i)
                grid[i / 9][i % 9] = first[i];
        return;
    }
    if (!countFirst && AnsweredByCount(work, grid, witnesses, countGuesses)) return;
    if (detail::FirstCompletionInOrder(work, witnesses.grids, witnesses.count, first))
        for (int i = 0; i < 81; ++i)
            grid[i / 9][i % 9] = first[i];
}

bool SolveGridWithin(TGrid& grid, TSolveStats& stats, std::int64_t maxPasses) {
    return Solve<false>(grid, &stats, maxPasses);
}

void SolveGridPruned(TGrid& grid, TSolveStats& stats) {
    Solve<true>(grid, &stats, kNoLimit);
}

} // namespace detail

// ---- Givens and board check ---------------------------------------------

void ChooseGivens(std::int32_t draws, TRandom& rng, const TMarkGiven& markGiven) {
    rng.Randomize();
    std::int32_t accepted[10] = {}; // by box number; a repeated hit counts too
    for (std::int32_t i = 0; i < draws; ++i) {
        const std::int32_t row = rng.Random(9) + 1;
        const std::int32_t col = rng.Random(9) + 1;
        const std::int32_t box = BoxOfCell(row, col);
        if (accepted[box] < 7) {
            markGiven(row, col);
            ++accepted[box];
        }
    }
}

std::int32_t BoxValue(const TShownDigit& shown, std::int32_t box, std::int32_t r, std::int32_t c) {
    return shown(3 * ((box - 1) / 3) + r, 3 * ((box - 1) % 3) + c);
}

bool CheckBoard(const TShownDigit& shown) {
    for (int row = 1; row <= 9; ++row)
        for (int a = 1; a <= 8; ++a)
            for (int b = a + 1; b <= 9; ++b)
                if (shown(row, a) == shown(row, b)) return false;
    for (int a = 1; a <= 8; ++a)
        for (int col = 1; col <= 9; ++col)
            for (int b = a + 1; b <= 9; ++b)
                if (shown(a, col) == shown(b, col)) return false;
    std::int32_t table[10][10];
    for (int box = 1; box <= 9; ++box)
        for (int r = 1; r <= 3; ++r)
            for (int c = 1; c <= 3; ++c)
                table[box][3 * (r - 1) + c] = BoxValue(shown, box, r, c);
    for (int box = 1; box <= 9; ++box)
        for (int m = 1; m <= 8; ++m)
            for (int n = m + 1; n <= 9; ++n)
                if (table[box][m] == table[box][n]) return false;
    return true;
}

bool CheckBoard(const TGrid& shown) {
    return CheckBoard(
        [&shown](std::int32_t row, std::int32_t col) { return shown[row - 1][col - 1]; });
}

} // namespace engine
