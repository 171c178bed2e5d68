// SPDX-License-Identifier: GPL-3.0-or-later
// Mark boxes pressed through a real X server: the game's window on Xvfb, its
// picture read back from the server, and a press sent by the XTEST extension
// at every device pixel of every cell's strip of boxes. Each press must act on
// what the server shows at that pixel: a box toggles its own mark (the blank
// box clears them), any other pixel of a cell reaches that cell's owner and
// toggles nothing, the board's own surface does nothing.
//
//   x-hits-tests [--xft-dpi N]   (QT_SCALE_FACTOR scales the screen too)
//
// With --xft-dpi the X resources say Xft.dpi: N before the game connects, as
// a desktop's settings would; Qt then scales by N / 96.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QScreen>
#include <QWindow>
#include <QtTest/QTest>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "Unit1.h"
#include "platform/application.h"

namespace {

Display* gDisplay = nullptr;

// Colours of our own, so that the picture alone tells which cell shows a
// pixel and whether it is part of a box.
TColor CellBg(int c) {
    return RGBColor(250, std::uint8_t(160 + c), 250);
}
TColor CellFrame(int c) {
    return RGBColor(90, std::uint8_t(c), 90);
}
TColor BoxFill(int c) {
    return RGBColor(std::uint8_t(c), 250, 250);
}
constexpr TColor kBoard = clGray;

struct Expect {
    int cell = -1; // 0..80, or -1 for the board's surface
    int box = -1;  // 0..9 when the pixel is drawn as part of a box
};

// What the program's state says after one press.
struct State {
    std::array<std::array<bool, 10>, 81> marks{};
    std::array<int, 81> fired{};
};

class ReleaseWatch : public QObject {
  public:
    std::function<void()> onRelease;

  protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::MouseButtonRelease && onRelease) onRelease();
        return false;
    }
};

TEST(RealX, EveryBoxAndGapPixelOfEveryCellHitsWhatIsShown) {
    TForm1 form;
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    TSudokuPuzzle* board = form.Puzzle();
    State state;
    for (int c = 0; c < 81; ++c) {
        TSudokuCell* cell = board->Cell(c / 9 + 1, c % 9 + 1);
        cell->SetMarkBgColor(BoxFill(c));
        cell->SetFgColor(CellFrame(c));
        cell->SetBgColorA(CellBg(c)); // last: once seen on the server, all are there
        cell->SetOnMouseDown(
            [&state, c](TObject*, TMouseButton, TShiftState, int, int) { ++state.fired[c]; });
    }
    const double ratio = form.devicePixelRatioF();
    std::printf("scale %.6f\n", ratio);

    // The window as the server shows it, in device pixels.
    Window child;
    int rootX = 0, rootY = 0;
    XTranslateCoordinates(gDisplay, Window(form.winId()), DefaultRootWindow(gDisplay), 0, 0, &rootX,
                          &rootY, &child);
    auto grab = [&] {
        return form.screen()
            ->grabWindow(form.winId())
            .toImage()
            .convertToFormat(QImage::Format_RGB32);
    };
    // Below the boxes of the last cell, its new background once everything is drawn.
    const QPoint lastBg(DeviceStart(4 + 476 + 29, ratio), DeviceStart(4 + 476 + 45, ratio));
    QImage shot = grab();
    for (int tries = 0;
         tries < 100 && !shot.isNull() && QColorToColor(shot.pixelColor(lastBg)) != CellBg(80);
         ++tries) {
        QTest::qWait(100);
        shot = grab();
    }
    ASSERT_FALSE(shot.isNull());
    ASSERT_EQ(QColorToColor(shot.pixelColor(lastBg)), CellBg(80)) << "the picture on the server";
    const int w = shot.width(), h = shot.height();
    auto colour = [&](int x, int y) {
        const QRgb p = shot.pixel(x, y);
        return RGBColor(std::uint8_t(qRed(p)), std::uint8_t(qGreen(p)), std::uint8_t(qBlue(p)));
    };
    std::map<TColor, int> bgOf, frameOf, fillOf;
    for (int c = 0; c < 81; ++c) {
        bgOf[CellBg(c)] = c;
        frameOf[CellFrame(c)] = c;
        fillOf[BoxFill(c)] = c;
    }

    // Boxes: connected areas of pixels that are neither a cell's background or
    // frame nor the board's surface, each holding one cell's box fill,
    // numbered within their cell from their top-left corners.
    const int board0x = DeviceStart(4, ratio), board1x = DeviceStart(4 + 538, ratio);
    const int board0y = DeviceStart(4, ratio), board1y = DeviceStart(4 + 538, ratio);
    auto inBox = [&](int x, int y) {
        if (x < board0x || y < board0y || x >= board1x || y >= board1y) return false;
        const TColor p = colour(x, y);
        return p != kBoard && !bgOf.count(p) && !frameOf.count(p);
    };
    std::vector<int> area(std::size_t(w) * h, -1);
    struct Area {
        int top, left, cell = -1;
    };
    std::vector<Area> areas;
    for (int y = board0y; y < board1y; ++y)
        for (int x = board0x; x < board1x; ++x) {
            if (!inBox(x, y) || area[y * w + x] >= 0) continue;
            const int id = int(areas.size());
            areas.push_back({y, x});
            std::vector<std::pair<int, int>> todo{{x, y}};
            area[y * w + x] = id;
            while (!todo.empty()) {
                auto [cx, cy] = todo.back();
                todo.pop_back();
                if (auto it = fillOf.find(colour(cx, cy)); it != fillOf.end())
                    areas[id].cell = it->second;
                for (auto [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
                    const int nx = cx + dx, ny = cy + dy;
                    if (!inBox(nx, ny) || area[ny * w + nx] >= 0) continue;
                    area[ny * w + nx] = id;
                    todo.push_back({nx, ny});
                }
            }
        }
    std::vector<int> boxOfArea(areas.size(), -1);
    for (int c = 0; c < 81; ++c) {
        std::vector<int> mine;
        for (int i = 0; i < int(areas.size()); ++i)
            if (areas[i].cell == c) mine.push_back(i);
        ASSERT_EQ(mine.size(), 10u) << "boxes shown in cell " << c;
        std::sort(mine.begin(), mine.end(), [&](int a, int b) {
            return std::pair(areas[a].top, areas[a].left) < std::pair(areas[b].top, areas[b].left);
        });
        for (int k = 0; k < 10; ++k)
            boxOfArea[mine[k]] = k;
    }
    for (std::size_t i = 0; i < areas.size(); ++i)
        if (boxOfArea[i] < 0) {
            const TColor p = colour(areas[i].left, areas[i].top);
            ADD_FAILURE() << "an area drawn at device pixel (" << areas[i].left << ", "
                          << areas[i].top << ") in colour " << std::hex << p
                          << " belongs to no cell's boxes";
        }
    ASSERT_EQ(std::count(boxOfArea.begin(), boxOfArea.end(), -1), 0);

    auto expectAt = [&](int x, int y) {
        Expect e;
        if (const int a = area[y * w + x]; a >= 0) {
            e.cell = areas[a].cell;
            e.box = boxOfArea[a];
        } else if (auto it = bgOf.find(colour(x, y)); it != bgOf.end()) {
            e.cell = it->second;
        } else if (auto jt = frameOf.find(colour(x, y)); jt != frameOf.end()) {
            e.cell = jt->second;
        }
        return e;
    };
    // A pixel well inside box 9 of each cell, to give the blank box a mark to clear.
    std::vector<QPoint> box9(81);
    for (int i = 0; i < int(areas.size()); ++i)
        if (boxOfArea[i] == 9) {
            const int c = areas[i].cell;
            box9[c] = QPoint(areas[i].left + int(3 * ratio), areas[i].top + int(6 * ratio));
        }

    // The pixels pressed: the strip of boxes of every cell down to logical
    // row 27, as wide as the cell shows on the device.
    struct Press {
        QPoint at;
        Expect expect;
        bool counted;
    };
    std::vector<Press> presses;
    std::array<bool, 81> mark9{};
    for (int c = 0; c < 81; ++c) {
        const int k = c % 9, r = c / 9;
        const int ox = 4 + 4 + 58 * k + 4 * (k / 3), oy = 4 + 4 + 58 * r + 4 * (r / 3);
        for (int y = DeviceStart(oy, ratio); y < DeviceStart(oy + 27, ratio); ++y)
            for (int x = DeviceStart(ox, ratio); x < DeviceStart(ox + 58, ratio); ++x) {
                const Expect e = expectAt(x, y);
                if (e.box == 0 && e.cell >= 0 && !mark9[e.cell]) {
                    presses.push_back({box9[e.cell], Expect{e.cell, 9}, false});
                    mark9[e.cell] = true;
                }
                if (e.box == 0) mark9[e.cell] = false;
                if (e.box == 9) mark9[e.cell] = !mark9[e.cell];
                presses.push_back({QPoint(x, y), e, true});
            }
    }

    auto snapshot = [&] {
        for (int c = 0; c < 81; ++c)
            for (int k = 1; k <= 9; ++k)
                state.marks[c][k] = board->Cell(c / 9 + 1, c % 9 + 1)->Mark(k);
    };
    std::vector<State> after;
    after.reserve(presses.size());
    ReleaseWatch watch;
    watch.onRelease = [&] {
        // The press before this release has been handled; the release itself changes nothing.
        snapshot();
        after.push_back(state);
    };
    form.windowHandle()->installEventFilter(&watch);

    QElapsedTimer timer;
    timer.start();
    const std::size_t batch = 400;
    for (std::size_t from = 0; from < presses.size(); from += batch) {
        const std::size_t to = std::min(presses.size(), from + batch);
        for (std::size_t i = from; i < to; ++i) {
            XTestFakeMotionEvent(gDisplay, -1, rootX + presses[i].at.x(), rootY + presses[i].at.y(),
                                 CurrentTime);
            XTestFakeButtonEvent(gDisplay, 1, True, CurrentTime);
            XTestFakeButtonEvent(gDisplay, 1, False, CurrentTime);
        }
        XFlush(gDisplay);
        QElapsedTimer wait;
        wait.start();
        while (after.size() < to && wait.elapsed() < 30000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        ASSERT_EQ(after.size(), to) << "releases that reached the window";
    }
    form.windowHandle()->removeEventFilter(&watch);

    State before{}; // no marks, nothing fired
    int counted = 0, wrong = 0;
    std::map<int, int> wrongPerCell;
    for (std::size_t i = 0; i < presses.size(); ++i) {
        const State& now = after[i];
        const Expect& e = presses[i].expect;
        bool ok = true;
        for (int c = 0; c < 81 && ok; ++c) {
            std::array<bool, 10> want = before.marks[c];
            if (c == e.cell && e.box == 0) want.fill(false);
            if (c == e.cell && e.box > 0) want[e.box] = !want[e.box];
            const int fired = now.fired[c] - before.fired[c];
            ok = now.marks[c] == want && fired == (c == e.cell && e.box < 0 ? 1 : 0);
        }
        if (presses[i].counted) {
            ++counted;
            if (!ok) {
                ++wrongPerCell[e.cell];
                if (++wrong <= 10)
                    ADD_FAILURE() << "device pixel (" << presses[i].at.x() << ", "
                                  << presses[i].at.y() << ") shows "
                                  << (e.cell < 0
                                          ? std::string("the board")
                                          : "cell " + std::to_string(e.cell) +
                                                (e.box < 0 ? std::string(" outside its boxes")
                                                           : ", box " + std::to_string(e.box)))
                                  << " but the press did not act so";
            }
        }
        before = now;
    }
    std::printf("%d of %d presses wrong, in %zu cells (%lld ms)\n", wrong, counted,
                wrongPerCell.size(), static_cast<long long>(timer.elapsed()));
    EXPECT_EQ(wrong, 0);
}

} // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    const char* dpi = nullptr;
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--xft-dpi") == 0) dpi = argv[i + 1];
    gDisplay = XOpenDisplay(nullptr);
    if (!gDisplay) {
        std::fprintf(stderr, "no X display\n");
        return 1;
    }
    int event = 0, error = 0, major = 0, minor = 0;
    if (!XTestQueryExtension(gDisplay, &event, &error, &major, &minor)) {
        std::fprintf(stderr, "the X server has no XTEST\n");
        return 1;
    }
    if (dpi) {
        const std::string resources = std::string("Xft.dpi:\t") + dpi + "\n";
        XChangeProperty(gDisplay, DefaultRootWindow(gDisplay),
                        XInternAtom(gDisplay, "RESOURCE_MANAGER", False), XA_STRING, 8,
                        PropModeReplace, reinterpret_cast<const unsigned char*>(resources.data()),
                        int(resources.size()));
        XSync(gDisplay, False);
    }
    qputenv("QT_QPA_PLATFORM", "xcb");
    TApplication app(argc, argv);
    QApplication::setFont(TForm1::WindowFont());
    const int status = RUN_ALL_TESTS();
    XCloseDisplay(gDisplay);
    return status;
}
