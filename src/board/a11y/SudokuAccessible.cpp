// SPDX-License-Identifier: GPL-3.0-or-later
// Installs the layer and owns its state; its jobs are in the files listed in
// AccessibleLayer.h.
#include "SudokuAccessible.h"
#include "AccessibleLayer.h"

#include <QAccessible>
#include <QApplication>

a11y::TLayerState& a11y::Layer() {
    static TLayerState state;
    return state;
}

void InstallSudokuAccessibility() {
    static const bool installed = [] {
        QAccessible::installFactory(a11y::SudokuFactory);
        TSudokuCell::SetAboutToChangeHook(a11y::CellAboutToChange);
        // A screen reader follows the keyboard focus when it moves; the
        // board reports the focus again at its next change.
        if (qApp) {
            QObject::connect(qApp, &QApplication::focusChanged,
                             [] { a11y::Layer().attention = nullptr; });
            a11y::InstallInputGuards();
        }
        return true;
    }();
    (void)installed;
}
