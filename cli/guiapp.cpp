// SPDX-License-Identifier: GPL-3.0-or-later
// The engine's GUI application for drawing text (guiapp.h).
#include "cli/guiapp.h"

std::unique_ptr<QGuiApplication> CliMakeGuiApplication() {
    if (QCoreApplication::instance()) return nullptr;
    static int argc = 3;
    static char a0[] = "quorvane-cli", a1[] = "-platform", a2[] = "offscreen";
    static char* argv[] = {a0, a1, a2, nullptr};
    return std::make_unique<QGuiApplication>(argc, argv);
}
