// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/application.h"

#include <QAbstractButton>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QMessageBox>
#include <QScreen>
#include <QTimer>
#include <QWindow>
#include <exception>

namespace {

// Keeps a top-level window centred on its screen, frame included. Under a
// window manager the frame exists only once the window is mapped, and Qt sends
// no event when it learns the frame's size: the window is first centred by
// its client area and then, as soon as the frame is known, moved once more so
// that the frame, not the client area, ends up in the middle. Without a window
// manager there is no frame and the client area stays centred.
class TScreenCentring : public QObject {
  public:
    explicit TScreenCentring(QWidget* window) : QObject(window), FWindow(window) {
        window->installEventFilter(this);
        FPoll.setInterval(20);
        connect(&FPoll, &QTimer::timeout, this, [this] {
            if (Framed()) {
                Centre();
                Finish();
            } else if (FSinceShown.hasExpired(kFrameWaitMs)) {
                Finish(); // no frame is coming
            }
        });
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == FWindow &&
            (event->type() == QEvent::Show || event->type() == QEvent::Resize))
            Centre(); // the size may settle while the window is being shown
        if (watched == FWindow && event->type() == QEvent::Show) {
            FSinceShown.start();
            FPoll.start();
        }
        return false;
    }

  private:
    QMargins Frame() const {
        const QWindow* handle = FWindow->windowHandle();
        return handle ? handle->frameMargins() : QMargins();
    }
    // A frame puts the client area below a title bar or right of a border.
    // Margins only to the right or below are no frame: without a window
    // manager Qt derives them from the window's size on the server against
    // its own, which differ for a moment while a resize is on its way, and
    // moving by them would push the window off the centre for good.
    bool Framed() const {
        const QMargins frame = Frame();
        return frame.top() > 0 || frame.left() > 0;
    }

    void Centre() {
        QScreen* s = FWindow->screen();
        if (!s || !FWindow->isVisible()) return;
        const QMargins margins = Frame();
        const QSize frame = FWindow->size().grownBy(margins);
        const QPoint corner = s->geometry().center() - QRect(QPoint(), frame).center();
        // Placed by its client area: Qt's own frame position for a shown
        // window goes by a frame size that it may not have updated yet.
        FWindow->setGeometry(
            QRect(corner + QPoint(margins.left(), margins.top()), FWindow->size()));
    }

    void Finish() {
        FPoll.stop();
        FWindow->removeEventFilter(this);
        deleteLater();
    }

    // How long to wait for the window manager's frame: on a loaded machine
    // it can come seconds after the window is shown; without a window manager
    // it never comes, and polling ends.
    static constexpr qint64 kFrameWaitMs = 30000;

    QWidget* FWindow;
    QTimer FPoll;
    QElapsedTimer FSinceShown;
};

} // namespace

void CentreOnScreen(QWidget* window) {
    new TScreenCentring(window);
}

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool TApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        // An error box, as the platform reports an error.
        ShowMessage(Title(), QString::fromLocal8Bit(e.what()), nullptr, QMessageBox::Critical);
    } catch (...) {
        ShowMessage(Title(), QStringLiteral("Unknown exception"), nullptr, QMessageBox::Critical);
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

void ShowMessage(const QString& caption, const QString& text, QWidget* parent,
                 QMessageBox::Icon icon) {
    QMessageBox box(icon, caption, text, QMessageBox::Ok, parent);
    // Newer screen readers (Orca 47) speak a message box by its title and its
    // focused button only; the button carries the message so it is heard.
    box.button(QMessageBox::Ok)->setAccessibleDescription(text);
    // Centred on the screen rather than on its parent.
    CentreOnScreen(&box);
    box.exec();
}
