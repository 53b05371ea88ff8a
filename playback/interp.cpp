// SPDX-License-Identifier: GPL-3.0-or-later
// The script command interpreter of playback: one line that fell due is
// carried out on the planes, the transition state, the colours, the
// variables, the active menu or the current script, and reports whether it
// was known and whether the picture changed.
#include "playback/playbk.h"

#include "picture/display.h"
#include "platform/decimal.h"
#include "platform/files.h"
#include "platform/textutil.h"
#include "playback/compose.h"
#include "playback/pbmenu.h"
#include "playback/player.h"
#include "project/prefs.h"
#include "script/commands.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

unsigned char pbrectcolor[3];
unsigned char pbtextcolor[3];

static char pbfname[PBNAMESIZE];

static bool Is(const char* field, size_t fieldsize, const char* keyword) {
    size_t n = std::strlen(keyword);
    return n < fieldsize && std::strncmp(field, keyword, fieldsize) == 0;
}
#define IS(field, kw) Is(field, sizeof(field), kw)

int32_t PlaybkParseNumber(const char* text) {
    // Script parameters beyond 32 bits are held at the limit.
    return static_cast<int32_t>(DecimalValue(text, DEC_CLAMP32));
}

int PlaybkLineFileName(const SCRIPTLINE* line, char* out, size_t outsize) {
    char path[sizeof line->filepath + 1];
    CopyFieldN(path, sizeof path, line->filepath, sizeof line->filepath);
    char pcpath[PBNAMESIZE];
    pcpath[0] = '\0';
    // An empty directory stays empty: the empty fallback entry of the path
    // table must not put a directory in front of a bare name.
    if (path[0] != '\0' && ParsePathToPC(path, pcpath, theprefs.quopaths, theprefs.pcpaths) != 0)
        CopyField(pcpath, sizeof pcpath, path);
    char name[PBLOGNAMESIZE];
    int n = std::snprintf(name, sizeof name, "%s%.*s", pcpath,
                          static_cast<int>(sizeof line->filename), line->filename);
    CopyField(out, outsize, name);
    // Cut, the name could open some other file.
    if (n < 0 || n >= PBNAMESIZE || static_cast<size_t>(n) >= outsize) return -1;
    return (PlaybkLineCut(line) & SCRIPTCUT_NAME) ? -1 : 0;
}

// A running transition jumps to its end, so every drawing command takes
// effect at once and all lines of a frame run in one step.
static void Settle() {
    if (pbeffectamount > 0) {
        pbeffect = 100;
        pbbplane = FrontPlane;
        pbfplane = BackPlane;
    }
    if (pbeffectamount < 0) {
        pbeffect = 0;
        pbbplane = BackPlane;
        pbfplane = FrontPlane;
    }
}

void PlaybkSettle() {
    Settle();
}

static void MakeBlack(unsigned char* plane) {
    if (plane) std::memset(plane, 0, PLANESIZE);
    PlayerPlaneLoaded(plane, nullptr);
}

void (*pbpicturefailed)(const char* path) = nullptr;

static void LoadPicture(const SCRIPTLINE* line, unsigned char* plane, int x, int y) {
    char name[PBLOGNAMESIZE];
    if (PlaybkLineFileName(line, name, sizeof name) != 0) {
        PlaybkLog("Error loading %s\n", name);
        return;
    }
    CopyField(pbfname, sizeof pbfname, name);
    PlaybkNoteFileRead(pbfname);
    if (!plane || DisplayLoad(pbfname, plane, x, y) != 0) {
        PlaybkLog("Error loading %s\n", pbfname);
        if (pbpicturefailed) pbpicturefailed(pbfname);
        PlayerPlaneLoaded(plane, nullptr);
        return;
    }
    PlayerPlaneLoaded(plane, x == 0 && y == 0 ? pbfname : nullptr);
}

static void LoadOrBlack(const SCRIPTLINE* line, unsigned char* plane) {
    if (line->filename[0] == '$')
        MakeBlack(plane);
    else
        LoadPicture(line, plane, 0, 0);
}

static int Half(int32_t v) {
    return v / 2;
}

// Transition towards the hidden plane: upward from the front plane, downward
// with the mirror type from the back plane.
static void SetUpTransition(const SCRIPTLINE* line, int upward, int downward, bool dissolvekind) {
    long d = ParseTime(line->param1);
    if (d < 1) {
        PlaybkLog("Effect duration <1 not allowed\n");
        if (dissolvekind) pbeffecttype = PBFX_DISSOLVE;
        return;
    }
    float rate = static_cast<float>(100.0L / static_cast<long double>(d));
    if (pbeffect == 0) {
        pbeffectamount = rate;
        pbeffecttype = upward;
    } else {
        pbeffectamount = -rate;
        pbeffecttype = downward;
    }
}

static void FillRect(const SCRIPTLINE* line, unsigned char* plane) {
    if (!plane) return;
    int64_t x = PlaybkParseNumber(line->param1), y = 0, w = PlaybkParseNumber(line->param2), h = 0;
    if (const char* sp = static_cast<const char*>(
            std::memchr(line->param1, ' ', strnlen(line->param1, sizeof line->param1))))
        y = PlaybkParseNumber(sp + 1);
    if (const char* sp = static_cast<const char*>(
            std::memchr(line->param2, ' ', strnlen(line->param2, sizeof line->param2))))
        h = PlaybkParseNumber(sp + 1);
    int64_t x0 = x / 2, x1 = x / 2 + w / 2, y0 = y / 2, y1 = y / 2 + h / 2;
    if (x0 < 0) x0 = 0;
    if (y0 < 0) y0 = 0;
    if (x1 > PLANEWIDTH) x1 = PLANEWIDTH;
    if (y1 > PLANEHEIGHT) y1 = PLANEHEIGHT;
    // A rectangle that starts beyond the right edge must not even form its
    // row pointers past the plane.
    if (x0 >= x1 || y0 >= y1) return;
    PlayerPlaneLoaded(plane, nullptr);
    for (int64_t row = y0; row < y1; ++row) {
        unsigned char* p = plane + row * PLANEROWBYTES + x0 * 3;
        for (int64_t col = x0; col < x1; ++col, p += 3) {
            p[0] = pbrectcolor[2];
            p[1] = pbrectcolor[1];
            p[2] = pbrectcolor[0];
        }
    }
}

static void DrawText(const SCRIPTLINE* line, unsigned char* plane) {
    char text[sizeof line->filename];
    size_t len = strnlen(line->filename, sizeof line->filename);
    if (len < 2)
        text[0] = '\0';
    else
        CopyFieldN(text, sizeof text, line->filename + 1, len - 2);
    if (!courfont) courfont = PlatCreateFont(-8, "Courier New");
    if (!courfont) {
        PlaybkLog("Can't load Courier New as font - text error");
        return;
    }
    PlaybkRenderTextString(plane, text, Half(PlaybkParseNumber(line->param1)),
                           Half(PlaybkParseNumber(line->param2)) - 8);
}

static int SetColour(const SCRIPTLINE* line, unsigned char* colour) {
    for (const SCRIPTCOLOUR& c : scriptcolours) {
        if (IS(line->param1, c.name)) {
            colour[0] = c.r;
            colour[1] = c.g;
            colour[2] = c.b;
            return PBX_HANDLED;
        }
    }
    PlaybkLog("Unknown colour %.*s\n", static_cast<int>(sizeof line->param1), line->param1);
    return PBX_HANDLED;
}

int PlaybkBranchLine(const SCRIPTLINE* line, int wantreturn) {
    char target[PBNAMESIZE];
    FormatField(target, sizeof target, "%.*s%.*s", static_cast<int>(sizeof line->filepath),
                line->filepath, static_cast<int>(sizeof line->filename), line->filename);
    const int r = (PlaybkLineCut(line) & SCRIPTCUT_NAME)
                      ? PlaybkBranchCut(target, wantreturn, pbline + 1)
                      : PlaybkBranch(target, wantreturn, pbline + 1);
    return r == 0 ? PBX_ENDSTEP : PBX_ENDSTEP_FAIL;
}

static int CallDvpl(const SCRIPTLINE* line) {
    PlaybkLog("Simulating cdi_dvpl... not yet implemented\n");
    if (!IS(line->param1, "TEST")) playingstate = PBSTATE_WAITING;
    char title[PBTITLESIZE];
    FormatField(title, sizeof title, "Playback - Playing %.*s ||> to end",
                static_cast<int>(sizeof line->param1), line->param1);
    PlaybkSetTitle(title);
    PlaybkRepaintDisplay();
    return PBX_CHANGED;
}

// The command names and what kind of command each is are the keyword table's
// (script/commands.h); a DV_ keyword arrives here as its plain twin.
static int PictureCommand(const SCRIPTLINE* line, int kw) {
    Settle();
    switch (kw) {
    case KW_BACKGROUND:
        LoadPicture(line, pbbplane, 0, 0);
        pbeffectamount = 0;
        break;
    case KW_CUT:
        LoadOrBlack(line, pbfplane);
        pbeffectamount = 0;
        break;
    case KW_OFF:
        MakeBlack(pbfplane);
        pbeffectamount = 0;
        break;
    case KW_OVERLAY_BG:
        pbeffect = pbeffect == 0 ? 100 : 0;
        pbeffectamount = 0;
        break;
    case KW_PARTIAL:
    case KW_PARTIAL_BG:
        LoadPicture(line, kw == KW_PARTIAL ? pbfplane : pbbplane,
                    Half(PlaybkParseNumber(line->param1)), Half(PlaybkParseNumber(line->param2)));
        pbeffectamount = 0;
        break;
    case KW_RECT:
    case KW_RECT_BG:
        pbeffectamount = 0;
        FillRect(line, kw == KW_RECT ? pbfplane : pbbplane);
        break;
    case KW_TEXT:
    case KW_TEXT_BG:
        DrawText(line, kw == KW_TEXT ? pbfplane : pbbplane);
        break;
    default:
        return PBX_UNHANDLED;
    }
    return PBX_CHANGED;
}

static int TransitionCommand(const SCRIPTLINE* line, int kw) {
    // The effect towards the hidden plane, and its mirror for the way back.
    struct Wipe {
        int kw;
        int up, down;
    };
    static const Wipe wipes[] = {
        {KW_CURTAIN_OPEN, PBFX_CURTAINOPEN, PBFX_CURTAINCLOSE},
        {KW_CURTAIN_CLOSE, PBFX_CURTAINCLOSE, PBFX_CURTAINOPEN},
        {KW_WIPE_LR, PBFX_WIPELR, PBFX_WIPERL},
        {KW_WIPE_RL, PBFX_WIPERL, PBFX_WIPELR},
        {KW_WIPE_TB, PBFX_WIPETB, PBFX_WIPEBT},
        {KW_WIPE_BT, PBFX_WIPEBT, PBFX_WIPETB},
    };
    for (const Wipe& w : wipes) {
        if (kw == w.kw) {
            Settle();
            LoadOrBlack(line, pbbplane);
            SetUpTransition(line, w.up, w.down, false);
            return PBX_CHANGED;
        }
    }
    switch (kw) {
    case KW_DISSOLVE:
        Settle();
        LoadPicture(line, pbbplane, 0, 0);
        break;
    case KW_FADE_DOWN:
        Settle();
        MakeBlack(pbbplane);
        break;
    case KW_FADE_UP:
        Settle();
        LoadPicture(line, pbbplane, 0, 0);
        MakeBlack(pbfplane);
        break;
    default:
        return PBX_UNHANDLED;
    }
    SetUpTransition(line, PBFX_DISSOLVE, PBFX_DISSOLVE, true);
    return PBX_CHANGED;
}

static int BranchCommand(const SCRIPTLINE* line, int kw) {
    switch (kw) {
    case KW_BR_ALWYS_NR:
        return PlaybkBranchLine(line, 0);
    case KW_BR_ALWYS_R:
        return PlaybkBranchLine(line, 1);
    case KW_BR_IFEQ_NR:
        return PlaybkBrIfEq(line, 0);
    case KW_BR_IFEQ_R:
        return PlaybkBrIfEq(line, 1);
    default:
        return PBX_UNHANDLED;
    }
}

static int VariableCommand(const SCRIPTLINE* line, int kw) {
    switch (kw) {
    case KW_SET_VAR:
        return PlaybkSetVar(line, 0);
    case KW_ADD_VAR:
        return PlaybkSetVar(line, 1);
    case KW_SAVE_VAR:
        return PlaybkSaveVar(line);
    case KW_LOAD_VAR:
        return PlaybkLoadVar(line);
    case KW_SAVE_VAR_ALL:
        return PlaybkSaveVarAll();
    case KW_LOAD_VAR_ALL:
        return PlaybkLoadVarAll();
    default:
        return PBX_UNHANDLED;
    }
}

static int MenuCommand(const SCRIPTLINE* line, int kw) {
    if (kw == KW_MENU_OFF) {
        PBMenuOffCommand(line);
        return PBX_HANDLED;
    }
    char name[PBLOGNAMESIZE];
    if (PlaybkLineFileName(line, name, sizeof name) != 0) {
        // A menu of a name that does not fit is not opened: it fails as a
        // missing one does.
        pbmenuname[0] = '\0';
        PlaybkLog("Error loading menu %s\n", name);
        PlaybkRepaintBranch();
        return PBX_HANDLED;
    }
    if (kw == KW_MENU)
        PBMenuCommand(line, name);
    else
        PBWaitCommand(line, name);
    if (!pbplayer || pbmenuname[0] == '\0' || std::strcmp(pbmenuname, PBWAITTEXT) == 0)
        return PBX_HANDLED;
    PlayerArmTimeout(line, PBLastMenuRead());
    return PlaybkShowMenuPicture(PBLastMenuRead());
}

// The picture a menu names, cut onto the display as a player shows it when
// the menu comes up; a display that shows that picture already is left as
// it is, so a script that put it up itself (and drew over it) keeps it.
int PlaybkShowMenuPicture(const MENUREAD* read) {
    if (!read || read->novideo || read->videocut || read->video[0] == '\0') return PBX_HANDLED;
    char pcname[PBNAMESIZE];
    if (ParsePathToPC(read->video, pcname, theprefs.quopaths, theprefs.pcpaths) != 0)
        CopyField(pcname, sizeof pcname, read->video);
    Settle();
    unsigned char* shown = pbeffect >= 100 ? BackPlane : FrontPlane;
    if (PlayerPlaneName(shown) == pcname) return PBX_HANDLED;
    CopyField(pbfname, sizeof pbfname, pcname);
    if (!shown || DisplayLoad(pbfname, shown, 0, 0) != 0) {
        PlaybkLog("Error loading %s\n", pbfname);
        if (pbpicturefailed) pbpicturefailed(pbfname);
        PlayerPlaneLoaded(shown, nullptr);
    } else {
        PlayerPlaneLoaded(shown, pbfname);
    }
    pbeffectamount = 0;
    return PBX_CHANGED;
}

// A text file's lines drawn one under the other, each as a Text line draws
// its text, from the line's position.
int PlaybkTextFile(const SCRIPTLINE* line, bool bg) {
    Settle();
    unsigned char* plane = bg ? pbbplane : pbfplane;
    char name[PBLOGNAMESIZE];
    std::string text;
    bool ok = PlaybkLineFileName(line, name, sizeof name) == 0;
    if (ok) {
        PlatFile* f = PlatOpenRead(name);
        const long size = f ? PlatFileSize(f) : -1;
        // No text file a title shows fills more than this; a larger file is
        // not one.
        ok = f && size >= 0 && size <= 65536;
        if (ok) {
            text.resize(static_cast<size_t>(size));
            ok = size == 0 || PlatRead(f, text.data(), size) == size;
        }
        if (f) PlatClose(f);
    }
    if (!ok) {
        PlaybkLog("Error loading %s\n", name);
        return PBX_HANDLED;
    }
    PlayerPlaneLoaded(plane, nullptr);
    const int x = Half(PlaybkParseNumber(line->param1));
    int y = Half(PlaybkParseNumber(line->param2)) - 8;
    size_t from = 0;
    while (from <= text.size() && y < PLANEHEIGHT) {
        size_t end = text.find_first_of("\r\n", from);
        if (end == std::string::npos) end = text.size();
        std::string row = text.substr(from, end - from);
        PlayerDrawText(plane, row.c_str(), x, y, pbtextcolor[0], pbtextcolor[1], pbtextcolor[2]);
        y += PLAYERGLYPHH;
        if (end + 1 < text.size() && text[end] == '\r' && text[end + 1] == '\n') ++end;
        from = end + 1;
    }
    return PBX_CHANGED;
}

int PlaybkExecuteLine(const SCRIPTLINE* line) {
    // The field may fill its slot without a terminator; no keyword is that long.
    char command[sizeof line->command + 1];
    CopyFieldN(command, sizeof command, line->command, sizeof line->command);
    const int kw = ScriptKeywordTwin(FindScriptKeyword(command));
    switch (ScriptKeywordPlayKind(kw)) {
    case PK_PICTURE:
        return PictureCommand(line, kw);
    case PK_TRANSITION:
        return TransitionCommand(line, kw);
    case PK_COLOUR:
        return SetColour(line,
                         kw == KW_RECTCOLOR || kw == KW_RECTCOLORBG ? pbrectcolor : pbtextcolor);
    case PK_BRANCH:
        return BranchCommand(line, kw);
    case PK_VARIABLE:
        return VariableCommand(line, kw);
    case PK_CALL:
        if (IS(line->filename, "cdi_rndm")) return PlaybkRandomVar(line);
        if (IS(line->filename, "cdi_dvpl")) return CallDvpl(line);
        if (pbplayer) PlayerCaption(line);
        return PBX_UNHANDLED;
    case PK_MENU:
        return MenuCommand(line, kw);
    case PK_IGNORED:
        return PBX_HANDLED;
    case PK_NONE:
        if (pbplayer) return PlayerExecuteLine(line, kw);
        break;
    }
    return PBX_UNHANDLED;
}
