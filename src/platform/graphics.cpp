#include "platform/graphics.h"

#include <QColor>
#include <QGuiApplication>
#include <QPainter>
#include <QPalette>
#include <algorithm>
#include <cmath>

QColor ColorToQColor(TColor color) {
    if (IsSystemColor(color)) {
        const QPalette palette = QGuiApplication::palette();
        switch (color) {
        case clBtnFace:
            return palette.color(QPalette::Button);
        case clWindowText:
            return palette.color(QPalette::WindowText);
        default:
            return palette.color(QPalette::Window);
        }
    }
    return QColor(RedOf(color), GreenOf(color), BlueOf(color));
}

TColor QColorToColor(const QColor& color) {
    return RGBColor(std::uint8_t(color.red()), std::uint8_t(color.green()),
                    std::uint8_t(color.blue()));
}

std::int32_t TFont::PixelSize() const {
    return static_cast<std::int32_t>(std::lround(Size * 96.0 / 72.0));
}

// ---- TCanvas ---------------------------------------------------------------

TCanvas::TCanvas(QPaintDevice* device) : FDevice(device), FOwn(std::make_unique<QPainter>()) {}

TCanvas::~TCanvas() {
    if (FOwn->isActive()) FOwn->end();
}

void TCanvas::SetDevice(QPaintDevice* device) {
    if (FOwn->isActive()) FOwn->end();
    FDevice = device;
}

void TCanvas::Attach(QPainter* painter) {
    FExternal = painter;
}
void TCanvas::Detach() {
    FExternal = nullptr;
}

void TCanvas::BeginDraw() {
    if (FDrawDepth++ == 0) Painter();
}

void TCanvas::EndDraw() {
    if (FDrawDepth > 0 && --FDrawDepth == 0 && FOwn->isActive()) FOwn->end();
}

QPainter* TCanvas::Painter() {
    if (FExternal) return FExternal;
    if (FOwn->isActive()) return FOwn.get();
    if (!FDevice || FDevice->width() <= 0 || FDevice->height() <= 0 || !FOwn->begin(FDevice))
        return nullptr;
    return FOwn.get();
}

void TCanvas::Done() {
    if (!FExternal && FDrawDepth == 0 && FOwn->isActive()) FOwn->end();
}

const QFont& TCanvas::CurrentQFont() {
    const std::int32_t pixels = std::max(1, Font.PixelSize());
    if (pixels != FQFontPixels || Font.Style != FQFontStyle || Font.Name != FQFontName ||
        Font.Antialiased != FQFontAntialiased) {
        FQFont = QFont(Font.Name);
        FQFont.setPixelSize(pixels);
        FQFont.setBold(Font.Style.Contains(fsBold));
        // Grey-level smoothing only: every glyph pixel is then a blend of the
        // text colour and what lies behind it, never a coloured fringe.
        FQFont.setStyleStrategy(Font.Antialiased ? QFont::NoSubpixelAntialias : QFont::NoAntialias);
        FQFontName = Font.Name;
        FQFontPixels = pixels;
        FQFontStyle = Font.Style;
        FQFontAntialiased = Font.Antialiased;
    }
    return FQFont;
}

void TCanvas::Rectangle(std::int32_t left, std::int32_t top, std::int32_t right,
                        std::int32_t bottom) {
    Rectangle(TRect{left, top, right, bottom});
}

void TCanvas::Rectangle(const TRect& r) {
    if (r.Width() <= 0 || r.Height() <= 0) return;
    QPainter* p = Painter();
    if (!p) return;
    // Filled rectangles only: integer logical edges land on whole device
    // pixels at any ratio, where a stroked outline would straddle them.
    const int w = std::max(1, Pen.Width);
    const QColor pen = ColorToQColor(Pen.Color);
    const QRect outer(r.Left, r.Top, r.Width(), r.Height());
    const QRect inner = outer.adjusted(w, w, -w, -w);
    if (Brush.Style == bsSolid) {
        p->fillRect(outer, pen);
        if (inner.isValid()) p->fillRect(inner, ColorToQColor(Brush.Color));
    } else if (!inner.isValid()) {
        p->fillRect(outer, pen);
    } else {
        p->fillRect(QRect(outer.left(), outer.top(), outer.width(), w), pen);
        p->fillRect(QRect(outer.left(), outer.bottom() - w + 1, outer.width(), w), pen);
        p->fillRect(QRect(outer.left(), inner.top(), w, inner.height()), pen);
        p->fillRect(QRect(outer.right() - w + 1, inner.top(), w, inner.height()), pen);
    }
    Done();
}

void TCanvas::FillRect(const TRect& r) {
    if (r.Width() <= 0 || r.Height() <= 0) return;
    QPainter* p = Painter();
    if (!p) return;
    p->fillRect(QRect(r.Left, r.Top, r.Width(), r.Height()), ColorToQColor(Brush.Color));
    Done();
}

void TCanvas::Draw(std::int32_t x, std::int32_t y, const TBitmap& bitmap) {
    QPainter* p = Painter();
    if (!p) return;
    p->drawImage(QPoint(x, y), bitmap.Image());
    Done();
}

void TCanvas::DrawText(const QString& text, const TRect& r) {
    if (r.Width() <= 0 || r.Height() <= 0 || text.isEmpty()) return;
    QPainter* p = Painter();
    if (!p) return;
    p->setFont(CurrentQFont());
    p->setPen(ColorToQColor(Font.Color));
    if (Brush.Style == bsSolid) {
        p->setBackgroundMode(Qt::OpaqueMode);
        p->setBackground(ColorToQColor(Brush.Color));
    } else {
        p->setBackgroundMode(Qt::TransparentMode);
    }
    const QRect rect(r.Left, r.Top, r.Width(), r.Height());
    // Without Qt::TextDontClip the text and its background are clipped to rect.
    p->drawText(rect, Qt::AlignCenter | Qt::TextSingleLine, text);
    Done();
}

// ---- TBitmap ---------------------------------------------------------------

TBitmap::TBitmap() : FCanvas(&FImage) {}

void TBitmap::SetWidth(std::int32_t width) {
    SetSize(width, FHeight);
}
void TBitmap::SetHeight(std::int32_t height) {
    SetSize(FWidth, height);
}

void TBitmap::SetSize(std::int32_t width, std::int32_t height) {
    width = std::max(0, width);
    height = std::max(0, height);
    if (width == FWidth && height == FHeight) return;
    FWidth = width;
    FHeight = height;
    Reallocate();
}

void TBitmap::SetDevicePixelRatio(qreal ratio) {
    if (ratio <= 0 || ratio == FRatio) return;
    FRatio = ratio;
    Reallocate();
}

void TBitmap::Reallocate() {
    FCanvas.SetDevice(nullptr);
    FImage = QImage(static_cast<int>(std::ceil(FWidth * FRatio)),
                    static_cast<int>(std::ceil(FHeight * FRatio)), QImage::Format_RGB32);
    FImage.setDevicePixelRatio(FRatio);
    FImage.fill(Qt::white);
    FCanvas.SetDevice(&FImage);
}

TColor TBitmap::Pixel(std::int32_t x, std::int32_t y) const {
    if (x < 0 || y < 0 || x >= FImage.width() || y >= FImage.height()) return clBlack;
    const QRgb rgb = FImage.pixel(x, y);
    return RGBColor(std::uint8_t(qRed(rgb)), std::uint8_t(qGreen(rgb)), std::uint8_t(qBlue(rgb)));
}
