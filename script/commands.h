// SPDX-License-Identifier: GPL-3.0-or-later
// The script command vocabulary: every keyword a script line can hold, and the
// entries of the Script Creator's "Command" dialog lists. This is the one place
// a keyword is spelled; playback, the Analysis and the command dialogs all take
// their names from here.
#pragma once

// Command dialog list types (the commtype handed to GetCommand).
enum CommandListType { CT_VIDEO = 0, CT_AUDIO = 1, CT_COMMAND = 2 };

// How playback carries a keyword out: the group of its interpreter that takes
// it. PK_NONE: playback does not know it (the line is logged as unknown).
enum ScriptPlayKind {
    PK_NONE,
    PK_PICTURE,    // draws into a plane at once
    PK_TRANSITION, // loads the hidden plane and runs a transition towards it
    PK_COLOUR,     // sets the rectangle or text colour
    PK_BRANCH,
    PK_VARIABLE,
    PK_CALL,   // a built-in subroutine, by the line's file name
    PK_MENU,   // opens, waits on or closes a menu
    PK_IGNORED // known, with no effect in the preview
};

// What the Analysis looks for in a line.
enum ScriptCheckClass {
    AC_NONE,
    AC_PICTURE, // changes the picture: checked for changes too close together
    AC_BRANCH,  // its file is a script, listed to analyse
    AC_MENU     // its file is a menu file, scanned for branches
};

// How the script file reader cuts the rest of a line into the parameter
// fields (script/scriptfile.cpp).
enum ScriptFieldLayout {
    SFL_DEFAULT, // file, then two single-space separated parameters
    SFL_TRANSP,
    SFL_MOVIE,
    SFL_CYCLE,
    SFL_TEXT, // a ^-quoted text, then two parameters
    SFL_RECT  // two coordinate pairs
};

// Every keyword, as X(ID, "text", play kind, twin, check class, field layout). Code refers
// to a keyword as KW_ID and gets its text from ScriptKeyword(KW_ID). The twin
// is the keyword playback carries the line out as: each DV_ keyword plays as
// its plain twin, every other keyword as itself. Columns may be added for the
// modules that read the table; the ID and the text stay the first two.
#define QV_KEYWORDS(X)                                                                             \
    X(ANIMATE5, "Animate5", PK_NONE, ANIMATE5, AC_NONE, SFL_DEFAULT)                               \
    X(ANIMATE10, "Animate10", PK_NONE, ANIMATE10, AC_NONE, SFL_DEFAULT)                            \
    X(ANIMATE15, "Animate15", PK_NONE, ANIMATE15, AC_NONE, SFL_DEFAULT)                            \
    X(BACKGROUND, "Background", PK_PICTURE, BACKGROUND, AC_PICTURE, SFL_DEFAULT)                   \
    X(CLUTCYCLE, "Clutcycle", PK_NONE, CLUTCYCLE, AC_NONE, SFL_CYCLE)                              \
    X(CURTAIN_OPEN, "Curtain Open", PK_TRANSITION, CURTAIN_OPEN, AC_PICTURE, SFL_DEFAULT)          \
    X(CURTAIN_CLOSE, "Curtain Close", PK_TRANSITION, CURTAIN_CLOSE, AC_PICTURE, SFL_DEFAULT)       \
    X(DV_CURT_OP, "DV_Curt_Op", PK_TRANSITION, CURTAIN_OPEN, AC_PICTURE, SFL_DEFAULT)              \
    X(DV_CURT_CL, "DV_Curt_Cl", PK_TRANSITION, CURTAIN_CLOSE, AC_PICTURE, SFL_DEFAULT)             \
    X(CUT, "Cut", PK_PICTURE, CUT, AC_PICTURE, SFL_DEFAULT)                                        \
    X(DV_CUT, "DV_Cut", PK_PICTURE, CUT, AC_PICTURE, SFL_DEFAULT)                                  \
    X(DISSOLVE, "Dissolve", PK_TRANSITION, DISSOLVE, AC_PICTURE, SFL_DEFAULT)                      \
    X(DV_TRANSP, "DV_Transp", PK_NONE, DV_TRANSP, AC_NONE, SFL_TRANSP)                             \
    X(DYUVMOVIE5, "Dyuvmovie5", PK_NONE, DYUVMOVIE5, AC_NONE, SFL_MOVIE)                           \
    X(DYUVMOVIE10, "Dyuvmovie10", PK_NONE, DYUVMOVIE10, AC_NONE, SFL_MOVIE)                        \
    X(DYUVMOVIE15, "Dyuvmovie15", PK_NONE, DYUVMOVIE15, AC_NONE, SFL_MOVIE)                        \
    X(EPLOAD, "EPLoad", PK_NONE, EPLOAD, AC_NONE, SFL_DEFAULT)                                     \
    /* the Analysis's picture list spells it so; nothing writes it */                              \
    X(EP_LOAD, "EP_Load", PK_NONE, EP_LOAD, AC_PICTURE, SFL_DEFAULT)                               \
    X(FADE_DOWN, "Fade Down", PK_TRANSITION, FADE_DOWN, AC_NONE, SFL_DEFAULT)                      \
    X(FADE_UP, "Fade Up", PK_TRANSITION, FADE_UP, AC_PICTURE, SFL_DEFAULT)                         \
    X(FONT, "Font", PK_NONE, FONT, AC_NONE, SFL_DEFAULT)                                           \
    X(INTERLAC_ON, "Interlac_on", PK_NONE, INTERLAC_ON, AC_NONE, SFL_DEFAULT)                      \
    X(INTERLAC_OFF, "Interlac_off", PK_NONE, INTERLAC_OFF, AC_NONE, SFL_DEFAULT)                   \
    X(NEXT, "Next", PK_NONE, NEXT, AC_NONE, SFL_DEFAULT)                                           \
    X(OFF, "Off", PK_PICTURE, OFF, AC_NONE, SFL_DEFAULT)                                           \
    X(OVERLAY_BG, "Overlay_bg", PK_PICTURE, OVERLAY_BG, AC_NONE, SFL_DEFAULT)                      \
    X(PARTIAL, "Partial", PK_PICTURE, PARTIAL, AC_PICTURE, SFL_DEFAULT)                            \
    X(PARTIAL_BG, "Partial_bg", PK_PICTURE, PARTIAL_BG, AC_NONE, SFL_DEFAULT)                      \
    X(PAUSE_VIDEO, "Pause Video", PK_NONE, PAUSE_VIDEO, AC_NONE, SFL_DEFAULT)                      \
    X(PRE_EFFECT, "Pre_effect", PK_NONE, PRE_EFFECT, AC_NONE, SFL_DEFAULT)                         \
    X(RECT, "Rect", PK_PICTURE, RECT, AC_NONE, SFL_RECT)                                           \
    X(RECT_BG, "Rect_bg", PK_PICTURE, RECT_BG, AC_NONE, SFL_RECT)                                  \
    X(RECTCOLOR, "Rectcolor", PK_COLOUR, RECTCOLOR, AC_NONE, SFL_DEFAULT)                          \
    X(RECTCOLORBG, "Rectcolorbg", PK_COLOUR, RECTCOLORBG, AC_NONE, SFL_DEFAULT)                    \
    X(TEXT, "Text", PK_PICTURE, TEXT, AC_NONE, SFL_TEXT)                                           \
    X(TEXT_BG, "Text_bg", PK_PICTURE, TEXT_BG, AC_NONE, SFL_TEXT)                                  \
    X(TEXTCOLOR, "Textcolor", PK_COLOUR, TEXTCOLOR, AC_NONE, SFL_DEFAULT)                          \
    X(TEXTCOLORBG, "Textcolorbg", PK_COLOUR, TEXTCOLORBG, AC_NONE, SFL_DEFAULT)                    \
    X(TEXTFILE, "Textfile", PK_NONE, TEXTFILE, AC_NONE, SFL_DEFAULT)                               \
    X(TEXTFILE_BG, "Textfile_bg", PK_NONE, TEXTFILE_BG, AC_NONE, SFL_DEFAULT)                      \
    X(TRANSP_ON, "Transp_on", PK_NONE, TRANSP_ON, AC_NONE, SFL_DEFAULT)                            \
    X(TRANSP_OFF, "Transp_off", PK_NONE, TRANSP_OFF, AC_NONE, SFL_DEFAULT)                         \
    X(WIPE_LR, "Wipe LR", PK_TRANSITION, WIPE_LR, AC_PICTURE, SFL_DEFAULT)                         \
    X(WIPE_RL, "Wipe RL", PK_TRANSITION, WIPE_RL, AC_PICTURE, SFL_DEFAULT)                         \
    X(WIPE_TB, "Wipe TB", PK_TRANSITION, WIPE_TB, AC_PICTURE, SFL_DEFAULT)                         \
    X(WIPE_BT, "Wipe BT", PK_TRANSITION, WIPE_BT, AC_PICTURE, SFL_DEFAULT)                         \
    X(DV_WIPE_LR, "DV_Wipe_LR", PK_TRANSITION, WIPE_LR, AC_PICTURE, SFL_DEFAULT)                   \
    X(DV_WIPE_RL, "DV_Wipe_RL", PK_TRANSITION, WIPE_RL, AC_PICTURE, SFL_DEFAULT)                   \
    X(DV_WIPE_TB, "DV_Wipe_TB", PK_TRANSITION, WIPE_TB, AC_PICTURE, SFL_DEFAULT)                   \
    X(DV_WIPE_BT, "DV_Wipe_BT", PK_TRANSITION, WIPE_BT, AC_PICTURE, SFL_DEFAULT)                   \
    X(LOOP, "Loop", PK_NONE, LOOP, AC_NONE, SFL_DEFAULT)                                           \
    X(MASTERVOL, "Mastervol", PK_NONE, MASTERVOL, AC_NONE, SFL_DEFAULT)                            \
    X(PAUSE_AUDIO, "Pause Audio", PK_NONE, PAUSE_AUDIO, AC_NONE, SFL_DEFAULT)                      \
    X(PLAY, "Play", PK_NONE, PLAY, AC_NONE, SFL_DEFAULT)                                           \
    X(STOP, "Stop", PK_NONE, STOP, AC_NONE, SFL_DEFAULT)                                           \
    X(VOLUME, "Volume", PK_NONE, VOLUME, AC_NONE, SFL_DEFAULT)                                     \
    X(BR_IFEQ_R, "Br_ifeq_r", PK_BRANCH, BR_IFEQ_R, AC_BRANCH, SFL_DEFAULT)                        \
    X(BR_IFEQ_NR, "Br_ifeq_nr", PK_BRANCH, BR_IFEQ_NR, AC_BRANCH, SFL_DEFAULT)                     \
    X(BR_ALWYS_R, "Br_alwys_r", PK_BRANCH, BR_ALWYS_R, AC_BRANCH, SFL_DEFAULT)                     \
    X(BR_ALWYS_NR, "Br_alwys_nr", PK_BRANCH, BR_ALWYS_NR, AC_BRANCH, SFL_DEFAULT)                  \
    X(CALL, "Call", PK_CALL, CALL, AC_NONE, SFL_DEFAULT)                                           \
    X(CALL_BG, "Call_bg", PK_NONE, CALL_BG, AC_NONE, SFL_DEFAULT)                                  \
    X(CALL_NOTRDY, "Call_notrdy", PK_NONE, CALL_NOTRDY, AC_NONE, SFL_DEFAULT)                      \
    X(CHANGE_CRSR, "Change_crsr", PK_NONE, CHANGE_CRSR, AC_NONE, SFL_DEFAULT)                      \
    X(CLICK_ON, "Click_on", PK_NONE, CLICK_ON, AC_NONE, SFL_DEFAULT)                               \
    X(CLICK_OFF, "Click_off", PK_NONE, CLICK_OFF, AC_NONE, SFL_DEFAULT)                            \
    X(CURSOR_ON, "Cursor_on", PK_NONE, CURSOR_ON, AC_NONE, SFL_DEFAULT)                            \
    X(CURSOR_OFF, "Cursor_off", PK_NONE, CURSOR_OFF, AC_NONE, SFL_DEFAULT)                         \
    X(CURSOR_POS, "Cursor_pos", PK_NONE, CURSOR_POS, AC_NONE, SFL_DEFAULT)                         \
    X(FREE_ALL, "Free_all", PK_NONE, FREE_ALL, AC_NONE, SFL_DEFAULT)                               \
    X(FREE_AUDIO, "Free_audio", PK_NONE, FREE_AUDIO, AC_NONE, SFL_DEFAULT)                         \
    X(FREE_VIDEO, "Free_video", PK_NONE, FREE_VIDEO, AC_NONE, SFL_DEFAULT)                         \
    X(FREE_PTR, "Free_ptr", PK_NONE, FREE_PTR, AC_NONE, SFL_DEFAULT)                               \
    X(MENU, "Menu", PK_MENU, MENU, AC_MENU, SFL_DEFAULT)                                           \
    X(MENU_OFF, "Menu_off", PK_MENU, MENU_OFF, AC_NONE, SFL_DEFAULT)                               \
    X(WAIT, "Wait", PK_MENU, WAIT, AC_MENU, SFL_DEFAULT)                                           \
    X(RESTORE_ALL, "Restore_all", PK_NONE, RESTORE_ALL, AC_NONE, SFL_DEFAULT)                      \
    X(RESTORE_AUD, "Restore_aud", PK_NONE, RESTORE_AUD, AC_NONE, SFL_DEFAULT)                      \
    X(RESTORE_VID, "Restore_vid", PK_NONE, RESTORE_VID, AC_NONE, SFL_DEFAULT)                      \
    X(RESTORE_PTR, "Restore_ptr", PK_NONE, RESTORE_PTR, AC_NONE, SFL_DEFAULT)                      \
    X(SKIP_ON, "Skip_on", PK_IGNORED, SKIP_ON, AC_NONE, SFL_DEFAULT)                               \
    X(SKIP_OFF, "Skip_off", PK_IGNORED, SKIP_OFF, AC_NONE, SFL_DEFAULT)                            \
    X(TOUCH_ON, "Touch_on", PK_NONE, TOUCH_ON, AC_NONE, SFL_DEFAULT)                               \
    X(TOUCH_ON_S, "Touch_on_s", PK_NONE, TOUCH_ON_S, AC_NONE, SFL_DEFAULT)                         \
    X(TOUCH_ON_C, "Touch_on_c", PK_NONE, TOUCH_ON_C, AC_NONE, SFL_DEFAULT)                         \
    X(TOUCH_ON_SC, "Touch_on_sc", PK_NONE, TOUCH_ON_SC, AC_NONE, SFL_DEFAULT)                      \
    X(TOUCH_OFF, "Touch_off", PK_NONE, TOUCH_OFF, AC_NONE, SFL_DEFAULT)                            \
    X(SET_VAR, "Set_var", PK_VARIABLE, SET_VAR, AC_NONE, SFL_DEFAULT)                              \
    X(ADD_VAR, "Add_var", PK_VARIABLE, ADD_VAR, AC_NONE, SFL_DEFAULT)                              \
    X(SAVE_VAR, "Save_var", PK_VARIABLE, SAVE_VAR, AC_NONE, SFL_DEFAULT)                           \
    X(LOAD_VAR, "Load_var", PK_VARIABLE, LOAD_VAR, AC_NONE, SFL_DEFAULT)                           \
    X(SAVE_VAR_ALL, "Save_var_all", PK_VARIABLE, SAVE_VAR_ALL, AC_NONE, SFL_DEFAULT)               \
    X(LOAD_VAR_ALL, "Load_var_all", PK_VARIABLE, LOAD_VAR_ALL, AC_NONE, SFL_DEFAULT)

// Makes KW_ANIMATE5, KW_BACKGROUND, ... KW_LOAD_VAR_ALL: KW_ and the id of
// each row of QV_KEYWORDS (every one: docs/generated-names.txt).
enum ScriptKeywordId {
#define QV_KW_ENUM(id, text, ...) KW_##id,
    QV_KEYWORDS(QV_KW_ENUM)
#undef QV_KW_ENUM
        KW_COUNT
};

// The keyword's text, exactly as a script line holds it.
const char* ScriptKeyword(int kw);

// The keyword a command field holds (exact, case-sensitive match of the whole
// field), or -1.
int FindScriptKeyword(const char* command);

// The table's other columns; PK_NONE, -1 and AC_NONE for -1 or an unknown id.
ScriptPlayKind ScriptKeywordPlayKind(int kw);
int ScriptKeywordTwin(int kw);
ScriptCheckClass ScriptKeywordCheck(int kw);
ScriptFieldLayout ScriptKeywordLayout(int kw);

// The "Command" dialog's lists, as D(type, "list name", TEMPLATE, "caption", -1) for an
// entry with a dialog and N(type, "list name", NODLG, "", keyword) for one that fills
// the line at once with keyword. This is the one list of the command dialogs: the
// templates, their captions, the procedures' declarations and the dispatch of
// GetCommand all come from it. Within a type the rows stand in the order of the
// design's vidcmd, audcmd and cmdcmd tables; the dialog sorts them (case-insensitively)
// and the position in the sorted list is the commid. TEMPLATE is the dialog template's
// name as a token: the template is TEMPLATEitems in resources/cmddlg_res.cpp and the
// procedure TEMPLATEProc in the Script Creator. "<None>" is not listed: it is always
// first.
#define QV_COMMAND_TABLE(D, N)                                                                     \
    D(CT_VIDEO, "Animate", DLGV_01, "Animate", -1)                                                 \
    D(CT_VIDEO, "Background", DLGV_02, "Background", -1)                                           \
    D(CT_VIDEO, "Clut Cycle", DLGV_03, "Clut cycle", -1)                                           \
    D(CT_VIDEO, "Curtain", DLGV_04, "Curtain", -1)                                                 \
    D(CT_VIDEO, "Cut", DLGV_05, "Cut", -1)                                                         \
    D(CT_VIDEO, "Dissolve", DLGV_06, "Dissolve", -1)                                               \
    D(CT_VIDEO, "DV_Transp", DLGV_07, "DV Transparency", -1)                                       \
    D(CT_VIDEO, "Dyuv Movie", DLGV_08, "DYUV Movie", -1)                                           \
    D(CT_VIDEO, "EPLoad", DLGV_09, "EP Load", -1)                                                  \
    D(CT_VIDEO, "Fade Down", DLGV_10, "Fade down", -1)                                             \
    D(CT_VIDEO, "Fade Up", DLGV_11, "Fade Up", -1)                                                 \
    D(CT_VIDEO, "Font", DLGV_12, "Font", -1)                                                       \
    D(CT_VIDEO, "Interlace", DLGV_13, "Interlace", -1)                                             \
    D(CT_VIDEO, "Next", DLGV_14, "Next", -1)                                                       \
    N(CT_VIDEO, "Off", NODLG, "", KW_OFF)                                                          \
    N(CT_VIDEO, "Overlay_bg", NODLG, "", KW_OVERLAY_BG)                                            \
    D(CT_VIDEO, "Partial", DLGV_17, "Partial", -1)                                                 \
    D(CT_VIDEO, "Pause Video", DLGV_18, "Pause Video", -1)                                         \
    D(CT_VIDEO, "Pre_effect", DLGV_19, "Pre-effect", -1)                                           \
    D(CT_VIDEO, "Rect", DLGV_20, "Rectangle", -1)                                                  \
    D(CT_VIDEO, "Rectcolor", DLGV_21, "Rectangle colour", -1)                                      \
    D(CT_VIDEO, "Text", DLGV_22, "Text", -1)                                                       \
    D(CT_VIDEO, "Textcolor", DLGV_23, "Text colour", -1)                                           \
    D(CT_VIDEO, "Textfile", DLGV_24, "Text file", -1)                                              \
    D(CT_VIDEO, "Transparency", DLGV_25, "Transparency", -1)                                       \
    D(CT_VIDEO, "Wipe", DLGV_26, "Wipe", -1)                                                       \
    D(CT_AUDIO, "Loop", DLGA_01, "Loop Audio", -1)                                                 \
    D(CT_AUDIO, "Mastervol", DLGA_02, "Master volume", -1)                                         \
    D(CT_AUDIO, "Pause Audio", DLGA_03, "Pause audio", -1)                                         \
    D(CT_AUDIO, "Play", DLGA_04, "Play audio", -1)                                                 \
    N(CT_AUDIO, "Stop", NODLG, "", KW_STOP)                                                        \
    D(CT_AUDIO, "Volume", DLGA_06, "Volume", -1)                                                   \
    D(CT_COMMAND, "Branch", DLGC_01, "Branch", -1)                                                 \
    D(CT_COMMAND, "Call", DLGC_02, "Call subroutine", -1)                                          \
    D(CT_COMMAND, "Click", DLGC_04, "Click", -1)                                                   \
    D(CT_COMMAND, "Change Cursor", DLGC_03, "Change cursor", -1)                                   \
    D(CT_COMMAND, "Cursor", DLGC_05, "Cursor", -1)                                                 \
    D(CT_COMMAND, "Cursor Position", DLGC_06, "Cursor position", -1)                               \
    D(CT_COMMAND, "Free", DLGC_07, "Free", -1)                                                     \
    D(CT_COMMAND, "Menu", DLGC_08, "Menu", -1)                                                     \
    D(CT_COMMAND, "Restore", DLGC_09, "Restore", -1)                                               \
    D(CT_COMMAND, "Skip", DLGC_10, "Skip", -1)                                                     \
    D(CT_COMMAND, "Touch", DLGC_11, "Touchscreen", -1)                                             \
    D(CT_COMMAND, "Variable", DLGC_12, "Variable", -1)

// Every entry, as X(type, "list name", TEMPLATE, "caption", keyword), NODLG standing
// for the template of the entries without a dialog.
#define QV_COMMAND_ENTRIES(X) QV_COMMAND_TABLE(X, X)
// The entries with a dialog alone.
#define QV_COMMAND_DIALOGS(X) QV_COMMAND_TABLE(X, QV_COMMAND_SKIP)
#define QV_COMMAND_SKIP(...)

// The colours of "Rectcolor" and "Textcolor" lines, as X("name", red, green,
// blue). The Rectangle colour and Text colour dialogs offer them in this order
// and playback draws with these values.
#define QV_COLOURS(X)                                                                              \
    X("Red", 255, 0, 0)                                                                            \
    X("Green", 0, 255, 0)                                                                          \
    X("Blue", 0, 0, 255)                                                                           \
    X("Cyan", 0, 255, 255)                                                                         \
    X("Magenta", 255, 0, 255)                                                                      \
    X("Yellow", 255, 255, 0)                                                                       \
    X("White", 255, 255, 255)                                                                      \
    X("Grey", 128, 128, 128)                                                                       \
    X("HalfRed", 128, 0, 0)                                                                        \
    X("HalfGreen", 0, 128, 0)                                                                      \
    X("HalfBlue", 0, 0, 128)                                                                       \
    X("HalfCyan", 0, 128, 128)                                                                     \
    X("HalfMagenta", 128, 0, 128)                                                                  \
    X("HalfYellow", 128, 128, 0)                                                                   \
    X("Black", 0, 0, 0)

struct SCRIPTCOLOUR {
    const char* name;
    unsigned char r, g, b;
};
constexpr SCRIPTCOLOUR scriptcolours[] = {
#define QV_COLOUR_ROW(name, r, g, b) {name, r, g, b},
    QV_COLOURS(QV_COLOUR_ROW)
#undef QV_COLOUR_ROW
};
constexpr int SCRIPTCOLOURCOUNT = static_cast<int>(sizeof scriptcolours / sizeof scriptcolours[0]);
