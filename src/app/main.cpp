// SPDX-License-Identifier: GPL-3.0-or-later

// Starts the application, builds the main window, runs the event loop and
// exits with 0 once the window is closed.
#include "AppIcon.h"
#include "AppIdentity.h"
#include "Unit1.h"
#include "platform/application.h"

int main(int argc, char* argv[]) {
    // The window system path that shows the window as designed.
    ChooseQtPlatform();
    // Reports an exception that escapes an event handler and goes on; Qt's
    // own texts in the player's language.
    TApplication app(argc, argv);
    QApplication::setApplicationVersion(QStringLiteral(ORVO_VERSION));
    SetAppIdentity();
    QApplication::setWindowIcon(AppIcon());

    // Message boxes are top-level windows of their own: give them the window's font.
    QApplication::setFont(TForm1::WindowFont());

    TForm1 form;
    form.show();
    app.exec();
    return 0;
}
