// SPDX-License-Identifier: GPL-3.0-or-later

// A push button whose pressed and raised looks join the window's next paint.
// Qt paints a button and sends it to the screen at once on a press, and again
// when it is released, before its click signal: two updates of their own just
// before the click's handler makes the one that matters. Here the press's look
// is painted on the next turn of the event loop (at once for a hand on the
// mouse; skipped when the release is already waiting), and the raised look of
// a click is painted with whatever its handler repaints, or on the next turn.
// Each look is drawn once and then copied: shaping the caption is most of a
// button's paint, and a click repaints the button twice.
#pragma once

#include <QPushButton>

class TSpeedButton : public QPushButton {
  public:
    using QPushButton::QPushButton;

  protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
};
