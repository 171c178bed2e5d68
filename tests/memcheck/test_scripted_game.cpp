// SPDX-License-Identifier: GPL-3.0-or-later

// One scripted game on the real window, then the window is destroyed: every
// control goes with it, and nothing of ours is left behind. In the sanitizer
// build LeakSanitizer checks the heap right after the window is gone; the
// same binary runs under valgrind in run-memcheck.sh.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <vector>

#include "Unit1.h"
#include "board_host.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#define ORVO_HAVE_LSAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#include <sanitizer/lsan_interface.h>
#define ORVO_HAVE_LSAN 1
#endif
#endif

namespace {

// Clicks Check board and answers the message box with OK.
QString CheckAndAnswer(TForm1& form) {
    QString text;
    QTimer::singleShot(0, [&text] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            text = box->text();
            box->button(QMessageBox::Ok)->click();
        }
    });
    QTest::mouseClick(form.SpeedButton3, Qt::LeftButton);
    return text;
}

// New game, a few moves and marks, give up, check; returns the window's controls.
std::vector<QPointer<QWidget>> PlayOneGame(TForm1& form) {
    QWindow* window = form.windowHandle();
    QTest::mouseClick(form.SpeedButton1, Qt::LeftButton);
    TSudokuPuzzle& board = *form.Puzzle();
    EXPECT_EQ(board.Mode(), smPlay);

    int moves = 0;
    for (int r = 1; r <= 9 && moves < 6; ++r)
        for (int c = 1; c <= 9 && moves < 6; ++c) {
            TSudokuCell* cell = board.Cell(r, c);
            if (cell->FixedNum()) continue;
            QTest::mouseClick(cell, Qt::LeftButton, {}, QPoint(29, 45)); // select
            QTest::keyClick(window, Qt::Key(Qt::Key_1 + moves));
            EXPECT_EQ(cell->NumValue(), moves + 1);
            QTest::mouseClick(cell, Qt::RightButton, {}, QPoint(17, 7)); // mark 1
            EXPECT_TRUE(cell->Mark(1));
            ++moves;
        }
    QTest::mouseClick(form.SpeedButton2, Qt::LeftButton);
    EXPECT_EQ(board.Mode(), smNone);
    EXPECT_EQ(CheckAndAnswer(form), TForm1::WinMessage());

    std::vector<QPointer<QWidget>> controls{form.Puzzle()};
    for (int r = 1; r <= 9; ++r)
        for (int c = 1; c <= 9; ++c)
            controls.emplace_back(board.Cell(r, c));
    return controls;
}

TEST(Memcheck, ScriptedGameLeavesNothingBehind) {
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        auto* form = new TForm1;
        ASSERT_TRUE(ShowExposed(*form));
        const auto controls = PlayOneGame(*form);
        ASSERT_EQ(controls.size(), 82u);
        delete form;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        for (const auto& control : controls)
            EXPECT_TRUE(control.isNull());
    }
#ifdef ORVO_HAVE_LSAN
    // Non-zero when anything allocated so far is unreachable: a cell's image,
    // a cell or the board that outlived the window would show up here.
    EXPECT_EQ(__lsan_do_recoverable_leak_check(), 0);
#endif
}

} // namespace
