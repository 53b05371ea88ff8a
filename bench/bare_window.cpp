// SPDX-License-Identifier: GPL-3.0-or-later
// The yardstick of the desktop program's start-up: the least a Qt Widgets
// program does to show a main window with a menu bar and paint it once, then
// quit, as quorvane --quit-after-start does. The close waits for the first
// paint: a close queued at once would run before the window's first paint
// and leave the yardstick a window that never drew itself.
#include "platform/qt/firstpaint.h"

#include <QApplication>
#include <QMainWindow>
#include <QMenuBar>
#include <QTimer>

namespace {

class BareWindow : public QMainWindow {
  protected:
    void paintEvent(QPaintEvent* e) override {
        QMainWindow::paintEvent(e);
        if (painted) return;
        painted = true;
        QTimer::singleShot(0, this, &QMainWindow::close);
    }

  private:
    bool painted = false;
};

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    firstpaint::InstallIfAsked();
    BareWindow window;
    window.menuBar()->addMenu("&File")->addAction("E&xit");
    window.resize(640, 480);
    window.show();
    return app.exec();
}
