// Playback menus and hotspots: playback's own reader of menu files, the Menu,
// Menu_off and Wait commands, the hit test, the mouse handlers of the CD-i
// display in Playback mode and the Branch Viewer's playback panel.
#include "playback/pbmenu.h"

#include "picture/display.h"
#include "platform/textutil.h"
#include "playback/compose.h"
#include "project/prefs.h"

#include <cstdlib>
#include <cstring>

int pbnumhotspots = 0;
int pbactivehotspot = -1;
char pbtimeoutname[PBNAMESIZE] = "";
int pbmenufailalloc = 0;

// ---------------------------------------------------------------------------
// Reading a menu file

namespace {

// The file's bytes with every carriage return and space turned into NUL:
// a row of NUL-terminated tokens. Positions at or past the end of the data
// read as empty tokens, so a file that stops early can never be read past.
struct TokenRow {
    const char* data;
    long size;

    const char* At(long pos) const { return pos < size ? data + pos : ""; }
    bool Inside(long pos) const { return pos < size; }
    long Next(long pos) const {
        if (pos >= size) return size;
        long n = pos;
        while (n < size && data[n] != '\0')
            ++n;
        return n + 1;
    }
};

bool Begins(const char* token, const char* keyword) {
    return std::strncmp(token, keyword, std::strlen(keyword)) == 0;
}

// A decimal number as the menu files write it; overlong digit runs saturate
// instead of overflowing, and the caller keeps the low bits as the record's
// field width does.
long TokenNumber(const char* t) {
    bool neg = false;
    if (*t == '+' || *t == '-') neg = (*t++ == '-');
    long v = 0;
    while (*t >= '0' && *t <= '9') {
        if (v < 100000000L) v = v * 10 + (*t - '0');
        ++t;
    }
    return neg ? -v : v;
}

} // namespace

int PBParseMMenu(const unsigned char* data, long size, MMENU* menu, int* numhotspots, char* timeout,
                 size_t timeoutsize) {
    if (!data || size < 0 || !menu || !numhotspots) return -1;
    if (size < 5 || std::memcmp(data, "VIDEO", 5) != 0) return -1;

    char* buf = static_cast<char*>(std::malloc(static_cast<size_t>(size) + 1));
    if (!buf) return -1;
    std::memcpy(buf, data, static_cast<size_t>(size));
    buf[size] = '\0';
    for (long i = 0; i < size; ++i)
        if (buf[i] == '\r' || buf[i] == ' ') buf[i] = '\0';
    const TokenRow row{buf, size};

    // The picture name starts right after "VIDEO" and one separator.
    long pos = row.Next(6);
    int count = 0;
    while (count < MAXHOTSPOTS && row.Inside(pos) && !Begins(row.At(pos), "TIMEOUT")) {
        MMENU rec;
        std::memset(&rec, 0, sizeof rec);
        if (Begins(row.At(pos), "TREGION")) {
            rec.transparent = 1;
            pos = row.Next(pos);
        } else if (Begins(row.At(pos), "REGION")) {
            pos = row.Next(pos);
        }
        CopyField(rec.menubranchto, sizeof rec.menubranchto, row.At(pos));
        pos = row.Next(pos);
        if (Begins(row.At(pos), "RETURN")) {
            rec.returner = 1;
            pos = row.Next(pos);
        } else if (Begins(row.At(pos), "NO_RETURN")) {
            pos = row.Next(pos);
        }
        pos = row.Next(pos); // the shape word
        long nums[5];
        long last = pos;
        for (long& n : nums) {
            last = pos;
            n = TokenNumber(row.At(pos));
            pos = row.Next(pos);
        }
        // A hotspot cut off by the end of the data is not taken.
        if (!row.Inside(last)) break;
        rec.xpos1 = static_cast<uint16_t>(nums[0] & 0xFFFF);
        rec.ypos1 = static_cast<uint16_t>(nums[1] & 0xFFFF);
        rec.xpos2 = static_cast<uint16_t>(nums[2] & 0xFFFF);
        rec.ypos2 = static_cast<uint16_t>(nums[3] & 0xFFFF);
        rec.activator = static_cast<uint8_t>(nums[4] & 0xFF);
        menu[count++] = rec;
    }
    // Hotspots beyond the buffer are passed over so the timeout still counts.
    while (row.Inside(pos) && !Begins(row.At(pos), "TIMEOUT"))
        pos = row.Next(pos);

    if (timeout && timeoutsize) {
        const char* t = row.Inside(pos) ? row.At(row.Next(pos)) : "";
        CopyField(timeout, timeoutsize, std::strcmp(t, "/") == 0 ? "" : t);
    }
    *numhotspots = count;
    std::free(buf);
    return 0;
}

int PBLoadMMenu(const char* mnuname) {
    if (!pbmenu || !mnuname) return -1;
    PlatFile* f = PlatOpenRead(mnuname);
    if (!f) return -1;
    const long size = PlatFileSize(f);
    if (size < 0 || size > PBMENUBUFSIZE) {
        PlatClose(f);
        return -1;
    }
    unsigned char* data = nullptr;
    if (pbmenufailalloc == 0)
        data = static_cast<unsigned char*>(std::malloc(static_cast<size_t>(size) + 64));
    if (!data) {
        PlatMessageBox(nullptr, "Out of memory", "Warning", MB_OK);
        PlatClose(f);
        return -1;
    }
    const long got = size > 0 ? PlatRead(f, data, size) : 0;
    PlatClose(f);
    if (got != size) {
        std::free(data);
        return -1;
    }
    const int r =
        PBParseMMenu(data, size, pbmenu, &pbnumhotspots, pbtimeoutname, sizeof pbtimeoutname);
    std::free(data);
    if (r != 0) return -1;
    pbactivehotspot = -1;
    return 0;
}

// ---------------------------------------------------------------------------
// The menu commands

void PBMenuCommand(const SCRIPTLINE* line, const char* name) {
    (void)line;
    pbmenuname[0] = '\0';
    if (PBLoadMMenu(name) != 0)
        PlaybkLog("Error loading menu %s\n", name ? name : "");
    else
        CopyField(pbmenuname, sizeof pbmenuname, name);
    PlaybkRepaintBranch();
}

void PBMenuOffCommand(const SCRIPTLINE* line) {
    (void)line;
    pbmenuname[0] = '\0';
    PlaybkRepaintBranch();
}

void PBWaitCommand(const SCRIPTLINE* line, const char* name) {
    pbmenuname[0] = '\0';
    if (!line || line->filename[0] == '\0') {
        // The hotspots of the last menu are forgotten too, so nothing under
        // the pointer highlights while the user is asked only to continue.
        // A transparent hotspot lit at this moment could then never be put
        // out by the pointer, so the picture is composed afresh instead.
        const bool lit = pbmenu && pbactivehotspot >= 0 && pbactivehotspot < pbnumhotspots &&
                         pbactivehotspot < MAXHOTSPOTS && pbmenu[pbactivehotspot].transparent != 0;
        CopyField(pbmenuname, sizeof pbmenuname, PBWAITTEXT);
        playingstate = PBSTATE_WAITING;
        pbactivehotspot = -1;
        pbnumhotspots = 0;
        if (lit) PlaybkRealiseDisplay();
    } else if (PBLoadMMenu(name) == 0) {
        CopyField(pbmenuname, sizeof pbmenuname, name);
        playingstate = PBSTATE_WAITING;
    } else {
        PlaybkLog("Error loading menu %s\n", name ? name : "");
    }
    PlaybkRepaintBranch();
}

// ---------------------------------------------------------------------------
// Hotspots and the mouse

int PlaybkHitTest(LParam lParam) {
    if (!pbmenu) return -1;
    const int px = 2 * static_cast<int>(LoWord(static_cast<uintptr_t>(lParam)));
    const int py = 2 * static_cast<int>(HiWord(static_cast<uintptr_t>(lParam))) - 40;
    const int n = pbnumhotspots < MAXHOTSPOTS ? pbnumhotspots : MAXHOTSPOTS;
    for (int i = 0; i < n; ++i) {
        const MMENU& m = pbmenu[i];
        if (m.xpos1 < px && px < m.xpos2 && m.ypos1 < py && py < m.ypos2) return i;
    }
    return -1;
}

static bool MenuLive() {
    return playingback && playingstate != PBSTATE_PAUSED && pbmenuname[0] != '\0';
}

// Lets the hidden plane show through a transparent hotspot's rectangle.
static void ShowThrough(const MMENU& m) {
    if (!ActualPlane || !pbbplane) return;
    int x1 = m.xpos1 / 2, x2 = m.xpos2 / 2, y1 = m.ypos1 / 2, y2 = m.ypos2 / 2;
    if (x2 > PLANEWIDTH) x2 = PLANEWIDTH;
    if (y2 > PLANEHEIGHT) y2 = PLANEHEIGHT;
    if (x1 >= x2 || y1 >= y2) return;
    const size_t off = static_cast<size_t>(x1) * 3;
    const size_t len = static_cast<size_t>(x2 - x1) * 3;
    for (int y = y1; y < y2; ++y) {
        const size_t row = static_cast<size_t>(y) * PLANEROWBYTES;
        std::memcpy(ActualPlane + row + off, pbbplane + row + off, len);
    }
}

void PlaybkMouseMove(WindowHandle hwnd, unsigned message, WParam wParam, LParam lParam) {
    (void)hwnd;
    (void)message;
    (void)wParam;
    if (!MenuLive()) return;
    const int old = pbactivehotspot;
    pbactivehotspot = PlaybkHitTest(lParam);
    if (pbactivehotspot == old) return;
    if (ActualPlane && pbfplane) std::memcpy(ActualPlane, pbfplane, PLANESIZE);
    if (pbactivehotspot >= 0 && pbmenu[pbactivehotspot].transparent != 0)
        ShowThrough(pbmenu[pbactivehotspot]);
    PlaybkRenderScreen();
    PlaybkRepaintBranch();
}

static uint8_t ActivatorBit(unsigned message) {
    switch (message) {
    case WM_LBUTTONDOWN:
        return ACT_LDOWN;
    case WM_LBUTTONUP:
        return ACT_LUP;
    case WM_RBUTTONDOWN:
        return ACT_RDOWN;
    case WM_RBUTTONUP:
        return ACT_RUP;
    default:
        return 0;
    }
}

void PlaybkButton(WindowHandle hwnd, unsigned message, WParam wParam, LParam lParam) {
    (void)hwnd;
    (void)wParam;
    const uint8_t bit = ActivatorBit(message);
    // A click that arrives through the nested loop of a message box shown
    // inside a timer step would switch scripts under the running step.
    if (bit == 0 || !MenuLive() || playingstate == PBSTATE_STEPPING) return;
    if (std::strcmp(pbmenuname, PBWAITTEXT) == 0) {
        pbmenuname[0] = '\0';
        playingstate = PBSTATE_PLAYING;
        PlaybkRepaintBranch();
        return;
    }
    pbactivehotspot = PlaybkHitTest(lParam);
    if (pbactivehotspot < 0) return;
    const MMENU& m = pbmenu[pbactivehotspot];
    if ((m.activator & bit) == 0) return;
    PlaybkLog("Hotspot %s clicked\n", m.menubranchto);
    if (m.menubranchto[0] == '$' || std::strlen(m.menubranchto) < 2) return;
    // A failed branch stops playback and frees the menu buffer, so the
    // target must not be read from it any more.
    char target[sizeof m.menubranchto];
    CopyField(target, sizeof target, m.menubranchto);
    PlaybkBranch(target, m.returner != 0, pbline);
}

// ---------------------------------------------------------------------------
// Branch Viewer panel

static void Text(DrawContext* hdc, int x, int y, const char* s) {
    PlatTextOut(hdc, x, y, s, static_cast<int>(std::strlen(s)));
}

void PlaybkRenderHotspotInfo(DrawContext* hdc) {
    if (!hdc) return;
    const Colour black = PlatRGB(0, 0, 0);
    PlatSetBkColor(hdc, PlatRGB(255, 255, 255));
    PlatSetTextColor(hdc, PlatRGB(32, 32, 200));
    Text(hdc, 6, 20, "Menu name:");

    const bool menuactive = pbmenuname[0] != '\0';
    const bool waiting = std::strcmp(pbmenuname, PBWAITTEXT) == 0;
    const bool hotactive = pbmenu && pbactivehotspot >= 0 && pbactivehotspot < pbnumhotspots &&
                           pbactivehotspot < MAXHOTSPOTS;
    if (hotactive && menuactive && !waiting) {
        Text(hdc, 6, 58, "Hotspot branches to:");
        Text(hdc, 6, 96, "Properties:");
        Text(hdc, 6, 192, "Timeout script for menu:");
        PlatSetTextColor(hdc, PlatRGB(16, 140, 16));
        Text(hdc, 8, 112, "X coord = ");
        Text(hdc, 120, 112, "Y coord = ");
        Text(hdc, 8, 128, "Width = ");
        Text(hdc, 120, 128, "Height = ");
        Text(hdc, 6, 144, "Transparency = ");
        Text(hdc, 6, 160, "Return after branch = ");
    }
    if (waiting) {
        PlatSetTextColor(hdc, black);
        Text(hdc, 8, 36, PBWAITTEXT);
        return;
    }
    PlatSetTextColor(hdc, black);
    if (menuactive) {
        char shown[PATHBUFSIZE];
        CopyField(shown, sizeof shown, pbmenuname);
        ParsePathToOS9(pbmenuname, shown, theprefs.quopaths, theprefs.pcpaths);
        shown[127] = '\0';
        Text(hdc, 8, 36, shown);
    } else {
        Text(hdc, 8, 36, "no menu active");
    }
    if (!hotactive || !menuactive) return;

    const MMENU& m = pbmenu[pbactivehotspot];
    PlatSetTextColor(hdc, PlatRGB(240, 0, 0));
    Text(hdc, 8, 74, m.menubranchto);
    PlatSetTextColor(hdc, black);
    char num[16];
    FormatField(num, sizeof num, "%d", static_cast<int>(m.xpos1));
    Text(hdc, 80, 112, num);
    FormatField(num, sizeof num, "%d", static_cast<int>(m.ypos1));
    Text(hdc, 190, 112, num);
    FormatField(num, sizeof num, "%d", static_cast<int>(m.xpos2) - static_cast<int>(m.xpos1));
    Text(hdc, 80, 128, num);
    FormatField(num, sizeof num, "%d", static_cast<int>(m.ypos2) - static_cast<int>(m.ypos1));
    Text(hdc, 190, 128, num);
    Text(hdc, 160, 144, m.transparent ? "YES" : "NO");
    Text(hdc, 160, 160, m.returner ? "YES" : "NO");
    Text(hdc, 8, 208, pbtimeoutname[0] ? pbtimeoutname : "<no timeout set>");
}
