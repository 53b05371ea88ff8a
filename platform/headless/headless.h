// SPDX-License-Identifier: GPL-3.0-or-later
// The headless twin of the windowing layer: no windows at all. Tests (and
// quorvane-cli) pump the message queue, fire timers, set the clock, and install
// a driver that answers message boxes, file dialogs and modal dialogs. Every
// drawing operation is recorded and also rendered into the window's RGB image
// (a copied bitmap when the image is next read or drawn on).
// Text glyphs are rendered with QPainter, which needs a GUI application:
// PlatInit makes one on the offscreen platform when the program has no
// application object; where the program made a core application only
// (quorvane-cli), text is recorded and its opaque box filled, without glyphs.
#pragma once

#include "platform/drawop.h"
#include "platform/platform.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

struct HeadlessMessageBox {
    WindowHandle owner;
    std::string text;
    std::string title;
    unsigned flags;
    int answer; // what the driver answered
};

// The headless driver sees a file dialog as the core's neutral request.
using HeadlessFileDialogRequest = PlatFileDialogRequest;

// Answers whatever would wait for a person. The defaults answer a message box
// with OK (Cancel where there is no OK, No where there is neither), cancel a
// file dialog and close a dialog by its close box.
class HeadlessDriver {
  public:
    virtual ~HeadlessDriver() = default;
    virtual int OnMessageBox(const HeadlessMessageBox& box);
    // Return the chosen path, or nothing for Cancel.
    virtual std::optional<std::string> OnFileDialog(const PlatFileDialogRequest& req);
    // Called once the dialog has had WM_INITDIALOG. Drive it through the
    // Headless* input calls below; it runs until PlatEndDialog. If the driver
    // returns with the dialog still open, the close box is pressed for it.
    virtual void OnDialog(WindowHandle dlg, const PlatDialogTemplate* tmpl);
    // A pop-up menu: the chosen id, or 0 (the default) for dismissed.
    virtual int OnPopupMenu(WindowHandle owner, const std::vector<PlatPopupItem>& items);
    // A print job: true to print it (the default, false, closes the preview).
    virtual bool OnPrint(WindowHandle owner, const std::string& title);
};

// What a print job drew, rendered to PDF in memory when the driver printed it.
struct HeadlessPrintJob {
    WindowHandle owner;
    std::string title;
    bool printed;
    int pages;            // what the render reported (-1 on failure)
    std::string pdf;      // the PDF bytes of the printed pages
    std::string pdfname;  // the file name proposed for printing to a PDF file
    std::string document; // the document's title, the PDF's Title
};
const std::vector<HeadlessPrintJob>& HeadlessPrintJobs();
void HeadlessClearPrintJobs();

// A driver that records every message box and file dialog and takes its
// answers from queues filled by the test; an empty queue gives the default.
class ScriptedDriver : public HeadlessDriver {
  public:
    std::vector<HeadlessMessageBox> boxes;
    std::vector<PlatFileDialogRequest> filedialogs;
    std::vector<std::string> dialogs; // template names, in the order opened
    std::deque<int> answers;
    std::deque<std::optional<std::string>> files;
    std::deque<std::function<void(WindowHandle)>> dialogactions;
    std::vector<std::vector<std::string>> popups; // item texts of each pop-up menu shown
    std::deque<int> popupanswers;
    std::deque<bool> printanswers;
    // Optional echo of each box, for quorvane-cli ("TITLE: TEXT").
    std::function<void(const HeadlessMessageBox&)> onbox;

    int OnMessageBox(const HeadlessMessageBox& box) override;
    std::optional<std::string> OnFileDialog(const PlatFileDialogRequest& req) override;
    void OnDialog(WindowHandle dlg, const PlatDialogTemplate* tmpl) override;
    int OnPopupMenu(WindowHandle owner, const std::vector<PlatPopupItem>& items) override;
    bool OnPrint(WindowHandle owner, const std::string& title) override;
};

void HeadlessSetDriver(HeadlessDriver* driver); // null: the default driver

// Clock. PlatRunMessageLoop runs on a virtual clock: it pumps the queue, then
// moves the clock to the next timer due and fires it, until the quit message.
// With no message and no timer left it returns -1 instead of waiting forever.
void HeadlessSetTickCount(uint32_t ms);
void HeadlessAdvanceTicks(uint32_t ms);
// For a program that reports how long work took (quorvane-cli analyse): the
// tick count moves with the real clock from now on, from where it stands,
// until turned off. The virtual clock's timers are not fired by it.
void HeadlessFollowRealClock(bool on);

// Queue and timers.
// Delivers posted messages (each round only what was queued before it) and
// then pending paints, until nothing is left; returns how many.
int HeadlessPump();
bool HeadlessQuitPosted(int* exitcode);
bool HeadlessTimerActive(WindowHandle hwnd, int id);
unsigned HeadlessTimerInterval(WindowHandle hwnd, int id);
bool HeadlessFireTimer(WindowHandle hwnd, int id); // WM_TIMER if the timer is set

// Input, through the same core calls the Qt widgets make.
void HeadlessClick(WindowHandle dlgorparent, int controlid); // a push button, check box, radio
void HeadlessType(WindowHandle dlgorparent, int controlid, const char* text); // replace text
void HeadlessFocus(WindowHandle control); // kill-focus to the old edit, set-focus to the new
void HeadlessSelect(WindowHandle dlgorparent, int controlid, int index);          // list or combo
void HeadlessDoubleClickItem(WindowHandle dlgorparent, int controlid, int index); // list box
void HeadlessScroll(WindowHandle bar, unsigned code, int pos);
// extra: keys held besides the buttons (MK_SHIFT, MK_CONTROL)
void HeadlessMouse(WindowHandle hwnd, unsigned msg, int x, int y, WParam extra = 0);
// The wheel turned by delta (WHEEL_DELTA a notch) with the pointer at (x, y)
// and the keys extra held besides the buttons.
void HeadlessWheel(WindowHandle hwnd, int x, int y, int delta, WParam extra = 0);
// Through the accelerators first: true when one of them took the key.
bool HeadlessKey(WindowHandle toplevel, int key);
// A key as a person presses it: the accelerators first, then WM_KEYDOWN to
// the focus (platform.h), with the modifiers held (MK_SHIFT, MK_CONTROL).
// True when either took it.
bool HeadlessKeyDown(WindowHandle toplevel, int vk, unsigned mods = 0);
void HeadlessCloseBox(WindowHandle hwnd);
// Local files dropped on a top-level window; false when it takes no files.
bool HeadlessDropFiles(WindowHandle hwnd, const std::vector<std::string>& paths);
bool HeadlessDialogOpen(WindowHandle dlg);
// The column width a multi-column list was given (0: none).
int HeadlessListColumnWidth(WindowHandle list);

// The files the core has the backend watch (PlatWatchFile), each once. The
// headless backend hears of no change itself: a test changes a file and calls
// PlatLookAtWatchedFiles, so a change is told exactly when it says.
const std::vector<std::string>& HeadlessWatchedFiles();

// Drawing records (DrawOp, platform/drawop.h).
// Drawing is recorded from PlatInit on; a program that never looks at the
// record (quorvane-cli) turns it off, so a long run keeps no op per frame.
void HeadlessRecordDrawing(bool on);
// Likewise for the rendered images: a program that never reads them (the
// snapshots of quorvane-cli play come from the plane itself) turns them off;
// drawing then leaves the images as they were and costs next to nothing.
void HeadlessKeepImages(bool on);
const std::vector<DrawOp>& HeadlessDrawOps(WindowHandle hwnd);
void HeadlessClearDrawOps(WindowHandle hwnd);
Colour HeadlessPixel(WindowHandle hwnd, int x, int y); // of the window's rendered image

// What the text viewer and the help window were asked to show.
struct HeadlessViewer {
    WindowHandle owner;
    std::string path; // text viewer: the file as asked; help: ""
    std::string title;
    std::string text;                     // the file's contents, or the help text
    int window;                           // which viewer window showed it (one per title, from 0)
    std::vector<std::string> picturedirs; // help: where its pictures are looked for
};
const HeadlessViewer* HeadlessLastTextViewer(); // null when none was opened
const HeadlessViewer* HeadlessLastHelp();
int HeadlessTextViewerCount();
void HeadlessClearViewers();
