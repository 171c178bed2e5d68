// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/speedbutton.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPixmapCache>
#include <QPointer>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <cmath>

namespace {

// The colour the window fills in under a button that is its direct child, or
// an invalid colour where that is anything but one opaque colour (or the
// button fills or styles its own background). A copied look starts from it,
// so its smoothed edges blend exactly as on the window.
QColor WindowColourUnder(const QWidget& button) {
    const QWidget* parent = button.parentWidget();
    if (!parent || !parent->isWindow() || button.autoFillBackground() ||
        button.testAttribute(Qt::WA_StyleSheet))
        return {};
    const QBrush& brush = parent->palette().brush(parent->backgroundRole());
    if (brush.style() != Qt::SolidPattern || !brush.isOpaque()) return {};
    return brush.color();
}

} // namespace

void TSpeedButton::mousePressEvent(QMouseEvent* event) {
    setUpdatesEnabled(false);
    QPushButton::mousePressEvent(event);
    // Enabling updates again queues a paint of the whole button.
    setUpdatesEnabled(true);
}

void TSpeedButton::mouseReleaseEvent(QMouseEvent* event) {
    // A checkable button toggles and tells it inside Qt's own release; that
    // and anything but a click on the button are left to Qt.
    const bool click = event->button() == Qt::LeftButton && isDown() && !isCheckable() &&
                       hitButton(event->position().toPoint());
    if (!click || signalsBlocked()) {
        QPushButton::mouseReleaseEvent(event);
        return;
    }
    // Qt's release raises the button and repaints it at once, then signals;
    // here it only raises it, and the signals follow with the raised look
    // already queued, so a handler's repaint brings both to the screen.
    blockSignals(true);
    setUpdatesEnabled(false);
    QPushButton::mouseReleaseEvent(event);
    setUpdatesEnabled(true);
    blockSignals(false);
    const QPointer<TSpeedButton> alive(this);
    emit released();
    if (alive) emit clicked(false);
}

void TSpeedButton::paintEvent(QPaintEvent* event) {
    const QColor under = WindowColourUnder(*this);
    const qreal ratio = devicePixelRatioF();
    // At a fractional scale the button may start between device pixels,
    // where a copy would not land exactly as Qt's own paint does.
    if (!under.isValid() || ratio != std::round(ratio)) {
        QPushButton::paintEvent(event);
        return;
    }
    QStyleOptionButton option;
    initStyleOption(&option);
    // Everything the look depends on; the caption and font go last, joined
    // as they are, so no text of theirs can read as another field.
    const QString key = QStringList{QStringLiteral("orvo-button"),
                                    style()->name(),
                                    QString::number(option.state.toInt()),
                                    QString::number(option.features.toInt()),
                                    QString::number(width()),
                                    QString::number(height()),
                                    QString::number(ratio),
                                    QString::number(palette().cacheKey()),
                                    QString::number(under.rgba()),
                                    QString::number(static_cast<int>(layoutDirection())),
                                    QString::number(option.icon.cacheKey()),
                                    QString::number(option.iconSize.width()),
                                    QString::number(option.iconSize.height()),
                                    font().key(),
                                    option.text}
                            .join(QChar(0x1f));
    QPixmap look;
    if (!QPixmapCache::find(key, &look)) {
        look = QPixmap(QSize(width(), height()) * ratio);
        look.setDevicePixelRatio(ratio);
        look.fill(under);
        QStylePainter painter(&look, this);
        // What a painter on the button itself starts with; on a pixmap it
        // would start with the application's.
        painter.setFont(font());
        painter.setPen(palette().color(foregroundRole()));
        painter.drawControl(QStyle::CE_PushButton, option);
        painter.end();
        QPixmapCache::insert(key, look);
    }
    QPainter(this).drawPixmap(0, 0, look);
}
