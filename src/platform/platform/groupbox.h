// SPDX-License-Identifier: GPL-3.0-or-later

// A group box drawn the way the form lays its contents out: the frame's top
// line runs through the middle of the title, which stands a little in from
// the left edge, and the whole inside below that line is the contents'. The
// same etched frame under every style.
// Styles draw Qt's own group box otherwise (Fusion puts the title above the
// frame, Breeze centres it), which the form's coordinates do not expect.
#pragma once

#include <QGroupBox>

class TGroupBox : public QGroupBox {
  public:
    using QGroupBox::QGroupBox;

    // Where the title's text starts, from the left edge.
    static constexpr int kTitleLeft = 8;

  protected:
    void paintEvent(QPaintEvent* event) override;
};
