// SPDX-License-Identifier: GPL-3.0-or-later

#include "engine_tool.h"

#include "bounded_solve.h"
#include "engine.h"
#include "grid_io.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace enginetool {

namespace {

constexpr int kExitBadInput = 1; // also a read or write error
constexpr int kExitUsage = 2;
constexpr std::int64_t kMaxCount = 100'000'000;
constexpr std::int64_t kMaxDraws = 100'000;

const char* const kUsage =
    "usage: sudoku-engine <command> [options]\n"
    "       sudoku-engine --help | --version\n"
    "\n"
    "Grids are lines of 81 characters in row-major order: 1-9 a digit, 0 or . an\n"
    "empty cell (CRLF line ends are accepted; an empty line is an error).\n"
    "Output grids use . for empty cells.\n"
    "\n"
    "commands:\n"
    "  solve                 read grids from standard input, write each one completed\n"
    "                        (the completion the game's solver reaches first); a\n"
    "                        grid comes back unchanged exactly when it is already\n"
    "                        full or has no completion; a grid with a digit twice\n"
    "                        in a row, column or box is an error\n"
    "  check                 read boards from standard input, write true when no row,\n"
    "                        column or box holds a value twice, else false\n"
    "  seed [--count K]      write K grids with boxes 1, 5 and 9 shuffled (default 1)\n"
    "  generate [--draws N] [--count K]\n"
    "                        write K new games, one per line: the puzzle, a space,\n"
    "                        the solution (default N 80, K 1)\n"
    "  --help                show this help\n"
    "  --version             show the program's name and version\n"
    "\n"
    "K is 1..100000000 and N is 0..100000; an option may be given once.\n"
    "Exit status: 0 done; 1 a line that is not a grid ('line N: ...' on standard\n"
    "error) or a read or write error (a message on standard error); 2 a usage\n"
    "error. Output to a pipe that closes early (| head) ends the run silently by\n"
    "SIGPIPE, as with other filters.\n";

// Reads '\n'-separated lines. A grid line has at most 82 characters before
// its '\n' (81 and the '\r' of a CRLF end), so a line with more is given up
// as soon as they have been read: input that never ends its line, such as
// /dev/zero, is refused at once instead of being read for ever.
class TLineReader {
  public:
    static constexpr std::size_t kLongest = gridio::kGridChars + 1;

    explicit TLineReader(std::FILE* in) : FIn(in) {}

    // errno of a read error that ended the input early, else 0.
    int Error() const { return FError; }

    // False at the end of input and on a read error (then Error() is its
    // errno). A last line without '\n' still counts. tooLong: the line has
    // more than kLongest characters; the rest of it is left unread.
    bool Next(std::string& line, bool& tooLong) {
        line.clear();
        tooLong = false;
        bool any = false;
        for (;;) {
            if (FPos == FEnd && !Fill()) return any && !FError; // no half line after an error
            any = true;
            const char* start = FBuf + FPos;
            const auto* nl = static_cast<const char*>(std::memchr(start, '\n', FEnd - FPos));
            const std::size_t n = nl ? static_cast<std::size_t>(nl - start) : FEnd - FPos;
            if (line.size() + n > kLongest) {
                tooLong = true;
                return true;
            }
            line.append(start, n);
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
        errno = 0;
        FEnd = std::fread(FBuf, 1, sizeof FBuf, FIn);
        if (FEnd == 0 && std::ferror(FIn)) FError = errno ? errno : EIO;
        return FEnd > 0;
    }

    std::FILE* FIn;
    int FError = 0;
    char FBuf[1 << 16];
    std::size_t FPos = 0, FEnd = 0;
};

// Parses a whole argument as an integer in [lo, hi]. The value has no sign:
// from_chars would take a '-', and "-0" would pass as 0.
bool ParseInt(std::string_view text, std::int64_t lo, std::int64_t hi, std::int64_t& value) {
    if (text.empty() || text.front() < '0' || text.front() > '9') return false;
    const char* first = text.data();
    const char* last = first + text.size();
    const auto [ptr, ec] = std::from_chars(first, last, value);
    return ec == std::errc() && ptr == last && value >= lo && value <= hi;
}

struct TOptions {
    std::int64_t count = 1;
    std::int64_t draws = 80;
};

enum class TParsed { kOptions, kHelp, kVersion, kError };

bool IsHelp(std::string_view arg) {
    return arg == "--help" || arg == "-h";
}

// Reads "--count K" / "--draws N" pairs, each at most once (a second one is
// more likely a slip than a wish to override); allowCount and allowDraws say
// which are known. --help and --version in place of an option win, but
// not in place of a value: "--count --help" is a count without its value.
TParsed ParseOptions(const std::vector<std::string_view>& args, bool allowCount, bool allowDraws,
                     TOptions& options, std::string& error) {
    bool seenCount = false, seenDraws = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view name = args[i];
        if (IsHelp(name)) return TParsed::kHelp;
        if (name == "--version") return TParsed::kVersion;
        const bool isCount = allowCount && name == "--count";
        const bool isDraws = allowDraws && name == "--draws";
        if (!isCount && !isDraws) {
            error = (name.starts_with("-") ? "unknown option '" : "unexpected argument '") +
                    std::string(name) + "'";
            return TParsed::kError;
        }
        bool& seen = isCount ? seenCount : seenDraws;
        if (seen) {
            error = "option " + std::string(name) + " given twice";
            return TParsed::kError;
        }
        seen = true;
        if (i + 1 >= args.size() || args[i + 1].starts_with("--")) {
            error = "option " + std::string(name) + " needs a value";
            return TParsed::kError;
        }
        const std::string_view text = args[++i];
        const bool ok = isCount ? ParseInt(text, 1, kMaxCount, options.count)
                                : ParseInt(text, 0, kMaxDraws, options.draws);
        if (!ok) {
            error =
                std::string(name) + " must be an integer in " +
                (isCount ? "1.." + std::to_string(kMaxCount) : "0.." + std::to_string(kMaxDraws)) +
                ", got '" + std::string(text) + "'";
            return TParsed::kError;
        }
    }
    return TParsed::kOptions;
}

// One run of the tool over its three streams.
class TRun {
  public:
    TRun(std::FILE* in, std::FILE* out, std::FILE* err) : FIn(in), FOut(out), FErr(err) {}

    int Main(const std::vector<std::string_view>& args) {
        if (args.empty()) return UsageError("no command given");
        const std::string_view command = args.front();
        const bool input = command == "solve" || command == "check";
        const bool output = command == "seed" || command == "generate";
        const bool generate = command == "generate";
        TOptions options;
        std::string error;
        const TParsed parsed =
            input || output
                ? ParseOptions(std::vector<std::string_view>(args.begin() + 1, args.end()), output,
                               generate, options, error)
            : IsHelp(command)        ? TParsed::kHelp
            : command == "--version" ? TParsed::kVersion
                                     : TParsed::kError;
        switch (parsed) {
        case TParsed::kHelp:
            return PrintAndExit(kUsage);
        case TParsed::kVersion:
            return PrintAndExit("sudoku-engine " ORVO_VERSION "\n");
        case TParsed::kError:
            if (!input && !output) error = "unknown command '" + std::string(command) + "'";
            return UsageError(error);
        case TParsed::kOptions:
            break;
        }

        if (command == "solve")
            return ForEachInputGrid<Cells>(
                gridio::ParseCells, [this](Cells& cells, std::string& error) {
                    // Bounded time on any grid, where SolveGrid can take
                    // minutes. A grid with a repeated digit has no completion
                    // and comes back as it was: only such a grid is looked at
                    // again, to name the repeat.
                    if (!engine::detail::SolveCellsBounded(cells.cells) &&
                        gridio::FindRepeatedDigit(cells.cells, error))
                        return TStep::kBadLine;
                    char out[gridio::kGridChars + 1];
                    gridio::FormatCells(cells.cells, out);
                    out[gridio::kGridChars] = '\n';
                    return Put(out, sizeof out) ? TStep::kDone : TStep::kWriteError;
                });
        if (command == "check")
            return ForEachInputGrid<engine::TGrid>(
                gridio::ParseGridLine, [this](engine::TGrid& grid, std::string&) {
                    const bool ok = engine::CheckBoard(grid);
                    return (ok ? Put("true\n", 5) : Put("false\n", 6)) ? TStep::kDone
                                                                       : TStep::kWriteError;
                });

        engine::TClockRandom rng;
        engine::TGrid grid;
        for (std::int64_t k = 0; k < options.count; ++k) {
            engine::SeedDiagonalBoxes(grid, rng);
            if (!generate) {
                if (!PutGrid(grid, '\n')) return WriteError();
                continue;
            }
            engine::SolveGrid(grid);
            engine::TGrid puzzle{};
            engine::ChooseGivens(static_cast<std::int32_t>(options.draws), rng,
                                 [&](std::int32_t row, std::int32_t col) {
                                     puzzle[row - 1][col - 1] = grid[row - 1][col - 1];
                                 });
            if (!PutGrid(puzzle, ' ') || !PutGrid(grid, '\n')) return WriteError();
        }
        return FlushOutput() ? 0 : WriteError();
    }

  private:
    int UsageError(const std::string& what) {
        std::fprintf(FErr, "sudoku-engine: %s\n%s", what.c_str(), kUsage);
        return kExitUsage;
    }

    bool Put(const char* text, std::size_t size) {
        errno = 0;
        if (std::fwrite(text, 1, size, FOut) == size) return true;
        FWriteErrno = errno ? errno : EIO;
        return false;
    }

    bool FlushOutput() {
        errno = 0;
        if (std::fflush(FOut) == 0 && !std::ferror(FOut)) return true;
        if (!FWriteErrno) FWriteErrno = errno ? errno : EIO;
        return false;
    }

    // A failed write ends the run at once, instead of computing output that can
    // no longer go anywhere. A reader that went away (EPIPE, when SIGPIPE was
    // ignored by whoever started us) ends it the way SIGPIPE would have: silently,
    // killed by the signal, as filters are.
    int WriteError() {
        if (FWriteErrno == EPIPE) {
            std::signal(SIGPIPE, SIG_DFL);
            std::raise(SIGPIPE);
        }
        std::fprintf(FErr, "sudoku-engine: error writing standard output: %s\n",
                     std::strerror(FWriteErrno));
        return kExitBadInput;
    }

    // A read error is not the end of the input: it stops the run with a message.
    int ReadError(int error) {
        if (!FlushOutput()) return WriteError();
        std::fprintf(FErr, "sudoku-engine: error reading standard input: %s\n",
                     std::strerror(error));
        return kExitBadInput;
    }

    // A grid as the solve reads it: 81 cells, 0 for an empty one.
    struct Cells {
        std::uint8_t cells[gridio::kGridChars];
    };
    static bool ParseInto(bool (*parse)(std::string_view, std::uint8_t*, std::string&),
                          std::string_view line, Cells& cells, std::string& error) {
        return parse(line, cells.cells, error);
    }
    static bool ParseInto(bool (*parse)(std::string_view, engine::TGrid&, std::string&),
                          std::string_view line, engine::TGrid& grid, std::string& error) {
        return parse(line, grid, error);
    }

    enum class TStep { kDone, kBadLine, kWriteError };

    // Runs fn on every grid line of standard input, read by parse; stops at
    // the first line that parse or fn refuses (fn returns kBadLine and puts
    // why into its error), at a read error and when fn's write failed.
    template <typename Grid, typename Parse, typename Fn> int ForEachInputGrid(Parse parse, Fn fn) {
        TLineReader reader(FIn);
        std::string line, error;
        bool tooLong;
        Grid grid;
        for (std::int64_t lineNo = 1; reader.Next(line, tooLong); ++lineNo) {
            bool ok;
            if (tooLong) {
                error = "expected " + std::to_string(gridio::kGridChars) +
                        " characters, got more than " + std::to_string(gridio::kGridChars);
                ok = false;
            } else {
                ok = ParseInto(parse, line, grid, error);
            }
            const TStep step = ok ? fn(grid, error) : TStep::kBadLine;
            if (step == TStep::kWriteError) return WriteError();
            if (step == TStep::kBadLine) {
                if (!FlushOutput()) return WriteError();
                std::fprintf(FErr, "line %lld: %s\n", static_cast<long long>(lineNo),
                             error.c_str());
                return kExitBadInput;
            }
        }
        if (reader.Error()) return ReadError(reader.Error());
        return FlushOutput() ? 0 : WriteError();
    }

    bool PutGrid(const engine::TGrid& grid, char end) {
        char out[gridio::kGridChars + 1];
        gridio::FormatGrid(grid, out);
        out[gridio::kGridChars] = end;
        return Put(out, sizeof out);
    }

    int PrintAndExit(const char* text) {
        return Put(text, std::strlen(text)) && FlushOutput() ? 0 : WriteError();
    }

    std::FILE* FIn;
    std::FILE* FOut;
    std::FILE* FErr;
    int FWriteErrno = 0; // errno of the first failed write to FOut
};

} // namespace

int Run(const std::vector<std::string>& args, std::FILE* in, std::FILE* out, std::FILE* err) {
    return TRun(in, out, err).Main(std::vector<std::string_view>(args.begin(), args.end()));
}

} // namespace enginetool
