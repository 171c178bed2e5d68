// SPDX-License-Identifier: GPL-3.0-or-later

// The application object: Qt's, plus what the game relies on of it. An
// exception that escapes an event handler is reported in a message box and
// the event loop goes on, where Qt alone would leave it undefined.
#pragma once

#include <QApplication>
#include <QMessageBox>
#include <QString>

class QWidget;

class TApplication : public QApplication {
  public:
    TApplication(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;

    // The title of the running program (see TitleOf).
    static QString Title();
    // The default title for an executable: its name without folder, cut at its
    // first full stop, first letter kept, the rest in lower case.
    static QString TitleOf(const QString& executablePath);
};

// A modal message box with the text, one OK button and the caption, centred on
// the screen; returns when the player closes it. The verdicts show no icon,
// the report of an error the error icon.
void ShowMessage(const QString& caption, const QString& text, QWidget* parent = nullptr,
                 QMessageBox::Icon icon = QMessageBox::NoIcon);

// Centres a top-level window on its screen with its frame (its client area
// where it has none) when it is shown.
void CentreOnScreen(QWidget* window);
