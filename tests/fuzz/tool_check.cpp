// The engine tool's own main, built once more under another name so that the
// `check` command can be driven in-process: its line reader, the parser and
// the rule check, exactly as the command line runs them.
#define main SudokuEngineMain
#include "../../tools/sudoku_engine.cpp"
#undef main

#include "fuzz_entries.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace fuzz {

namespace {

// What `check` must print and return for this input: one verdict per line up
// to the first line that is not a grid, which ends the run with status 1.
void Expected(std::string_view all, std::string& out, int& status) {
    out.clear();
    status = 0;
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
                grid[i / 9][i % 9] = ch - '0';
            else if (ch != '0' && ch != '.')
                ok = false;
        }
        if (!ok) {
            status = 1;
            return;
        }
        out += ReferenceCheck(grid) ? "true\n" : "false\n";
    }
}

std::string ReadAll(std::FILE* f) {
    std::string text;
    std::rewind(f);
    char buf[4096];
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;)
        text.append(buf, n);
    return text;
}

} // namespace

void ToolCheck(const std::uint8_t* data, std::size_t size) {
    std::FILE* in = std::tmpfile();
    std::FILE* out = std::tmpfile();
    std::FILE* err = std::fopen("/dev/null", "w");
    if (!in || !out || !err) Fail("cannot open the tool's streams");
    if (size) std::fwrite(data, 1, size, in);
    std::rewind(in);

    std::FILE* const savedIn = stdin;
    std::FILE* const savedOut = stdout;
    std::FILE* const savedErr = stderr;
    stdin = in;
    stdout = out;
    stderr = err;
    char arg0[] = "sudoku-engine", arg1[] = "check";
    char* argv[] = {arg0, arg1, nullptr};
    const int status = SudokuEngineMain(2, argv);
    std::fflush(out);
    stdin = savedIn;
    stdout = savedOut;
    stderr = savedErr;

    const std::string got = ReadAll(out);
    std::fclose(in);
    std::fclose(out);
    std::fclose(err);

    std::string want;
    int wantStatus;
    Expected(std::string_view(reinterpret_cast<const char*>(data), size), want, wantStatus);
    if (status != wantStatus) Fail("check exited with the wrong status");
    if (got != want) Fail("check printed the wrong verdicts");
}

} // namespace fuzz
