// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/groupbox.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>

void TGroupBox::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QFontMetricsF metrics(font());
    // The baseline at the font's own ascent, as the form's labels have it;
    // marks above Thai letters from a taller fallback face stay inside.
    const QRectF ink = metrics.boundingRect(title());
    const qreal baseline = std::max(metrics.ascent(), -ink.top());
    const int line = int(std::lround(baseline + (ink.top() + ink.bottom()) / 2));

    // An etched line in the palette's shades: styles draw their own group
    // box frames at their own offsets from the top, so none is asked here.
    painter.setPen(palette().color(QPalette::Mid));
    painter.drawRect(QRect(0, line, width() - 2, height() - line - 2));
    painter.setPen(palette().color(QPalette::Light));
    painter.drawRect(QRect(1, line + 1, width() - 2, height() - line - 2));

    // The title on the window's colour, breaking the line.
    const qreal width = metrics.horizontalAdvance(title());
    painter.fillRect(QRectF(kTitleLeft, 0, width, baseline + metrics.descent()),
                     palette().color(backgroundRole()));
    painter.setFont(font());
    painter.setPen(
        palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
    painter.drawText(QPointF(kTitleLeft, baseline), title());
}
