// SPDX-License-Identifier: GPL-3.0-or-later

#include "grid_io.h"

#include <cstdint>
#include <cstdio>

namespace gridio {

std::string LengthError(std::size_t length) {
    return "expected " + std::to_string(kGridChars) + " characters, got " + std::to_string(length);
}

namespace {
std::string ShowChar(unsigned char ch) {
    // Only printable ASCII is shown as itself. A control byte or part of a UTF-8 sequence becomes
    // hex, so 0x09 gives '\x09': six characters and the terminator, which fit buf.
    if (ch >= 0x20 && ch < 0x7F) return std::string("'") + static_cast<char>(ch) + "'";
    char buf[8];
    std::snprintf(buf, sizeof buf, "'\\x%02X'", ch);
    return buf;
}
} // namespace

namespace {

void ToGrid(const std::uint8_t cells[kGridChars], engine::TGrid& grid) {
    for (std::size_t i = 0; i < kGridChars; ++i)
        engine::CellAt(grid, static_cast<int>(i)) = cells[i];
}

// The parse behind every entry point, into cells (0 empty).
bool Parse(std::string_view line, std::uint8_t cells[kGridChars], std::string& error) {
    // This runs before the length check, so 81 characters plus '\r' pass and the reported length
    // leaves the '\r' out. back() needs the empty test first.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.size() != kGridChars) {
        error = LengthError(line.size());
        return false;
    }
    for (std::size_t i = 0; i < kGridChars; ++i) {
        const auto ch = static_cast<unsigned char>(line[i]);
        // '/' is one below '0' and wraps to the largest unsigned value, so the single test against
        // 9 catches characters on both sides of the digits, '.' included.
        auto digit = static_cast<unsigned>(ch - '0'); // wraps below '0'
        if (digit > 9) {
            if (ch != '.') {
                error = "unexpected character " + ShowChar(ch) + " at column " +
                        std::to_string(i + 1) + " (allowed: 1-9, 0 or .)";
                return false;
            }
            digit = 0;
        }
        cells[i] = static_cast<std::uint8_t>(digit);
    }
    return true;
}

bool ParseGrid(std::string_view line, engine::TGrid& grid, std::string& error) {
    // Parse fills this local array, so a line that fails halfway leaves the caller's grid
    // untouched.
    std::uint8_t cells[kGridChars];
    if (!Parse(line, cells, error)) return false;
    ToGrid(cells, grid);
    return true;
}
} // namespace

bool ParseGridLine(std::string_view line, engine::TGrid& grid, std::string& error) {
    return ParseGrid(line, grid, error);
}

// Parse writes straight into the caller's cells, so a bad character at column 5 leaves the first
// four already overwritten. Use cells only after true.
bool ParseCells(std::string_view line, std::uint8_t cells[kGridChars], std::string& error) {
    return Parse(line, cells, error);
}

bool FindRepeatedDigit(const std::uint8_t cells[kGridChars], std::string& error) {
    engine::TGrid grid;
    ToGrid(cells, grid);
    return FindRepeatedDigit(grid, error);
}

bool FindRepeatedDigit(const engine::TGrid& grid, std::string& error) {
    // unit 0..8 rows, 9..17 columns, 18..26 boxes; cell k of unit u.
    const auto cell = [&](int u, int k) {
        if (u < 9) return grid[u][k];
        if (u < 18) return grid[k][u - 9];
        const int b = u - 18;
        // For u = 22, b is 4, the centre box; k = 5 then gives row 3 + 1 = 4 and column 3 + 2 = 5,
        // counted from 0.
        return grid[3 * (b / 3) + k / 3][3 * (b % 3) + k % 3];
    };
    static const char* const kKinds[] = {"row", "column", "box"};
    for (int u = 0; u < 27; ++u) {
        unsigned seen = 0;
        for (int k = 0; k < 9; ++k) {
            const std::int32_t d = cell(u, k);
            // Empty cells may repeat, and skipping values outside 1..9 also keeps the shifts below
            // in range.
            if (d < 1 || d > 9) continue;
            if (seen & (1u << d)) {
                // Units are numbered from 1 in the message: u = 22 reads "box 5".
                error = "digit " + std::to_string(d) + " twice in " + kKinds[u / 9] + " " +
                        std::to_string(u % 9 + 1);
                return true;
            }
            seen |= 1u << d;
        }
    }
    return false;
}

// Writes exactly kGridChars characters and no terminating '\0'; the caller provides the room.
void FormatGrid(const engine::TGrid& grid, char* out) {
    for (std::size_t i = 0; i < kGridChars; ++i) {
        const std::int32_t v = engine::CellAt(grid, static_cast<int>(i));
        out[i] = (v >= 1 && v <= 9) ? static_cast<char>('0' + v) : '.';
    }
}

std::string GridText(const engine::TGrid& grid) {
    std::string s(kGridChars, '.');
    FormatGrid(grid, s.data());
    return s;
}

void FormatCells(const std::uint8_t cells[kGridChars], char* out) {
    // Unlike FormatGrid, this has no upper check: a cell above 9 would come out as some other
    // character.
    for (std::size_t i = 0; i < kGridChars; ++i)
        out[i] = cells[i] ? static_cast<char>('0' + cells[i]) : '.';
}

} // namespace gridio
