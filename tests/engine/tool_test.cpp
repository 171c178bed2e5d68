// Runs build/sudoku-engine as a process and checks its output and exit codes.

#include "engine.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <cstdlib>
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

TRun RunTool(const std::string& args, const std::string& input = "") {
    char dirTemplate[] = "/tmp/sudoku-engine-test-XXXXXX";
    const std::filesystem::path dir = mkdtemp(dirTemplate);
    std::ofstream(dir / "in", std::ios::binary) << input;
    const std::string cmd = std::string("'") + SUDOKU_ENGINE_PATH + "' " + args + " <'" +
                            (dir / "in").string() + "' >'" + (dir / "out").string() + "' 2>'" +
                            (dir / "err").string() + "'";
    const int raw = std::system(cmd.c_str());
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
    const TRun run =
        RunTool("solve", kSeeded + "\n" + zeros + "\r\n" + deadEndZeros + "\n" + kSolved);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    ASSERT_EQ(run.lines.size(), 4u);
    EXPECT_TRUE(IsCompleteSolution(Grid(run.lines[0])));
    EXPECT_TRUE(Keeps(Grid(kSeeded), Grid(run.lines[0])));
    EXPECT_EQ(run.lines[1], run.lines[0]);
    EXPECT_EQ(run.lines[2], kDeadEnd); // no completion: given back, with '.'
    EXPECT_EQ(run.lines[3], kSolved);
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
        {kSolved + "\n" + longLine + "\r\n", "line 2: expected 81 characters, got 300\n"},
        {kSolved + "\n" + kSolved.substr(0, 80) + "x",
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
        "generate --draws 100001",
        "generate --draws x",
        "generate --count 2 --verbose",
    };
    for (const char* args : cases) {
        const TRun run = RunTool(args);
        EXPECT_EQ(run.status, 2) << args;
        EXPECT_EQ(run.out, "") << args;
        EXPECT_NE(run.err.find("usage: sudoku-engine"), std::string::npos) << args;
    }
    EXPECT_EQ(RunTool("seed --count 0").err.substr(0, 66),
              "sudoku-engine: --count must be an integer in 1..100000000, got '0'");
}

TEST(Tool, HelpPrintsUsage) {
    for (const char* args : {"--help", "solve --help", "-h"}) {
        const TRun run = RunTool(args);
        EXPECT_EQ(run.status, 0) << args;
        EXPECT_EQ(run.out.rfind("usage: sudoku-engine <command> [options]\n", 0), 0u) << args;
        EXPECT_EQ(run.err, "");
    }
}

} // namespace
