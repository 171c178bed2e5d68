// SPDX-License-Identifier: GPL-3.0-or-later

// The window icon: every rendered size of the drawing, each loading from the
// resource at its own size (a wrong name in the .qrc would leave a hole that
// nothing else notices), and the 32 pixel one the same as the single icon.
#include <gtest/gtest.h>

#include <QImage>

#include "AppIcon.h"

TEST(AppIcon, HoldsEveryRenderedSize) {
    const QIcon icon = AppIcon();
    QList<QSize> sizes;
    for (const int s : {16, 22, 24, 32, 48, 64, 128, 256})
        sizes.append(QSize(s, s));
    EXPECT_EQ(icon.availableSizes(), sizes);
    for (const QSize& size : sizes) {
        const QImage image = icon.pixmap(size).toImage();
        EXPECT_EQ(image.size(), size);
        // Not a blank: the tile's corner is (nearly) transparent, its centre opaque.
        EXPECT_LT(qAlpha(image.pixel(0, 0)), 16) << size.width();
        EXPECT_EQ(qAlpha(image.pixel(size.width() / 2, size.height() / 2)), 255) << size.width();
    }
    const auto premultiplied = QImage::Format_ARGB32_Premultiplied;
    const QImage single =
        QImage(QStringLiteral(":/icons/orvo-sudoku.png")).convertToFormat(premultiplied);
    EXPECT_TRUE(icon.pixmap(QSize(32, 32)).toImage().convertToFormat(premultiplied) == single);
}
