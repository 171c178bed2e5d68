// SPDX-License-Identifier: GPL-3.0-or-later

// The engine tool's `check` and `solve` commands driven in-process: the line
// reader, the parser, the rule check and the solver, exactly as the command
// line runs them.

#include "bounded_solve.h"
#include "engine.h"
#include "engine_tool.h"
#include "fuzz_entries.h"
#include "grid_io.h"
#include "independent_completion.h"
#include "solver.h"
#include "test_support.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace fuzz {

namespace {

// Splits the input into lines as the tool does and calls fn on each grid,
// up to the first line that is not a grid; false if there was such a line.
template <typename Fn> bool ForEachModelGrid(std::string_view all, Fn fn) {
    std::size_t start = 0;
    while (start < all.size()) {
        std::size_t end = all.find('\n', start);
        if (end == std::string_view::npos) end = all.size();
        std::string_view line = all.substr(start, end - start);
        start = end + 1;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        engine::TGrid grid{};
        bool ok = line.size() == 81;
        for (std::size_t i = 0; ok && i < 81; ++i) {
            const char ch = line[i];
            if (ch >= '1' && ch <= '9')
                engine::CellAt(grid, i) = ch - '0';
            else if (ch != '0' && ch != '.')
                ok = false;
        }
        if (!ok || !fn(grid)) return false;
    }
    return true;
}

// What `check` must print and return for this input: one verdict per line up
// to the first line that is not a grid, which ends the run with status 1.
void Expected(std::string_view all, std::string& out, int& status) {
    out.clear();
    status = ForEachModelGrid(all,
                              [&](const engine::TGrid& grid) {
                                  out += ReferenceCheck(grid) ? "true\n" : "false\n";
                                  return true;
                              })
                 ? 0
                 : 1;
}

std::string ReadAll(std::FILE* f) {
    std::string text;
    std::rewind(f);
    char buf[4096];
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;)
        text.append(buf, n);
    return text;
}

// Runs the tool's command on the bytes as its input; its output and status.
int RunTool(const char* command, const std::uint8_t* data, std::size_t size, std::string& out) {
    std::FILE* in = std::tmpfile();
    std::FILE* outFile = std::tmpfile();
    std::FILE* err = std::fopen("/dev/null", "w");
    if (!in || !outFile || !err) Fail("cannot open the tool's streams");
    if (size) std::fwrite(data, 1, size, in);
    std::rewind(in);

    const int status = enginetool::Run({command}, in, outFile, err);
    std::fflush(outFile);

    out = ReadAll(outFile);
    std::fclose(in);
    std::fclose(outFile);
    std::fclose(err);
    return status;
}

} // namespace

void ToolCheck(const std::uint8_t* data, std::size_t size) {
    std::string got;
    const int status = RunTool("check", data, size, got);
    std::string want;
    int wantStatus;
    Expected(std::string_view(reinterpret_cast<const char*>(data), size), want, wantStatus);
    if (status != wantStatus) Fail("check exited with the wrong status");
    if (got != want) Fail("check printed the wrong verdicts");
}

void ToolSolve(const std::uint8_t* data, std::size_t size) {
    std::string got;
    const int status = RunTool("solve", data, size, got);
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    std::size_t pos = 0;
    const bool allGrids = ForEachModelGrid(input, [&](const engine::TGrid& grid) {
        if (ValueTwice(grid, false)) return false; // refused: the run stops
        const std::size_t end = got.find('\n', pos);
        if (end == std::string::npos) Fail("solve wrote too few lines");
        const std::string line = got.substr(pos, end - pos);
        pos = end + 1;
        // SolveGrid's own search where it is quick enough to wait for ...
        engine::TGrid plain = grid;
        engine::TSolveStats stats;
        if (engine::detail::SolveGridWithin(plain, stats, 5000)) {
            if (line != gridio::GridText(plain)) Fail("solve differs from SolveGrid");
            return true;
        }
        // ... elsewhere a completion, or the grid unchanged when it has none.
        std::uint8_t cells[81], completion[81];
        testing_support::ToCells(grid, cells);
        if (!testing_support::FindCompletion(cells, completion)) {
            if (line != gridio::GridText(grid)) Fail("solve changed a grid without a completion");
            return true;
        }
        engine::TGrid solved{};
        for (int i = 0; i < 81 && i < static_cast<int>(line.size()); ++i)
            engine::CellAt(solved, i) = line[i] == '.' ? 0 : line[i] - '0';
        if (line.size() != 81 || line.find('.') != std::string::npos || !ReferenceCheck(solved))
            Fail("solve wrote no valid completion");
        for (int i = 0; i < 81; ++i)
            if (engine::CellAt(grid, i) != 0 &&
                engine::CellAt(grid, i) != engine::CellAt(solved, i))
                Fail("solve changed a given digit");
        return true;
    });
    if (pos != got.size()) Fail("solve wrote too many lines");
    if (status != (allGrids ? 0 : 1)) Fail("solve exited with the wrong status");
}

} // namespace fuzz
