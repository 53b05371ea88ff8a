#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs the windowing example on a virtual X screen, so the shot it leaves in
# BUILD/platform_example.png is a grab of the real (virtual) screen.
# usage: tests/gui/example_xvfb.sh BUILD_DIR
set -eu
build=${1:?usage: $0 BUILD_DIR}
exec xvfb-run -a -s "-screen 0 800x600x24" env QT_QPA_PLATFORM=xcb "$build/tests/platform_example_test"
