// SPDX-License-Identifier: GPL-3.0-or-later
// The application shell: start-up and shutdown, the main window with its
// modes, Control Panel and commands, the CD-i display and the Branch Viewer.
#pragma once

#include "platform/platform.h"
#include "script/script.h"

#include <cstddef>
#include <cstdint>

// Layout of the main window's client area.
constexpr int MAINCLIENTWIDTH = 632;
constexpr int MAINCLIENTHEIGHT = 434;
constexpr int MAINWIDTH = 640; // with its frame
constexpr int MAINHEIGHT = 480;
constexpr int CDIWIDTH = 384;
constexpr int CDIHEIGHT = 300;
constexpr int BRANCHX = 384, BRANCHY = 62, BRANCHWIDTH = 248, BRANCHHEIGHT = 238;

constexpr int MODEBUTTONS = 8;

extern const char szAppname[];  // "QUORVANE", the main window class
extern const char szAppname2[]; // the titles of the three modes
extern const char szAppname3[];
extern const char szAppname4[];
extern const char cdiWinname[];       // "CD-i"
extern const char cdibranchWinname[]; // "Branch Viewer"
extern const char cdimodeWinname[];   // "Control Panel"

extern WindowHandle pbhwnd[MODEBUTTONS]; // Playback and Script Creator buttons
extern WindowHandle mehwnd[MODEBUTTONS]; // Menu Creator buttons
extern SCRIPTLINE* scriptbuffer;         // the Script Creator's 201 records
extern uint16_t mxpos, mypos;            // the mouse over the CD-i display

// A script's or menu's PC path as the Script Creator's title shows it: its
// target path in lower case where a mapping covers it, else the PC path.
void ShellShownName(const char* pcpath, char* out, size_t outsize);

LResult WndProc(WindowHandle hwnd, unsigned msg, WParam wparam, LParam lparam);
LResult cdiWndProc(WindowHandle hwnd, unsigned msg, WParam wparam, LParam lparam);
LResult cdibranchWndProc(WindowHandle hwnd, unsigned msg, WParam wparam, LParam lparam);

// Process entry on an initialised windowing layer: start-up, the message
// loop, shutdown. Returns the quit message's code, or -1 when start-up failed
// (the reason on standard error).
int WinMain();

// The steps of WinMain, for the tests and the headless harness.
// ShellStart runs start-up up to showing the windows; 0, or -1 with the
// reason in why (when given).
int ShellStart(char* why = nullptr, size_t whysize = 0);
// After a start: the program directory's lock, or the box "Another Quorvane
// is using DIR" and -1 when another program holds it.
int ShellLockProgramDir();
int ShellShutdown(int code); // returns code
// Registers the three window classes and creates the main window with its
// hidden children and mode buttons; 0 or -1. The first part of ShellStart.
int ShellCreateWindows();
// Shows the main window and its two child windows.
void ShellShowWindows();
// Destroys the main window (stopping playback) and forgets every handle.
void ShellCloseWindows();

// The program directory, with a trailing '/': the executable's when it holds
// the start-up picture, else the seeded per-user directory of an installed
// program (FindProgramDirectory).
void ShellProgramDir(char* out, size_t outsize);
// Set by --quit-after-start: WinMain closes the main window as soon as it is
// up, so an installation can be checked without a person at the screen.
extern int shellquitafterstart;

// The mode switch of command 115, 116 or 117.
void ShellSetMode(WindowHandle hwnd, int id);
// Every other command of the menu, the accelerators and the buttons.
void ShellCommand(WindowHandle hwnd, int id);
// Edit Undo and Redo: greyed or named after the edit they would take back or
// do again, in the document of the mode.
void ShellUndoItems();

// Files opened from outside the program: the command line and a drop on
// the main window. What a file is, from its first bytes (a picture, a
// project) or else its extension.
enum class ShellFileKind { Unknown, Script, Menu, Project, Picture };
ShellFileKind ShellKindOfFile(const char* path);
// Opens the first script in the Script Creator, the first menu in the Menu
// Creator, the first project as the project and shows the first picture on
// the CD-i display; one message lists what was not opened. Returns how many
// files were opened.
int ShellOpenFiles(WindowHandle hwnd, const char* const* paths, int count);
// The File menu's recent scripts and menus: read from the settings (at
// start-up), a file opened or saved put first, an item chosen opened as from
// the command line (a file that is gone is removed, with a message).
void ShellRecentLoad(WindowHandle hwnd);
void ShellRecentAdd(WindowHandle hwnd, const char* path);
void ShellRecentOpen(WindowHandle hwnd, int id);
// File, New Title: a title made in a new directory the user names, its
// project made the current one (offered as the default) and its start
// script opened.
void ShellNewTitle(WindowHandle hwnd);
// After a script or menu opened: when no directory of the current project
// holds it, offers its title's project, or says that its paths resolve
// through the current one.
void ShellCheckProject(WindowHandle hwnd, const char* path);
// A project file became the current one: the Script bar and the display's
// strip are drawn again through its mapping and it goes to the recent files.
void ShellProjectTaken(const char* path);
// The files of the command line, opened once the main window is up.
extern const char* const* shellstartfiles;
extern int shellstartcount;
// Posted by WinMain behind start-up's own mode switch: opens those files.
constexpr unsigned WM_SHELLOPENSTART = WM_USER + 40;
