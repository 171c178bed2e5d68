// SPDX-License-Identifier: GPL-3.0-or-later

// The game and the desktop entry that installs with it name each other: the
// entry's file name is the game's desktop file name (the app id on Wayland),
// and its StartupWMClass is the application name, which the window carries as
// its class on X11 (the end-to-end test reads WM_CLASS off the real window).
#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTextStream>

#include "AppIdentity.h"

namespace {

// The value of a key in the [Desktop Entry] group; empty when it is missing.
QString DesktopEntryValue(const QString& path, const QString& key) {
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text)) << path.toStdString();
    QTextStream in(&file);
    QString group;
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        if (line.startsWith(u'['))
            group = line;
        else if (group == QLatin1String("[Desktop Entry]") && line.startsWith(key + u'='))
            return line.mid(key.size() + 1);
    }
    return {};
}

} // namespace

TEST(AppIdentity, MatchesTheInstalledDesktopEntry) {
    SetAppIdentity();
    const QString desktop = QStringLiteral(ORVO_DESKTOP_FILE);
    EXPECT_EQ(QGuiApplication::desktopFileName() + QLatin1String(".desktop"),
              QFileInfo(desktop).fileName());
    EXPECT_EQ(QGuiApplication::applicationName(),
              DesktopEntryValue(desktop, QStringLiteral("StartupWMClass")));
}
