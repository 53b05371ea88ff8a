// SPDX-License-Identifier: GPL-3.0-or-later
// Text needs fonts, and fonts a GUI application: the offscreen platform
// gives one without a display (engine only).
#pragma once

#include <QGuiApplication>

#include <memory>

// A GUI application for this process, or null when an application exists
// already (then QGuiApplication may or may not be what it is).
std::unique_ptr<QGuiApplication> CliMakeGuiApplication();
