// SPDX-License-Identifier: GPL-3.0-or-later

// The least a Qt Widgets program does to show a window like the game's: one
// top-level widget of the same fixed size and window flags, shown, nothing
// else. The start-up benches time it beside the game, as the part of the
// game's start-up that is Qt's and the desktop's.
#include <QApplication>
#include <QWidget>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                          Qt::WindowCloseButtonHint);
    window.setFixedSize(708, 567);
    window.show();
    return app.exec();
}
