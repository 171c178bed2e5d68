// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/label.h"

#include <QFontMetricsF>
#include <QPainter>

// Paints the text as a single line in place of QLabel's own painting, following only the
// horizontal alignment flags.
void TLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QRectF area = contentsRect();
    const QFontMetricsF metrics(font());
    const qreal width = metrics.horizontalAdvance(text());
    qreal x = area.left();
    // Text wider than the area makes this negative: 120 in 100 starts 20 left of it.
    if (alignment() & Qt::AlignHCenter)
        x += (area.width() - width) / 2;
    else if (alignment() & Qt::AlignRight)
        x += area.width() - width;
    painter.setFont(font());
    painter.setPen(palette().color(foregroundRole()));
    // A point given to drawText is the baseline's left end, hence the added ascent.
    painter.drawText(QPointF(x, area.top() + metrics.ascent()), text());
}
