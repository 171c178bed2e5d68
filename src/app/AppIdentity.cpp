// SPDX-License-Identifier: GPL-3.0-or-later

#include "AppIdentity.h"

#include <QGuiApplication>

// Sets both names through QGuiApplication's static setters, so the caller passes no application
// object.
void SetAppIdentity() {
    QGuiApplication::setApplicationName(QStringLiteral("orvo-sudoku"));
    QGuiApplication::setDesktopFileName(QStringLiteral("com.example.orvosudoku"));
}
