// SPDX-License-Identifier: GPL-3.0-or-later

// Shared helpers for the board view tests: reading cell images, counting
// paint events, pressing cells, scripting the givens; the shown board itself
// comes from board_host.h.
#pragma once

#include "SudokuVCL.h"
#include "board_host.h"

#include <QEvent>
#include <QObject>
#include <QPoint>
#include <QWidget>
#include <QtTest/QTest>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

inline std::string Hex(TColor c) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "$%06X", unsigned(c));
    return buf;
}

// True when p lies on the straight line from a to b in colour space (within
// rounding): what smoothing a glyph edge of colour b over a gives.
inline bool IsBlend(TColor p, TColor a, TColor b) {
    const int pc[3] = {RedOf(p), GreenOf(p), BlueOf(p)};
    const int ac[3] = {RedOf(a), GreenOf(a), BlueOf(a)};
    const int bc[3] = {RedOf(b), GreenOf(b), BlueOf(b)};
    int widest = 0;
    for (int i = 1; i < 3; ++i)
        if (std::abs(bc[i] - ac[i]) > std::abs(bc[widest] - ac[widest])) widest = i;
    if (bc[widest] == ac[widest]) return p == a;
    const double t = double(pc[widest] - ac[widest]) / double(bc[widest] - ac[widest]);
    if (t < -0.01 || t > 1.01) return false;
    for (int i = 0; i < 3; ++i)
        if (std::abs(pc[i] - (ac[i] + t * (bc[i] - ac[i]))) > 2.0) return false;
    return true;
}

// What a cell's image should show.
struct CellLook {
    TColor bg = clWhite;
    std::int32_t digit = 0; // 1..9: a large digit in digitColor
    TColor digitColor = clBlue;
    bool boxes = true;     // the ten mark boxes (only when digit is 0)
    std::set<int> marks{}; // marks drawn as set
};

// Checks every pixel of the cell's image (at ratio 1) against the look, with
// the frame and mark colours taken from the cell's own properties.
inline ::testing::AssertionResult CellImageIs(const TSudokuCell& cell, const CellLook& look) {
    const TBitmap& bmp = cell.Bitmap();
    if (bmp.Image().width() != 58 || bmp.Image().height() != 58)
        return ::testing::AssertionFailure()
               << "image is " << bmp.Image().width() << "x" << bmp.Image().height();
    auto fail = [](int x, int y, TColor got, const std::string& want) {
        return ::testing::AssertionFailure()
               << "pixel (" << x << ", " << y << ") is " << Hex(got) << ", expected " << want;
    };
    int exact = 0;
    int inkLeft = 58, inkRight = -1, inkTop = 58, inkBottom = -1;
    int markInk[10] = {};
    for (int y = 0; y < 58; ++y) {
        for (int x = 0; x < 58; ++x) {
            const TColor p = bmp.Pixel(x, y);
            if (x == 0 || y == 0 || x == 57 || y == 57) {
                if (p != cell.FgColor()) return fail(x, y, p, "frame " + Hex(cell.FgColor()));
                continue;
            }
            if (look.digit != 0) {
                if (p == look.bg) continue;
                if (!IsBlend(p, look.bg, look.digitColor))
                    return fail(x, y, p,
                                "a blend of " + Hex(look.bg) + " and " + Hex(look.digitColor));
                exact += p == look.digitColor;
                inkLeft = std::min(inkLeft, x);
                inkRight = std::max(inkRight, x);
                inkTop = std::min(inkTop, y);
                inkBottom = std::max(inkBottom, y);
                continue;
            }
            int box = -1;
            if (look.boxes)
                for (int k = 0; k <= 9; ++k)
                    if (PtInRect(cell.MarkRect(k), TPoint{x, y})) box = k;
            if (box < 0) {
                if (p != look.bg) return fail(x, y, p, "background " + Hex(look.bg));
                continue;
            }
            const TRect& r = cell.MarkRect(box);
            const bool outline = x == r.Left || x == r.Right - 1 || y == r.Top || y == r.Bottom - 1;
            if (outline) {
                if (p != cell.MarkFgColor())
                    return fail(x, y, p, "box frame " + Hex(cell.MarkFgColor()));
                continue;
            }
            const TColor ink = look.marks.count(box) ? cell.MarkNumColor() : cell.MarkFgColor();
            if (p == cell.MarkBgColor()) continue;
            if (box == 0 || p != ink) return fail(x, y, p, "box fill or mark digit " + Hex(ink));
            ++markInk[box];
        }
    }
    if (look.digit != 0) {
        if (exact == 0)
            return ::testing::AssertionFailure() << "no pixel in " << Hex(look.digitColor);
        // Centred: the ink's middle within two pixels of the image's middle.
        const double cx = (inkLeft + inkRight) / 2.0, cy = (inkTop + inkBottom) / 2.0;
        if (std::abs(cx - 28.5) > 2 || std::abs(cy - 28.5) > 2)
            return ::testing::AssertionFailure() << "digit centred at " << cx << ", " << cy;
    }
    if (look.digit == 0 && look.boxes)
        for (int k = 1; k <= 9; ++k)
            if (markInk[k] == 0)
                return ::testing::AssertionFailure() << "box " << k << " shows no digit";
    return ::testing::AssertionSuccess();
}

// Counts paint events per widget, delivered synchronously or not.
class PaintCounter : public QObject {
  public:
    void Watch(QWidget* widget) { widget->installEventFilter(this); }
    int Total() const { return FTotal; }
    int Of(QObject* widget) const {
        auto it = FPer.find(widget);
        return it == FPer.end() ? 0 : it->second;
    }
    void Reset() {
        FTotal = 0;
        FPer.clear();
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            ++FTotal;
            ++FPer[watched];
        }
        return false;
    }

  private:
    int FTotal = 0;
    std::map<QObject*, int> FPer;
};

// A point of a cell below its mark boxes.
inline const QPoint kBelowMarks(29, 42);

// A generator for a board whose givens are known beforehand. A new game
// re-seeds twice: before the seeding, whose draws then come from a fixed
// stream, and before the givens, whose draws then name the listed cells
// (row, column) in turn and the last one again once the list is used up.
// Pass it to TSudokuPuzzle::SetRandom; GivensNext sets the next game's list.
class TScriptedGivens : public engine::TRandom {
  public:
    explicit TScriptedGivens(std::vector<std::pair<int, int>> cells) : FCells(std::move(cells)) {}
    void GivensNext(std::vector<std::pair<int, int>> cells) { FCells = std::move(cells); }
    void Randomize() override {
        FGivens = !FGivens;
        FDraw = 0;
    }
    std::int32_t Random(std::int32_t n) override {
        if (!FGivens || FCells.empty())
            return std::uniform_int_distribution<std::int32_t>(0, n - 1)(FStream);
        const std::size_t k = std::min<std::size_t>(FDraw / 2, FCells.size() - 1);
        const int value = FDraw % 2 == 0 ? FCells[k].first : FCells[k].second;
        ++FDraw;
        return value - 1;
    }

  private:
    std::vector<std::pair<int, int>> FCells;
    std::mt19937_64 FStream{20261215};
    bool FGivens = true; // the first re-seed starts the seeding
    std::size_t FDraw = 0;
};

// Gives the board a scripted generator and returns it (owned by the board).
inline TScriptedGivens& ScriptGivens(TSudokuPuzzle& board, std::vector<std::pair<int, int>> cells) {
    auto random = std::make_unique<TScriptedGivens>(std::move(cells));
    TScriptedGivens& ref = *random;
    board.SetRandom(std::move(random));
    return ref;
}
