// SPDX-License-Identifier: GPL-3.0-or-later
// The one way the Qt tests let the widgets catch up: events are processed
// for at least ms milliseconds and at least a few rounds, so what a handler
// posts while another runs is delivered too.
#pragma once

#include <QApplication>
#include <QElapsedTimer>

inline void Settle(int ms = 0) {
    QElapsedTimer t;
    t.start();
    int rounds = 0;
    do {
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    } while (++rounds < 5 || t.elapsed() < ms);
}
