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

// The pixel under the pointer, in the widget's own coordinates. On a scaled
// screen the pointer sits on a device pixel between logical ones; that device
// pixel was drawn as part of the logical pixel that contains its top-left
// corner, counted from the device pixel where the widget's image starts. So
// take the floor: rounding would move every hit area half a pixel right of and
// below what is drawn. Qt 6.4 hands widgets a local position already rounded,
// but keeps the exact one as the position in the window; Qt 6.8 hands them the
// exact local position, which takes the same path below. An event made up by
// hand carries no window position of its own (it equals the local one) and is
// taken as it is.
QPoint PixelOf(const QWidget* widget, const QMouseEvent* event) {
    const QPointF local = event->position();
    const QPoint offset = widget->mapTo(widget->window(), QPoint());
    const QPointF scene = event->scenePosition();
    const QPointF exact = scene - QPointF(offset);
    if (std::abs(exact.x() - local.x()) > 0.5 || std::abs(exact.y() - local.y()) > 0.5)
        return QPoint(static_cast<int>(std::floor(local.x())),
                      static_cast<int>(std::floor(local.y())));
    const double ratio = widget->devicePixelRatioF();
    auto axis = [ratio](double at, int origin) {
        const double start = std::ceil(origin * ratio - 1e-9);
        return static_cast<int>(std::floor((at * ratio - start) / ratio + 1e-9));
    };
    return QPoint(axis(scene.x(), offset.x()), axis(scene.y(), offset.y()));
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
    FCanvas.Attach(&painter);
    Paint();
    FCanvas.Detach();
}

void TControl::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    NotifyResize();
}

// Qt picks the widget under a press by the rounded position, so on a scaled
// screen a press on the last device pixel of a control can reach its neighbour
// or parent. The press goes to the control that the pixel belongs to.
void TControl::DeliverPress(QMouseEvent* event, bool isDouble) {
    const std::optional<TMouseButton> button = ButtonOf(event->button());
    if (!button) {
        event->ignore();
        return;
    }
    event->accept();
    TShiftState shift = ShiftOf(event);
    if (isDouble) shift.Include(ssDouble);
    QPoint pos = PixelOf(this, event);
    TControl* target = this;
    QWidget* top = window();
    const QPoint inTop = mapTo(top, pos);
    QWidget* under = nullptr;
    if (top->rect().contains(inTop)) {
        under = top->childAt(inTop);
        if (!under) under = top;
    }
    if (under && under != this) {
        // A pixel of something that takes no presses of ours: nothing happens.
        target = dynamic_cast<TControl*>(under);
        if (!target) return;
        pos = target->mapFrom(top, inTop);
    }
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
    pos = PixelOf(this, event);
    TControl* target = this;
    if (gCapture && gCapture != this && gCapture->window() == window()) {
        target = gCapture;
        pos = target->mapFrom(window(), mapTo(window(), pos));
    }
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
