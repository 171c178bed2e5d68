// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/application.h"

#include <QFileInfo>
#include <QMessageBox>
#include <QScreen>
#include <exception>

namespace {

// A message box centred on the screen rather than on its parent.
class TCentredMessageBox : public QMessageBox {
  public:
    using QMessageBox::QMessageBox;

  protected:
    void showEvent(QShowEvent* event) override {
        QMessageBox::showEvent(event); // settles the box's final size
        if (QScreen* s = screen()) move(s->geometry().center() - rect().center());
    }
};

} // namespace

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool TApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        ShowMessage(Title(), QString::fromLocal8Bit(e.what()));
    } catch (...) {
        ShowMessage(Title(), QStringLiteral("Unknown exception"));
    }
    return false;
}

QString TApplication::Title() {
    return TitleOf(applicationFilePath());
}

QString TApplication::TitleOf(const QString& executablePath) {
    QString name = QFileInfo(executablePath).fileName();
    const qsizetype dot = name.indexOf(u'.');
    if (dot >= 0) name.truncate(dot);
    if (name.size() > 1) name = name.left(1) + name.mid(1).toLower();
    return name;
}

void ShowMessage(const QString& caption, const QString& text, QWidget* parent) {
    TCentredMessageBox box(QMessageBox::NoIcon, caption, text, QMessageBox::Ok, parent);
    box.exec();
}
