// SPDX-License-Identifier: GPL-3.0-or-later

// The window icon: every rendered size of the drawing, each loading from the
// resource at its own size (a wrong name in the .qrc would leave a hole that
// nothing else notices), and the 32 pixel one the same as the single icon. And
// the committed PNGs against their drawing.
#include <gtest/gtest.h>

#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdlib>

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

// The committed PNGs must be what scripts/make-icons.sh renders from the drawing
// today: fails when the SVG was changed and the PNGs were not made again. The
// decoded pixels are compared, not the bytes, each channel within 8 of 255:
// another release's librsvg or libpng may encode or antialias the same picture
// a little differently.
TEST(AppIcon, PngsMatchTheirDrawing) {
    ASSERT_FALSE(QStandardPaths::findExecutable(QStringLiteral("rsvg-convert")).isEmpty())
        << "rsvg-convert missing (librsvg2-bin)";
    const QString source = QStringLiteral(ORVO_SOURCE_DIR);
    QTemporaryDir out;
    ASSERT_TRUE(out.isValid());
    QProcess make;
    make.start(QStringLiteral("bash"),
               {source + QStringLiteral("/scripts/make-icons.sh"), out.path()});
    ASSERT_TRUE(make.waitForFinished(120000));
    ASSERT_EQ(make.exitCode(), 0) << make.readAllStandardError().toStdString();
    const auto format = QImage::Format_ARGB32_Premultiplied;
    for (const int s : {16, 22, 24, 32, 48, 64, 128, 256}) {
        const QString name = QStringLiteral("orvo-sudoku-%1.png").arg(s);
        const QImage now = QImage(out.filePath(name)).convertToFormat(format);
        const QImage committed =
            QImage(source + QStringLiteral("/src/app/icons/") + name).convertToFormat(format);
        ASSERT_EQ(now.size(), QSize(s, s)) << name.toStdString();
        ASSERT_EQ(committed.size(), QSize(s, s)) << name.toStdString();
        int worst = 0;
        for (int y = 0; y < s; ++y)
            for (int x = 0; x < s; ++x) {
                const QRgb a = now.pixel(x, y), b = committed.pixel(x, y);
                worst =
                    std::max({worst, std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                              std::abs(qBlue(a) - qBlue(b)), std::abs(qAlpha(a) - qAlpha(b))});
            }
        EXPECT_LE(worst, 8) << "src/app/icons/" << name.toStdString()
                            << " is out of date: run scripts/make-icons.sh";
    }
}
