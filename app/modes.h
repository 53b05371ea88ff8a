// SPDX-License-Identifier: GPL-3.0-or-later
// Which command works in which mode: the one table that the menu's greying
// (ShellSetMode) and the dispatch (ShellCommand) read.
#pragma once

#include "resources/app_res.h"
#include "shellstate/appstate.h"

// The modes of a row, as bits of ShellMode.
constexpr unsigned IN_PLAYBACK = 1u << MODE_PLAYBACK;
constexpr unsigned IN_SCRIPT = 1u << MODE_SCRIPT;
constexpr unsigned IN_MENU = 1u << MODE_MENU;
constexpr unsigned IN_ALL = IN_PLAYBACK | IN_SCRIPT | IN_MENU;

// How a row's modes apply.
enum ModeRule {
    MR_ITEM,    // a menu item, greyed outside its modes; the command does nothing there
    MR_GREYED,  // a menu item greyed outside its modes; the command still runs when sent
                // (the Analysis reads the saved script, whatever the mode shows)
    MR_COMMAND, // no menu item (a button of one mode): the command does nothing elsewhere
};

// X(command id, the modes it works in, rule). The DYUV styles, Help, About,
// the preview window and the buttons not listed work in every mode and are
// never greyed.
#define QV_MODE_COMMANDS(X)                                                                        \
    X(IDM_NEW, IN_SCRIPT | IN_MENU, MR_ITEM)                                                       \
    X(IDM_NEWTITLE, IN_SCRIPT | IN_MENU, MR_ITEM)                                                  \
    X(IDM_OPEN, IN_SCRIPT | IN_MENU, MR_ITEM)                                                      \
    X(IDM_SAVE, IN_SCRIPT | IN_MENU, MR_ITEM)                                                      \
    X(IDM_SAVEAS, IN_SCRIPT | IN_MENU, MR_ITEM)                                                    \
    X(IDM_PRINT, IN_SCRIPT | IN_MENU, MR_ITEM)                                                     \
    X(IDM_EXIT, IN_ALL, MR_ITEM)                                                                   \
    X(IDM_CUT, IN_SCRIPT | IN_MENU, MR_ITEM)                                                       \
    /* greyed too while there is nothing to undo or redo (ShellUndoItems) */                       \
    X(IDM_UNDO, IN_SCRIPT | IN_MENU, MR_ITEM)                                                      \
    X(IDM_REDO, IN_SCRIPT | IN_MENU, MR_ITEM)                                                      \
    X(IDM_COPY, IN_SCRIPT, MR_ITEM)                                                                \
    X(IDM_DUPLICATE, IN_MENU, MR_ITEM)                                                             \
    X(IDM_PASTE, IN_SCRIPT, MR_ITEM)                                                               \
    X(IDM_INSERTBLANK, IN_SCRIPT, MR_ITEM)                                                         \
    X(IDM_PREFERENCES, IN_SCRIPT, MR_ITEM)                                                         \
    X(IDM_COMPRESSED, IN_SCRIPT, MR_ITEM)                                                          \
    X(IDM_ANALYSEALL, IN_SCRIPT, MR_GREYED)                                                        \
    X(IDM_ANALYSEONE, IN_SCRIPT, MR_GREYED)                                                        \
    X(IDM_AUTHORCHECKS, IN_SCRIPT, MR_GREYED)                                                      \
    X(IDM_PLAYFROMLINE, IN_SCRIPT, MR_ITEM)                                                        \
    X(IDM_RECENT1 + 0, IN_SCRIPT | IN_MENU, MR_ITEM) /* the recent files open as Open does */      \
    X(IDM_RECENT1 + 1, IN_SCRIPT | IN_MENU, MR_ITEM)                                               \
    X(IDM_RECENT1 + 2, IN_SCRIPT | IN_MENU, MR_ITEM)                                               \
    X(IDM_RECENT1 + 3, IN_SCRIPT | IN_MENU, MR_ITEM)                                               \
    X(IDM_RECENT1 + 4, IN_SCRIPT | IN_MENU, MR_ITEM)                                               \
    X(IDM_RECENT1 + 5, IN_SCRIPT | IN_MENU, MR_ITEM)                                               \
    X(IDM_RECENT1 + 6, IN_SCRIPT | IN_MENU, MR_ITEM)                                               \
    X(IDM_RECENT1 + 7, IN_SCRIPT | IN_MENU, MR_ITEM)                                               \
    X(IDB_VIDEO, IN_MENU, MR_COMMAND)                                                              \
    /* the Control Panel's buttons of a mode as menu items and keys */                             \
    X(IDM_PLAY, IN_PLAYBACK, MR_ITEM)                                                              \
    X(IDM_STOP, IN_PLAYBACK, MR_ITEM)                                                              \
    X(IDM_VIEWLOG, IN_PLAYBACK, MR_ITEM)                                                           \
    X(IDM_VIEWANALYSIS, IN_SCRIPT, MR_ITEM)

struct MODECOMMAND {
    int id;
    unsigned modes;
    ModeRule rule;
};

constexpr MODECOMMAND modecommands[] = {
#define QV_MODE_ROW(id, modes, rule) {id, modes, rule},
    QV_MODE_COMMANDS(QV_MODE_ROW)
#undef QV_MODE_ROW
};

constexpr const MODECOMMAND* ModeCommand(int id) {
    for (const MODECOMMAND& c : modecommands)
        if (c.id == id) return &c;
    return nullptr;
}

constexpr bool InMode(unsigned modes, int mode) {
    return mode >= 0 && mode < MODECOUNT && (modes & (1u << mode)) != 0;
}

// Whether the menu shows command id enabled in mode.
constexpr bool MenuEnabledIn(int id, int mode) {
    const MODECOMMAND* c = ModeCommand(id);
    return !c || c->rule == MR_COMMAND || InMode(c->modes, mode);
}

// Whether command id does its work in mode.
constexpr bool CommandWorksIn(int id, int mode) {
    const MODECOMMAND* c = ModeCommand(id);
    return !c || c->rule == MR_GREYED || InMode(c->modes, mode);
}
