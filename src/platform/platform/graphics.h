// SPDX-License-Identifier: GPL-3.0-or-later

// Off-screen images and a canvas with brush, pen and font state, drawn
// through QPainter. Coordinates are logical pixels; an image may carry a
// device pixel ratio so the same drawing stays crisp on a scaled screen.
#pragma once

#include "platform/types.h"

#include <QFont>
#include <QImage>
#include <QString>
#include <memory>

class QPainter;
class QPaintDevice;
class QColor;
class QFont;
class TBitmap;
struct TFontFace;

QColor ColorToQColor(TColor color);
TColor QColorToColor(const QColor& color);

// The device pixel where an image drawn at a logical coordinate starts, on a
// screen scaled by ratio: the nearest one, halves up, as Qt's raster engine
// places images. Drawing (TCanvas::Draw) and the pointer (a control's hit
// test) both go by it, so a press lands on the logical pixel that is shown
// under it at any scale, not only where coordinate * ratio is whole or half.
std::int32_t DeviceStart(double logical, double ratio);
// The same rule for a position already on the device.
std::int32_t NearestDevicePixel(double device);

// bs: a brush style (bsClear fills nothing); fs: a font style.
enum TBrushStyle { bsSolid, bsClear };
enum TFontStyle { fsBold };
using TFontStyles = TSet<TFontStyle>;

struct TBrush {
    TColor Color = clWhite;
    TBrushStyle Style = bsSolid;
};

struct TPen {
    TColor Color = clBlack;
    std::int32_t Width = 1;
};

struct TFont {
    QString Name = QStringLiteral("Arial");
    std::int32_t Size = 8; // points at 96 pixels per inch
    TFontStyles Style;
    TColor Color = clBlack;
    // Smoothed glyph edges; off draws every glyph pixel in the font colour.
    bool Antialiased = true;
    // Character height in pixels: Size * 96 / 72, rounded.
    std::int32_t PixelSize() const;
};

// The Qt face a canvas draws the font with (its colour aside), for measuring
// text as it is drawn.
QFont FontToQFont(const TFont& font);

class TCanvas {
  public:
    explicit TCanvas(QPaintDevice* device = nullptr);
    ~TCanvas();
    TCanvas(const TCanvas&) = delete;
    TCanvas& operator=(const TCanvas&) = delete;

    TBrush Brush;
    TPen Pen;
    TFont Font;

    // Outline with the pen on the outermost pixels of the rectangle, the
    // inside filled with the brush (left unfilled while the brush is bsClear).
    void Rectangle(const TRect& r);
    void Rectangle(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom);
    // Fills the rectangle with the brush colour.
    void FillRect(const TRect& r);
    // Copies the image unscaled, its top-left corner at (x, y), which starts
    // on the device pixel DeviceStart gives.
    void Draw(std::int32_t x, std::int32_t y, const TBitmap& bitmap);
    // One line of text in the font, centred both ways in r and clipped to it;
    // behind the text an opaque background in the brush colour while the
    // brush is bsSolid, nothing while it is bsClear.
    void DrawText(const QString& text, const TRect& r);

    // Keeps one painter open across several operations (each operation
    // otherwise opens and closes its own). Calls nest.
    void BeginDraw();
    void EndDraw();

    // Binds the canvas to a painter owned by someone else (a paint event).
    void Attach(QPainter* painter);
    void Detach();
    bool Attached() const { return FExternal != nullptr; }

    void SetDevice(QPaintDevice* device);

  private:
    QPainter* Painter();
    void Done();
    TFontFace& CurrentFace();

    QPaintDevice* FDevice = nullptr;
    QPainter* FExternal = nullptr;
    std::unique_ptr<QPainter> FOwn;
    int FDrawDepth = 0;

    TFontFace* FFace = nullptr;
    std::uint64_t FFaceGeneration = 0;
    QString FFaceName;
    std::int32_t FFacePixels = -1;
    TFontStyles FFaceStyle;
    bool FFaceAntialiased = true;
};

// RAII form of BeginDraw/EndDraw.
class TCanvasDrawScope {
  public:
    explicit TCanvasDrawScope(TCanvas& canvas) : FCanvas(canvas) { FCanvas.BeginDraw(); }
    ~TCanvasDrawScope() { FCanvas.EndDraw(); }
    TCanvasDrawScope(const TCanvasDrawScope&) = delete;
    TCanvasDrawScope& operator=(const TCanvasDrawScope&) = delete;

  private:
    TCanvas& FCanvas;
};

// Binds a canvas to a painter for the life of a scope. The canvas lets go of
// the painter on every way out, a throw included, so that it never keeps
// pointing at a painter that is gone. Declare it after the painter.
class TCanvasAttachment {
  public:
    TCanvasAttachment(TCanvas& canvas, QPainter* painter) : FCanvas(canvas) {
        FCanvas.Attach(painter);
    }
    ~TCanvasAttachment() { FCanvas.Detach(); }
    TCanvasAttachment(const TCanvasAttachment&) = delete;
    TCanvasAttachment& operator=(const TCanvasAttachment&) = delete;

  private:
    TCanvas& FCanvas;
};

// pf: a pixel format; pf24bit is 8 bits per channel, no alpha.
enum TPixelFormat { pf24bit };

// An off-screen image without alpha (every pixel opaque, 8 bits per channel).
// Width and Height are logical; the pixels number Width * ratio x Height * ratio.
class TBitmap {
  public:
    TBitmap();
    TBitmap(const TBitmap&) = delete;
    TBitmap& operator=(const TBitmap&) = delete;

    std::int32_t Width() const { return FWidth; }
    std::int32_t Height() const { return FHeight; }
    void SetWidth(std::int32_t width);
    void SetHeight(std::int32_t height);
    void SetSize(std::int32_t width, std::int32_t height);
    TPixelFormat PixelFormat() const { return pf24bit; }
    void SetPixelFormat(TPixelFormat) {}

    qreal DevicePixelRatio() const { return FRatio; }
    // Reallocates the pixels for a new ratio; the content must be redrawn.
    void SetDevicePixelRatio(qreal ratio);

    TCanvas& Canvas() { return FCanvas; }
    const QImage& Image() const { return FImage; }
    // Takes over the pixels of an image of the same size, format and ratio
    // (what this bitmap's Image gave earlier), sharing them until either is
    // drawn on; false, and nothing changes, for any other image.
    bool CopyPixels(const QImage& image);
    // Colour of one device pixel.
    TColor Pixel(std::int32_t x, std::int32_t y) const;

  private:
    void Reallocate();

    std::int32_t FWidth = 0;
    std::int32_t FHeight = 0;
    qreal FRatio = 1.0;
    QImage FImage;
    TCanvas FCanvas;
};
