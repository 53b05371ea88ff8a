// SPDX-License-Identifier: GPL-3.0-or-later
// The headless backend: no windows. Message boxes, file dialogs and modal
// dialogs go to the installed driver; timers fire when a test says so (or, in
// PlatRunMessageLoop, on a virtual clock); the tick count is a clock the test
// sets. Input calls go through the same core calls the Qt widgets make.
#include "platform/headless/headless.h"

#include "platform/core.h"

#include <QBuffer>
#include <QByteArray>
#include <QPdfWriter>
#include <algorithm>
#include <chrono>
#include <map>
#include <utility>

namespace {

// Keeps what a test can set or read back in file-level variables, shared by the backend class and
// the free functions below it. The backend passes questions such as message boxes and file dialogs
// to the current driver, and records viewers, help texts and print jobs for a test to look at.
// Input functions update the held buttons where needed and hand the event to the core. Time is a
// 32-bit millisecond count that timers are measured against: the message loop moves it to the next
// due timer, while a test can set it or fire a timer directly.
struct Timer {
    unsigned ms;
    uint32_t due;
};

HeadlessDriver defaultdriver;
// Never null: HeadlessSetDriver turns null into the default driver, so the backend calls through
// it unchecked.
HeadlessDriver* driver = &defaultdriver;
uint32_t ticks = 0;
// With the real clock followed, ticks is what the clock showed when it began.
bool realclock = false;
// Read only while realclock is set; HeadlessFollowRealClock renews it at each switch.
std::chrono::steady_clock::time_point realbase;

// The sum wraps at 2^32 as ticks itself does, so compare two readings by their difference, not by
// size.
uint32_t Ticks() {
    if (!realclock) return ticks;
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - realbase);
    return ticks + static_cast<uint32_t>(ms.count());
}
std::vector<HeadlessPrintJob> printjobs;
// Keyed by window and id, so a window has at most one timer for an id.
std::map<std::pair<PlatWindow*, int>, Timer> timers;
std::vector<HeadlessViewer> viewers;
std::vector<HeadlessViewer> helps;
std::vector<std::string> viewertitles; // the text viewer windows, by title
bool mousel = false, mouser = false;   // buttons held, for the keys of a move
std::vector<std::string> watched;
bool recordops = true;
bool keepimages = true;

class HeadlessBackend : public PlatBackendImpl {
  public:
    // The lists live outside the object and would otherwise carry over into the next backend. The
    // driver and the print jobs stay as they are.
    ~HeadlessBackend() override {
        timers.clear();
        viewers.clear();
        helps.clear();
        viewertitles.clear();
        watched.clear();
    }
    // A path added twice is listed twice, and a single call with on false removes both entries.
    void WatchPath(const std::string& path, bool on) override {
        if (on)
            watched.push_back(path);
        else
            watched.erase(std::remove(watched.begin(), watched.end(), path), watched.end());
    }
    void Created(PlatWindow*) override {}
    // Timers must go with their window: HeadlessFireTimer refuses a dead window without moving its
    // due time, so RunMessageLoop would pick the same timer forever.
    void Destroyed(PlatWindow* w) override {
        for (auto it = timers.begin(); it != timers.end();)
            it = it->first.first == w ? timers.erase(it) : std::next(it);
    }
    void Changed(PlatWindow*, PlatChange) override {}
    void MenuChanged(PlatWindow*) override {}
    void FocusChanged(PlatWindow*) override {}
    void Invalidated(PlatWindow*) override {}
    void ImageChanged(PlatWindow*) override {}
    void MessagePosted() override {}
    void QuitPosted(int) override {}

    // Runs on a virtual clock: pending messages first, then the clock jumps to
    // the next timer due. With neither left nothing could ever happen, so the
    // loop gives up with -1 instead of hanging.
    int RunMessageLoop() override {
        for (;;) {
            // Delivered messages may start or stop timers or post the quit, so the quit and the
            // timers are looked at only after the pump.
            HeadlessPump();
            int code = 0;
            if (CoreQuit(&code)) return code;
            if (timers.empty()) return -1;
            auto next = timers.begin();
            // Due times are compared as signed distances from ticks, which stays right across the
            // wrap: with ticks at 2^32 - 5 and due at 5, the distance is 10, so the timer is still
            // ahead. On a tie the first in map order is kept.
            for (auto it = timers.begin(); it != timers.end(); ++it)
                if (static_cast<int32_t>(it->second.due - ticks) <
                    static_cast<int32_t>(next->second.due - ticks))
                    next = it;
            // An overdue timer has a distance of zero or less and fires at the present tick; the
            // clock is never turned back to it.
            if (static_cast<int32_t>(next->second.due - ticks) > 0) ticks = next->second.due;
            HeadlessFireTimer(next->first.first, next->first.second);
        }
    }

    int MessageBox(PlatWindow* owner, const char* text, const char* title,
                   unsigned flags) override {
        HeadlessMessageBox box{owner, text, title, flags, 0};
        return driver->OnMessageBox(box);
    }
    bool FileDialog(const PlatFileDialogRequest& req, std::string* chosen) override {
        std::optional<std::string> r = driver->OnFileDialog(req);
        // A cancelled dialog leaves *chosen untouched.
        if (!r) return false;
        *chosen = *r;
        return true;
    }
    void RunDialog(PlatWindow* dlg) override {
        // The driver does all its work on the dialog inside this call. What it leaves open is
        // closed below, so the dialog has ended by the time control returns.
        driver->OnDialog(dlg, dlg->tmpl);
        if (HeadlessDialogOpen(dlg)) HeadlessCloseBox(dlg);
        // A procedure that ignores its close box and Cancel would hold the
        // test forever; end it as cancelled.
        if (HeadlessDialogOpen(dlg)) PlatEndDialog(dlg, IDCANCEL);
    }
    void DialogEnded(PlatWindow*) override {}
    bool StartTimer(PlatWindow* w, int id, unsigned ms) override {
        // Starting an id again replaces its interval and due time. An interval of 0 counts as 1,
        // so at tick 100 it is due at 101 and the virtual clock still moves on between firings.
        timers[{w, id}] = Timer{ms, ticks + (ms ? ms : 1)};
        return true;
    }
    void StopTimer(PlatWindow* w, int id) override { timers.erase({w, id}); }
    uint32_t TickCount() override { return Ticks(); }
    void ShowTextFile(PlatWindow* owner, const char* path, const char* title,
                      const std::string& text) override {
        // One window per title, as the Qt viewer keeps them.
        int window = static_cast<int>(viewertitles.size());
        for (size_t i = 0; i < viewertitles.size(); ++i)
            if (viewertitles[i] == (title ? title : "")) window = static_cast<int>(i);
        if (window == static_cast<int>(viewertitles.size()))
            viewertitles.push_back(title ? title : "");
        // Each showing is recorded, even into a window already there: titles A, B, A give three
        // records with windows 0, 1 and 0.
        viewers.push_back(
            HeadlessViewer{owner, path ? path : "", title ? title : "", text, window});
    }
    void ShowHelp(PlatWindow* owner, const char* title, const char* text,
                  const std::vector<std::string>& picturedirs) override {
        helps.push_back(
            HeadlessViewer{owner, "", title ? title : "", text ? text : "", 0, picturedirs});
    }
    bool RecordsOps() const override { return recordops; }
    // Nobody sees a headless window until a test or a snapshot reads it, so
    // a copied plane becomes pixels only then.
    bool DefersBitmaps() const override { return true; }
    bool KeepsImages() const override { return keepimages; }
    void ScreenSize(int* width, int* height) override {
        *width = 1024;
        *height = 768;
    }
    int PopupMenu(PlatWindow* owner, const std::vector<PlatPopupItem>& items, int, int) override {
        return driver->OnPopupMenu(owner, items);
    }
    // A printed job goes to a PDF in memory, so a test can read the pages.
    int Print(PlatWindow* owner, const char* title, const char* document, const char* pdfname,
              PlatPrintRender render, void* context) override {
        HeadlessPrintJob job{owner, title, false, 0, {}, pdfname, document};
        // A refused job is recorded too, with printed false, no pages and an empty pdf.
        job.printed = driver->OnPrint(owner, job.title);
        if (job.printed) {
            QByteArray bytes;
            {
                // The inner scope destroys the writer, then the buffer it writes to, before bytes
                // is read, so nothing is still to be written when the copy is made.
                QBuffer buffer(&bytes);
                buffer.open(QIODevice::WriteOnly);
                QPdfWriter pdf(&buffer);
                pdf.setTitle(QString::fromUtf8(document));
                job.pages = render(&pdf, context);
            }
            // Copied with its length, since PDF data may hold NUL bytes.
            job.pdf.assign(bytes.constData(), static_cast<size_t>(bytes.size()));
        }
        printjobs.push_back(job);
        // 1 means the driver refused, -1 that render returned a negative page count, 0 that the
        // job was printed.
        if (!job.printed) return 1;
        return job.pages < 0 ? -1 : 0;
    }
};

} // namespace

// Puts the clock and the recording switches back to their defaults, so set those after this call.
// A driver installed earlier stays in place.
PlatBackendImpl* MakeHeadlessBackend() {
    ticks = 0;
    realclock = false;
    recordops = true;
    keepimages = true;
    return new HeadlessBackend;
}

// ---------------------------------------------------------------------------
// Drivers

int HeadlessDriver::OnMessageBox(const HeadlessMessageBox& box) {
    return PlatDefaultAnswer(box.flags);
}

std::optional<std::string> HeadlessDriver::OnFileDialog(const PlatFileDialogRequest&) {
    return std::nullopt;
}

void HeadlessDriver::OnDialog(WindowHandle dlg, const PlatDialogTemplate*) {
    HeadlessCloseBox(dlg);
}

int ScriptedDriver::OnMessageBox(const HeadlessMessageBox& box) {
    HeadlessMessageBox rec = box;
    // Answers are used in order, one per box; once they run out, the box gets its default answer.
    if (!answers.empty()) {
        rec.answer = answers.front();
        answers.pop_front();
    } else {
        rec.answer = PlatDefaultAnswer(box.flags);
    }
    boxes.push_back(rec);
    // Called after the answer is taken and the box recorded, so a box raised from inside it gets
    // the next answer.
    if (onbox) onbox(rec);
    return rec.answer;
}

std::optional<std::string> ScriptedDriver::OnFileDialog(const PlatFileDialogRequest& req) {
    filedialogs.push_back(req);
    // With no file left to give, the dialog counts as cancelled, though the request is still
    // recorded.
    if (files.empty()) return std::nullopt;
    std::optional<std::string> r = files.front();
    files.pop_front();
    return r;
}

void ScriptedDriver::OnDialog(WindowHandle dlg, const PlatDialogTemplate* tmpl) {
    dialogs.push_back(tmpl && tmpl->name ? tmpl->name : "");
    if (dialogactions.empty()) {
        HeadlessCloseBox(dlg);
        return;
    }
    // Moved out and removed from the queue before it runs, so a dialog opened by the action takes
    // the next one. An empty action does nothing, and RunDialog then closes the dialog.
    std::function<void(WindowHandle)> act = std::move(dialogactions.front());
    dialogactions.pop_front();
    if (act) act(dlg);
}

int HeadlessDriver::OnPopupMenu(WindowHandle, const std::vector<PlatPopupItem>&) {
    return 0;
}

bool HeadlessDriver::OnPrint(WindowHandle, const std::string&) {
    return false;
}

int ScriptedDriver::OnPopupMenu(WindowHandle, const std::vector<PlatPopupItem>& items) {
    std::vector<std::string> texts;
    for (const PlatPopupItem& it : items)
        texts.push_back(it.id ? (it.text ? it.text : "") : "-");
    // An entry with id 0 is recorded as "-", whatever its text. With no answer queued the result
    // is 0.
    popups.push_back(texts);
    if (popupanswers.empty()) return 0;
    int id = popupanswers.front();
    popupanswers.pop_front();
    return id;
}

bool ScriptedDriver::OnPrint(WindowHandle, const std::string&) {
    if (printanswers.empty()) return false;
    bool yes = printanswers.front();
    printanswers.pop_front();
    return yes;
}

const std::vector<HeadlessPrintJob>& HeadlessPrintJobs() {
    return printjobs;
}

void HeadlessClearPrintJobs() {
    printjobs.clear();
}

// Only the pointer is kept, so d must outlive its use here; null brings back the default driver.
void HeadlessSetDriver(HeadlessDriver* d) {
    driver = d ? d : &defaultdriver;
}

// ---------------------------------------------------------------------------
// Clock, queue, timers

void HeadlessSetTickCount(uint32_t ms) {
    ticks = ms;
}
void HeadlessAdvanceTicks(uint32_t ms) {
    ticks += ms;
} // unsigned: wraps at 2^32
void HeadlessFollowRealClock(bool on) {
    // Must come first, while the old mode and base still hold: it folds the elapsed time into
    // ticks so the clock does not jump. Followed from 1000 and switched off 250 ms later, it stays
    // at 1250.
    ticks = Ticks();
    realclock = on;
    realbase = std::chrono::steady_clock::now();
}

int HeadlessPump() {
    int total = 0;
    // A procedure that posts to itself on every message would spin forever.
    for (int round = 0; round < 100000; ++round) {
        int n = CoreDeliverPosted();
        // Paints are delivered only in a round with no posted message, and whatever they post is
        // taken in the next round. The loop ends when a round delivers neither.
        if (n == 0) n = CoreDeliverPaints();
        if (n == 0) break;
        total += n;
    }
    return total;
}

bool HeadlessQuitPosted(int* exitcode) {
    return CoreQuit(exitcode);
}

const std::vector<std::string>& HeadlessWatchedFiles() {
    return watched;
}

bool HeadlessTimerActive(WindowHandle w, int id) {
    return timers.count({w, id}) != 0;
}

unsigned HeadlessTimerInterval(WindowHandle w, int id) {
    auto it = timers.find({w, id});
    return it == timers.end() ? 0 : it->second.ms;
}

// Fires whether or not the timer is due, and does not move the clock. False when there is no such
// timer or the window is gone.
bool HeadlessFireTimer(WindowHandle w, int id) {
    auto it = timers.find({w, id});
    if (it == timers.end() || !CoreLive(w)) return false;
    // Set again before the message is sent, because the handler may stop the timer and so
    // invalidate the iterator. At tick 500 with an interval of 200, the next due time is 700.
    it->second.due = ticks + (it->second.ms ? it->second.ms : 1);
    PlatSendMessage(w, WM_TIMER, static_cast<WParam>(id), 0);
    return true;
}

// ---------------------------------------------------------------------------
// Input

void HeadlessClick(WindowHandle parent, int id) {
    CoreClick(PlatGetDlgItem(parent, id));
}

void HeadlessType(WindowHandle parent, int id, const char* text) {
    CoreUserText(PlatGetDlgItem(parent, id), text);
}

void HeadlessFocus(WindowHandle control) {
    CoreUserFocus(control);
}

void HeadlessSelect(WindowHandle parent, int id, int index) {
    CoreUserSelect(PlatGetDlgItem(parent, id), index);
}

void HeadlessDoubleClickItem(WindowHandle parent, int id, int index) {
    CoreUserDoubleClick(PlatGetDlgItem(parent, id), index);
}

void HeadlessScroll(WindowHandle bar, unsigned code, int pos) {
    CoreUserScroll(bar, code, pos);
}

void HeadlessMouse(WindowHandle w, unsigned msg, int x, int y, WParam extra) {
    // The held buttons change before keys is built, so a press carries its own button and a
    // release no longer does. They are kept across calls, so a move between the two still reports
    // the button.
    switch (msg) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        mousel = true;
        break;
    case WM_LBUTTONUP:
        mousel = false;
        break;
    case WM_RBUTTONDOWN:
        mouser = true;
        break;
    case WM_RBUTTONUP:
        mouser = false;
        break;
    default:
        break;
    }
    WParam keys = (mousel ? MK_LBUTTON : 0u) | (mouser ? MK_RBUTTON : 0u) | extra;
    CoreUserMouse(w, msg, x, y, keys);
}

void HeadlessWheel(WindowHandle w, int x, int y, int delta, WParam extra) {
    WParam keys = (mousel ? MK_LBUTTON : 0u) | (mouser ? MK_RBUTTON : 0u) | extra;
    CoreUserWheel(w, x, y, delta, keys);
}

bool HeadlessKey(WindowHandle top, int key) {
    return CoreUserKey(top, key);
}

bool HeadlessKeyDown(WindowHandle top, int vk, unsigned mods) {
    // As the Qt backend: of these keys only Return and Escape can be
    // accelerators.
    if ((vk == VK_RETURN || vk == VK_ESCAPE) && CoreUserKey(top, vk)) return true;
    return CoreUserKeyDown(top, vk, mods);
}

void HeadlessCloseBox(WindowHandle w) {
    CoreUserClose(w);
}

bool HeadlessDropFiles(WindowHandle w, const std::vector<std::string>& paths) {
    return CoreUserDropFiles(w, paths);
}

bool HeadlessDialogOpen(WindowHandle dlg) {
    // CoreLive comes first: the fields may be read only while the window exists.
    return CoreLive(dlg) && dlg->isdialog && !dlg->dialogended;
}

int HeadlessListColumnWidth(WindowHandle list) {
    return CoreLive(list) ? list->columnwidth : 0;
}

// ---------------------------------------------------------------------------
// Drawing records and viewers

const std::vector<DrawOp>& HeadlessDrawOps(WindowHandle w) {
    // Static, so the reference returned for a dead window stays valid.
    static const std::vector<DrawOp> none;
    return CoreLive(w) ? w->ops : none;
}

void HeadlessClearDrawOps(WindowHandle w) {
    if (CoreLive(w)) w->ops.clear();
}

Colour HeadlessPixel(WindowHandle w, int x, int y) {
    return CoreImagePixel(w, x, y);
}

void HeadlessRecordDrawing(bool on) {
    recordops = on;
}

void HeadlessKeepImages(bool on) {
    keepimages = on;
}

const HeadlessViewer* HeadlessLastTextViewer() {
    // Points into the list, so it is good only until the next viewer is shown or the list is
    // cleared.
    return viewers.empty() ? nullptr : &viewers.back();
}
const HeadlessViewer* HeadlessLastHelp() {
    return helps.empty() ? nullptr : &helps.back();
}
int HeadlessTextViewerCount() {
    return static_cast<int>(viewers.size());
}
void HeadlessClearViewers() {
    viewers.clear();
    helps.clear();
    // Forgetting the titles makes window numbers start from 0 again.
    viewertitles.clear();
}
