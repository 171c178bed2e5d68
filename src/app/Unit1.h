// SPDX-License-Identifier: GPL-3.0-or-later

// The main window: board on the left, title labels, buttons and the level
// choice on the right, a status bar along the bottom. Unit1, TForm1 and the
// controls' numbered names are the design's (see docs/GLOSSARY.md).
#pragma once

#include <QFont>
#include <QWidget>

#include <cstdint>

#include "SudokuVCL.h"

namespace Ui {
class TForm1;
}

class QRadioButton;
class QPushButton;
class QLabel;
class QGroupBox;
class QStatusBar;

class TForm1 : public QWidget {
    Q_OBJECT

  public:
    explicit TForm1(QWidget* parent = nullptr);
    ~TForm1() override;

    // The designed controls, under the names the form gives them.
    QPushButton* SpeedButton1; // New game
    QPushButton* SpeedButton2; // Give up: shows the solution
    QPushButton* SpeedButton3; // Check board: shows the verdict
    QLabel* Label1;
    QLabel* Label2;
    QGroupBox* GroupBox1;
    QRadioButton* RadioButton1; // levels 1 to 3
    QRadioButton* RadioButton2;
    QRadioButton* RadioButton3;
    QStatusBar* StatusBar1;

    void SpeedButton1Click();
    // Sees every typed character before the focused control; never consumes it.
    void FormKeyPress(const QString& key);
    void SpeedButton2Click();
    void SpeedButton3Click();
    void FormCreate();

    TSudokuPuzzle* Puzzle() const { return FPuzzle; }
    // Number of draws for the checked level.
    std::int32_t LevelDraws() const;

    // "Tahoma" at 16 pixels; fontconfig falls back to a Thai face for Thai text.
    static QFont WindowFont();
    static QString WinMessage();
    static QString LoseMessage();
    // The message boxes' caption: the executable's name without folder, cut at
    // its first full stop, first letter kept, the rest in lower case.
    static QString ApplicationTitle(const QString& executablePath);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    // Widens a level choice whose style's indicator leaves its digit less
    // room than the form gives it; never moves or narrows one.
    static void FitLevelChoice(QRadioButton* choice);

    Ui::TForm1* FUi;
    TSudokuPuzzle* FPuzzle = nullptr;
};
