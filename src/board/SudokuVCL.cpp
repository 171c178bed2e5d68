// SPDX-License-Identifier: GPL-3.0-or-later

#include "SudokuVCL.h"

#include <QGuiApplication>
#include <QString>
#include <utility>

namespace {

bool IsDigit(std::int32_t value) {
    return value >= 1 && value <= 9;
}

TSudokuCell::TAboutToChangeHook gAboutToChange = nullptr;

bool UsesSystemColor(const TCellLook& look) {
    for (TColor colour : {look.background, look.frame, look.digitColor, look.markBackground,
                          look.markFrame, look.markDigit})
        if (IsSystemColor(colour)) return true;
    return false;
}

// Draws a cell's image from its look, and from nothing else.
void Draw(const TCellLook& look, TBitmap& bitmap) {
    bitmap.SetDevicePixelRatio(look.ratio);
    TCanvas& canvas = bitmap.Canvas();
    TCanvasDrawScope scope(canvas);

    canvas.Brush.Style = bsSolid;
    canvas.Brush.Color = look.background;
    canvas.Pen.Color = look.frame;
    canvas.Pen.Width = 1;
    canvas.Rectangle(0, 0, TSudokuCell::CellSize, TSudokuCell::CellSize);

    if (look.digit != 0) {
        canvas.Brush.Style = bsClear;
        canvas.Font = TSudokuCell::DigitFont();
        canvas.Font.Color = look.digitColor;
        canvas.DrawText(QString::number(look.digit),
                        TRect{0, 0, TSudokuCell::CellSize, TSudokuCell::CellSize});
    } else if (look.boxes) {
        canvas.Font.Name = QStringLiteral("Arial");
        canvas.Font.Size = 6;
        canvas.Font.Style = {};
        // Smoothed 8-pixel digits never reach their colour: a set mark would
        // not show MarkNumColor anywhere. Drawn sharp, each stroke is exact.
        canvas.Font.Antialiased = false;
        for (std::int32_t k = 0; k <= 9; ++k) {
            canvas.Pen.Color = look.markFrame;
            canvas.Brush.Color = look.markBackground;
            canvas.Brush.Style = bsSolid;
            const TRect box = TSudokuCell::MarkRects[k];
            canvas.Rectangle(box);
            if (k >= 1) {
                canvas.Font.Color = (look.marks >> k & 1U) != 0 ? look.markDigit : look.markFrame;
                canvas.DrawText(QString::number(k),
                                TRect{box.Left + 1, box.Top + 1, box.Right - 1, box.Bottom - 1});
            }
        }
    }
}

} // namespace

// ---- TSudokuCell ------------------------------------------------------------

TSudokuCell::TSudokuCell(TComponent* AOwner)
    : TGraphicControl(AOwner), FBitmap(std::make_unique<TBitmap>()) {
    // Drawn at the screen's pixel ratio so the cell stays sharp when scaled.
    if (qGuiApp) FBitmap->SetDevicePixelRatio(qGuiApp->devicePixelRatio());
    FBitmap->SetSize(CellSize, CellSize);
    FBitmap->SetPixelFormat(pf24bit);
    SetOpaque(true);
    SetWidth(CellSize);
    SetHeight(CellSize);
    // No parent yet: render only; the first paint shows the image.
    Render();
}

TSudokuCell::~TSudokuCell() = default;

TSudokuCell::TAboutToChangeHook TSudokuCell::SetAboutToChangeHook(TAboutToChangeHook hook) {
    return std::exchange(gAboutToChange, hook);
}

void TSudokuCell::AboutToChange() {
    if (gAboutToChange) gAboutToChange(this);
}

void TSudokuCell::Changed() {
    if (FBoard && FBoard->FGathering > 0) {
        FStale = true;
        FQueued = true;
        return;
    }
    Render();
    Repaint();
}

void TSudokuCell::SetNumValue(std::int32_t value) {
    if (value == FNumValue) return;
    AboutToChange();
    FNumValue = IsDigit(value) ? value : 0;
    Changed();
}

void TSudokuCell::SetSelected(bool value) {
    if (value == FSelected) return;
    AboutToChange();
    FSelected = value;
    Changed();
}

void TSudokuCell::SetHilight(bool value) {
    if (value == FHilight) return;
    FHilight = value;
    if (!FSelected) Changed();
}

void TSudokuCell::SetFixedNum(bool value) {
    if (value == FFixedNum) return;
    AboutToChange();
    FFixedNum = value;
    Changed();
}

void TSudokuCell::SetColor(TColor& field, TColor value) {
    if (value == field) return;
    field = value;
    Changed();
}

void TSudokuCell::ClearMarks() {
    AboutToChange();
    FMarks.fill(false);
}

TFont TSudokuCell::DigitFont() {
    TFont font;
    font.Name = QStringLiteral("Arial");
    font.Size = 20;
    font.Style = {fsBold};
    font.Antialiased = true;
    return font;
}

void TSudokuCell::Press() {
    MouseDown(mbLeft, TShiftState{ssLeft}, CellSize / 2, CellSize - 12);
}

const TBitmap& TSudokuCell::Bitmap() const {
    // Cells are never const objects: the board and tests hold them through
    // const pointers only to read.
    if (FStale) const_cast<TSudokuCell*>(this)->Render();
    return *FBitmap;
}

TCellLook TSudokuCell::Look() const {
    TCellLook look;
    look.ratio = FBitmap->DevicePixelRatio();
    look.background = FSelected ? FBgColorC : (FHilight ? FBgColorB : FBgColorA);
    look.frame = FFgColor;
    if (IsDigit(FNumValue)) {
        look.digit = FNumValue;
        look.digitColor = FFixedNum ? FNumValueColorB : FNumValueColorA;
    } else if (!FFixedNum) {
        // A given without a digit shows its background and frame alone.
        look.boxes = true;
        for (std::int32_t k = 1; k <= 9; ++k)
            if (FMarks[k]) look.marks |= std::uint16_t(1U << k);
        look.markBackground = FMarkBgColor;
        look.markFrame = FMarkFgColor;
        look.markDigit = FMarkNumColor;
    }
    return look;
}

void TSudokuCell::Render() {
    FStale = false;
    const TCellLook look = Look();
    // A system colour follows the desktop's palette: such a look is drawn each time.
    const bool kept = FBoard && !UsesSystemColor(look);
    if (kept) {
        const auto drawn = FBoard->FLooks.find(look);
        if (drawn != FBoard->FLooks.end() && FBitmap->CopyPixels(drawn->second)) return;
    }
    Draw(look, *FBitmap);
    if (kept) {
        // Bounded: the marks alone make 512 looks per background, and at 2x each
        // look is 53 KiB. A game meets far fewer than 256; past that, start over.
        if (FBoard->FLooks.size() >= 256) FBoard->FLooks.clear();
        FBoard->FLooks[look] = FBitmap->Image(); // shared until drawn on
    }
}

void TSudokuCell::Paint() {
    TGraphicControl::Paint();
    Canvas().Draw(0, 0, Bitmap());
}

void TSudokuCell::Resize() {
    TGraphicControl::Resize();
    SetWidth(CellSize);
    SetHeight(CellSize);
}

void TSudokuCell::MouseDown(TMouseButton Button, TShiftState Shift, std::int32_t X,
                            std::int32_t Y) {
    for (std::int32_t k = 0; k <= 9; ++k) {
        if (PtInRect(MarkRects[k], TPoint{X, Y}) && !FFixedNum) {
            AboutToChange();
            if (k == 0)
                ClearMarks();
            else
                FMarks[k] = !FMarks[k];
            Changed();
            return;
        }
    }
    // The board's answer (a selection move, up to 42 cells) and this cell's
    // own redraw reach the screen as one paint.
    TSudokuPuzzle::TGather gather(FBoard);
    TGraphicControl::MouseDown(Button, Shift, X, Y);
    Changed();
}

void TSudokuCell::MouseMove(TShiftState Shift, std::int32_t X, std::int32_t Y) {
    TGraphicControl::MouseMove(Shift, X, Y);
}

void TSudokuCell::MouseUp(TMouseButton Button, TShiftState Shift, std::int32_t X, std::int32_t Y) {
    TGraphicControl::MouseUp(Button, Shift, X, Y);
}

void TSudokuCell::DevicePixelRatioChanged() {
    const qreal ratio = devicePixelRatioF();
    if (ratio == FBitmap->DevicePixelRatio()) return;
    FBitmap->SetDevicePixelRatio(ratio);
    Render();
    update();
}

// ---- TSudokuPuzzle ----------------------------------------------------------

TSudokuPuzzle::TGather::TGather(TSudokuPuzzle* board) : FBoard(board) {
    if (FBoard) ++FBoard->FGathering;
}

TSudokuPuzzle::TGather::~TGather() {
    if (!FBoard || --FBoard->FGathering > 0) return;
    // Queued column by column: the window's update region then merges the
    // cells of a box into one rectangle, where row by row it keeps one
    // rectangle per row of each box, and the window system gets the image
    // rectangle by rectangle. Nothing is queued while hidden.
    TSudokuCell* last = nullptr;
    for (std::int32_t col = 0; col < 9; ++col)
        for (std::int32_t row = 0; row < 9; ++row)
            if (TSudokuCell* cell = FBoard->FCells[row][col]; std::exchange(cell->FQueued, false)) {
                cell->update();
                last = cell;
            }
    // An immediate repaint of one changed cell paints every queued one with
    // it, in one pass, and hands the window system one update.
    if (last) last->Repaint();
}

TSudokuPuzzle::TSudokuPuzzle(TComponent* AOwner) : TCustomControl(AOwner) {
    SetOpaque(true);
    FBgColor = clWhite;
    FFgColor = clGray;
    FSelectedIndex = 0;
    FMode = smNone;
    std::intptr_t count = 0;
    for (std::int32_t row = 1; row <= 9; ++row) {
        for (std::int32_t col = 1; col <= 9; ++col) {
            ++count;
            auto* cell = new TSudokuCell(this);
            cell->FBoard = this;
            FCells[row - 1][col - 1] = cell;
            cell->SetParent(this);
            cell->SetLeft(CellOffset(col));
            cell->SetTop(CellOffset(row));
            cell->SetBgColorA(FBgColor);
            cell->SetFgColor(FFgColor);
            cell->SetTag(count);
            cell->SetOnMouseDown(
                [this](TObject* Sender, TMouseButton Button, TShiftState Shift, std::int32_t X,
                       std::int32_t Y) { CellMouseDown(Sender, Button, Shift, X, Y); });
        }
    }
}

TSudokuPuzzle::~TSudokuPuzzle() = default;

TSudokuCell* TSudokuPuzzle::Cell(std::int32_t row, std::int32_t col) const {
    if (!IsDigit(row) || !IsDigit(col)) return nullptr;
    return FCells[row - 1][col - 1];
}

void TSudokuPuzzle::Paint() {
    Canvas().Brush.Style = bsSolid;
    Canvas().Brush.Color = FFgColor;
    Canvas().FillRect(ClientRect());
}

void TSudokuPuzzle::Resize() {
    TCustomControl::Resize();
    SetWidth(BoardSize);
    SetHeight(BoardSize);
}

void TSudokuPuzzle::SetBgColor(TColor value) {
    if (value == FBgColor) return;
    FBgColor = value;
    Repaint();
    TGather gather(this);
    for (auto& row : FCells)
        for (TSudokuCell* cell : row)
            cell->SetBgColorA(value);
}

void TSudokuPuzzle::SetFgColor(TColor value) {
    if (value == FFgColor) return;
    FFgColor = value;
    Repaint();
    TGather gather(this);
    for (auto& row : FCells)
        for (TSudokuCell* cell : row)
            cell->SetFgColor(value);
}

void TSudokuPuzzle::CellMouseDown(TObject* Sender, TMouseButton Button, TShiftState, std::int32_t,
                                  std::int32_t) {
    if (FMode == smNone) return;
    auto* cell = dynamic_cast<TSudokuCell*>(Sender);
    if (!cell) return;
    TGather gather(this);
    if (Button != mbLeft) {
        ShowSelection(false);
        FSelectedIndex = 0;
        return;
    }
    if (cell->FixedNum()) return;
    ShowSelection(false);
    FSelectedIndex = static_cast<std::int32_t>(cell->Tag());
    ShowSelection(true);
}

void TSudokuPuzzle::ShowSelection(bool on) {
    if (FSelectedIndex < 1 || FSelectedIndex > 81) return;
    const auto [row, col] = engine::IndexToRowCol(FSelectedIndex);
    FCells[row - 1][col - 1]->SetSelected(on);
    HighlightBox(on);
    for (std::int32_t k = 1; k <= 9; ++k) {
        FCells[row - 1][k - 1]->SetHilight(on);
        FCells[k - 1][col - 1]->SetHilight(on);
    }
}

void TSudokuPuzzle::HighlightBox(bool on) {
    if (FSelectedIndex < 1 || FSelectedIndex > 81) return;
    const std::int32_t box = engine::BoxOfIndex(FSelectedIndex);
    const std::int32_t top = 3 * ((box - 1) / 3) + 1;
    const std::int32_t left = 3 * ((box - 1) % 3) + 1;
    for (std::int32_t row = top; row < top + 3; ++row)
        for (std::int32_t col = left; col < left + 3; ++col)
            FCells[row - 1][col - 1]->SetHilight(on);
}

void TSudokuPuzzle::EnterNumber(std::int32_t digit) {
    if (FMode == smNone) return;
    if (FSelectedIndex < 1 || FSelectedIndex > 81) return;
    const auto [row, col] = engine::IndexToRowCol(FSelectedIndex);
    TSudokuCell* cell = FCells[row - 1][col - 1];
    if (cell->FixedNum()) return;
    cell->SetNumValue(digit);
}

void TSudokuPuzzle::ClearBoard() {
    for (auto& row : FCells) {
        for (TSudokuCell* cell : row) {
            cell->SetNumValue(0);
            cell->SetSelected(false);
            cell->SetHilight(false);
            cell->SetFixedNum(false);
            cell->ClearMarks();
            // Rendered and repainted whether or not anything changed.
            cell->Changed();
        }
    }
}

void TSudokuPuzzle::NewGame(std::int32_t draws) {
    TGather gather(this);
    ClearBoard();
    // ClearBoard took the selection's look away; the index goes with it, so a
    // digit typed before the next press lands nowhere rather than unseen.
    FSelectedIndex = 0;
    engine::SeedDiagonalBoxes(FSolution, *FRandom);
    engine::SolveGrid(FSolution);
    engine::ChooseGivens(draws, *FRandom, [this](std::int32_t row, std::int32_t col) {
        if (TSudokuCell* cell = Cell(row, col)) cell->SetFixedNum(true);
    });
    for (std::int32_t row = 1; row <= 9; ++row)
        for (std::int32_t col = 1; col <= 9; ++col)
            if (FCells[row - 1][col - 1]->FixedNum())
                FCells[row - 1][col - 1]->SetNumValue(FSolution[row - 1][col - 1]);
    FMode = smPlay;
}

void TSudokuPuzzle::SetRandom(std::unique_ptr<engine::TRandom> random) {
    if (random) FRandom = std::move(random);
}

void TSudokuPuzzle::GiveUp() {
    TGather gather(this);
    if (FMode == smPlay)
        for (std::int32_t row = 1; row <= 9; ++row)
            for (std::int32_t col = 1; col <= 9; ++col)
                FCells[row - 1][col - 1]->SetNumValue(FSolution[row - 1][col - 1]);
    FMode = smNone;
}

bool TSudokuPuzzle::CheckBoard() {
    // The rule check takes "empty" for one more value, so up to nine empty
    // cells in different rows, columns and boxes would pass it: only a full
    // board is a finished game.
    for (const auto& row : FCells)
        for (const TSudokuCell* cell : row)
            if (cell->NumValue() == 0) return false;
    return engine::CheckBoard([this](std::int32_t row, std::int32_t col) {
        const TSudokuCell* cell = Cell(row, col);
        return cell ? cell->NumValue() : 0;
    });
}
