// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/controls.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>
#include <QResizeEvent>
#include <algorithm>
#include <cmath>
#include <optional>

namespace {

std::optional<TMouseButton> ButtonOf(Qt::MouseButton button) {
    switch (button) {
    case Qt::LeftButton:
        return mbLeft;
    case Qt::RightButton:
        return mbRight;
    case Qt::MiddleButton:
        return mbMiddle;
    default:
        return std::nullopt;
    }
}

TShiftState ShiftOf(const QMouseEvent* event) {
    TShiftState shift;
    const Qt::KeyboardModifiers mods = event->modifiers();
    if (mods & Qt::ShiftModifier) shift.Include(ssShift);
    if (mods & Qt::AltModifier) shift.Include(ssAlt);
    if (mods & Qt::ControlModifier) shift.Include(ssCtrl);
    const Qt::MouseButtons buttons = event->buttons();
    if (buttons & Qt::LeftButton) shift.Include(ssLeft);
    if (buttons & Qt::RightButton) shift.Include(ssRight);
    if (buttons & Qt::MiddleButton) shift.Include(ssMiddle);
    return shift;
}

// Where the pointer is. On a scaled screen a real pointer sits on a whole
// device pixel; the window shows there the image of whatever control covers
// it, and each control's image starts on the device pixel DeviceStart gives
// for its corner. So the pointer is mapped through the same rule: first to
// the window's logical pixel whose device pixels hold it (which picks the
// control, as their areas on the device follow that rule too), then to the
// pixel of that control's image that holds it. Qt's own rounded local
// position would move hit areas up to a device pixel away from what is drawn.
// Qt 6.4 hands widgets a local position already rounded, but keeps the exact
// one as the position in the window; Qt 6.8 hands them the exact local
// position, which takes the same path. An event made up by hand carries no
// window position of its own (it equals the local one) and is taken as it is.
bool FromWindowSystem(const QWidget* receiver, const QMouseEvent* event) {
    const QPoint offset = receiver->mapTo(receiver->window(), QPoint());
    const QPointF exact = event->scenePosition() - QPointF(offset);
    const QPointF local = event->position();
    return std::abs(exact.x() - local.x()) <= 0.5 && std::abs(exact.y() - local.y()) <= 0.5;
}

QPoint Floored(QPointF p) {
    return QPoint(static_cast<int>(std::floor(p.x())), static_cast<int>(std::floor(p.y())));
}

// The device pixel under the pointer, counted from the window's corner. Qt
// may turn the pointer's device position into a logical one by a scale that
// differs from the window's pixel ratio in the fifth digit (QT_SCALE_FACTOR=1.1
// gives a ratio of 1.099991 but positions divided by 1.1), so multiplying back
// can fall just short of the whole device pixel: a little slack takes it there.
QPoint DevicePixel(const QMouseEvent* event, double ratio) {
    return Floored(event->scenePosition() * ratio + QPointF(0.05, 0.05));
}

// The logical pixel of the window whose device pixels hold device pixel d.
int WindowPixel(int d, double ratio) {
    int p = static_cast<int>(std::floor(d / ratio));
    while (DeviceStart(p + 1, ratio) <= d)
        ++p;
    while (DeviceStart(p, ratio) > d)
        --p;
    return p;
}

// The pixel of an image that starts at logical window coordinate origin which
// holds device pixel d (TCanvas fills whole device pixels by the same measure).
int ImagePixel(int d, int origin, double ratio) {
    return static_cast<int>(std::floor((d - DeviceStart(origin, ratio)) / ratio + 1e-9));
}

// The pointer in the window's logical pixels.
QPoint WindowPixelOf(const QWidget* receiver, const QMouseEvent* event) {
    const QWidget* top = receiver->window();
    if (!FromWindowSystem(receiver, event)) return receiver->mapTo(top, Floored(event->position()));
    const double ratio = top->devicePixelRatioF();
    const QPoint d = DevicePixel(event, ratio);
    return QPoint(WindowPixel(d.x(), ratio), WindowPixel(d.y(), ratio));
}

// The pointer in target's own pixels, for an event delivered to receiver.
QPoint PixelIn(const QWidget* target, const QWidget* receiver, const QMouseEvent* event) {
    const QWidget* top = receiver->window();
    if (!FromWindowSystem(receiver, event))
        return target->mapFrom(top, receiver->mapTo(top, Floored(event->position())));
    const double ratio = top->devicePixelRatioF();
    const QPoint d = DevicePixel(event, ratio);
    const QPoint origin = target->mapTo(top, QPoint());
    return QPoint(ImagePixel(d.x(), origin.x(), ratio), ImagePixel(d.y(), origin.y(), ratio));
}

// The control that takes a press until its buttons are all released, as the
// control under a press keeps the mouse: moves and the release go to it.
QPointer<TControl> gCapture;

} // namespace

TControl::TControl(TComponent* AOwner) : QWidget(AOwner), FOwner(AOwner) {}

TControl::~TControl() = default;

void TControl::SetParent(QWidget* parent) {
    if (parent != parentWidget()) setParent(parent);
    // Controls are visible by default; Qt hides a widget when it is re-parented.
    if (parent) show();
}

void TControl::SetBounds(std::int32_t left, std::int32_t top, std::int32_t width,
                         std::int32_t height) {
    const QRect bounds(left, top, std::max(0, width), std::max(0, height));
    if (bounds == geometry()) return;
    setGeometry(bounds);
    // A hidden widget gets its resize event only when shown; the hook runs now.
    NotifyResize();
}

void TControl::NotifyResize() {
    if (size() == FNotifiedSize) return;
    FNotifiedSize = size();
    Resize();
}

void TControl::MouseDown(TMouseButton Button, TShiftState Shift, std::int32_t X, std::int32_t Y) {
    if (FOnMouseDown) FOnMouseDown(this, Button, Shift, X, Y);
}

void TControl::MouseMove(TShiftState, std::int32_t, std::int32_t) {}

void TControl::MouseUp(TMouseButton, TShiftState, std::int32_t, std::int32_t) {}

void TControl::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // An exception from Paint goes on to the application's report; the canvas
    // must not be left bound to this painter, which is gone by then.
    const TCanvasAttachment attached(FCanvas, &painter);
    Paint();
}

void TControl::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    NotifyResize();
}

// Qt picks the widget under a press by the rounded position, so on a scaled
// screen a press on the last device pixel of a control can reach its neighbour
// or parent. The press goes to the control whose image shows that pixel.
void TControl::DeliverPress(QMouseEvent* event, bool isDouble) {
    const std::optional<TMouseButton> button = ButtonOf(event->button());
    if (!button) {
        event->ignore();
        return;
    }
    event->accept();
    TShiftState shift = ShiftOf(event);
    if (isDouble) shift.Include(ssDouble);
    TControl* target = this;
    QWidget* top = window();
    const QPoint inTop = WindowPixelOf(this, event);
    QWidget* under = nullptr;
    if (top->rect().contains(inTop)) {
        under = top->childAt(inTop);
        if (!under) under = top;
    }
    if (under && under != this) {
        // A pixel of something that takes no presses of ours: nothing happens.
        target = dynamic_cast<TControl*>(under);
        if (!target) return;
    }
    const QPoint pos = PixelIn(target, this, event);
    gCapture = target;
    target->MouseDown(*button, shift, pos.x(), pos.y());
}

void TControl::mousePressEvent(QMouseEvent* event) {
    DeliverPress(event, false);
}

void TControl::mouseDoubleClickEvent(QMouseEvent* event) {
    DeliverPress(event, true);
}

// Moves and releases go to the control that took the press, in its coordinates.
TControl* TControl::Captor(QMouseEvent* event, QPoint& pos) {
    TControl* target = this;
    if (gCapture && gCapture != this && gCapture->window() == window()) target = gCapture;
    pos = PixelIn(target, this, event);
    return target;
}

void TControl::mouseMoveEvent(QMouseEvent* event) {
    QPoint pos;
    TControl* target = Captor(event, pos);
    target->MouseMove(ShiftOf(event), pos.x(), pos.y());
}

void TControl::mouseReleaseEvent(QMouseEvent* event) {
    const std::optional<TMouseButton> button = ButtonOf(event->button());
    if (!button) {
        event->ignore();
        return;
    }
    QPoint pos;
    TControl* target = Captor(event, pos);
    if (event->buttons() == Qt::NoButton) gCapture = nullptr;
    target->MouseUp(*button, ShiftOf(event), pos.x(), pos.y());
}

bool TControl::event(QEvent* event) {
    const bool handled = QWidget::event(event);
    // Shown on its screen, or moved to another one: the ratio may differ from
    // the one the control was created with. Qt 6.4 tells a widget moved to a
    // screen of another ratio by the screen change alone; Qt 6.8 sends a
    // device-pixel-ratio change first (also when a screen's own ratio changes).
    if (event->type() == QEvent::ScreenChangeInternal || event->type() == QEvent::Show)
        DevicePixelRatioChanged();
#if QT_VERSION >= QT_VERSION_CHECK(6, 6, 0)
    if (event->type() == QEvent::DevicePixelRatioChange) DevicePixelRatioChanged();
#endif
    return handled;
}
