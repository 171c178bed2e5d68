// SPDX-License-Identifier: GPL-3.0-or-later

// The board view: TSudokuCell shows one cell and keeps its pencil marks;
// TSudokuPuzzle holds a whole game, draws it from the puzzle engine and shows
// it through 81 cells. The unit keeps its inherited name (see
// docs/GLOSSARY.md); it knows nothing of screen readers, which follow the
// cells through TSudokuCell::SetAboutToChangeHook.
#pragma once

#include "engine.h"
#include "platform/controls.h"
#include "platform/graphics.h"
#include "platform/types.h"

#include <array>
#include <compare>
#include <cstdint>
#include <map>
#include <memory>

class TSudokuPuzzle;

// Everything a cell's image shows, and the drawing's only input: the board
// keeps the images it has drawn by it, so what an image is kept by and what
// drew it cannot disagree. A cell's state maps onto it with every part that
// does not show left at zero, so that states which look alike share an image.
struct TCellLook {
    qreal ratio = 1;         // device pixels per logical pixel
    TColor background = 0;   // BgColorA, BgColorB when highlighted, BgColorC when selected
    TColor frame = 0;        // FgColor
    std::int32_t digit = 0;  // 1..9 drawn large, 0 for none
    TColor digitColor = 0;   // NumValueColorA, NumValueColorB for a given
    bool boxes = false;      // the ten mark boxes: no digit and not a given
    std::uint16_t marks = 0; // bit k: mark k set (with the boxes)
    TColor markBackground = 0;
    TColor markFrame = 0; // the boxes' frames and the digits of marks not set
    TColor markDigit = 0; // the digits of marks set
    friend auto operator<=>(const TCellLook&, const TCellLook&) = default;
};

// sm: the board's modes. smSolve is never entered; the game's design declares it, so it stays.
enum TSudokuMode : std::uint8_t { smNone, smPlay, smSolve };

// T marks a type; the names below are the design's (see docs/GLOSSARY.md).
// One cell, 58x58 pixels. Every state change redraws its off-screen image and
// repaints the cell at once; painting only copies the image. While its board
// gathers the changes of one operation into a single paint, a change only
// marks the image out of date: it is redrawn once, when it is painted or read.
class TSudokuCell : public TGraphicControl {
  public:
    static constexpr std::int32_t CellSize = 58;
    // The mark boxes, two rows of five along the top: box k (0 = clear-all,
    // 1..9 = marks) in the cell's coordinates.
    static constexpr std::array<TRect, 10> MarkRects = [] {
        std::array<TRect, 10> rects{};
        for (std::int32_t i = 0; i <= 1; ++i)
            for (std::int32_t j = 0; j <= 4; ++j)
                rects[5 * i + j] = TRect{2 + 11 * j, 2 + 12 * i, 12 + 11 * j, 13 + 12 * i};
        return rects;
    }();

    explicit TSudokuCell(TComponent* AOwner);
    ~TSudokuCell() override;

    // Called with a cell just before its digit, given flag, marks or
    // selection change, on every cell of the program; nullptr for none. What
    // watches the cells from outside (the accessibility layer) notes here
    // what they looked like before. Returns the hook it replaces.
    using TAboutToChangeHook = void (*)(TSudokuCell* cell);
    static TAboutToChangeHook SetAboutToChangeHook(TAboutToChangeHook hook);

    std::int32_t NumValue() const { return FNumValue; }
    // Anything outside 1..9 is stored as 0 (an empty cell).
    void SetNumValue(std::int32_t value);
    bool Selected() const { return FSelected; }
    void SetSelected(bool value);
    // In the selected cell's row, column or box ("Hilight" is the design's spelling).
    bool Hilight() const { return FHilight; }
    // A selected cell stores the flag without redrawing: its look does not depend on it.
    void SetHilight(bool value);
    // A given: the digit is part of the puzzle and cannot be changed.
    bool FixedNum() const { return FFixedNum; }
    void SetFixedNum(bool value);

    // Backgrounds: A plain, B highlighted, C selected.
    TColor BgColorA() const { return FBgColorA; }
    void SetBgColorA(TColor value) { SetColor(FBgColorA, value); }
    TColor BgColorB() const { return FBgColorB; }
    void SetBgColorB(TColor value) { SetColor(FBgColorB, value); }
    TColor BgColorC() const { return FBgColorC; }
    void SetBgColorC(TColor value) { SetColor(FBgColorC, value); }
    TColor FgColor() const { return FFgColor; }
    void SetFgColor(TColor value) { SetColor(FFgColor, value); }
    TColor MarkBgColor() const { return FMarkBgColor; }
    void SetMarkBgColor(TColor value) { SetColor(FMarkBgColor, value); }
    TColor MarkFgColor() const { return FMarkFgColor; }
    void SetMarkFgColor(TColor value) { SetColor(FMarkFgColor, value); }
    TColor MarkNumColor() const { return FMarkNumColor; }
    void SetMarkNumColor(TColor value) { SetColor(FMarkNumColor, value); }
    TColor NumValueColorA() const { return FNumValueColorA; }
    void SetNumValueColorA(TColor value) { SetColor(FNumValueColorA, value); }
    TColor NumValueColorB() const { return FNumValueColorB; }
    void SetNumValueColorB(TColor value) { SetColor(FNumValueColorB, value); }

    // Pencil mark k (1..9); false for any other k.
    bool Mark(std::int32_t k) const { return k >= 1 && k <= 9 && FMarks[k]; }
    // Box k of MarkRects.
    const TRect& MarkRect(std::int32_t k) const { return MarkRects.at(k); }
    // What the cell's image shows in its present state.
    TCellLook Look() const;
    // The face of the large digit (drawn in NumValueColorA or B): the
    // drawing and whatever measures the digit as drawn take it from here.
    static TFont DigitFont();

    // Clears all marks without redrawing; callers follow with Render and a repaint.
    void ClearMarks();
    // A left press below the mark boxes, as the mouse gives it: what a screen
    // reader's press action on the cell does.
    void Press();
    // Redraws the off-screen image from the state; does not repaint.
    void Render();
    // The image as the state draws it (an out-of-date one is redrawn first).
    const TBitmap& Bitmap() const;

  protected:
    void Paint() override;
    void Resize() override;
    void MouseDown(TMouseButton Button, TShiftState Shift, std::int32_t X, std::int32_t Y) override;
    void MouseMove(TShiftState Shift, std::int32_t X, std::int32_t Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, std::int32_t X, std::int32_t Y) override;
    void DevicePixelRatioChanged() override;

  private:
    friend class TSudokuPuzzle;

    void AboutToChange();
    void SetColor(TColor& field, TColor value);
    // Renders and repaints now, or, while the board gathers, marks the image
    // out of date and leaves the repaint to the board.
    void Changed();

    // F: the field behind a property (FNumValue behind NumValue).
    TSudokuPuzzle* FBoard = nullptr; // set by the board that made the cell
    bool FStale = false;             // the image lags the state until rendered
    bool FQueued = false;            // changed while the board gathers, not yet queued
    std::unique_ptr<TBitmap> FBitmap;
    std::array<bool, 10> FMarks{};
    std::int32_t FNumValue = 0;
    bool FSelected = false;
    bool FHilight = false;
    bool FFixedNum = false;
    TColor FBgColorA = clWhite;
    TColor FBgColorB = 0xFFF6F6;
    TColor FBgColorC = 0xEFEFFF;
    TColor FFgColor = clGray;
    TColor FMarkBgColor = clWhite;
    TColor FMarkFgColor = 0xD0D0D0;
    TColor FMarkNumColor = clNavy;
    TColor FNumValueColorA = clBlue;
    TColor FNumValueColorB = clRed;
};

// The board, 538x538: 81 cells in 3x3 boxes with 4-pixel strips between the
// boxes and along the edges. Holds the solution, the mode and the selection.
class TSudokuPuzzle : public TCustomControl {
  public:
    static constexpr std::int32_t BoardSize = 538;

    explicit TSudokuPuzzle(TComponent* AOwner);
    ~TSudokuPuzzle() override;

    // Starts a new game with the given number of random draws for the givens;
    // no cell is selected until one is pressed.
    void NewGame(std::int32_t draws);
    // During a game, shows the solution in every cell; the game then ends.
    void GiveUp();
    // True when every cell shows a digit and no row, column or box shows one twice.
    bool CheckBoard();
    // Puts 0..9 into the selected cell (0 empties it) during a game.
    void EnterNumber(std::int32_t digit);

    TColor BgColor() const { return FBgColor; }
    void SetBgColor(TColor value);
    TColor FgColor() const { return FFgColor; }
    void SetFgColor(TColor value);
    TSudokuMode Mode() const { return FMode; }

    // The cell at (row, col), each 1..9; nullptr outside.
    TSudokuCell* Cell(std::int32_t row, std::int32_t col) const;
    // Cell index 1..81 of the selected cell, 0 for none.
    std::int32_t SelectedIndex() const { return FSelectedIndex; }
    const engine::TGrid& Solution() const { return FSolution; }
    // The generator the seeding and the givens draw from. The board starts
    // with the clock-seeded one the game plays with; tests hand in a fixed or
    // scripted one to get the puzzle they mean. A null pointer changes nothing.
    void SetRandom(std::unique_ptr<engine::TRandom> random);

    // Left (and top) of the k-th cell column (row), k = 1..9.
    static constexpr std::int32_t CellOffset(std::int32_t k) {
        return 4 + 58 * (k - 1) + 4 * ((k - 1) / 3);
    }

  protected:
    void Paint() override;
    void Resize() override;

  private:
    friend class TSudokuCell;

    // Gathers the cells' repaints of one operation into a single paint, made
    // when the outermost gathering ends: each changed cell renders once and
    // the window system gets one update instead of one per change.
    class TGather {
      public:
        explicit TGather(TSudokuPuzzle* board);
        ~TGather();
        TGather(const TGather&) = delete;
        TGather& operator=(const TGather&) = delete;

      private:
        TSudokuPuzzle* FBoard;
    };

    void CellMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, std::int32_t X,
                       std::int32_t Y);
    void ShowSelection(bool on);
    void HighlightBox(bool on);
    void ClearBoard();

    std::array<std::array<TSudokuCell*, 9>, 9> FCells{};
    engine::TGrid FSolution{};
    TSudokuMode FMode = smNone;
    TColor FBgColor = clWhite;
    TColor FFgColor = clGray;
    std::int32_t FSelectedIndex = 0;
    std::int32_t FGathering = 0;
    // Cell images by the look that drew them: most cells of a board look
    // like many others, and copying an image is far quicker than drawing it.
    std::map<TCellLook, QImage> FLooks;
    std::unique_ptr<engine::TRandom> FRandom = std::make_unique<engine::TClockRandom>();
};
