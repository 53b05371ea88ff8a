// SPDX-License-Identifier: GPL-3.0-or-later
// The yardstick of the desktop program's start-up: the least a Qt Widgets
// program does to show a main window with a menu bar, then quit as soon as
// it is up, as quorvane --quit-after-start does.
#include <QApplication>
#include <QMainWindow>
#include <QMenuBar>
#include <QTimer>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QMainWindow window;
    window.menuBar()->addMenu("&File")->addAction("E&xit");
    window.resize(640, 480);
    window.show();
    QTimer::singleShot(0, &window, &QMainWindow::close);
    return app.exec();
}
