// SPDX-License-Identifier: GPL-3.0-or-later

// The layer under the controls: rectangles, canvas drawing, bitmaps and the
// control bases' hooks.
#include "board_test_support.h"
#include "platform/controls.h"
#include "platform/graphics.h"
#include "platform/speedbutton.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPushButton>
#include <cmath>
#include <stdexcept>
#include <vector>

// Drives the drawing and control layer directly, with no cell or board on top, and compares the
// results with values worked out by hand or by a second route. Drawing tests fill a bitmap with a
// known colour, draw on its canvas and read the pixels back, so the fill must come before the
// canvas is set up for the call under test. Control tests subclass the base and record what its
// hooks receive, from events sent to the widget or through its window. The last test takes Qt's
// own push button as its reference.
TEST(Platform, PtInRectKeepsLeftTopAndExcludesRightBottom) {
    const TRect r{2, 2, 12, 13};
    const struct {
        TPoint p;
        bool inside;
    } cases[] = {{{2, 2}, true},  {{11, 12}, true}, {{12, 2}, false},  {{2, 13}, false},
                 {{1, 5}, false}, {{5, 1}, false},  {{11, 13}, false}, {{12, 12}, false}};
    for (const auto& c : cases)
        EXPECT_EQ(PtInRect(r, c.p), c.inside) << c.p.X << ", " << c.p.Y;
}

// The expected sizes are points * 96 / 72, rounded to the nearest pixel: 20 pt gives 26.67 and so
// 27, while 10 pt gives 13.33 and so 13. The pairs cover rounding both up and down as well as
// exact results such as 12 pt to 16.
TEST(Platform, FontPointsBecomePixelsAt96Dpi) {
    const std::pair<int, int> cases[] = {{20, 27}, {6, 8}, {12, 16}, {8, 11}, {10, 13}};
    for (auto [points, pixels] : cases) {
        TFont font;
        font.Size = points;
        EXPECT_EQ(font.PixelSize(), pixels) << points << " pt";
    }
}

namespace {

// A bitmap filled with one colour.
void Fill(TBitmap& bmp, TColor color) {
    // The brush stays solid and in this colour afterwards, so a test sets the brush it wants to
    // try after calling Fill, not before.
    bmp.Canvas().Brush.Style = bsSolid;
    bmp.Canvas().Brush.Color = color;
    bmp.Canvas().FillRect(TRect{0, 0, bmp.Width(), bmp.Height()});
}

} // namespace

// At every ratio a device pixel shows the logical pixel that holds its
// top-left corner, the rule the pointer is mapped back by.
TEST(Platform, RectangleOutlinesOutermostPixelsAndFillsInside) {
    for (qreal ratio : {1.0, 1.25, 1.5, 2.0}) {
        for (TBrushStyle style : {bsSolid, bsClear}) {
            SCOPED_TRACE(testing::Message() << "ratio " << ratio << " style " << style);
            TBitmap bmp;
            bmp.SetDevicePixelRatio(ratio);
            bmp.SetSize(10, 8);
            Fill(bmp, 0x00FF00);
            TCanvas& c = bmp.Canvas();
            c.Brush.Color = clBlue;
            c.Brush.Style = style;
            c.Pen.Color = clRed;
            c.Rectangle(1, 1, 9, 7);
            // A fractional size is rounded up: 10 logical pixels at 1.25 make 12.5, so the image
            // is 13 device pixels wide.
            ASSERT_EQ(bmp.Image().width(), int(std::ceil(10 * ratio)));
            for (int y = 0; y < bmp.Image().height(); ++y) {
                for (int x = 0; x < bmp.Image().width(); ++x) {
                    // Truncation finds the logical pixel under the device pixel's top-left corner.
                    // At 1.25, device column 1 maps to 0.8 and so to logical 0, while column 2
                    // maps to 1.6 and so to logical 1. The left edge is therefore one device
                    // column wide there, but two at ratio 2.
                    const int lx = int(x / ratio), ly = int(y / ratio); // logical pixel
                    TColor want = 0x00FF00;
                    // Right and bottom are exclusive, so Rectangle(1, 1, 9, 7) covers logical
                    // columns 1 to 8 and rows 1 to 6. The outermost ring of these takes the pen
                    // colour; a clear brush leaves the green fill showing within it.
                    if (lx >= 1 && lx <= 8 && ly >= 1 && ly <= 6) {
                        const bool edge = lx == 1 || lx == 8 || ly == 1 || ly == 6;
                        want = edge ? clRed : (style == bsSolid ? clBlue : 0x00FF00);
                    }
                    ASSERT_EQ(Hex(bmp.Pixel(x, y)), Hex(want)) << x << ", " << y;
                }
            }
        }
    }
}

TEST(Platform, DrawTextBackgroundFollowsBrushStyleAndStaysInsideRect) {
    const TColor back = 0x00FF00, ink = clNavy, brush = clWhite;
    for (TBrushStyle style : {bsSolid, bsClear}) {
        // The single digit fits the 20-pixel-wide rectangle; the row of eight at 16 pixels high is
        // too wide for it, so the drawing has to be clipped.
        for (const char* text : {"8", "88888888"}) {
            SCOPED_TRACE(testing::Message() << "style " << style << " text " << text);
            TBitmap bmp;
            bmp.SetSize(40, 30);
            Fill(bmp, back);
            TCanvas& c = bmp.Canvas();
            c.Brush.Color = brush;
            c.Brush.Style = style;
            c.Font.Size = 12;
            c.Font.Color = ink;
            const TRect r{10, 5, 30, 25};
            c.DrawText(QString::fromLatin1(text), r);
            // Counts pixels in exactly the brush colour and exactly the ink colour; antialiased
            // edges count as neither.
            int opaque = 0, exactInk = 0;
            for (int y = 0; y < 30; ++y) {
                for (int x = 0; x < 40; ++x) {
                    const TColor p = bmp.Pixel(x, y);
                    if (!PtInRect(r, TPoint{x, y})) {
                        ASSERT_EQ(Hex(p), Hex(back))
                            << "outside the rectangle at " << x << ", " << y;
                        continue;
                    }
                    opaque += p == brush;
                    exactInk += p == ink;
                    // With a solid brush, a pixel still in the fill colour is accepted too, since
                    // the text's background need not cover the whole rectangle. Anything else must
                    // be the background or a blend of it with the ink.
                    const TColor behind = style == bsSolid ? (p == back ? back : brush) : back;
                    ASSERT_TRUE(p == behind || IsBlend(p, behind, ink)) << Hex(p);
                }
            }
            // Without this, a DrawText that drew nothing would pass the clear-brush case, because
            // untouched pixels satisfy the checks above.
            EXPECT_GT(exactInk, 0);
            if (style == bsSolid)
                EXPECT_GT(opaque, 0);
            else
                EXPECT_EQ(opaque, 0);
        }
    }
}

TEST(Platform, DrawCopiesABitmapUnscaled) {
    TBitmap src;
    src.SetSize(3, 2);
    Fill(src, clRed);
    src.Canvas().Brush.Color = clNavy;
    // With exclusive right and bottom this is the single pixel (1, 1). An off-centre mark shows up
    // a shifted or flipped copy: drawn at (4, 5), it must land on (5, 6).
    src.Canvas().FillRect(TRect{1, 1, 2, 2});
    TBitmap dst;
    dst.SetSize(8, 8);
    Fill(dst, clWhite);
    dst.Canvas().Draw(4, 5, src);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            TColor want = clWhite;
            if (x >= 4 && x < 7 && y >= 5 && y < 7) want = (x == 5 && y == 6) ? clNavy : clRed;
            ASSERT_EQ(Hex(dst.Pixel(x, y)), Hex(want)) << x << ", " << y;
        }
}

namespace {

struct Press {
    TMouseButton button;
    TShiftState shift;
    int x, y;
};

// A control that records its hooks.
class Probe : public TGraphicControl {
  public:
    using TGraphicControl::TGraphicControl;
    std::vector<Press> downs;
    std::vector<QSize> resizes;
    std::vector<QPoint> moves, upsAt;
    int ups = 0;

  protected:
    // Records the press first, then hands it to the base class. The move and release overrides
    // only record and do not call the base.
    void MouseDown(TMouseButton b, TShiftState s, std::int32_t x, std::int32_t y) override {
        downs.push_back({b, s, x, y});
        TGraphicControl::MouseDown(b, s, x, y);
    }
    void MouseMove(TShiftState, std::int32_t x, std::int32_t y) override {
        moves.push_back({x, y});
    }
    void MouseUp(TMouseButton, TShiftState, std::int32_t x, std::int32_t y) override {
        ++ups;
        upsAt.push_back({x, y});
    }
    // Stores the size the widget has at the moment of the call, so a test can also tell that the
    // new size was already in place when the hook ran.
    void Resize() override { resizes.push_back(size()); }
};

} // namespace

TEST(Platform, BoundsTagAndResizeHookWithoutBeingShown) {
    QWidget owner;
    Probe probe(&owner);
    EXPECT_EQ(probe.Owner(), &owner);
    probe.SetBounds(3, 4, 20, 10);
    EXPECT_EQ(probe.Left(), 3);
    EXPECT_EQ(probe.Top(), 4);
    EXPECT_EQ(probe.Width(), 20);
    EXPECT_EQ(probe.Height(), 10);
    // Width and height both changed in the one SetBounds call, yet the hook may run only once.
    ASSERT_EQ(probe.resizes.size(), 1u); // at once, though nothing is on screen
    probe.SetLeft(7);
    probe.SetWidth(20);
    EXPECT_EQ(probe.resizes.size(), 1u) << "a move or an unchanged size is no resize";
    probe.SetHeight(11);
    ASSERT_EQ(probe.resizes.size(), 2u);
    EXPECT_EQ(probe.resizes.back(), QSize(20, 11));
    probe.SetTag(42);
    EXPECT_EQ(probe.Tag(), 42);
}

TEST(Platform, LeftRightMiddleArePressesAndFireOnMouseDown) {
    Probe probe(nullptr);
    probe.SetBounds(0, 0, 30, 30);
    std::vector<Press> fired;
    TObject* sender = nullptr;
    probe.SetOnMouseDown([&](TObject* s, TMouseButton b, TShiftState sh, int x, int y) {
        sender = s;
        fired.push_back({b, sh, x, y});
    });
    const std::pair<Qt::MouseButton, TMouseButton> buttons[] = {
        {Qt::LeftButton, mbLeft}, {Qt::RightButton, mbRight}, {Qt::MiddleButton, mbMiddle}};
    for (auto [qt, ours] : buttons) {
        fired.clear();
        QTest::mousePress(&probe, qt, Qt::ShiftModifier, QPoint(5, 7));
        QTest::mouseRelease(&probe, qt, Qt::ShiftModifier, QPoint(5, 7));
        ASSERT_EQ(fired.size(), 1u);
        EXPECT_EQ(fired[0].button, ours);
        EXPECT_EQ(fired[0].x, 5);
        EXPECT_EQ(fired[0].y, 7);
        EXPECT_TRUE(fired[0].shift.Contains(ssShift));
        EXPECT_FALSE(fired[0].shift.Contains(ssDouble));
        EXPECT_EQ(sender, &probe);
    }
    // One release for each of the three buttons. This is checked before the back button is tried,
    // so the test says nothing about whether that button's release is reported.
    EXPECT_EQ(probe.ups, 3);
    fired.clear();
    QTest::mousePress(&probe, Qt::BackButton, {}, QPoint(5, 7));
    QTest::mouseRelease(&probe, Qt::BackButton, {}, QPoint(5, 7));
    EXPECT_TRUE(fired.empty()) << "only left, right and middle are presses";
}

TEST(Platform, SecondPressOfADoubleClickIsAPressWithDouble) {
    QWidget host;
    host.resize(100, 100);
    Probe* probe = new Probe(&host);
    probe->SetParent(&host);
    probe->SetBounds(10, 10, 40, 40);
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    QTest::mouseDClick(host.windowHandle(), Qt::LeftButton, {}, QPoint(20, 25));
    // Qt delivers the second press of a double click to a widget as a double-click event in place
    // of a press, so two entries show that this event reaches MouseDown as well.
    ASSERT_EQ(probe->downs.size(), 2u);
    EXPECT_FALSE(probe->downs[0].shift.Contains(ssDouble));
    EXPECT_TRUE(probe->downs[1].shift.Contains(ssDouble));
    EXPECT_EQ(probe->downs[1].button, mbLeft);
    // Coordinates are relative to the control: window point (20, 25) less the control's corner
    // (10, 10).
    EXPECT_EQ(probe->downs[1].x, 10);
    EXPECT_EQ(probe->downs[1].y, 15);
}

// A pointer between logical pixels (a scaled screen) belongs to the pixel that
// holds it, for presses, moves and releases alike, and so does the choice of
// control: Qt alone would round (29.6, 12.5) into the right-hand control.
TEST(Platform, PointerPositionsBetweenPixelsAreFloored) {
    TCustomControl host(nullptr);
    host.SetBounds(0, 0, 80, 60);
    auto* left = new Probe(&host);
    left->SetParent(&host);
    left->SetBounds(10, 10, 20, 20);
    auto* right = new Probe(&host);
    right->SetParent(&host);
    right->SetBounds(30, 10, 20, 20);
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    QWindow* window = host.windowHandle();
    // Sends through the window with fractional positions, which QTest's mouse functions cannot do
    // because they take whole-pixel points.
    auto send = [&](QEvent::Type type, QPointF at, Qt::MouseButtons held) {
        qt_handleMouseEvent(window, at, host.mapToGlobal(at), held, Qt::LeftButton, type, {}, 0);
    };
    // The left control covers columns 10 to 29 and the right one starts at 30. Floored, 29.6 is
    // column 29, which is x 19 within the left control.
    send(QEvent::MouseButtonPress, {29.6, 12.5}, Qt::LeftButton);
    // This point and the release lie over the right control, but the left one took the press and
    // keeps the mouse while the button is held. Its coordinates thus run past its own width of 20:
    // (40, 14) becomes (30, 4).
    send(QEvent::MouseMove, {40.7, 14.9}, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, {41.5, 15.5}, Qt::NoButton);
    ASSERT_EQ(left->downs.size(), 1u);
    EXPECT_EQ(QPoint(left->downs[0].x, left->downs[0].y), QPoint(19, 2));
    ASSERT_FALSE(left->moves.empty());
    EXPECT_EQ(left->moves.front(), QPoint(30, 4));
    EXPECT_EQ(left->upsAt, std::vector<QPoint>{QPoint(31, 5)});
    EXPECT_TRUE(right->downs.empty() && right->moves.empty() && right->upsAt.empty());
}

// A Paint that throws leaves the control's canvas unbound, so that the next
// drawing does not go to the painter of the paint that failed.
TEST(Platform, ACanvasIsUnboundAfterAPaintThatThrows) {
    class Thrower : public TGraphicControl {
      public:
        using TGraphicControl::TGraphicControl;
        // Shows that the canvas really was bound when Paint threw; otherwise the final check would
        // also pass for a canvas that had never been bound.
        bool attachedInPaint = false;
        bool Attached() { return Canvas().Attached(); }
        void PaintNow() {
            // Calling paintEvent directly lets the exception travel straight to the test instead
            // of through Qt's event delivery, which does not support exceptions.
            QPaintEvent event(rect());
            paintEvent(&event);
        }

      protected:
        void Paint() override {
            attachedInPaint = Canvas().Attached();
            throw std::runtime_error("paint failed");
        }
    };
    Thrower control(nullptr);
    control.SetBounds(0, 0, 20, 20);
    // Painting outside the window system's paint is refused by QPainter; the
    // canvas is bound all the same, which is what matters here.
    const QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    EXPECT_THROW(control.PaintNow(), std::runtime_error);
    // EXPECT_THROW lets the test go on after a failure, so the silent message handler is replaced
    // here in either case.
    qInstallMessageHandler(previous);
    EXPECT_TRUE(control.attachedInPaint);
    EXPECT_FALSE(control.Attached());
}

// A button draws each look once and copies it after: every look must equal
// what Qt's own button paints on the same window, the first time and when
// copied.
TEST(Platform, ASpeedButtonLooksExactlyAsQtsOwnButtonAtBothScales) {
    QWidget ours, qts;
    auto* speed = new TSpeedButton(QStringLiteral("ตรวจกระดาน"), &ours);
    auto* plain = new QPushButton(QStringLiteral("ตรวจกระดาน"), &qts);
    for (QWidget* window : {&ours, &qts})
        window->resize(180, 80);
    for (QPushButton* button : {static_cast<QPushButton*>(speed), plain}) {
        button->setGeometry(20, 20, 133, 36);
        // Focus and auto-default can alter how a push button is painted, so both are turned off on
        // both buttons to leave the look under test as the only variable.
        button->setFocusPolicy(Qt::NoFocus);
        button->setAutoDefault(false);
    }
    const struct {
        const char* name;
        // Called with true to apply the look and with false to undo it. Hovering is set through
        // the widget attribute, so no pointer has to be moved.
        void (*set)(QPushButton*, bool);
    } looks[] = {
        {"raised", [](QPushButton*, bool) {}},
        {"down", [](QPushButton* b, bool on) { b->setDown(on); }},
        {"hovered", [](QPushButton* b, bool on) { b->setAttribute(Qt::WA_UnderMouse, on); }},
        {"disabled", [](QPushButton* b, bool on) { b->setEnabled(!on); }},
        {"own font",
         [](QPushButton* b, bool on) {
             // Undoing this look sets a default-constructed QFont, which makes the button inherit
             // its font again.
             QFont bold = QApplication::font();
             bold.setPixelSize(20);
             bold.setBold(true);
             b->setFont(on ? bold : QFont());
         }},
    };
    // The button's rectangle widened by 10 pixels on every side, so that stray drawing just
    // outside the button is compared too.
    const QRect area(10, 10, 153, 56);
    for (const auto& look : looks) {
        look.set(speed, true);
        look.set(plain, true);
        // Qt's button is grabbed once and ours twice, so that the second grab of ours exercises
        // the copied look against the same reference.
        const QImage expected = qts.grab(area).toImage();
        EXPECT_EQ(ours.grab(area).toImage(), expected) << look.name << ", drawn";
        EXPECT_EQ(ours.grab(area).toImage(), expected) << look.name << ", copied";
        // Both buttons go back to the raised look, so the looks are tested singly and do not add
        // up from one row to the next.
        look.set(speed, false);
        look.set(plain, false);
    }
}
