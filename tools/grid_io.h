// SPDX-License-Identifier: GPL-3.0-or-later

// Text form of grids for the engine tool: one grid per line, 81 characters in
// row-major order, '1'-'9' a digit, '0' or '.' an empty cell. Kept apart from
// the tool's main so that a fuzz target can drive the parser on its own.
#pragma once

#include "engine.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace gridio {

constexpr std::size_t kGridChars = 81;

// Parses one line (without its '\n'; one trailing '\r' of a CRLF line is
// dropped). On success fills grid and returns true; otherwise leaves grid
// alone, puts what is wrong into error and returns false. Never throws on any
// input; an empty line is an error like any other line of the wrong length.
bool ParseGridLine(std::string_view line, engine::TGrid& grid, std::string& error);

// ParseGridLine into 81 cells, row-major, 0 for an empty cell: the form the
// tool's solve works on.
bool ParseCells(std::string_view line, std::uint8_t cells[kGridChars], std::string& error);

// A grid whose digits repeat in a row, column or box has no completion, and
// proving that by search can take practically forever: solve refuses such a
// grid (the start of its search finds the repeat at once). Returns true and describes the first
// repeat (rows, then columns, then boxes, in row-major order) in error; false when none repeats.
bool FindRepeatedDigit(const engine::TGrid& grid, std::string& error);
bool FindRepeatedDigit(const std::uint8_t cells[kGridChars], std::string& error);

// The error for a line of the wrong length (length without the '\r' of CRLF).
std::string LengthError(std::size_t length);

// Writes the 81 characters of grid into out, '.' for an empty cell (and for
// any value outside 1..9).
void FormatGrid(const engine::TGrid& grid, char* out);

// FormatGrid as a string, for messages and reports.
std::string GridText(const engine::TGrid& grid);

// FormatGrid for 81 cells of 0..9 (0 empty).
void FormatCells(const std::uint8_t cells[kGridChars], char* out);

} // namespace gridio
