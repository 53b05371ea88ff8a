// The script command vocabulary: every keyword a script line can hold, and the
// entries of the Script Creator's "Command" dialog lists. This is the one place
// a keyword is spelled; playback, the Analysis and the command dialogs all take
// their names from here.
#pragma once

// Command dialog list types (the commtype handed to GetCommand).
enum CommandListType { CT_VIDEO = 0, CT_AUDIO = 1, CT_COMMAND = 2 };

// Every keyword, as X(ID, "text"). Code refers to a keyword as KW_ID and gets
// its text from ScriptKeyword(KW_ID). Columns may be added for the modules that
// read the table; the ID and the text stay the first two.
#define QV_KEYWORDS(X)                                                                             \
    X(ANIMATE5, "Animate5")                                                                        \
    X(ANIMATE10, "Animate10")                                                                      \
    X(ANIMATE15, "Animate15")                                                                      \
    X(BACKGROUND, "Background")                                                                    \
    X(CLUTCYCLE, "Clutcycle")                                                                      \
    X(CURTAIN_OPEN, "Curtain Open")                                                                \
    X(CURTAIN_CLOSE, "Curtain Close")                                                              \
    X(DV_CURT_OP, "DV_Curt_Op")                                                                    \
    X(DV_CURT_CL, "DV_Curt_Cl")                                                                    \
    X(CUT, "Cut")                                                                                  \
    X(DV_CUT, "DV_Cut")                                                                            \
    X(DISSOLVE, "Dissolve")                                                                        \
    X(DV_TRANSP, "DV_Transp")                                                                      \
    X(DYUVMOVIE5, "Dyuvmovie5")                                                                    \
    X(DYUVMOVIE10, "Dyuvmovie10")                                                                  \
    X(DYUVMOVIE15, "Dyuvmovie15")                                                                  \
    X(EPLOAD, "EPLoad")                                                                            \
    X(EP_LOAD, "EP_Load") /* the Analysis's picture list spells it so; nothing writes it */        \
    X(FADE_DOWN, "Fade Down")                                                                      \
    X(FADE_UP, "Fade Up")                                                                          \
    X(FONT, "Font")                                                                                \
    X(INTERLAC_ON, "Interlac_on")                                                                  \
    X(INTERLAC_OFF, "Interlac_off")                                                                \
    X(NEXT, "Next")                                                                                \
    X(OFF, "Off")                                                                                  \
    X(OVERLAY_BG, "Overlay_bg")                                                                    \
    X(PARTIAL, "Partial")                                                                          \
    X(PARTIAL_BG, "Partial_bg")                                                                    \
    X(PAUSE_VIDEO, "Pause Video")                                                                  \
    X(PRE_EFFECT, "Pre_effect")                                                                    \
    X(RECT, "Rect")                                                                                \
    X(RECT_BG, "Rect_bg")                                                                          \
    X(RECTCOLOR, "Rectcolor")                                                                      \
    X(RECTCOLORBG, "Rectcolorbg")                                                                  \
    X(TEXT, "Text")                                                                                \
    X(TEXT_BG, "Text_bg")                                                                          \
    X(TEXTCOLOR, "Textcolor")                                                                      \
    X(TEXTCOLORBG, "Textcolorbg")                                                                  \
    X(TEXTFILE, "Textfile")                                                                        \
    X(TEXTFILE_BG, "Textfile_bg")                                                                  \
    X(TRANSP_ON, "Transp_on")                                                                      \
    X(TRANSP_OFF, "Transp_off")                                                                    \
    X(WIPE_LR, "Wipe LR")                                                                          \
    X(WIPE_RL, "Wipe RL")                                                                          \
    X(WIPE_TB, "Wipe TB")                                                                          \
    X(WIPE_BT, "Wipe BT")                                                                          \
    X(DV_WIPE_LR, "DV_Wipe_LR")                                                                    \
    X(DV_WIPE_RL, "DV_Wipe_RL")                                                                    \
    X(DV_WIPE_TB, "DV_Wipe_TB")                                                                    \
    X(DV_WIPE_BT, "DV_Wipe_BT")                                                                    \
    X(LOOP, "Loop")                                                                                \
    X(MASTERVOL, "Mastervol")                                                                      \
    X(PAUSE_AUDIO, "Pause Audio")                                                                  \
    X(PLAY, "Play")                                                                                \
    X(STOP, "Stop")                                                                                \
    X(VOLUME, "Volume")                                                                            \
    X(BR_IFEQ_R, "Br_ifeq_r")                                                                      \
    X(BR_IFEQ_NR, "Br_ifeq_nr")                                                                    \
    X(BR_ALWYS_R, "Br_alwys_r")                                                                    \
    X(BR_ALWYS_NR, "Br_alwys_nr")                                                                  \
    X(CALL, "Call")                                                                                \
    X(CALL_BG, "Call_bg")                                                                          \
    X(CALL_NOTRDY, "Call_notrdy")                                                                  \
    X(CHANGE_CRSR, "Change_crsr")                                                                  \
    X(CLICK_ON, "Click_on")                                                                        \
    X(CLICK_OFF, "Click_off")                                                                      \
    X(CURSOR_ON, "Cursor_on")                                                                      \
    X(CURSOR_OFF, "Cursor_off")                                                                    \
    X(CURSOR_POS, "Cursor_pos")                                                                    \
    X(FREE_ALL, "Free_all")                                                                        \
    X(FREE_AUDIO, "Free_audio")                                                                    \
    X(FREE_VIDEO, "Free_video")                                                                    \
    X(FREE_PTR, "Free_ptr")                                                                        \
    X(MENU, "Menu")                                                                                \
    X(MENU_OFF, "Menu_off")                                                                        \
    X(WAIT, "Wait")                                                                                \
    X(RESTORE_ALL, "Restore_all")                                                                  \
    X(RESTORE_AUD, "Restore_aud")                                                                  \
    X(RESTORE_VID, "Restore_vid")                                                                  \
    X(RESTORE_PTR, "Restore_ptr")                                                                  \
    X(SKIP_ON, "Skip_on")                                                                          \
    X(SKIP_OFF, "Skip_off")                                                                        \
    X(TOUCH_ON, "Touch_on")                                                                        \
    X(TOUCH_ON_S, "Touch_on_s")                                                                    \
    X(TOUCH_ON_C, "Touch_on_c")                                                                    \
    X(TOUCH_ON_SC, "Touch_on_sc")                                                                  \
    X(TOUCH_OFF, "Touch_off")                                                                      \
    X(SET_VAR, "Set_var")                                                                          \
    X(ADD_VAR, "Add_var")                                                                          \
    X(SAVE_VAR, "Save_var")                                                                        \
    X(LOAD_VAR, "Load_var")                                                                        \
    X(SAVE_VAR_ALL, "Save_var_all")                                                                \
    X(LOAD_VAR_ALL, "Load_var_all")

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

// The "Command" dialog's lists, as X(type, "list name", TEMPLATE, "caption", keyword).
// Within a type the rows stand in the order of the design's vidcmd, audcmd and
// cmdcmd tables; the dialog sorts them (case-insensitively) and the position in
// the sorted list is the commid. TEMPLATE is the dialog template's name as a
// token (the Script Creator pastes Proc to it); NODLG marks the entries that
// fill the line without a dialog, and for those alone the last column is the
// keyword written at once (-1 for the others). "<None>" is not listed: it is
// always first.
#define QV_COMMAND_ENTRIES(X)                                                                      \
    X(CT_VIDEO, "Animate", DLGV_01, "Animate", -1)                                                 \
    X(CT_VIDEO, "Background", DLGV_02, "Background", -1)                                           \
    X(CT_VIDEO, "Clut Cycle", DLGV_03, "Clut cycle", -1)                                           \
    X(CT_VIDEO, "Curtain", DLGV_04, "Curtain", -1)                                                 \
    X(CT_VIDEO, "Cut", DLGV_05, "Cut", -1)                                                         \
    X(CT_VIDEO, "Dissolve", DLGV_06, "Dissolve", -1)                                               \
    X(CT_VIDEO, "DV_Transp", DLGV_07, "DV Transparency", -1)                                       \
    X(CT_VIDEO, "Dyuv Movie", DLGV_08, "DYUV Movie", -1)                                           \
    X(CT_VIDEO, "EPLoad", DLGV_09, "EP Load", -1)                                                  \
    X(CT_VIDEO, "Fade Down", DLGV_10, "Fade down", -1)                                             \
    X(CT_VIDEO, "Fade Up", DLGV_11, "Fade Up", -1)                                                 \
    X(CT_VIDEO, "Font", DLGV_12, "Font", -1)                                                       \
    X(CT_VIDEO, "Interlace", DLGV_13, "Interlace", -1)                                             \
    X(CT_VIDEO, "Next", DLGV_14, "Next", -1)                                                       \
    X(CT_VIDEO, "Off", NODLG, "", KW_OFF)                                                          \
    X(CT_VIDEO, "Overlay_bg", NODLG, "", KW_OVERLAY_BG)                                            \
    X(CT_VIDEO, "Partial", DLGV_17, "Partial", -1)                                                 \
    X(CT_VIDEO, "Pause Video", DLGV_18, "Pause Video", -1)                                         \
    X(CT_VIDEO, "Pre_effect", DLGV_19, "Pre-effect", -1)                                           \
    X(CT_VIDEO, "Rect", DLGV_20, "Rectangle", -1)                                                  \
    X(CT_VIDEO, "Rectcolor", DLGV_21, "Rectangle colour", -1)                                      \
    X(CT_VIDEO, "Text", DLGV_22, "Text", -1)                                                       \
    X(CT_VIDEO, "Textcolor", DLGV_23, "Text colour", -1)                                           \
    X(CT_VIDEO, "Textfile", DLGV_24, "Text file", -1)                                              \
    X(CT_VIDEO, "Transparency", DLGV_25, "Transparency", -1)                                       \
    X(CT_VIDEO, "Wipe", DLGV_26, "Wipe", -1)                                                       \
    X(CT_AUDIO, "Loop", DLGA_01, "Loop Audio", -1)                                                 \
    X(CT_AUDIO, "Mastervol", DLGA_02, "Master volume", -1)                                         \
    X(CT_AUDIO, "Pause Audio", DLGA_03, "Pause audio", -1)                                         \
    X(CT_AUDIO, "Play", DLGA_04, "Play audio", -1)                                                 \
    X(CT_AUDIO, "Stop", NODLG, "", KW_STOP)                                                        \
    X(CT_AUDIO, "Volume", DLGA_06, "Volume", -1)                                                   \
    X(CT_COMMAND, "Branch", DLGC_01, "Branch", -1)                                                 \
    X(CT_COMMAND, "Call", DLGC_02, "Call subroutine", -1)                                          \
    X(CT_COMMAND, "Click", DLGC_04, "Click", -1)                                                   \
    X(CT_COMMAND, "Change Cursor", DLGC_03, "Change cursor", -1)                                   \
    X(CT_COMMAND, "Cursor", DLGC_05, "Cursor", -1)                                                 \
    X(CT_COMMAND, "Cursor Position", DLGC_06, "Cursor position", -1)                               \
    X(CT_COMMAND, "Free", DLGC_07, "Free", -1)                                                     \
    X(CT_COMMAND, "Menu", DLGC_08, "Menu", -1)                                                     \
    X(CT_COMMAND, "Restore", DLGC_09, "Restore", -1)                                               \
    X(CT_COMMAND, "Skip", DLGC_10, "Skip", -1)                                                     \
    X(CT_COMMAND, "Touch", DLGC_11, "Touchscreen", -1)                                             \
    X(CT_COMMAND, "Variable", DLGC_12, "Variable", -1)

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
