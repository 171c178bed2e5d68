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
        if (qApp) a11y::InstallInputGuards();
        return true;
    }();
    (void)installed;
}
