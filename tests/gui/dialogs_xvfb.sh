#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Opens five command dialogs on a virtual X screen and shoots the screen with
# each one open, into DIR (wipe.png, menu.png, variable.png,
# dvtransparency.png, playaudio.png).
# usage: tests/gui/dialogs_xvfb.sh BUILD_DIR DIR
set -eu
build=${1:?usage: $0 BUILD_DIR DIR}
dir=${2:?usage: $0 BUILD_DIR DIR}
mkdir -p "$dir"
exec xvfb-run -a -s "-screen 0 480x400x24" env QT_QPA_PLATFORM=xcb QUORVANE_SHOT_DIR="$dir" \
    "$build/tests/cmddlgqt_test" --gtest_filter='*RealDialogsShowTheirLines*'
