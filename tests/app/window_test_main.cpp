// SPDX-License-Identifier: GPL-3.0-or-later

// main() of the test programs that build the whole window offscreen.
#include <gtest/gtest.h>

#include <QApplication>

#include "Unit1.h"
#include "platform/application.h"

int main(int argc, char** argv) {
    // The offscreen platform warns once for every message box shown.
    static const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType type, const QMessageLogContext& context, const QString& text) {
            if (!text.contains(QLatin1String("propagateSizeHints"))) previous(type, context, text);
        });
    // Offscreen, unless a test is run on an X server on purpose.
    if (qgetenv("QT_QPA_PLATFORM") != "xcb") qputenv("QT_QPA_PLATFORM", "offscreen");
    TApplication app(argc, argv);
    // As the game's main does: message boxes get the window's font.
    QApplication::setFont(TForm1::WindowFont());
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
