// SPDX-License-Identifier: GPL-3.0-or-later
// The Qt backend's widgets, for tests that drive the real widgets and check
// that they mirror the core's records.
#pragma once

#include "platform/platform.h"

class QWidget;

// The widget that shows a window or control: a control's own widget, a
// window's client area (the widget with its backing image) or a dialog.
QWidget* PlatQtWidget(WindowHandle hwnd);
// A top-level window's frame (with its menu bar); the dialog for a dialog.
QWidget* PlatQtFrame(WindowHandle hwnd);
