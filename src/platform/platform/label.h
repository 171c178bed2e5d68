// SPDX-License-Identifier: GPL-3.0-or-later

// A text label that lays its line out from the top, the way the form's labels
// are designed: the baseline sits at the label font's own ascent. Qt would
// otherwise take the line's height from the tallest fallback face (Thai text
// in a Latin font falls back to a Thai face with a far larger ascent), which
// pushes the text down, and a line taller than the label can then no longer
// be placed at the top at all.
#pragma once

#include <QLabel>

class TLabel : public QLabel {
  public:
    using QLabel::QLabel;

  protected:
    void paintEvent(QPaintEvent* event) override;
};
