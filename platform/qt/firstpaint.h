// SPDX-License-Identifier: GPL-3.0-or-later
// A mark for start-up measurements: when QUORVANE_FIRST_PAINT_FILE names a
// file, the moment the first window has been painted through (every widget
// of that first expose or update, and its flush) is written there once, as
// CLOCK_MONOTONIC nanoseconds in decimal, so a parent that took the same
// clock before the spawn can tell the time to the first paint apart from the
// teardown. Unset, nothing is installed. Header-only and Qt alone, so that the
// bare window the start-up is measured against takes the very same mark.
#pragma once

#include <QCoreApplication>
#include <QEvent>
#include <QObject>

#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace firstpaint {

class Mark : public QObject {
  public:
    explicit Mark(const char* path) : QObject(QCoreApplication::instance()), path_(path) {}

  protected:
    // A window's paint runs inside the delivery of its expose or update
    // request: that delivery is made here, nested, so that the mark is taken
    // when the whole of it has returned.
    bool eventFilter(QObject* obj, QEvent* e) override {
        if (e->type() == QEvent::Paint) painted_ = true;
        if (done_ || nested_ || !obj->isWindowType() ||
            (e->type() != QEvent::Expose && e->type() != QEvent::UpdateRequest))
            return false;
        nested_ = true;
        const bool handled = QCoreApplication::instance()->notify(obj, e);
        nested_ = false;
        if (painted_) {
            done_ = true;
            Write();
            QCoreApplication::instance()->removeEventFilter(this);
        }
        (void)handled;
        return true;
    }

  private:
    void Write() const {
        timespec ts{};
        clock_gettime(CLOCK_MONOTONIC, &ts);
        if (FILE* f = std::fopen(path_, "w")) {
            std::fprintf(f, "%lld\n",
                         static_cast<long long>(ts.tv_sec) * 1000000000LL + ts.tv_nsec);
            std::fclose(f);
        }
    }
    const char* path_;
    bool painted_ = false, nested_ = false, done_ = false;
};

// Call once the application object exists.
inline void InstallIfAsked() {
    const char* path = std::getenv("QUORVANE_FIRST_PAINT_FILE");
    if (!path || !*path || !QCoreApplication::instance()) return;
    QCoreApplication::instance()->installEventFilter(new Mark(path));
}

} // namespace firstpaint
