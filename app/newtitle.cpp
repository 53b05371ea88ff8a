// SPDX-License-Identifier: GPL-3.0-or-later
// New Title: the tree, the project, the card and the start script of a title
// made from nothing. Everything is written through the same writers the
// program saves with (the project's text, the script writer, the picture
// encoder), so a new title reads back exactly as the program would save it.
#include "app/newtitle.h"

#include "picture/encode.h"
#include "platform/files.h"
#include "platform/plane.h"
#include "platform/platform.h"
#include "platform/textutil.h"
#include "script/script.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

const char BOXTITLE[] = "New Title";

// The tree, in the order it is made: parents first.
const char* const TREE[] = {"h0", "h0/SCRIPTS", "h0/MENUS", "cd", "cd/PICS", "cd/AUDIO"};
const char CARDFILE[] = "cd/PICS/TITLE.CL8";
const char SCRIPTFILE[] = "h0/SCRIPTS/START.SCR";
const char CARDTARGET[] = "/cd/PICS/TITLE.CL8";
// How long the card shows before the script waits for the viewer: the
// design's default duration, as the default project gives it.
constexpr long CARDFRAMES = 60;

// A 5 x 7 font for the printable ASCII characters, five columns a glyph,
// bit 0 the top row. The card is drawn where no font service runs (the
// command-line engine has no application object), and a font of our own
// draws the same card everywhere.
const unsigned char FONT5X7[95][5] = {
    {0x00, 0x00, 0x00, 0x00, 0x00}, {0x00, 0x00, 0x5F, 0x00, 0x00}, {0x00, 0x07, 0x00, 0x07, 0x00},
    {0x14, 0x7F, 0x14, 0x7F, 0x14}, {0x24, 0x2A, 0x7F, 0x2A, 0x12}, {0x23, 0x13, 0x08, 0x64, 0x62},
    {0x36, 0x49, 0x55, 0x22, 0x50}, {0x00, 0x05, 0x03, 0x00, 0x00}, {0x00, 0x1C, 0x22, 0x41, 0x00},
    {0x00, 0x41, 0x22, 0x1C, 0x00}, {0x08, 0x2A, 0x1C, 0x2A, 0x08}, {0x08, 0x08, 0x3E, 0x08, 0x08},
    {0x00, 0x50, 0x30, 0x00, 0x00}, {0x08, 0x08, 0x08, 0x08, 0x08}, {0x00, 0x60, 0x60, 0x00, 0x00},
    {0x20, 0x10, 0x08, 0x04, 0x02}, {0x3E, 0x51, 0x49, 0x45, 0x3E}, {0x00, 0x42, 0x7F, 0x40, 0x00},
    {0x42, 0x61, 0x51, 0x49, 0x46}, {0x21, 0x41, 0x45, 0x4B, 0x31}, {0x18, 0x14, 0x12, 0x7F, 0x10},
    {0x27, 0x45, 0x45, 0x45, 0x39}, {0x3C, 0x4A, 0x49, 0x49, 0x30}, {0x01, 0x71, 0x09, 0x05, 0x03},
    {0x36, 0x49, 0x49, 0x49, 0x36}, {0x06, 0x49, 0x49, 0x29, 0x1E}, {0x00, 0x36, 0x36, 0x00, 0x00},
    {0x00, 0x56, 0x36, 0x00, 0x00}, {0x08, 0x14, 0x22, 0x41, 0x00}, {0x14, 0x14, 0x14, 0x14, 0x14},
    {0x00, 0x41, 0x22, 0x14, 0x08}, {0x02, 0x01, 0x51, 0x09, 0x06}, {0x32, 0x49, 0x79, 0x41, 0x3E},
    {0x7E, 0x11, 0x11, 0x11, 0x7E}, {0x7F, 0x49, 0x49, 0x49, 0x36}, {0x3E, 0x41, 0x41, 0x41, 0x22},
    {0x7F, 0x41, 0x41, 0x22, 0x1C}, {0x7F, 0x49, 0x49, 0x49, 0x41}, {0x7F, 0x09, 0x09, 0x01, 0x01},
    {0x3E, 0x41, 0x41, 0x51, 0x32}, {0x7F, 0x08, 0x08, 0x08, 0x7F}, {0x00, 0x41, 0x7F, 0x41, 0x00},
    {0x20, 0x40, 0x41, 0x3F, 0x01}, {0x7F, 0x08, 0x14, 0x22, 0x41}, {0x7F, 0x40, 0x40, 0x40, 0x40},
    {0x7F, 0x02, 0x04, 0x02, 0x7F}, {0x7F, 0x04, 0x08, 0x10, 0x7F}, {0x3E, 0x41, 0x41, 0x41, 0x3E},
    {0x7F, 0x09, 0x09, 0x09, 0x06}, {0x3E, 0x41, 0x51, 0x21, 0x5E}, {0x7F, 0x09, 0x19, 0x29, 0x46},
    {0x46, 0x49, 0x49, 0x49, 0x31}, {0x01, 0x01, 0x7F, 0x01, 0x01}, {0x3F, 0x40, 0x40, 0x40, 0x3F},
    {0x1F, 0x20, 0x40, 0x20, 0x1F}, {0x7F, 0x20, 0x18, 0x20, 0x7F}, {0x63, 0x14, 0x08, 0x14, 0x63},
    {0x03, 0x04, 0x78, 0x04, 0x03}, {0x61, 0x51, 0x49, 0x45, 0x43}, {0x00, 0x00, 0x7F, 0x41, 0x41},
    {0x02, 0x04, 0x08, 0x10, 0x20}, {0x41, 0x41, 0x7F, 0x00, 0x00}, {0x04, 0x02, 0x01, 0x02, 0x04},
    {0x40, 0x40, 0x40, 0x40, 0x40}, {0x00, 0x01, 0x02, 0x04, 0x00}, {0x20, 0x54, 0x54, 0x54, 0x78},
    {0x7F, 0x48, 0x44, 0x44, 0x38}, {0x38, 0x44, 0x44, 0x44, 0x20}, {0x38, 0x44, 0x44, 0x48, 0x7F},
    {0x38, 0x54, 0x54, 0x54, 0x18}, {0x08, 0x7E, 0x09, 0x01, 0x02}, {0x08, 0x14, 0x54, 0x54, 0x3C},
    {0x7F, 0x08, 0x04, 0x04, 0x78}, {0x00, 0x44, 0x7D, 0x40, 0x00}, {0x20, 0x40, 0x44, 0x3D, 0x00},
    {0x00, 0x7F, 0x10, 0x28, 0x44}, {0x00, 0x41, 0x7F, 0x40, 0x00}, {0x7C, 0x04, 0x18, 0x04, 0x78},
    {0x7C, 0x08, 0x04, 0x04, 0x78}, {0x38, 0x44, 0x44, 0x44, 0x38}, {0x7C, 0x14, 0x14, 0x14, 0x08},
    {0x08, 0x14, 0x14, 0x18, 0x7C}, {0x7C, 0x08, 0x04, 0x04, 0x08}, {0x48, 0x54, 0x54, 0x54, 0x20},
    {0x04, 0x3F, 0x44, 0x40, 0x20}, {0x3C, 0x40, 0x40, 0x20, 0x7C}, {0x1C, 0x20, 0x40, 0x20, 0x1C},
    {0x3C, 0x40, 0x30, 0x40, 0x3C}, {0x44, 0x28, 0x10, 0x28, 0x44}, {0x0C, 0x50, 0x50, 0x50, 0x3C},
    {0x44, 0x64, 0x54, 0x4C, 0x44}, {0x00, 0x08, 0x36, 0x41, 0x00}, {0x00, 0x00, 0x7F, 0x00, 0x00},
    {0x00, 0x41, 0x36, 0x08, 0x00}, {0x02, 0x01, 0x02, 0x04, 0x02},
};
constexpr int GLYPHW = 5, GLYPHH = 7, ADVANCE = 6; // a glyph and its gap, in font pixels

struct Rgb {
    unsigned char r, g, b;
};
const Rgb BACKGROUND = {0x14, 0x24, 0x50};
const Rgb FRAME = {0x70, 0x98, 0xD8};
const Rgb INK = {0xFF, 0xFF, 0xFF};
const Rgb SHADOW = {0x05, 0x0C, 0x20};

void Fill(unsigned char* rgb, int x0, int y0, int x1, int y1, Rgb c) {
    if (x0 < 0) x0 = 0;
    if (y0 < 0) y0 = 0;
    if (x1 > PLANEWIDTH) x1 = PLANEWIDTH;
    if (y1 > PLANEHEIGHT) y1 = PLANEHEIGHT;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            unsigned char* p = rgb + (static_cast<size_t>(y) * PLANEWIDTH + x) * 3;
            p[0] = c.r;
            p[1] = c.g;
            p[2] = c.b;
        }
}

// Characters the font lacks (every byte of a UTF-8 sequence among them)
// show as '?', so a name never draws as nothing.
const unsigned char* Glyph(unsigned char ch) {
    if (ch < 0x20 || ch > 0x7E) ch = '?';
    return FONT5X7[ch - 0x20];
}

void DrawText(unsigned char* rgb, const std::string& text, int x, int y, int scale, Rgb c) {
    for (size_t i = 0; i < text.size(); ++i) {
        const unsigned char* g = Glyph(static_cast<unsigned char>(text[i]));
        const int gx = x + static_cast<int>(i) * ADVANCE * scale;
        for (int col = 0; col < GLYPHW; ++col)
            for (int row = 0; row < GLYPHH; ++row)
                if (g[col] & (1u << row))
                    Fill(rgb, gx + col * scale, y + row * scale, gx + (col + 1) * scale,
                         y + (row + 1) * scale, c);
    }
}

// The name in lines of at most width characters, broken at blanks where it
// can be; words longer than a line are cut into pieces.
std::vector<std::string> Wrap(const std::string& name, size_t width) {
    std::vector<std::string> lines;
    std::string line;
    size_t i = 0;
    while (i < name.size()) {
        while (i < name.size() && name[i] == ' ')
            ++i;
        size_t end = name.find(' ', i);
        if (end == std::string::npos) end = name.size();
        std::string word = name.substr(i, end - i);
        i = end;
        while (!word.empty()) {
            if (line.empty() && word.size() > width) {
                lines.push_back(word.substr(0, width));
                word.erase(0, width);
            } else if (line.empty()) {
                line.swap(word);
            } else if (line.size() + 1 + word.size() <= width) {
                line += ' ' + word;
                word.clear();
            } else {
                lines.push_back(line);
                line.clear();
            }
        }
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
}

// Inside the frame, with a margin a television's overscan does not eat.
constexpr int TEXTAREA = PLANEWIDTH - 2 * 40;

std::string Join(const char* dir, const char* rel) {
    std::string p = dir;
    if (!p.empty() && p.back() != '/') p += '/';
    return p + rel;
}

// True when dir does not exist or is an empty directory.
bool EmptyOrMissing(const char* dir, bool* exists) {
    struct stat st;
    *exists = false;
    if (stat(dir, &st) != 0) return errno == ENOENT;
    *exists = true;
    if (!S_ISDIR(st.st_mode)) return false;
    DIR* d = opendir(dir);
    if (!d) return false;
    bool empty = true;
    while (dirent* e = readdir(d))
        if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) {
            empty = false;
            break;
        }
    closedir(d);
    return empty;
}

int Refuse(const char* fmt, const char* what, const char* why = nullptr) {
    char text[PATHBUFSIZE * 2 + 128];
    std::snprintf(text, sizeof text, fmt, what, why ? why : "");
    PlatMessageBox(nullptr, text, BOXTITLE, MB_OK | MB_ICONEXCLAMATION);
    return -1;
}

int MakeDir(const std::string& dir) {
    if (mkdir(dir.c_str(), 0777) == 0 || errno == EEXIST) return 0;
    return Refuse("Can't make the directory %s: %s", dir.c_str(), std::strerror(errno));
}

int WriteProject(const std::string& path, const std::string& root) {
    char block[PREFBLOCKSIZE] = {};
    PREFSTR prefs{};
    PointPrefs(&prefs, block);
    CopyField(prefs.quopaths[0], PREFTEXTSIZE, "/h0/");
    FormatField(prefs.pcpaths[0], PREFTEXTSIZE, "%sh0/", root.c_str());
    CopyField(prefs.quopaths[1], PREFTEXTSIZE, "/cd/");
    FormatField(prefs.pcpaths[1], PREFTEXTSIZE, "%scd/", root.c_str());
    // The default directories are those of the default project.
    int k = 0;
#define QV_KIND_DEFAULT(key, control, dir)                                                         \
    CopyField(prefs.*prefkinds[k++].field, PREFTEXTSIZE, dir);
    QV_DEFAULT_KINDS(QV_KIND_DEFAULT)
#undef QV_KIND_DEFAULT
    prefs.mpegplay = 0;
    char text[PROJECTTEXTSIZE];
    const long len = FormatProject(&prefs, static_cast<int>(CARDFRAMES), text, sizeof text);
    if (len < 0 || PlatSaveFile(path.c_str(), text, len) != 0)
        return Refuse("Can't write the project %s: %s", path.c_str(), PlatSaveFailure());
    return 0;
}

int WriteCard(const std::string& path, const char* name) {
    RgbImage img;
    img.width = PLANEWIDTH;
    img.height = PLANEHEIGHT;
    img.rgb.resize(static_cast<size_t>(PLANEWIDTH) * PLANEHEIGHT * 3);
    NewTitleDrawCard(name, img.rgb.data());
    std::vector<uint8_t> file;
    std::string error;
    if (!EncodePicture(img, PicEncoding::Clut8, &file, &error))
        return Refuse("Can't encode the title card: %s%s", error.c_str());
    if (PlatSaveFile(path.c_str(), file.data(), static_cast<long>(file.size())) != 0)
        return Refuse("Can't write the title card %s: %s", path.c_str(), PlatSaveFailure());
    return 0;
}

void Line(SCRIPTLINE* rec, long start, long duration, const char* command, const char* path,
          const char* file) {
    RenderTime(rec->start, start);
    RenderTime(rec->duration, duration);
    CopyField(rec->command, sizeof rec->command, command);
    CopyField(rec->filepath, sizeof rec->filepath, path);
    CopyField(rec->filename, sizeof rec->filename, file);
}

int WriteScript(const std::string& path, const char* name) {
    std::vector<SCRIPTLINE> recs(SCRIPTRECORDS);
    const char* slash = std::strrchr(CARDTARGET, '/');
    const std::string cardpath(CARDTARGET, static_cast<size_t>(slash - CARDTARGET) + 1);
    Line(&recs[0], 0, CARDFRAMES, "Cut", cardpath.c_str(), slash + 1);
    Line(&recs[1], CARDFRAMES, 0, "Wait", "", "");
    Line(&recs[2], CARDFRAMES, 0, "Off", "", "");
    ScriptComments comments(4);
    comments[0] = std::string(";") + name + ": the title card, shown until the viewer clicks\r";
    if (SaveScriptKept(path.c_str(), reinterpret_cast<const char*>(recs.data()), 3, &comments) != 0)
        return -1; // the writer said why
    return 0;
}

} // namespace

void NewTitleDefaultName(const char* dir, char* out, size_t outsize) {
    std::string d = dir ? dir : "";
    while (d.size() > 1 && d.back() == '/')
        d.pop_back();
    const size_t slash = d.rfind('/');
    CopyField(out, outsize, slash == std::string::npos ? d.c_str() : d.c_str() + slash + 1);
}

void NewTitleDrawCard(const char* name, unsigned char* rgb) {
    Fill(rgb, 0, 0, PLANEWIDTH, PLANEHEIGHT, BACKGROUND);
    // A double frame a little inside the picture's edge.
    constexpr int M = 16;
    Fill(rgb, M, M, PLANEWIDTH - M, M + 2, FRAME);
    Fill(rgb, M, PLANEHEIGHT - M - 2, PLANEWIDTH - M, PLANEHEIGHT - M, FRAME);
    Fill(rgb, M, M, M + 2, PLANEHEIGHT - M, FRAME);
    Fill(rgb, PLANEWIDTH - M - 2, M, PLANEWIDTH - M, PLANEHEIGHT - M, FRAME);
    const std::string text = name ? name : "";
    // The largest scale whose lines fit the area, down to two.
    int scale = 4;
    std::vector<std::string> lines;
    for (; scale >= 2; --scale) {
        lines = Wrap(text, static_cast<size_t>(TEXTAREA / (ADVANCE * scale)));
        if (lines.size() * static_cast<size_t>((GLYPHH + 4) * scale) <= 160) break;
    }
    if (scale < 2) scale = 2;
    constexpr size_t MAXLINES = 7;
    if (lines.size() > MAXLINES) lines.resize(MAXLINES);
    const int lineh = (GLYPHH + 4) * scale;
    const int height = static_cast<int>(lines.size()) * lineh - 4 * scale;
    int y = (PLANEHEIGHT - height) / 2 - 8;
    for (const std::string& l : lines) {
        const int w = static_cast<int>(l.size()) * ADVANCE * scale - scale;
        const int x = (PLANEWIDTH - w) / 2;
        DrawText(rgb, l, x + scale / 2 + 1, y + scale / 2 + 1, scale, SHADOW);
        DrawText(rgb, l, x, y, scale, INK);
        y += lineh;
    }
    // A rule under the name.
    Fill(rgb, PLANEWIDTH / 2 - 60, y + 4, PLANEWIDTH / 2 + 60, y + 6, FRAME);
}

int NewTitleMake(const char* dir, const char* name, NEWTITLE* made) {
    if (!dir || !dir[0]) return Refuse("No directory given for the title%s%s", "");
    std::string root = dir;
    while (root.size() > 1 && root.back() == '/')
        root.pop_back();
    // The tree's own paths go into the project's 128-byte texts.
    const size_t longest = root.size() + 1 + std::strlen("h0/SCRIPTS/START.SCR");
    if (longest > static_cast<size_t>(PREFTEXTSIZE - 1)) {
        char limit[32];
        std::snprintf(limit, sizeof limit, "%d", PREFTEXTSIZE - 1 - 21);
        return Refuse("The title's directory %s is too long: at most %s characters", root.c_str(),
                      limit);
    }
    bool exists = false;
    if (!EmptyOrMissing(root.c_str(), &exists))
        return Refuse("Can't make a title in %s: it is not an empty directory%s", root.c_str());
    char defname[PATHBUFSIZE];
    NewTitleDefaultName(root.c_str(), defname, sizeof defname);
    const char* title = name && name[0] ? name : defname;
    if (!exists && MakeDir(root) != 0) return -1;
    for (const char* sub : TREE)
        if (MakeDir(Join(root.c_str(), sub)) != 0) return -1;
    root += '/';
    const std::string prj = root + defname + ".PRJ";
    const std::string card = root + CARDFILE, script = root + SCRIPTFILE;
    if (WriteCard(card, title) != 0 || WriteScript(script, title) != 0 ||
        WriteProject(prj, root) != 0) {
        std::remove(card.c_str());
        std::remove(script.c_str());
        return -1;
    }
    if (made) {
        CopyField(made->project, sizeof made->project, prj.c_str());
        CopyField(made->script, sizeof made->script, script.c_str());
        CopyField(made->card, sizeof made->card, card.c_str());
    }
    return 0;
}
