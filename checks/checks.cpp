// SPDX-License-Identifier: GPL-3.0-or-later
// Author checks (checks.h). Every file is read once: scripts into records
// with the script reader, menus with the one menu reader, pictures for their
// header, sounds decoded for their length.
#include "checks/checks.h"

#include "hotspot/menuread.h"
#include "picture/picinfo.h"
#include "platform/decimal.h"
#include "platform/files.h"
#include "platform/plane.h"
#include "platform/textutil.h"
#include "project/prefs.h"
#include "script/commands.h"
#include "script/script.h"
#include "sound/decoder.h"
#include "sound/engine.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <set>
#include <strings.h>

namespace {

const char CHECKSTITLE[] = "Quorvane: Author Checks";
const char CHECKSREPORT[] = "CHECKS.TXT";
constexpr int FPS = 30;
// Sounds are measured at a low rate: only their length counts here.
constexpr int MEASURERATE = 8000;

// The copy stops at the first NUL or after n bytes, so a field filled to its last byte with no
// terminator is still read within its bounds.
std::string Field(const char* f, size_t n) {
    return std::string(f, strnlen(f, n));
}
// f has to be an array member: sizeof gives its length, and on a pointer it would give the
// pointer's size and cut the text short.
#define FIELD(line, f) Field((line).f, sizeof(line).f)

// The PC path of a target path; one outside the table is taken as it is.
std::string ToPC(const std::string& target) {
    char pc[PATHBUFSIZE];
    // The length test comes first, so a target of PATHBUFSIZE characters or more skips the table
    // and comes back unchanged.
    if (target.size() < sizeof pc &&
        ParsePathToPC(target.c_str(), pc, theprefs.quopaths, theprefs.pcpaths) == 0)
        return pc;
    return target;
}

// The name a finding gives a file: its target path where the table maps it
// there and back (a catch-all entry of the table would give a name that
// names nothing).
std::string ToTarget(const std::string& pc) {
    char t[PATHBUFSIZE];
    if (pc.size() < sizeof t &&
        ParsePathToOS9(pc.c_str(), t, theprefs.quopaths, theprefs.pcpaths) == 0 && ToPC(t) == pc)
        return t;
    return pc;
}

// The result serves as the key for scripts and menus, so two spellings that resolve to one file
// count as one. A path that does not resolve stands for itself.
std::string RealFile(const std::string& pc) {
    char real[PATHBUFSIZE];
    return PlatResolvePath(pc.c_str(), real, sizeof real) == 0 ? std::string(real) : pc;
}

// At 30 frames a second, 75 frames become "2.5 s".
std::string Seconds(long frames) {
    char s[32];
    std::snprintf(s, sizeof s, "%.1f s", frames / static_cast<double>(FPS));
    return s;
}

bool ChangesPicture(int kw) {
    const ScriptPlayKind k = ScriptKeywordPlayKind(ScriptKeywordTwin(kw));
    return k == PK_PICTURE || k == PK_TRANSITION;
}

// The coding a picture's extension promises, null for an extension that
// promises none. ".RL" is how an 8.3 name spells RL3.
const char* CodingOfExtension(const std::string& name) {
    static const struct {
        const char* ext;
        const char* coding;
    } exts[] = {{".dyv", "DYUV"}, {".cl8", "CLUT8"}, {".cl7", "CLUT7"}, {".cl4", "CLUT4"},
                {".rl7", "RL7"},  {".rl3", "RL3"},   {".rl", "RL3"}};
    const size_t dot = name.rfind('.');
    // A slash after the last dot puts the dot in a directory's name: "a.b/name" has no extension.
    if (dot == std::string::npos || name.find('/', dot) != std::string::npos) return nullptr;
    const std::string ext = name.substr(dot);
    for (const auto& e : exts)
        if (strcasecmp(ext.c_str(), e.ext) == 0) return e.coding;
    return nullptr;
}

// Line numbers in findings start at 1, so line n of the script is lines[n - 1].
struct Script {
    std::string target, pc;
    std::vector<SCRIPTLINE> lines;
    bool withreturn = false; // reached by a branch, hotspot or timeout that returns
};

// The goal is kept as a file name rather than an index because it may not be loaded yet when the
// branch is met; CheckLoops looks it up once the walk is over.
struct Edge {
    size_t from;
    int line;
    std::string to; // real file
};

// Holds the state of one pass over a title. CheckScript feeds queue_ through Reach while Run is
// still working through it, and the checks that need the whole title run after the queue is used
// up.
class Walk {
  public:
    explicit Walk(std::vector<CHECKFINDING>* out) : out_(out) {}
    int Run(const char* start);

  private:
    void Add(int check, const std::string& file, int line, const std::string& text) {
        out_->push_back({check, file, line, text});
    }
    void Reach(const std::string& target, bool withreturn);
    void CheckScript(size_t index);
    void CheckPicture(const std::string& target, const std::string& where, int line);
    void CheckMenu(const std::string& target, const Script& s, int line, const SCRIPTLINE& l);
    void CheckSound(const Script& s, int line, const SCRIPTLINE& l, int kw);
    void CheckLoops();
    void CheckUnreached();

    std::vector<CHECKFINDING>* out_;
    std::vector<Script> scripts_;
    std::map<std::string, size_t> byfile_; // real file to index of scripts_
    // Target paths in the order they were found. Entries are not removed; Run moves an index over
    // them.
    std::vector<std::string> queue_;
    // Real file to whether a way found before its loading returns. An entry stays after its script
    // is loaded or fails to load, which keeps the script from being queued twice.
    std::map<std::string, bool> queuedreturn_;
    // Pictures are remembered by target name as written, menus by real file.
    std::set<std::string> picturesseen_, menusseen_;
    std::map<std::string, long> soundlength_; // frames, -1 unreadable
    std::vector<Edge> edges_;
    std::set<size_t> interrupted_; // scripts whose branches wait on the user first
};

void Walk::Reach(const std::string& target, bool withreturn) {
    // A name ending in a slash is a directory field with no file name behind it; like an empty
    // name or one starting with '$', it leads to no script.
    if (target.empty() || target[0] == '$' || target.back() == '/') return;
    const std::string file = RealFile(ToPC(target));
    if (auto it = byfile_.find(file); it != byfile_.end()) {
        // The script has been checked already, but a returning way found late still counts,
        // because Run measures Play lines only after the walk.
        if (withreturn) scripts_[it->second].withreturn = true;
        return;
    }
    if (auto q = queuedreturn_.find(file); q != queuedreturn_.end()) {
        // The flag can only turn true: one returning way is enough, and a later way without a
        // return does not undo it.
        q->second = q->second || withreturn;
        return;
    }
    queuedreturn_[file] = withreturn;
    queue_.push_back(target);
}

int Walk::Run(const char* start) {
    std::vector<char> buf(SCRIPTBUFSIZE);
    const std::string startpc = ToPC(start);
    // The start goes to its target form, so its findings are named like those of the scripts
    // reached from it.
    queue_.push_back(ToTarget(startpc));
    // The start counts as reached without a return until some branch, hotspot or timeout leads
    // back to it with one.
    queuedreturn_[RealFile(startpc)] = false;
    // An index is used because CheckScript appends to queue_ inside the loop; an iterator or a
    // reference into it could be left dangling when the vector grows.
    for (size_t q = 0; q < queue_.size(); ++q) {
        Script s;
        s.target = queue_[q];
        s.pc = ToPC(s.target);
        const std::string file = RealFile(s.pc);
        // iscompressed is shared state outside the walk, so its value is put back after the load,
        // whether that succeeded or not.
        const int keep = iscompressed;
        // Without clearing, records of a longer script read before could follow the end of a
        // shorter one, and the loop that stops at an empty start would take them in.
        std::fill(buf.begin(), buf.end(), 0);
        const int r = LoadScriptRead(s.pc.c_str(), buf.data(), SCRIPTBUFSIZE, nullptr);
        iscompressed = keep;
        // A script that does not load is the Analysis's to report.
        if (r != 0) {
            // Only the first script's failure ends the walk. Any other is passed over and gets no
            // entry in byfile_, so branches to it drop out of the loop check.
            if (q == 0) return -1;
            continue;
        }
        const SCRIPTLINE* recs = reinterpret_cast<const SCRIPTLINE*>(buf.data());
        for (int i = 0; i < SCRIPTMAXLINES && recs[i].start[0]; ++i)
            s.lines.push_back(recs[i]);
        s.withreturn = queuedreturn_[file];
        // The index is registered before CheckScript runs, so a script that branches to itself
        // with a return sets its own withreturn. Through queuedreturn_ the flag would come too
        // late, as that was read just above.
        byfile_[file] = scripts_.size();
        scripts_.push_back(std::move(s));
        CheckScript(scripts_.size() - 1);
    }
    // Whether a script ends playback is known once every way to it is.
    for (size_t i = 0; i < scripts_.size(); ++i) {
        const Script& s = scripts_[i];
        for (size_t n = 0; n < s.lines.size(); ++n) {
            const int kw = FindScriptKeyword(FIELD(s.lines[n], command).c_str());
            if (kw == KW_PLAY) CheckSound(s, static_cast<int>(n) + 1, s.lines[n], kw);
        }
    }
    CheckLoops();
    CheckUnreached();
    return 0;
}

void Walk::CheckPicture(const std::string& target, const std::string& where, int line) {
    const char* want = CodingOfExtension(target);
    // The name is marked as seen before the file is read, so a picture used on many lines is read
    // once and its finding stands at the first of them.
    if (!want || !picturesseen_.insert(target).second) return;
    unsigned char* data = nullptr;
    long size = 0;
    bool toolarge = false;
    // A picture that cannot be read is a missing file, the Analysis's.
    if (PlatReadWholeFile(ToPC(target).c_str(), 64L * 1024 * 1024, &data, &size, &toolarge) != 0)
        return;
    PicInfo info;
    std::string why;
    const bool ok = ReadPictureInfo(data, size, &info, &why);
    // Released before the result is looked at, so that none of the ways out below has to free it.
    PlatFreeBlock(data);
    if (!ok) {
        Add(CHK_CODING, where, line, target + " is no CD-i picture, though its name says " + want);
        return;
    }
    for (const PicIhdrInfo& h : info.headers) {
        // Held as a std::string so that the comparison with want is of characters, not of
        // pointers. The first header that differs ends the check, giving one finding at most per
        // picture.
        const std::string coding = PicModelName(h.model);
        if (coding != want) {
            Add(CHK_CODING, where, line,
                target + " is coded " + coding + ", though its name says " + want);
            return;
        }
    }
}

// Works in two parts: the timeout checks and the gathering of branches run for each line that
// names the menu, as they depend on that line; the picture and hotspot checks run once per menu
// file.
void Walk::CheckMenu(const std::string& target, const Script& s, int line, const SCRIPTLINE& l) {
    unsigned char* data = nullptr;
    long size = 0;
    bool toolarge = false;
    if (PlatReadWholeFile(ToPC(target).c_str(), 140700, &data, &size, &toolarge) != 0) return;
    // Static storage keeps the large arrays off the stack. One copy is enough because Reach only
    // queues scripts, so CheckMenu is not entered again while these are in use.
    static MMENU records[MAXHOTSPOTS];
    static MENUREAD read;
    const int r = MenuRead(reinterpret_cast<const char*>(data), size, &MENURULES_PLAYBACK, &read,
                           records, MAXHOTSPOTS);
    PlatFreeBlock(data);
    if (r != 0) return;

    // The line's timeout against the menu's timeout script.
    const bool linetimeout = ParseTime(FIELD(l, param1).c_str()) >= 1;
    const bool menutimeout = read.hastimeout && read.timeout[0] != '\0';
    if (linetimeout && !menutimeout)
        Add(CHK_TIMEOUTNOSCRIPT, s.target, line,
            "the timeout " + FIELD(l, param1) + " of " + target +
                " is never used: the menu has no timeout script");
    if (!linetimeout && menutimeout)
        Add(CHK_SCRIPTNOTIMEOUT, s.target, line,
            "the timeout script " + std::string(read.timeout) + " of " + target +
                " never runs: the line gives no timeout");
    // The timeout script is followed even when this line gives no timeout. It then gets the
    // finding above but is not also told as unreached.
    if (menutimeout) Reach(read.timeout, read.timeoutret != 0);
    for (int i = 0; i < read.count; ++i)
        if (!read.branchcut[i]) Reach(records[i].menubranchto, records[i].returner != 0);

    // Everything that varies with the line has to stand above this return, or it would be skipped
    // from the second use of the menu on.
    if (!menusseen_.insert(RealFile(ToPC(target))).second) return;
    // The picture, then each hotspot against it and against those before it.
    int pw = PLANEWIDTH * 2, ph = PLANEHEIGHT * 2;
    if (!read.novideo && !read.videocut && read.video[0]) {
        const std::string video = read.video;
        unsigned char* pic = nullptr;
        long psize = 0;
        if (PlatReadWholeFile(ToPC(video).c_str(), 64L * 1024 * 1024, &pic, &psize, &toolarge) !=
            0) {
            Add(CHK_MENUPICTURE, target, 1, "the menu's picture " + video + " is missing");
        } else {
            int w = 0, h = 0;
            if (PictureDrawnSize(pic, psize, &w, &h)) {
                pw = w * 2;
                ph = h * 2;
            }
            PlatFreeBlock(pic);
            CheckPicture(video, target, 1);
        }
    }
    for (int i = 0; i < read.count; ++i) {
        const MMENU& m = records[i];
        const int fileline = i + 2; // after the VIDEO line
        // An edge may equal the limit: for a picture drawn 100 wide pw is 200, so xpos2 of 200
        // passes and 201 is told. A rectangle with no width or height, such as x from 50 to 50, is
        // told here too.
        if (m.xpos2 > pw || m.ypos2 > ph || m.xpos1 >= m.xpos2 || m.ypos1 >= m.ypos2) {
            char t[160];
            std::snprintf(t, sizeof t,
                          "hotspot %d (%u,%u to %u,%u) lies outside its picture (%d x %d)", i + 1,
                          m.xpos1, m.ypos1, m.xpos2, m.ypos2, pw, ph);
            Add(CHK_HOTSPOTOUTSIDE, target, fileline, t);
        }
        // Only earlier hotspots are compared. Of two equal rectangles the second is told, and the
        // break keeps it to one finding however many cover it.
        for (int j = 0; j < i; ++j) {
            const MMENU& a = records[j];
            // The first hotspot holding a point wins it, so one inside an
            // earlier one never fires.
            if (a.xpos1 <= m.xpos1 && m.xpos2 <= a.xpos2 && a.ypos1 <= m.ypos1 &&
                m.ypos2 <= a.ypos2) {
                char t[120];
                std::snprintf(t, sizeof t,
                              "hotspot %d is wholly covered by hotspot %d and never fires", i + 1,
                              j + 1);
                Add(CHK_HOTSPOTCOVERED, target, fileline, t);
                break;
            }
        }
    }
}

// Run calls this for Play lines after the walk, CheckScript for Loop lines during it. A Loop line
// is only tested for a sound that opens; the length matters to Play alone.
void Walk::CheckSound(const Script& s, int line, const SCRIPTLINE& l, int kw) {
    const std::string files = FIELD(l, filepath) + FIELD(l, filename);
    const std::vector<std::string> names =
        kw == KW_PLAY ? SoundChannelList(files) : std::vector<std::string>{files};
    long longest = 0;
    for (const std::string& name : names) {
        if (name.empty()) continue;
        auto it = soundlength_.find(name);
        // Both the decoding and the finding for an unplayable sound happen once per name, at the
        // first line checked that uses it.
        if (it == soundlength_.end()) {
            SoundDecoder decoder;
            std::string why;
            long frames = -1;
            if (decoder.open(ToPC(name), MEASURERATE, &why)) {
                // The block has room for two floats for each of the 4096 steps asked for, so a
                // larger request needs a larger block.
                std::vector<float> block(2 * 4096);
                long long total = 0;
                for (long got; (got = decoder.read(block.data(), 4096)) > 0;)
                    total += got;
                // Multiplying first keeps the part of a second: 20000 steps give 20000 * 30 / 8000
                // = 75 frames, where dividing first would give 60.
                frames = static_cast<long>(total * FPS / MEASURERATE);
            } else {
                Add(CHK_SOUNDFILE, s.target, line, name + " cannot be played: " + why);
            }
            it = soundlength_.emplace(name, frames).first;
        }
        // longest starts at 0, so the -1 of an unreadable sound does not count, and a line with no
        // readable sound ends at the next test.
        longest = std::max(longest, it->second);
    }
    if (kw != KW_PLAY || longest <= 0) return;
    // A script that is reached only without a return ends playback at its
    // end, and the sound with it, unless a line after this one waits on
    // the user, branches away or changes the sound itself.
    if (s.withreturn) return;
    const long start = ParseTime(FIELD(l, start).c_str());
    const long inset = std::max(0L, ParseTime(FIELD(l, param1).c_str()));
    const long duration = ParseTime(FIELD(l, param2).c_str());
    // A sound of 300 frames with an inset of 60 has 240 left; a duration of 90 cuts that to 90,
    // while a duration of 0 or less leaves the 240.
    long plays = longest - inset;
    if (duration > 0) plays = std::min(plays, duration);
    for (size_t n = static_cast<size_t>(line); n < s.lines.size(); ++n) {
        const int k = FindScriptKeyword(FIELD(s.lines[n], command).c_str());
        if (k == KW_WAIT || k == KW_PLAY || k == KW_LOOP || k == KW_STOP ||
            ScriptKeywordPlayKind(k) == PK_BRANCH)
            return;
    }
    const long end = ParseTime(FIELD(s.lines.back(), start).c_str());
    // With a start of 100, a last line at 190 and 240 frames to play, the sound needs 8.0 s and
    // has 3.0 s. Play on the last line leaves 0 frames, so any length is told. Times that are
    // negative or run backwards give no finding.
    if (start >= 0 && end >= start && plays > end - start)
        Add(CHK_SOUNDLONG, s.target, line,
            "the sound lasts " + Seconds(plays) + " but the script ends " + Seconds(end - start) +
                " after it starts, and playback with it");
}

void Walk::CheckScript(size_t index) {
    // The reference holds through the loop because Reach adds to queue_ and not to scripts_, which
    // must not grow here.
    const Script& s = scripts_[index];
    bool waited = false; // a Wait or Menu line came before
    for (size_t n = 0; n < s.lines.size(); ++n) {
        const SCRIPTLINE& l = s.lines[n];
        const int line = static_cast<int>(n) + 1;
        const std::string command = FIELD(l, command);
        const int kw = FindScriptKeyword(command.c_str());
        const std::string file = FIELD(l, filepath) + FIELD(l, filename);
        const int twin = ScriptKeywordTwin(kw);
        if (twin == KW_TEXT || twin == KW_TEXT_BG) {
            const std::string name = FIELD(l, filename);
            // Drops the first and last character, which enclose the text: a field of 7 characters
            // leaves 5. A field shorter than 2 counts as empty, since substr's length would wrap
            // below zero.
            const std::string text = name.size() < 2 ? "" : name.substr(1, name.size() - 2);
            const long x =
                static_cast<long>(DecimalValue(FIELD(l, param1).c_str(), DEC_CLAMP32)) / 2;
            const long y =
                static_cast<long>(DecimalValue(FIELD(l, param2).c_str(), DEC_CLAMP32)) / 2 - 8;
            // Each character counts as 6 wide and the line as 10 high. Parameters 100 and 60 with
            // 5 characters give x 50, y 60 / 2 - 8 = 22 and a box from 50,22 to 80,32. A second
            // parameter below 16 puts y under 0.
            const long w = static_cast<long>(text.size()) * 6;
            if (!text.empty() && (x < 0 || y < 0 || x + w > PLANEWIDTH || y + 10 > PLANEHEIGHT)) {
                char t[160];
                std::snprintf(t, sizeof t, "the text runs outside the plane (%ld,%ld to %ld,%ld)",
                              x, y, x + w, y + 10);
                Add(CHK_TEXTOUTSIDE, s.target, line, t);
            }
        } else if (ChangesPicture(kw) && !file.empty() && file[0] != '$') {
            CheckPicture(file, s.target, line);
        }
        // A Loop sound can be checked at once; Play has to wait until withreturn is final.
        if (kw == KW_LOOP && !file.empty()) CheckSound(s, line, l, kw);
        // The file name alone is tested, as file could hold just a directory. A Wait without a
        // name is a plain wait and has no menu to read.
        if ((kw == KW_MENU || kw == KW_WAIT) && !FIELD(l, filename).empty())
            CheckMenu(file, s, line, l);
        if (kw == KW_MENU) {
            // Closed by Menu_off or left by a branch, the menu was live for
            // a span on purpose; left open to the end, it is gone before
            // anyone can choose.
            bool closed = false;
            for (size_t m = n + 1; m < s.lines.size() && !closed; ++m) {
                const int k = FindScriptKeyword(FIELD(s.lines[m], command).c_str());
                closed =
                    k == KW_WAIT || k == KW_MENU_OFF || k == KW_BR_ALWYS_NR || k == KW_BR_ALWYS_R;
            }
            if (!closed)
                Add(CHK_MENUNOWAIT, s.target, line,
                    "no Wait follows the menu " + file +
                        " before the script ends, so no one can choose from it");
        }
        if (ScriptKeywordPlayKind(twin) == PK_BRANCH) {
            const bool ret = twin == KW_BR_ALWYS_R || twin == KW_BR_IFEQ_R;
            // Conditional branches are followed as well, since either outcome may be taken; they
            // just make no edge below.
            Reach(file, ret);
            // An edge stands for a jump that nothing holds up, so a branch after a Wait or Menu
            // line is left out: the user has had a say by then.
            if ((twin == KW_BR_ALWYS_NR || twin == KW_BR_ALWYS_R) && !waited)
                edges_.push_back({index, line, RealFile(ToPC(file))});
        }
        if (kw == KW_WAIT || kw == KW_MENU) waited = true;
    }
    if (!s.lines.empty()) {
        const SCRIPTLINE& last = s.lines.back();
        const int kw = FindScriptKeyword(FIELD(last, command).c_str());
        // Off last is the black that the end of playback shows anyway.
        if (ChangesPicture(kw) && kw != KW_OFF)
            Add(CHK_LASTLINE, s.target, static_cast<int>(s.lines.size()),
                "the last line (" + FIELD(last, command) +
                    ") changes the picture, which is never seen: the last line has no duration");
    }
}

void Walk::CheckLoops() {
    // Branches that nothing interrupts, between scripts of the walk; a
    // cycle among them runs for ever without the user.
    std::map<size_t, std::vector<const Edge*>> next;
    // Edges to scripts that did not load are dropped here. The pointers stay good because edges_
    // no longer grows once the walk is done.
    for (const Edge& e : edges_)
        if (auto it = byfile_.find(e.to); it != byfile_.end()) next[e.from].push_back(&e);
    // Scripts of loops already told. Without it, a loop of A and B would be told from A and again
    // from B.
    std::set<size_t> reported;
    for (const auto& entry : next) {
        // A name of its own: a structured binding cannot be captured by the
        // lambda below before C++20's rule is in every compiler we build with.
        const size_t start = entry.first;
        if (reported.count(start)) continue;
        // Depth first from start, back to start.
        std::vector<const Edge*> path;
        std::set<size_t> onpath;
        // On true, path holds the branches of the whole loop; on false it is as it was before the
        // call. onpath is not taken back on a dead end, so it works as a visited set and no script
        // is searched twice from one start.
        std::function<bool(size_t)> dfs = [&](size_t at) {
            // next[at] adds an empty entry for a script without such branches while the outer loop
            // walks the same map. std::map keeps iterators and references valid on insertion,
            // which this relies on; a hash map would not.
            for (const Edge* e : next[at]) {
                const size_t to = byfile_[e->to];
                path.push_back(e);
                // Tested before onpath, which already holds start. A script that branches to
                // itself ends here at once with a path of one edge.
                if (to == start) return true;
                if (!onpath.count(to) && !reported.count(to)) {
                    onpath.insert(to);
                    if (dfs(to)) return true;
                }
                path.pop_back();
            }
            return false;
        };
        onpath.insert(start);
        if (!dfs(start)) continue;
        std::string chain = scripts_[start].target;
        for (const Edge* e : path) {
            chain += " -> " + scripts_[byfile_[e->to]].target;
            reported.insert(e->from);
        }
        Add(CHK_BRANCHLOOP, scripts_[start].target, path.front()->line,
            "the branches " + chain + " loop with no menu or Wait: the title never waits");
    }
}

void Walk::CheckUnreached() {
    // Only directories that hold a loaded script are searched, each once, and not their
    // subdirectories.
    std::set<std::string> dirs;
    for (const Script& s : scripts_) {
        const std::string file = RealFile(s.pc);
        const size_t slash = file.rfind('/');
        if (slash != std::string::npos) dirs.insert(file.substr(0, slash + 1));
    }
    std::vector<char> buf(SCRIPTBUFSIZE);
    for (const std::string& dir : dirs) {
        std::vector<PlatDirEntry> entries;
        if (PlatListDirectory(dir.c_str(), &entries) != 0) continue;
        for (const PlatDirEntry& e : entries) {
            if (e.isdir) continue;
            const std::string path = dir + e.name;
            // A script that was reached but did not load is not in byfile_; it fails the load
            // below again and so is not told as unreached.
            if (byfile_.count(RealFile(path))) continue;
            // Only a file the script reader takes, whose first line holds a
            // command, is a script.
            const int keep = iscompressed;
            std::fill(buf.begin(), buf.end(), 0);
            const int r = LoadScriptRead(path.c_str(), buf.data(), SCRIPTBUFSIZE, nullptr);
            iscompressed = keep;
            const SCRIPTLINE* first = reinterpret_cast<const SCRIPTLINE*>(buf.data());
            if (r != 0 || !first->start[0] || FindScriptKeyword(FIELD(*first, command).c_str()) < 0)
                continue;
            Add(CHK_UNREACHED, ToTarget(path), 0,
                "no branch, hotspot or timeout of the title reaches this script");
        }
    }
}

} // namespace

const char* AuthorCheckTag(int check) {
    // Built from the same list as the enum, so each tag sits at the index of its CHK_ value.
    // Checks are added to that list, not here.
    static const char* const tags[] = {
#define QV_CHECK_TAG(id, tag) tag,
        QV_AUTHOR_CHECKS(QV_CHECK_TAG)
#undef QV_CHECK_TAG
    };
    return check >= 0 && check < CHK_COUNT ? tags[check] : "";
}

int AuthorChecks(const char* script, std::vector<CHECKFINDING>* findings) {
    findings->clear();
    if (!script) return -1;
    // The listing pass has to be ended on every way out, so no return may come between here and
    // its end; Run's failure is carried past it in r.
    PlatBeginListingPass();
    Walk walk(findings);
    const int r = walk.Run(script);
    PlatEndListingPass();
    return r;
}

std::string AuthorCheckLine(const CHECKFINDING& f) {
    std::string s = f.file;
    if (f.line > 0) s += ":" + std::to_string(f.line);
    return s + ": " + f.text + " [" + AuthorCheckTag(f.check) + "]";
}

int AuthorChecksReport(const char* script, std::string* reportpath) {
    std::vector<CHECKFINDING> findings;
    if (AuthorChecks(script, &findings) != 0) {
        PlatMessageBox(nullptr, "Error loading script for the author checks!", CHECKSTITLE,
                       MB_OK | MB_ICONWARNING);
        return -1;
    }
    std::string text = "Author checks of " + ToTarget(ToPC(script ? script : "")) + "\n\n";
    for (const CHECKFINDING& f : findings)
        text += AuthorCheckLine(f) + "\n";
    text += "\n" + std::to_string(findings.size()) + " finding(s)\n";
    std::string crlf;
    for (char c : text) {
        if (c == '\n') crlf += '\r';
        crlf += c;
    }
    *reportpath = std::string(defpname) + CHECKSREPORT;
    // The report's name is set before the file is opened, so the caller has it even when writing
    // fails.
    PlatFile* f = PlatOpenWrite(reportpath->c_str());
    bool ok = f && PlatWrite(f, crlf.data(), static_cast<long>(crlf.size())) ==
                       static_cast<long>(crlf.size());
    // The call stands before ok in both this line and the next, so a failed write still gets its
    // flush and close and the file is not left open.
    ok = f && PlatFlush(f) == 0 && ok;
    ok = f && PlatClose(f) == 0 && ok;
    if (!ok) {
        PlatMessageBox(nullptr, "Couldn't write CHECKS.TXT", CHECKSTITLE, MB_OK | MB_ICONWARNING);
        return -1;
    }
    // 0 is a success with nothing found; callers tell failure by a negative number.
    return static_cast<int>(findings.size());
}

int AuthorChecksShow(const char* script) {
    std::string path;
    const int n = AuthorChecksReport(script, &path);
    // A report without findings is shown too; after a failure the message box has already told the
    // user.
    if (n >= 0) PlatShowTextFile(nullptr, path.c_str(), CHECKSREPORT);
    return n;
}
