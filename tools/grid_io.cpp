#include "grid_io.h"

#include <cstdio>

namespace gridio {

std::string LengthError(std::size_t length) {
    return "expected " + std::to_string(kGridChars) + " characters, got " + std::to_string(length);
}

namespace {
std::string ShowChar(unsigned char ch) {
    if (ch >= 0x20 && ch < 0x7F) return std::string("'") + static_cast<char>(ch) + "'";
    char buf[8];
    std::snprintf(buf, sizeof buf, "'\\x%02X'", ch);
    return buf;
}
} // namespace

bool ParseGridLine(std::string_view line, engine::TGrid& grid, std::string& error) {
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.size() != kGridChars) {
        error = LengthError(line.size());
        return false;
    }
    engine::TGrid parsed;
    for (std::size_t i = 0; i < kGridChars; ++i) {
        const auto ch = static_cast<unsigned char>(line[i]);
        std::int32_t digit;
        if (ch >= '1' && ch <= '9')
            digit = ch - '0';
        else if (ch == '0' || ch == '.')
            digit = 0;
        else {
            error = "unexpected character " + ShowChar(ch) + " at column " + std::to_string(i + 1) +
                    " (allowed: 1-9, 0 or .)";
            return false;
        }
        parsed[i / 9][i % 9] = digit;
    }
    grid = parsed;
    return true;
}

void FormatGrid(const engine::TGrid& grid, char* out) {
    for (std::size_t i = 0; i < kGridChars; ++i) {
        const std::int32_t v = grid[i / 9][i % 9];
        out[i] = (v >= 1 && v <= 9) ? static_cast<char>('0' + v) : '.';
    }
}

} // namespace gridio
