// SPDX-License-Identifier: GPL-3.0-or-later

// A plain, slow reading of the solver built from its named operations, step
// by step, for comparing SolveGrid against.
#pragma once

#include "engine.h"

namespace reference {

void SolveGrid(engine::TGrid& solution, engine::TSolveStats& stats);

} // namespace reference
