// SPDX-License-Identifier: GPL-3.0-or-later

// The board as the player sees it, offscreen: a shown top-level window, so
// every immediate repaint really paints. Besides Google Benchmark's mean per
// iteration, each run reports the median and the slowest single operation.
#include "SudokuAccessible.h"
#include "SudokuVCL.h"
#include "board_host.h"

#include <QAccessible>
#include <QApplication>
#include <QEvent>
#include <QWidget>
#include <QtTest/QTest>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

class PaintCount : public QObject {
  public:
    long count = 0;

  protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++count;
        return false;
    }
};

struct Board {
    TBoardHost host{546};
    TSudokuPuzzle* puzzle = host.board;
    PaintCount paints;

    Board() {
        if (!host.Show()) std::abort();
        puzzle->installEventFilter(&paints);
        for (int r = 1; r <= 9; ++r)
            for (int c = 1; c <= 9; ++c)
                puzzle->Cell(r, c)->installEventFilter(&paints);
    }
};

using Clock = std::chrono::steady_clock;

void Report(benchmark::State& state, std::vector<double>& ms, long paints) {
    std::sort(ms.begin(), ms.end());
    state.counters["median_ms"] = ms[ms.size() / 2];
    state.counters["max_ms"] = ms.back();
    state.counters["paints"] = benchmark::Counter(double(paints) / double(ms.size()));
}

// NewGame: clearing and re-rendering the cells, the engine, the givens and
// every immediate repaint, up to the board painted; Time and median_ms/max_ms
// count that alone. Then, untimed, the event loop's next turn, which makes
// the announcements to assistive technology if one listens: its median is
// after_ms.
void NewGameLoop(benchmark::State& state, Board& board) {
    const auto draws = static_cast<std::int32_t>(state.range(0));
    board.puzzle->NewGame(draws);
    QCoreApplication::processEvents();
    board.paints.count = 0;
    std::vector<double> ms, after;
    for (auto _ : state) {
        const auto start = Clock::now();
        board.puzzle->NewGame(draws);
        const auto painted = Clock::now();
        ms.push_back(std::chrono::duration<double, std::milli>(painted - start).count());
        state.PauseTiming();
        QCoreApplication::processEvents();
        after.push_back(std::chrono::duration<double, std::milli>(Clock::now() - painted).count());
        state.ResumeTiming();
    }
    Report(state, ms, board.paints.count);
    std::sort(after.begin(), after.end());
    state.counters["after_ms"] = after[after.size() / 2];
}

void BM_NewGame(benchmark::State& state) {
    Board board;
    NewGameLoop(state, board);
}
BENCHMARK(BM_NewGame)->Arg(80)->Arg(60)->Arg(40)->Unit(benchmark::kMillisecond);

// What a screen reader does with each announcement: reads the cell it is about.
long gAnnounced = 0;
void ReadLikeAScreenReader(QAccessibleEvent* event) {
    ++gAnnounced;
    if (QAccessibleInterface* iface = event->accessibleInterface()) {
        benchmark::DoNotOptimize(iface->text(QAccessible::Name));
        benchmark::DoNotOptimize(iface->text(QAccessible::Value));
        benchmark::DoNotOptimize(iface->text(QAccessible::Description));
        benchmark::DoNotOptimize(iface->state());
    }
}

// NewGame with every change announced and read back, as with a screen reader
// attached, short of the bus (bench/board-a11y.sh measures that on X11).
void BM_NewGameAnnounced(benchmark::State& state) {
    SetAnnouncementSink(ReadLikeAScreenReader);
    {
        Board board;
        gAnnounced = 0;
        NewGameLoop(state, board);
        state.counters["events"] =
            benchmark::Counter(double(gAnnounced) / double(state.iterations()));
    }
    SetAnnouncementSink(nullptr);
}
BENCHMARK(BM_NewGameAnnounced)->Arg(80)->Arg(40)->Unit(benchmark::kMillisecond);

// A left press on another empty cell: the old row, column and box lose their
// highlight, the new ones get it. The two cells share no row, column or box.
void BM_SelectionMove(benchmark::State& state) {
    Board board;
    std::vector<TSudokuCell*> targets;
    for (;;) {
        board.puzzle->NewGame(40);
        TSudokuCell* a = board.puzzle->Cell(2, 2);
        TSudokuCell* b = board.puzzle->Cell(8, 8);
        if (!a->FixedNum() && !b->FixedNum()) {
            targets = {a, b};
            break;
        }
    }
    const QPoint below(29, 42);
    board.paints.count = 0;
    std::vector<double> ms;
    std::size_t next = 0;
    for (auto _ : state) {
        TSudokuCell* cell = targets[next++ % 2];
        const auto start = Clock::now();
        QTest::mousePress(cell, Qt::LeftButton, {}, below);
        ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        QTest::mouseRelease(cell, Qt::LeftButton, {}, below);
    }
    Report(state, ms, board.paints.count);
}
BENCHMARK(BM_SelectionMove)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    // Offscreen unless told otherwise (bench/board-a11y.sh runs it on X11).
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
        std::string dir = "/tmp/board-bench-XXXXXX";
        if (mkdtemp(dir.data())) qputenv("XDG_RUNTIME_DIR", dir.c_str());
    }
    QApplication app(argc, argv);
    // As the game's window does before it makes its board.
    InstallSudokuAccessibility();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
