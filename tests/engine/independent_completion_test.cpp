// SPDX-License-Identifier: GPL-3.0-or-later

// The tests' own completion test (independent_completion.cpp), which the
// tests of the count and of the tool's solve take as evidence.

#include "engine.h"
#include "independent_completion.h"
#include "test_support.h"

#include <gtest/gtest.h>

using testing_support::FromCells;
using testing_support::Grid;
using testing_support::IsCompleteSolution;
using testing_support::Keeps;
using testing_support::ToCells;

namespace {

TEST(FindCompletion, DecidesHardCasesExactly) {
    const struct {
        const char* grid;
        bool completes;
    } cases[] = {
        // 2, 6 and 7 have only (7,3) and (9,3) left in box 7: a dead end that a
        // search on other cells first would meet again deep in every branch.
        {"7......9................2..6...1...2.........2..3...7..9......4......726.4.......",
         false},
        {"...1...................365....3....6........8........98...1........7.....3.......",
         false},
        // Slow for a search that commits early to a wrong branch.
        {"..2...89.53............42........9...49....1.......628........4..................", true},
        {".....9...9...4......4....7.....7.........6....4..1.7..4......36.....1............", true},
        {".................................................................................", true},
        {"11...............................................................................",
         false},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.grid);
        const engine::TGrid g = Grid(tc.grid);
        engine::TGrid completion{};
        std::uint8_t cells[81], out[81] = {};
        ToCells(g, cells);
        ASSERT_EQ(testing_support::FindCompletion(cells, out), tc.completes);
        completion = FromCells(out);
        if (tc.completes) {
            EXPECT_TRUE(IsCompleteSolution(completion));
            EXPECT_TRUE(Keeps(g, completion));
        }
    }
}

} // namespace
