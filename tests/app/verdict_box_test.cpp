// SPDX-License-Identifier: GPL-3.0-or-later

// The verdict box as the platform theme of the session shows it: run once per
// desktop (XDG_CURRENT_DESKTOP) on X11 and offscreen, in a Thai locale (the
// CTest entries). Its button reads "ตกลง" under every theme, without a
// picture; it belongs to the game's window, is modal and closes on Return;
// its text has even margins. Where no frame is coming (no window manager on
// the X server, offscreen) the window's and the box's centring ends at once.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include "Unit1.h"
#include "board_host.h"

#include <functional>
#include <memory>
#include <string>
#include <utility>

namespace {

struct SeenBox {
    bool shown = false;
    QString button, text;
    bool buttonHasIcon = false;
    bool modal = false;
    bool keptWithTheGame = false;          // its window's transient parent is the game's
    int leftMargin = -1, rightMargin = -1; // of the text's ink, to the box's edges
    bool closedByReturn = false;
};

// The columns of the image with ink (darker than the window's colour), left
// and right; -1 where there is none.
std::pair<int, int> InkColumns(const QImage& image, const QRect& area) {
    const QRgb background = image.pixel(area.topLeft());
    int left = -1, right = -1;
    for (int x = area.left(); x <= area.right(); ++x)
        for (int y = area.top(); y <= area.bottom(); ++y)
            if (qGray(image.pixel(x, y)) + 60 < qGray(background)) {
                if (left < 0) left = x;
                right = x;
                break;
            }
    return {left, right};
}

// Runs action, which opens the box, looks at the box and closes it with
// Return (with its button if Return does not).
SeenBox WatchBoxOf(QWidget* game, const std::function<void()>& action) {
    SeenBox seen;
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) return;
        seen.shown = true;
        QAbstractButton* ok = box->button(QMessageBox::Ok);
        seen.button = ok->text();
        seen.buttonHasIcon = !ok->icon().isNull();
        seen.text = box->text();
        seen.modal = box->isModal();
        seen.keptWithTheGame =
            box->windowHandle() && box->windowHandle()->transientParent() == game->windowHandle();

        auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
        if (label) {
            const QImage shot = box->grab().toImage().convertToFormat(QImage::Format_RGB32);
            const QRect textRow(0, label->y(), box->width(), label->height());
            const auto [left, right] = InkColumns(shot, textRow);
            if (left >= 0) {
                seen.leftMargin = left;
                seen.rightMargin = box->width() - 1 - right;
            }
        }
        QTimer::singleShot(2000, box, [ok] { ok->click(); }); // should Return not close it
        QTest::keyClick(box, Qt::Key_Return);
        seen.closedByReturn = !box->isVisible();
    });
    action();
    return seen;
}

class VerdictBoxTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(QLocale().language(), QLocale::Thai) << "run in a Thai locale (LANG=th_TH.UTF-8)";
        form = std::make_unique<TForm1>();
        ASSERT_TRUE(ShowExposed(*form, true));
    }
    SeenBox CheckBoard() {
        return WatchBoxOf(form.get(),
                          [this] { QTest::mouseClick(form->SpeedButton3, Qt::LeftButton); });
    }
    std::unique_ptr<TForm1> form;
};

TEST_F(VerdictBoxTest, ReadsOkInThaiBelongsToTheGameAndClosesOnReturn) {
    const std::string desktop =
        qEnvironmentVariable("XDG_CURRENT_DESKTOP", "(unset)").toStdString();
    SCOPED_TRACE("XDG_CURRENT_DESKTOP " + desktop + ", platform " +
                 QGuiApplication::platformName().toStdString());
    // Both verdicts: before a game, and after giving up.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round == 0 ? "not right yet" : "congratulations");
        if (round == 1) {
            QTest::mouseClick(form->SpeedButton1, Qt::LeftButton);
            QTest::mouseClick(form->SpeedButton2, Qt::LeftButton);
        }
        const SeenBox seen = CheckBoard();
        ASSERT_TRUE(seen.shown);
        EXPECT_EQ(seen.text, round == 0 ? TForm1::LoseMessage() : TForm1::WinMessage());
        EXPECT_EQ(seen.button.toStdString(), "ตกลง");
        EXPECT_FALSE(seen.buttonHasIcon);
        EXPECT_TRUE(seen.modal);
        EXPECT_TRUE(seen.keptWithTheGame);
        EXPECT_TRUE(seen.closedByReturn);
        EXPECT_GE(seen.leftMargin, 8);
        EXPECT_NEAR(seen.leftMargin, seen.rightMargin, 2)
            << "text ink " << seen.leftMargin << " px from the left edge, " << seen.rightMargin
            << " px from the right";
    }
}

// Where no frame is coming (no window manager, offscreen), the centring of
// the window and of the box is done as soon as they are shown: nothing waits
// for a frame.
TEST_F(VerdictBoxTest, CentringWaitsForNoFrameWhereNoneIsComing) {
    auto waiting = [](QWidget* w) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return w->findChild<QObject*>(QStringLiteral("ScreenCentring"),
                                      Qt::FindDirectChildrenOnly) != nullptr;
    };
    EXPECT_FALSE(waiting(form.get())) << "the game's window";
    // The box's loop turns a few times first, its deletions of finished
    // objects with them.
    bool boxWaiting = true;
    QTimer::singleShot(100, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) return;
        boxWaiting = box->findChild<QObject*>(QStringLiteral("ScreenCentring"),
                                              Qt::FindDirectChildrenOnly) != nullptr;
        box->button(QMessageBox::Ok)->click();
    });
    QTest::mouseClick(form->SpeedButton3, Qt::LeftButton);
    EXPECT_FALSE(boxWaiting) << "the verdict box";
}

} // namespace
