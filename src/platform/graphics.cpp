// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/graphics.h"

#include <QColor>
#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QHash>
#include <QPainter>
#include <QPalette>
#include <QStaticText>
#include <QTransform>
#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>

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

std::int32_t NearestDevicePixel(double device) {
    return static_cast<std::int32_t>(std::floor(device + 0.5));
}

std::int32_t DeviceStart(double logical, double ratio) {
    return NearestDevicePixel(logical * ratio);
}

std::int32_t TFont::PixelSize() const {
    return static_cast<std::int32_t>(std::lround(Size * 96.0 / 72.0));
}

QFont FontToQFont(const TFont& font) {
    QFont face(font.Name);
    face.setPixelSize(std::max(1, font.PixelSize()));
    face.setBold(font.Style.Contains(fsBold));
    // Grey-level smoothing only: every glyph pixel is then a blend of the
    // text colour and what lies behind it, never a coloured fringe.
    face.setStyleStrategy(font.Antialiased ? QFont::NoSubpixelAntialias : QFont::NoAntialias);
    return face;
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

// A resolved font with its metrics and its laid-out texts, shared by all
// canvases: a board draws the same ten digits in two fonts thousands of times,
// and laying text out anew each time was most of a cell's drawing time.
struct TFontFace {
    struct TText {
        QStaticText text;
        qreal advance = 0;
    };
    QFont font;
    qreal height = 0;
    QHash<QString, TText> texts;

    const TText& Text(const QString& s) {
        auto it = texts.find(s);
        if (it == texts.end()) {
            TText t;
            t.text.setText(s);
            t.text.setTextFormat(Qt::PlainText);
            t.text.prepare(QTransform(), font);
            t.advance = QFontMetricsF(font).horizontalAdvance(s);
            it = texts.insert(s, t);
        }
        return *it;
    }
};

namespace {

struct TFaceKey {
    QString name;
    std::int32_t pixels;
    bool bold;
    bool antialiased;
    bool operator<(const TFaceKey& o) const {
        return std::tie(name, pixels, bold, antialiased) <
               std::tie(o.name, o.pixels, o.bold, o.antialiased);
    }
};

// Lives until the application object goes, while fonts can still be freed.
std::map<TFaceKey, TFontFace>* gFaces = nullptr;
std::uint64_t gFacesGeneration = 1;

std::map<TFaceKey, TFontFace>& Faces() {
    if (!gFaces) {
        gFaces = new std::map<TFaceKey, TFontFace>;
        qAddPostRoutine([] {
            delete gFaces;
            gFaces = nullptr;
            ++gFacesGeneration;
        });
    }
    return *gFaces;
}

} // namespace

TFontFace& TCanvas::CurrentFace() {
    const std::int32_t pixels = std::max(1, Font.PixelSize());
    if (FFace && FFaceGeneration == gFacesGeneration && pixels == FFacePixels &&
        Font.Style == FFaceStyle && Font.Antialiased == FFaceAntialiased && Font.Name == FFaceName)
        return *FFace;
    const bool bold = Font.Style.Contains(fsBold);
    auto [it, added] = Faces().try_emplace(TFaceKey{Font.Name, pixels, bold, Font.Antialiased});
    TFontFace& face = it->second;
    if (added) {
        face.font = FontToQFont(Font);
        face.height = QFontMetricsF(face.font).height();
    }
    FFace = &face;
    FFaceGeneration = gFacesGeneration;
    FFaceName = Font.Name;
    FFacePixels = pixels;
    FFaceStyle = Font.Style;
    FFaceAntialiased = Font.Antialiased;
    return face;
}

namespace {

// The area a logical rectangle covers on the device, with its edges moved to
// whole device pixels: a device pixel belongs to the logical pixel that
// contains its top-left corner. The pointer maps back by the same rule (floor),
// so what is drawn and what is hit agree at fractional scales such as 1.25,
// where the rasterizer alone would round some edges the other way. At whole
// ratios this is the plain rectangle.
QRectF DeviceAligned(const QPainter* p, const QRect& r) {
    const QTransform t = p->deviceTransform();
    if (t.type() > QTransform::TxScale) return QRectF(r);
    // Counted from the device pixel where the painted surface starts (by
    // DeviceStart's rule, as for an image drawn there), not from the device's
    // corner: a control whose corner falls below a half device pixel starts on
    // the pixel before, and its fill must cover that pixel too.
    auto snap = [](double scale, double shift, double v) {
        return (NearestDevicePixel(shift) + std::ceil(scale * v - 1e-9) - shift) / scale;
    };
    const double left = snap(t.m11(), t.dx(), r.left());
    const double top = snap(t.m22(), t.dy(), r.top());
    const double right = snap(t.m11(), t.dx(), r.left() + r.width());
    const double bottom = snap(t.m22(), t.dy(), r.top() + r.height());
    return QRectF(left, top, right - left, bottom - top);
}

void Fill(QPainter* p, const QRect& r, const QColor& color) {
    p->fillRect(DeviceAligned(p, r), color);
}

} // namespace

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
        Fill(p, outer, pen);
        if (inner.isValid()) Fill(p, inner, ColorToQColor(Brush.Color));
    } else if (!inner.isValid()) {
        Fill(p, outer, pen);
    } else {
        Fill(p, QRect(outer.left(), outer.top(), outer.width(), w), pen);
        Fill(p, QRect(outer.left(), outer.bottom() - w + 1, outer.width(), w), pen);
        Fill(p, QRect(outer.left(), inner.top(), w, inner.height()), pen);
        Fill(p, QRect(outer.right() - w + 1, inner.top(), w, inner.height()), pen);
    }
    Done();
}

void TCanvas::FillRect(const TRect& r) {
    if (r.Width() <= 0 || r.Height() <= 0) return;
    QPainter* p = Painter();
    if (!p) return;
    Fill(p, QRect(r.Left, r.Top, r.Width(), r.Height()), ColorToQColor(Brush.Color));
    Done();
}

void TCanvas::Draw(std::int32_t x, std::int32_t y, const TBitmap& bitmap) {
    QPainter* p = Painter();
    if (!p) return;
    // Placed by our own rule rather than left to the engine's rounding, which
    // the pointer mapping could not follow if it ever changed.
    QPointF at(x, y);
    const QTransform t = p->deviceTransform();
    if (t.type() <= QTransform::TxScale && t.m11() > 0 && t.m22() > 0)
        at = QPointF((NearestDevicePixel(x * t.m11() + t.dx()) - t.dx()) / t.m11(),
                     (NearestDevicePixel(y * t.m22() + t.dy()) - t.dy()) / t.m22());
    p->drawImage(at, bitmap.Image());
    Done();
}

void TCanvas::DrawText(const QString& text, const TRect& r) {
    if (r.Width() <= 0 || r.Height() <= 0 || text.isEmpty()) return;
    QPainter* p = Painter();
    if (!p) return;
    TFontFace& face = CurrentFace();
    const TFontFace::TText& t = face.Text(text);
    // Centred on whole pixels; the text's box is its advance by the line height.
    const QRect rect(r.Left, r.Top, r.Width(), r.Height());
    const QPoint at(static_cast<int>(std::lround(r.Left + (r.Width() - t.advance) / 2)),
                    static_cast<int>(std::lround(r.Top + (r.Height() - face.height) / 2)));
    const QRect box(at, QSize(static_cast<int>(std::ceil(t.advance)),
                              static_cast<int>(std::ceil(face.height))));
    if (Brush.Style == bsSolid) Fill(p, box.intersected(rect), ColorToQColor(Brush.Color));
    const bool clip = !rect.contains(box);
    if (clip) {
        p->save();
        p->setClipRect(rect, Qt::IntersectClip);
    }
    p->setFont(face.font);
    p->setPen(ColorToQColor(Font.Color));
    p->drawStaticText(at, t.text);
    if (clip) p->restore();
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

bool TBitmap::CopyPixels(const QImage& image) {
    if (image.size() != FImage.size() || image.format() != FImage.format() ||
        image.devicePixelRatio() != FImage.devicePixelRatio() ||
        image.bytesPerLine() != FImage.bytesPerLine())
        return false;
    // Shared, not copied: a cell takes an image the board keeps for its look
    // and usually only shows it; drawing on this bitmap copies it first.
    FCanvas.SetDevice(nullptr);
    FImage = image;
    FCanvas.SetDevice(&FImage);
    return true;
}

TColor TBitmap::Pixel(std::int32_t x, std::int32_t y) const {
    if (x < 0 || y < 0 || x >= FImage.width() || y >= FImage.height()) return clBlack;
    const QRgb rgb = FImage.pixel(x, y);
    return RGBColor(std::uint8_t(qRed(rgb)), std::uint8_t(qGreen(rgb)), std::uint8_t(qBlue(rgb)));
}
