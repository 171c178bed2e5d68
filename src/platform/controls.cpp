#include "platform/controls.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>
#include <algorithm>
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

void TControl::DeliverPress(QMouseEvent* event, bool isDouble) {
    const std::optional<TMouseButton> button = ButtonOf(event->button());
    if (!button) {
        event->ignore();
        return;
    }
    event->accept();
    TShiftState shift = ShiftOf(event);
    if (isDouble) shift.Include(ssDouble);
    const QPoint pos = event->position().toPoint();
    MouseDown(*button, shift, pos.x(), pos.y());
}

void TControl::mousePressEvent(QMouseEvent* event) {
    DeliverPress(event, false);
}

void TControl::mouseDoubleClickEvent(QMouseEvent* event) {
    DeliverPress(event, true);
}

void TControl::mouseMoveEvent(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    MouseMove(ShiftOf(event), pos.x(), pos.y());
}

void TControl::mouseReleaseEvent(QMouseEvent* event) {
    const std::optional<TMouseButton> button = ButtonOf(event->button());
    if (!button) {
        event->ignore();
        return;
    }
    const QPoint pos = event->position().toPoint();
    MouseUp(*button, ShiftOf(event), pos.x(), pos.y());
}

bool TControl::event(QEvent* event) {
    const bool handled = QWidget::event(event);
    // Shown on its screen, or moved to another one: the ratio may differ from
    // the one the control was created with.
    if (event->type() == QEvent::ScreenChangeInternal || event->type() == QEvent::Show)
        DevicePixelRatioChanged();
#if QT_VERSION >= QT_VERSION_CHECK(6, 6, 0)
    if (event->type() == QEvent::DevicePixelRatioChange) DevicePixelRatioChanged();
#endif
    return handled;
}
