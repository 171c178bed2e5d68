// SPDX-License-Identifier: GPL-3.0-or-later

// The box reading behind CheckBoard, for the tests.
#pragma once

#include "engine.h"

#include <cstdint>

namespace engine {

// Shown digit of position (r, c) (1..3 each) inside box 1..9.
std::int32_t BoxValue(const TShownDigit& shown, std::int32_t box, std::int32_t r, std::int32_t c);

} // namespace engine
