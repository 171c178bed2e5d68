// SPDX-License-Identifier: GPL-3.0-or-later

// Runs build/sudoku-engine as a process and checks its output and exit codes.

#include "engine.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

using testing_support::Grid;
using testing_support::IsCompleteSolution;
using testing_support::Keeps;

namespace {

struct TRun {
    int status = -1;
    std::string out, err;
    std::vector<std::string> lines; // out split at '\n'
};

std::string Slurp(const std::filesystem::path& p) {
    std::ifstream f(p, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

// Runs `sudoku-engine <args>` through bash, so that run.status is what a
// shell reports (128 + N for a death by signal N). By default standard input
// comes from a file holding input and standard output and error go to files;
// redirects can say otherwise, with $IN, $OUT and $ERR naming those files.
// With pipe, standard output goes through a pipe into that command instead,
// and run.out is what the command wrote.
TRun RunTool(const std::string& args, const std::string& input = "",
             const std::string& redirects = R"(<"$IN" >"$OUT" 2>"$ERR")",
             const std::string& pipe = "", const std::string& prelude = "") {
    char dirTemplate[] = "/tmp/sudoku-engine-test-XXXXXX";
    const std::filesystem::path dir = mkdtemp(dirTemplate);
    std::ofstream(dir / "in", std::ios::binary) << input;
    std::ofstream(dir / "script") << "IN='" << (dir / "in").string() << "' OUT='"
                                  << (dir / "out").string() << "' ERR='" << (dir / "err").string()
                                  << "'\n"
                                  << prelude << "'" << SUDOKU_ENGINE_PATH << "' " << args << " "
                                  << redirects << (pipe.empty() ? "" : " | " + pipe + " >\"$OUT\"")
                                  << "\nexit ${PIPESTATUS[0]}\n";
    const int raw = std::system(("bash '" + (dir / "script").string() + "'").c_str());
    TRun run;
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    run.out = Slurp(dir / "out");
    run.err = Slurp(dir / "err");
    std::filesystem::remove_all(dir);
    std::istringstream lines(run.out);
    for (std::string line; std::getline(lines, line);)
        run.lines.push_back(line);
    return run;
}

const std::string kSeeded =
    "715......294......638.........385......216......749.........685......492......173";
const std::string kSolved = "123456789456789123789123456"
                            "214365897365897214897214365"
                            "531642978642978531978531642";
const std::string kDeadEnd =
    "12345678." + std::string(27, '.') + "........9" + std::string(36, '.');

TEST(Tool, SolveWritesEachGridSolvedOrUnchanged) {
    std::string zeros = kSeeded;
    for (char& ch : zeros)
        if (ch == '.') ch = '0';
    std::string deadEndZeros = kDeadEnd;
    for (char& ch : deadEndZeros)
        if (ch == '.') ch = '0';
    // Sparse grids that keep SolveGrid busy for minutes (the first, without a
    // completion) or seconds (the second, whose result is SolveGrid's): the
    // tool answers as SolveGrid at once. The empty grid gets a completion too.
    const std::string sparse[][2] = {
        {"...1...................365....3....6........8........98...1........7.....3.......",
         "...1...................365....3....6........8........98...1........7.....3......."},
        {".......4...4.9..........3.......4....9.............5.....9...2.......1...........",
         "819235647364798215572416389258364791691587432437129568746951823983672154125843976"},
        {std::string(81, '.'),
         "123456789456789123789123456231674895875912364694538217317265948542897631968341572"},
    };
    std::string input = kSeeded + "\n" + zeros + "\r\n" + deadEndZeros + "\n" + kSolved + "\n";
    for (const auto& [grid, result] : sparse)
        input += grid + "\n";
    const TRun run = RunTool("solve", input);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    ASSERT_EQ(run.lines.size(), 4u + std::size(sparse));
    EXPECT_TRUE(IsCompleteSolution(Grid(run.lines[0])));
    EXPECT_TRUE(Keeps(Grid(kSeeded), Grid(run.lines[0])));
    EXPECT_EQ(run.lines[1], run.lines[0]);
    EXPECT_EQ(run.lines[2], kDeadEnd); // no completion: given back, with '.'
    EXPECT_EQ(run.lines[3], kSolved);
    for (std::size_t k = 0; k < std::size(sparse); ++k)
        EXPECT_EQ(run.lines[4 + k], sparse[k][1]);
}

// A read error is no end of input: it stops the run, after the lines before
// it, with a message naming it.
TEST(Tool, ReadErrorStopsWithItsMessage) {
    const struct {
        const char* command;
        const char* redirects;
        const char* err;
    } cases[] = {
        {"check", R"(</tmp >"$OUT" 2>"$ERR")", "error reading standard input: Is a directory"},
        {"solve", R"(</tmp >"$OUT" 2>"$ERR")", "error reading standard input: Is a directory"},
        {"check", R"(<&- >"$OUT" 2>"$ERR")", "error reading standard input: Bad file descriptor"},
    };
    for (const auto& tc : cases) {
        const TRun run = RunTool(tc.command, "", tc.redirects);
        EXPECT_EQ(run.status, 1) << tc.command << " " << tc.redirects;
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, std::string("sudoku-engine: ") + tc.err + "\n");
    }
}

// A read error after part of a line: the lines before it are answered, the
// half line is not. A pipe left open but empty, read without blocking, fails
// with EAGAIN once the bytes in it are used up.
TEST(Tool, ReadErrorInTheMiddleOfALineStopsWithItsMessage) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const std::string text = kSolved + "\n" + kSolved.substr(0, 40);
    ASSERT_EQ(write(fds[1], text.data(), text.size()), ssize_t(text.size()));
    ASSERT_EQ(fcntl(fds[0], F_SETFL, O_NONBLOCK), 0);
    const TRun run = RunTool("check", "", "<&" + std::to_string(fds[0]) + R"( >"$OUT" 2>"$ERR")");
    close(fds[0]);
    close(fds[1]);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "true\n");
    EXPECT_EQ(run.err, "sudoku-engine: error reading standard input: " +
                           std::string(std::strerror(EAGAIN)) + "\n");
}

// A line that never ends is refused as soon as it is longer than a grid line
// can be, instead of being read for ever.
TEST(Tool, EndlessLineIsRefusedAtOnce) {
    for (const char* command : {"check", "solve"}) {
        const TRun run = RunTool(command, "", R"(</dev/zero >"$OUT" 2>"$ERR")", "", "timeout 60 ");
        EXPECT_EQ(run.status, 1) << command;
        EXPECT_EQ(run.out, "") << command;
        EXPECT_EQ(run.err, "line 1: expected 81 characters, got more than 81\n") << command;
    }
}

std::string Lines(const std::string& line, int count) {
    std::string text;
    for (int k = 0; k < count; ++k)
        text += line + "\n";
    return text;
}

struct TToolCall {
    const char* args;
    std::string input;
};

// Commands that would write for a long time, unless stopped.
std::vector<TToolCall> LongRuns() {
    return {
        {"seed --count 100000000", ""},
        {"generate --count 100000000", ""},
        {"solve", Lines(kSeeded, 5000)},
        {"check", Lines(kSolved, 50000)},
    };
}

// A failed write stops the run at once (a million seeds into /dev/full would
// otherwise run for many seconds before the error shows).
TEST(Tool, WriteErrorStopsAtOnce) {
    std::vector<TToolCall> commands = LongRuns();
    commands.insert(commands.end(),
                    {
                        {"solve", kSeeded + "\n"}, // fails only when flushed at the end
                        {"--help", ""},
                        {"--version", ""},
                    });
    const std::pair<const char*, const char*> sinks[] = {
        {R"(<"$IN" >/dev/full 2>"$ERR")", "No space left on device"},
        {R"(<"$IN" >&- 2>"$ERR")", "Bad file descriptor"},
    };
    for (const auto& tc : commands)
        for (const auto& [redirects, error] : sinks) {
            const TRun run = RunTool(tc.args, tc.input, redirects);
            EXPECT_EQ(run.status, 1) << tc.args << " " << redirects;
            EXPECT_EQ(run.err,
                      std::string("sudoku-engine: error writing standard output: ") + error + "\n")
                << tc.args << " " << redirects;
        }
}

// A reader that stops early (| head -1) ends the run quietly, killed by
// SIGPIPE as other filters are: status 141 in the shell and no message, also
// when SIGPIPE came in ignored (then the tool sees EPIPE and raises it).
TEST(Tool, ClosedPipeEndsQuietly) {
    for (const auto& tc : LongRuns())
        for (const char* prelude : {"", "trap '' PIPE; "}) {
            const TRun run = RunTool(tc.args, tc.input, R"(<"$IN" 2>"$ERR")", "head -1", prelude);
            EXPECT_EQ(run.status, 128 + SIGPIPE) << tc.args << " " << prelude;
            EXPECT_EQ(run.err, "") << tc.args << " " << prelude;
            EXPECT_EQ(run.lines.size(), 1u) << tc.args << " " << prelude;
        }
}

TEST(Tool, CheckWritesTrueOrFalse) {
    std::string cleared = kSolved;
    cleared[40] = '.';
    const TRun run =
        RunTool("check", kSolved + "\n" + std::string(81, '0') + "\n" + cleared + "\n");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "true\nfalse\ntrue\n");
}

TEST(Tool, SeedWritesCountGrids) {
    const TRun run = RunTool("seed --count 5");
    EXPECT_EQ(run.status, 0);
    ASSERT_EQ(run.lines.size(), 5u);
    for (const std::string& line : run.lines) {
        ASSERT_EQ(line.size(), 81u);
        for (int i = 0; i < 81; ++i)
            EXPECT_EQ(line[i] != '.', i / 27 == i % 9 / 3) << line; // only boxes 1, 5, 9
        engine::TGrid g = Grid(line);
        engine::SolveGrid(g);
        EXPECT_TRUE(IsCompleteSolution(g));
    }
    EXPECT_EQ(RunTool("seed").lines.size(), 1u);
}

TEST(Tool, GenerateWritesPuzzleAndSolution) {
    for (const int draws : {0, 40, 1000}) {
        const TRun run = RunTool("generate --count 3 --draws " + std::to_string(draws));
        EXPECT_EQ(run.status, 0);
        ASSERT_EQ(run.lines.size(), 3u);
        for (const std::string& line : run.lines) {
            ASSERT_EQ(line.size(), 163u);
            ASSERT_EQ(line[81], ' ');
            const engine::TGrid puzzle = Grid(line.substr(0, 81));
            const engine::TGrid solution = Grid(line.substr(82));
            EXPECT_TRUE(IsCompleteSolution(solution));
            EXPECT_TRUE(Keeps(puzzle, solution));
            int givens[10] = {}, total = 0;
            for (int i = 0; i < 81; ++i)
                if (line[i] != '.') ++givens[engine::BoxOfIndex(i + 1)], ++total;
            for (int b = 1; b <= 9; ++b)
                EXPECT_LE(givens[b], 7);
            EXPECT_LE(total, draws);
            if (draws > 0) {
                EXPECT_GE(total, 1);
            }
        }
    }
    EXPECT_EQ(RunTool("generate").lines.size(), 1u);
}

TEST(Tool, BadLineStopsAfterEarlierResults) {
    const std::string longLine(300, '1');
    const struct {
        std::string input;
        std::string err;
    } cases[] = {
        {kSolved + "\n\n" + kSolved + "\n", "line 2: expected 81 characters, got 0\n"},
        {kSolved + "\r\n\r\n", "line 2: expected 81 characters, got 0\n"},
        {kSolved + "\n" + kSolved.substr(1) + "\n", "line 2: expected 81 characters, got 80\n"},
        {kSolved + "\n" + kSolved + "5\n", "line 2: expected 81 characters, got 82\n"},
        {kSolved + "\n" + longLine + "\r\n", "line 2: expected 81 characters, got more than 81\n"},
        {kSolved + "\n" + kSolved.substr(0, 80) + "x",
         "line 2: unexpected character 'x' at column 81 (allowed: 1-9, 0 or .)\n"},
        // A bad character wins over a repeat earlier in the line.
        {kSolved + "\n33" + std::string(78, '.') + "x",
         "line 2: unexpected character 'x' at column 81 (allowed: 1-9, 0 or .)\n"},
        {kSolved + "\n" + std::string(1, '\0') + kSolved.substr(1),
         "line 2: unexpected character '\\x00' at column 1 (allowed: 1-9, 0 or .)\n"},
        {kSolved + "\n" + kSolved.substr(0, 40) + "\r" + kSolved.substr(41),
         "line 2: unexpected character '\\x0D' at column 41 (allowed: 1-9, 0 or .)\n"},
    };
    for (const auto& tc : cases) {
        for (const char* command : {"solve", "check"}) {
            const TRun run = RunTool(command, tc.input);
            EXPECT_EQ(run.status, 1) << command;
            EXPECT_EQ(run.err, tc.err) << command;
            EXPECT_EQ(run.out, std::string(command) == "solve" ? kSolved + "\n" : "true\n");
        }
    }
    // A repeated digit means no completion, and the search to prove it can run
    // for ages: solve refuses such a grid; check simply answers false.
    const auto with = [](std::initializer_list<std::pair<int, char>> cells) {
        std::string grid(81, '.');
        for (const auto& [index, digit] : cells)
            grid[index] = digit;
        return grid;
    };
    const struct {
        std::string grid;
        std::string err;
    } repeats[] = {
        {with({{0, '2'}, {1, '2'}, {9, '4'}}), "digit 2 twice in row 1"},
        {with({{0, '5'}, {27, '5'}}), "digit 5 twice in column 1"},
        {with({{10, '7'}, {20, '7'}}), "digit 7 twice in box 1"},
        // Rows are named before columns, though the column's repeat comes first.
        {with({{0, '5'}, {9, '5'}, {72, '4'}, {73, '4'}}), "digit 4 twice in row 9"},
    };
    for (const auto& tc : repeats) {
        const TRun solve = RunTool("solve", kSeeded + "\n" + tc.grid + "\n" + kSeeded + "\n");
        EXPECT_EQ(solve.status, 1);
        EXPECT_EQ(solve.err, "line 2: " + tc.err + "\n");
        EXPECT_EQ(solve.lines.size(), 1u);
        const TRun check = RunTool("check", tc.grid + "\n");
        EXPECT_EQ(check.status, 0);
        EXPECT_EQ(check.out, "false\n");
    }
    const TRun empty = RunTool("solve", "");
    EXPECT_EQ(empty.status, 0);
    EXPECT_EQ(empty.out, "");
}

TEST(Tool, UsageErrorsExitWithTwo) {
    const char* const cases[] = {
        "",
        "frobnicate",
        "solve extra",
        "check --count 2",
        "seed --count",
        "seed --count 0",
        "seed --count -3",
        "seed --count 12abc",
        "seed --count 100000001",
        "seed --count 99999999999999999999999",
        "seed --draws 40",
        "generate --draws -1",
        "generate --draws -0", // the value has no sign, not even with 0
        "generate --draws 100001",
        "generate --draws x",
        "generate --count 2 --verbose",
        // An option at most once, and never without its value.
        "seed --count 2 --count 3",
        "generate --draws 1 --count 2 --draws 3",
        "generate --count --help",
        "seed --count --version",
        "generate --draws",
        "generate --count 2 --draws",
    };
    for (const char* args : cases) {
        const TRun run = RunTool(args);
        EXPECT_EQ(run.status, 2) << args;
        EXPECT_EQ(run.out, "") << args;
        EXPECT_NE(run.err.find("usage: sudoku-engine"), std::string::npos) << args;
    }
    EXPECT_EQ(RunTool("seed --count 0").err.substr(0, 66),
              "sudoku-engine: --count must be an integer in 1..100000000, got '0'");
    EXPECT_EQ(RunTool("seed --count 2 --count 3").err.substr(0, 42),
              "sudoku-engine: option --count given twice\n");
    EXPECT_EQ(RunTool("generate --count --help").err.substr(0, 44),
              "sudoku-engine: option --count needs a value\n");
}

TEST(Tool, HelpAndVersion) {
    for (const char* args : {"--help", "solve --help", "-h", "seed --count 3 --help"}) {
        const TRun run = RunTool(args);
        EXPECT_EQ(run.status, 0) << args;
        EXPECT_EQ(run.out.rfind("usage: sudoku-engine <command> [options]\n", 0), 0u) << args;
        EXPECT_EQ(run.err, "");
    }
    for (const char* args : {"--version", "generate --version"}) {
        const TRun run = RunTool(args);
        EXPECT_EQ(run.status, 0) << args;
        EXPECT_EQ(run.out, "sudoku-engine " ORVO_VERSION "\n") << args;
        EXPECT_EQ(run.err, "");
    }
}

} // namespace
