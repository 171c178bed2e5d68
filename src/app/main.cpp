// SPDX-License-Identifier: GPL-3.0-or-later

// Starts the application, builds the main window, runs the event loop and
// exits with 0 once the window is closed.
#include "AppIcon.h"
#include "AppIdentity.h"
#include "Unit1.h"
#include "platform/application.h"

#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace {

// Qt's own texts for a Thai locale, where Debian ships no Qt translation:
// the one the game shows, the message box's button.
class TThaiQtTexts : public QTranslator {
  public:
    QString translate(const char* context, const char* sourceText, const char*,
                      int) const override {
        if (qstrcmp(context, "QPlatformTheme") == 0 && qstrcmp(sourceText, "OK") == 0)
            return QStringLiteral("ตกลง");
        return {};
    }
    bool isEmpty() const override { return false; }
};

} // namespace

int main(int argc, char* argv[]) {
    // Reports an exception that escapes an event handler and goes on.
    TApplication app(argc, argv);
    QApplication::setApplicationVersion(QStringLiteral(ORVO_VERSION));
    SetAppIdentity();
    // Qt's own texts in the player's language: Qt's translation where there
    // is one, for Thai our own.
    QTranslator qtTexts;
    TThaiQtTexts thaiQtTexts;
    if (qtTexts.load(QLocale(), QStringLiteral("qtbase"), QStringLiteral("_"),
                     QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtTexts);
    else if (QLocale().language() == QLocale::Thai)
        QApplication::installTranslator(&thaiQtTexts);
    QApplication::setWindowIcon(AppIcon());

    // Message boxes are top-level windows of their own: give them the window's font.
    QApplication::setFont(TForm1::WindowFont());

    TForm1 form;
    form.show();
    app.exec();
    return 0;
}
