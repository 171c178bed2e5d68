// SPDX-License-Identifier: GPL-3.0-or-later

// The application object: Qt's, plus what the game relies on of it. An
// exception that escapes an event handler is reported in a message box and
// the event loop goes on, where Qt alone would leave it undefined. Qt's own
// texts follow the player's language, Thai included.
#pragma once

#include <QApplication>
#include <QByteArray>
#include <QMessageBox>
#include <QString>
#include <QVersionNumber>

#include <memory>

class QTranslator;
class QWidget;

class TApplication : public QApplication {
  public:
    TApplication(int& argc, char** argv);
    ~TApplication() override;

    bool notify(QObject* receiver, QEvent* event) override;

    // The title of the running program (see TitleOf).
    static QString Title();
    // The default title for an executable: its name without folder, cut at its
    // first full stop, first letter kept, the rest in lower case.
    static QString TitleOf(const QString& executablePath);

    // Qt's text for its standard OK button in the player's language, the
    // same under every platform theme.
    static QString OkText();

  private:
    std::unique_ptr<QTranslator> FQtTexts;
};

// What of the session decides the window system path (see QtPlatformFor).
struct TSession {
    QVersionNumber qt;         // the Qt the game runs on
    QByteArray qpaPlatform;    // QT_QPA_PLATFORM as the player set it
    QByteArray currentDesktop; // XDG_CURRENT_DESKTOP, a colon-separated list
    bool wayland = false;      // a Wayland display to connect to
    bool x11 = false;          // an X display (XWayland) to connect to
};

// The platform plugin the game asks Qt for in that session, or nothing for
// Qt's own choice: X11 (XWayland) on GNOME's Wayland where Qt's own window
// decorations do not honour a fixed size (before Qt 6.5 they always offer to
// maximise), unless the player chose a platform.
QByteArray QtPlatformFor(const TSession& session);
// The session this process runs in.
TSession CurrentSession();
// Sets the platform QtPlatformFor chooses; call before creating TApplication.
void ChooseQtPlatform();

// A modal message box with the text, one OK button and the caption, kept with
// parent's window (the active window when there is none) and above it;
// returns when the player closes it. Centred on the screen where the window
// system lets a program place its windows (X11); where the compositor places
// them (Wayland) it places the box over its window. The verdicts show no icon,
// the report of an error the error icon.
void ShowMessage(const QString& caption, const QString& text, QWidget* parent = nullptr,
                 QMessageBox::Icon icon = QMessageBox::NoIcon);

// Centres a top-level window on its screen with its frame (its client area
// where it has none) when it is shown, where a program can place its windows.
// Until it is done, the window has a child object named "ScreenCentring".
void CentreOnScreen(QWidget* window);
