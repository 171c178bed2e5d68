// SPDX-License-Identifier: GPL-3.0-or-later

// The names that tie the running game to its launcher.
#pragma once

// Sets the application name, which is the window's class (WM_CLASS) on X11
// whatever the executable is called and which the desktop entry names in
// StartupWMClass, and the desktop file name, which is the app id on Wayland.
void SetAppIdentity();
