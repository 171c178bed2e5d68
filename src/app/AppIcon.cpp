// SPDX-License-Identifier: GPL-3.0-or-later

#include "AppIcon.h"

// Builds one icon from square resource images; size 16, for example, adds orvo-sudoku-16.png.
QIcon AppIcon() {
    QIcon icon;
    for (const int size : {16, 22, 24, 32, 48, 64, 128, 256})
        icon.addFile(QStringLiteral(":/icons/orvo-sudoku-%1.png").arg(size), QSize(size, size));
    return icon;
}
