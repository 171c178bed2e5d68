// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/speedbutton.h"

#include <QMouseEvent>
#include <QPointer>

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
