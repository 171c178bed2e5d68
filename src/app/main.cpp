// Starts the application, builds the main window, runs the event loop and
// exits with 0 once the window is closed.
#include <QApplication>
#include <QFont>
#include <QIcon>

#include "Unit1.h"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationVersion(QStringLiteral(ORVO_VERSION));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/orvo-sudoku.png")));

    // The window font, inherited by its controls and by the message boxes.
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(16);
    QApplication::setFont(font);

    TForm1 form;
    form.show();
    app.exec();
    return 0;
}
