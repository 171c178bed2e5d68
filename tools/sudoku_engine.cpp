// sudoku-engine: the puzzle engine on the command line, for batch use, tests
// and benchmarks. See Usage() for the commands.

#include "engine.h"
#include "grid_io.h"

#include <charconv>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr int kExitBadInput = 1;
constexpr int kExitUsage = 2;
constexpr std::int64_t kMaxCount = 100'000'000;
constexpr std::int64_t kMaxDraws = 100'000;

const char* const kUsage =
    "usage: sudoku-engine <command> [options]\n"
    "\n"
    "Grids are lines of 81 characters in row-major order: 1-9 a digit, 0 or . an\n"
    "empty cell (CRLF line ends are accepted; an empty line is an error).\n"
    "Output grids use . for empty cells.\n"
    "\n"
    "commands:\n"
    "  solve                 read grids from standard input, write each one solved\n"
    "                        (unchanged when it has no completion; a grid with a\n"
    "                        digit twice in a row, column or box is an error)\n"
    "  check                 read boards from standard input, write true when no row,\n"
    "                        column or box holds a value twice, else false\n"
    "  seed [--count K]      write K grids with boxes 1, 5 and 9 shuffled (default 1)\n"
    "  generate [--draws N] [--count K]\n"
    "                        write K new games, one per line: the puzzle, a space,\n"
    "                        the solution (default N 80, K 1)\n"
    "  --help                show this help\n"
    "\n"
    "K is 1..100000000 and N is 0..100000. A line that is not a grid stops the run\n"
    "with 'line N: ...' on standard error (exit status 1); a usage error exits with 2.\n";

int UsageError(const std::string& what) {
    std::fprintf(stderr, "sudoku-engine: %s\n%s", what.c_str(), kUsage);
    return kExitUsage;
}

// Reads '\n'-separated lines, keeping at most kKeep characters of each but
// counting them all, so that an endless line costs no memory.
class TLineReader {
  public:
    static constexpr std::size_t kKeep = 256;

    explicit TLineReader(std::FILE* in) : FIn(in) {}

    // False at the end of input. A last line without '\n' still counts.
    bool Next(std::string& line, std::size_t& length, bool& endsWithCR) {
        line.clear();
        length = 0;
        endsWithCR = false;
        bool any = false;
        for (;;) {
            if (FPos == FEnd && !Fill()) return any;
            any = true;
            const char* start = FBuf + FPos;
            const auto* nl = static_cast<const char*>(std::memchr(start, '\n', FEnd - FPos));
            const std::size_t n = nl ? static_cast<std::size_t>(nl - start) : FEnd - FPos;
            if (line.size() < kKeep) line.append(start, std::min(n, kKeep - line.size()));
            if (n > 0) endsWithCR = start[n - 1] == '\r';
            length += n;
            FPos += n;
            if (nl) {
                ++FPos;
                return true;
            }
        }
    }

  private:
    bool Fill() {
        FPos = 0;
        FEnd = std::fread(FBuf, 1, sizeof FBuf, FIn);
        return FEnd > 0;
    }

    std::FILE* FIn;
    char FBuf[1 << 16];
    std::size_t FPos = 0, FEnd = 0;
};

bool FlushOutput() {
    return std::fflush(stdout) == 0 && !std::ferror(stdout);
}

int WriteError() {
    std::fprintf(stderr, "sudoku-engine: error writing standard output\n");
    return kExitBadInput;
}

// Runs fn on every grid line of standard input; stops at the first bad line
// (with noRepeats, also at a grid whose digits repeat in a row, column or box).
template <typename Fn> int ForEachInputGrid(Fn fn, bool noRepeats = false) {
    TLineReader reader(stdin);
    std::string line, error;
    std::size_t length;
    bool endsWithCR;
    engine::TGrid grid;
    for (std::int64_t lineNo = 1; reader.Next(line, length, endsWithCR); ++lineNo) {
        bool ok;
        if (length > line.size()) { // kept only the start: too long in any case
            error = gridio::LengthError(length - (endsWithCR ? 1 : 0));
            ok = false;
        } else {
            ok = gridio::ParseGridLine(line, grid, error) &&
                 !(noRepeats && gridio::FindRepeatedDigit(grid, error));
        }
        if (!ok) {
            if (!FlushOutput()) return WriteError();
            std::fprintf(stderr, "line %lld: %s\n", static_cast<long long>(lineNo), error.c_str());
            return kExitBadInput;
        }
        fn(grid);
    }
    return FlushOutput() ? 0 : WriteError();
}

void PutGrid(const engine::TGrid& grid, char end) {
    char out[gridio::kGridChars + 1];
    gridio::FormatGrid(grid, out);
    out[gridio::kGridChars] = end;
    std::fwrite(out, 1, sizeof out, stdout);
}

// Parses a whole argument as an integer in [lo, hi].
bool ParseInt(std::string_view text, std::int64_t lo, std::int64_t hi, std::int64_t& value) {
    const char* first = text.data();
    const char* last = first + text.size();
    const auto [ptr, ec] = std::from_chars(first, last, value);
    return ec == std::errc() && ptr == last && !text.empty() && value >= lo && value <= hi;
}

struct TOptions {
    std::int64_t count = 1;
    std::int64_t draws = 80;
};

// Reads "--count K" / "--draws N" pairs; allowDraws says whether --draws is known.
bool ParseOptions(const std::vector<std::string_view>& args, bool allowCount, bool allowDraws,
                  TOptions& options, std::string& error) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view name = args[i];
        const bool isCount = allowCount && name == "--count";
        const bool isDraws = allowDraws && name == "--draws";
        if (!isCount && !isDraws) {
            error = (name.starts_with("-") ? "unknown option '" : "unexpected argument '") +
                    std::string(name) + "'";
            return false;
        }
        if (i + 1 >= args.size()) {
            error = "option " + std::string(name) + " needs a value";
            return false;
        }
        const std::string_view text = args[++i];
        const bool ok = isCount ? ParseInt(text, 1, kMaxCount, options.count)
                                : ParseInt(text, 0, kMaxDraws, options.draws);
        if (!ok) {
            error =
                std::string(name) + " must be an integer in " +
                (isCount ? "1.." + std::to_string(kMaxCount) : "0.." + std::to_string(kMaxDraws)) +
                ", got '" + std::string(text) + "'";
            return false;
        }
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    static char outBuf[1 << 16];
    std::setvbuf(stdout, outBuf, _IOFBF, sizeof outBuf);

    std::vector<std::string_view> args(argv + 1, argv + argc);
    for (const std::string_view arg : args)
        if (arg == "--help" || arg == "-h") {
            std::fputs(kUsage, stdout);
            return FlushOutput() ? 0 : WriteError();
        }
    if (args.empty()) return UsageError("no command given");

    const std::string_view command = args.front();
    const std::vector<std::string_view> rest(args.begin() + 1, args.end());
    TOptions options;
    std::string error;

    if (command == "solve" || command == "check") {
        if (!ParseOptions(rest, false, false, options, error)) return UsageError(error);
        if (command == "solve")
            return ForEachInputGrid(
                [](engine::TGrid& grid) {
                    engine::SolveGrid(grid);
                    PutGrid(grid, '\n');
                },
                true);
        return ForEachInputGrid([](engine::TGrid& grid) {
            std::fputs(engine::CheckBoard(grid) ? "true\n" : "false\n", stdout);
        });
    }
    if (command == "seed" || command == "generate") {
        const bool generate = command == "generate";
        if (!ParseOptions(rest, true, generate, options, error)) return UsageError(error);
        engine::TClockRandom rng;
        engine::TGrid grid;
        for (std::int64_t k = 0; k < options.count; ++k) {
            engine::SeedDiagonalBoxes(grid, rng);
            if (!generate) {
                PutGrid(grid, '\n');
                continue;
            }
            engine::SolveGrid(grid);
            engine::TGrid puzzle{};
            engine::ChooseGivens(static_cast<std::int32_t>(options.draws), rng,
                                 [&](std::int32_t row, std::int32_t col) {
                                     puzzle[row - 1][col - 1] = grid[row - 1][col - 1];
                                 });
            PutGrid(puzzle, ' ');
            PutGrid(grid, '\n');
        }
        return FlushOutput() ? 0 : WriteError();
    }
    return UsageError("unknown command '" + std::string(command) + "'");
}
