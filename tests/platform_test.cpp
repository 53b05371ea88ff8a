// The windowing layer under the headless backend: files and the safe save,
// the driver's message boxes and file dialogs, the clock, windows, messages,
// controls, dialogs, timers and drawing.
#include "platform/headless/headless.h"
#include "platform/platform.h"
#include "support/testutil.h"

#include <csignal>
#include <dirent.h>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <vector>

namespace {

class FaultGuard {
public:
    ~FaultGuard() { PlatClearFaults(); }
};

std::string ReadVia(const std::string& path) {
    unsigned char* data = nullptr;
    long size = 0;
    bool big = false;
    if (PlatReadWholeFile(path.c_str(), 1 << 20, &data, &size, &big) != 0) return "<fail>";
    std::string s(reinterpret_cast<char*>(data), static_cast<size_t>(size));
    PlatFreeBlock(data);
    return s;
}

// Only the target and nothing else: a failed save leaves no temporary behind.
int EntriesIn(const std::string& dir) {
    int n = 0;
    if (DIR* d = opendir(dir.c_str())) {
        while (struct dirent* e = readdir(d))
            if (std::strcmp(e->d_name, ".") && std::strcmp(e->d_name, "..")) ++n;
        closedir(d);
    }
    return n;
}

} // namespace

// ---------------------------------------------------------------------------
// Files

TEST(PlatformFiles, ResolvesNamesWithoutRegardToCase) {
    TempDir t;
    mkdir(t.file("CDDATA").c_str(), 0755);
    mkdir(t.file("CDDATA/Pics").c_str(), 0755);
    WriteFileBytes(t.file("CDDATA/Pics/TITLE.CL8"), "abc");
    WriteFileBytes(t.file("exact.txt"), "e");
    WriteFileBytes(t.file("EXACT.TXT"), "E");

    char out[512];
    ASSERT_EQ(PlatResolvePath(t.file("cddata/pics/title.cl8").c_str(), out, sizeof out), 0);
    EXPECT_EQ(std::string(out), t.file("CDDATA/Pics/TITLE.CL8"));
    // An exact match wins over another spelling.
    ASSERT_EQ(PlatResolvePath(t.file("EXACT.TXT").c_str(), out, sizeof out), 0);
    EXPECT_EQ(std::string(out), t.file("EXACT.TXT"));
    EXPECT_EQ(PlatResolvePath(t.file("cddata/missing.cl8").c_str(), out, sizeof out), -1);
    // A result that does not fit is refused, not cut.
    char small[8];
    EXPECT_EQ(PlatResolvePath(t.file("CDDATA/Pics/TITLE.CL8").c_str(), small, sizeof small), -1);

    EXPECT_TRUE(PlatFileExists(t.file("cddata/PICS/title.cl8").c_str()));
    EXPECT_FALSE(PlatFileExists(t.file("cddata/pics").c_str()));
    EXPECT_TRUE(PlatDirExists(t.file("cddata/pics").c_str()));
    EXPECT_EQ(ReadVia(t.file("CdData/pics/Title.cl8")), "abc");
}

TEST(PlatformFiles, PlainReadAndWrite) {
    TempDir t;
    PlatFile* f = PlatOpenWrite(t.file("a.bin").c_str());
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(PlatWrite(f, "hello", 5), 5);
    EXPECT_EQ(PlatFlush(f), 0);
    EXPECT_EQ(PlatClose(f), 0);

    f = PlatOpenRead(t.file("A.BIN").c_str());
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(PlatFileSize(f), 5);
    char buf[8] = {};
    EXPECT_EQ(PlatRead(f, buf, 8), 5);
    EXPECT_STREQ(buf, "hello");
    EXPECT_EQ(PlatClose(f), 0);

    // Writing under another case replaces the existing file, as the original
    // file system did, instead of making a second one.
    f = PlatOpenWrite(t.file("A.bin").c_str());
    ASSERT_NE(f, nullptr);
    PlatClose(f);
    EXPECT_EQ(EntriesIn(t.path()), 1);
    EXPECT_EQ(PlatOpenRead(t.file("none").c_str()), nullptr);
    EXPECT_EQ(PlatOpenRead(t.path().c_str()), nullptr); // a directory
}

TEST(PlatformFiles, WholeFileLimits) {
    TempDir t;
    WriteFileBytes(t.file("ten"), "0123456789");
    WriteFileBytes(t.file("empty"), "");
    unsigned char* data = nullptr;
    long size = -1;
    bool big = true;

    ASSERT_EQ(PlatReadWholeFile(t.file("ten").c_str(), 10, &data, &size, &big), 0);
    EXPECT_EQ(size, 10);
    EXPECT_FALSE(big);
    EXPECT_EQ(data[10], 0); // a terminator follows the data
    PlatFreeBlock(data);

    EXPECT_EQ(PlatReadWholeFile(t.file("ten").c_str(), 9, &data, &size, &big), -1);
    EXPECT_TRUE(big);
    EXPECT_EQ(data, nullptr);

    EXPECT_EQ(PlatReadWholeFile(t.file("missing").c_str(), 9, &data, &size, &big), -1);
    EXPECT_FALSE(big);

    ASSERT_EQ(PlatReadWholeFile(t.file("empty").c_str(), 0, &data, &size, &big), 0);
    EXPECT_EQ(size, 0);
    PlatFreeBlock(data);
}

TEST(PlatformFiles, SafeSaveReplacesAndKeepsModes) {
    TempDir t;
    std::string p = t.file("doc.scr");
    WriteFileBytes(p, "old");
    chmod(p.c_str(), 0640);
    ASSERT_EQ(PlatSaveFile(p.c_str(), "new text", 8), 0);
    EXPECT_EQ(ReadFileBytes(p), "new text");
    struct stat st;
    ASSERT_EQ(stat(p.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_EQ(EntriesIn(t.path()), 1);

    // Saved through the streaming calls, in pieces, under another case.
    PlatSave* s = PlatSaveBegin(t.file("DOC.SCR").c_str());
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(PlatSaveWrite(s, "ab", 2), 2);
    EXPECT_EQ(PlatSaveWrite(s, "cd", 2), 2);
    EXPECT_EQ(PlatSaveCommit(s), 0);
    EXPECT_EQ(ReadFileBytes(p), "abcd");
    EXPECT_EQ(EntriesIn(t.path()), 1);

    s = PlatSaveBegin(p.c_str());
    ASSERT_NE(s, nullptr);
    PlatSaveWrite(s, "zz", 2);
    PlatSaveAbort(s);
    EXPECT_EQ(ReadFileBytes(p), "abcd");
    EXPECT_EQ(EntriesIn(t.path()), 1);

    EXPECT_EQ(PlatSaveFile(t.file("nodir/x").c_str(), "a", 1), -1);
}

// Every failing step of a save leaves the old file exactly as it was and no
// temporary file behind.
TEST(PlatformFiles, InjectedFaultsDuringSaveKeepTheOldFile) {
    struct Case {
        const char* what;
        PlatFault kind;
        int nth;
        bool begins; // PlatSaveBegin still succeeds
    } cases[] = {
        {"open of the temporary", PlatFault::Open, 1, false},
        {"first write", PlatFault::Write, 1, true},
        {"third write", PlatFault::Write, 3, true},
        {"the rename", PlatFault::Write, 4, true}, // three writes, then the commit
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FaultGuard g;
        TempDir t;
        std::string p = t.file("keep.prj");
        WriteFileBytes(p, "precious");
        PlatInjectFault(c.kind, c.nth, false);
        PlatSave* s = PlatSaveBegin(p.c_str());
        if (!c.begins) {
            EXPECT_EQ(s, nullptr);
        } else {
            ASSERT_NE(s, nullptr);
            PlatSaveWrite(s, "one ", 4);
            PlatSaveWrite(s, "two ", 4);
            PlatSaveWrite(s, "three", 5);
            EXPECT_EQ(PlatSaveCommit(s), -1);
        }
        EXPECT_EQ(ReadFileBytes(p), "precious");
        EXPECT_EQ(EntriesIn(t.path()), 1);
        // A single fault is spent: the next save goes through.
        EXPECT_EQ(PlatSaveFile(p.c_str(), "later", 5), 0);
        EXPECT_EQ(ReadFileBytes(p), "later");
    }
}

TEST(PlatformFiles, FaultsOnceOrPersistent) {
    FaultGuard g;
    TempDir t;
    WriteFileBytes(t.file("f"), "data");

    PlatInjectFault(PlatFault::Open, 2, false);
    PlatFile* a = PlatOpenRead(t.file("f").c_str());
    EXPECT_NE(a, nullptr);
    EXPECT_EQ(PlatOpenRead(t.file("f").c_str()), nullptr);
    PlatFile* b = PlatOpenRead(t.file("f").c_str());
    EXPECT_NE(b, nullptr);
    PlatClose(a);
    PlatClose(b);

    PlatInjectFault(PlatFault::Read, 1, true);
    EXPECT_EQ(ReadVia(t.file("f")), "<fail>");
    EXPECT_EQ(ReadVia(t.file("f")), "<fail>");
    PlatClearFaults();
    EXPECT_EQ(ReadVia(t.file("f")), "data");

    PlatInjectFault(PlatFault::Write, 1, true);
    PlatFile* w = PlatOpenWrite(t.file("w").c_str());
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(PlatWrite(w, "x", 1), 0);
    EXPECT_EQ(PlatWrite(w, "x", 1), 0);
    EXPECT_EQ(PlatFlush(w), -1);
    PlatClose(w);
    EXPECT_EQ(PlatSaveFile(t.file("f").c_str(), "zz", 2), -1);
    EXPECT_EQ(ReadFileBytes(t.file("f")), "data");
}

// A real failing write: the file size limit cuts the temporary file short.
TEST(PlatformFiles, SaveOverTheSizeLimitKeepsTheOldFile) {
    TempDir t;
    std::string p = t.file("big.scr");
    WriteFileBytes(p, "short old file");
    struct rlimit old;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    auto oldsig = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit lim = old;
    lim.rlim_cur = 100;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &lim), 0);
    std::string big(1000, 'x');
    int rc = PlatSaveFile(p.c_str(), big.data(), static_cast<long>(big.size()));
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldsig);
    EXPECT_EQ(rc, -1);
    EXPECT_EQ(ReadFileBytes(p), "short old file");
    EXPECT_EQ(EntriesIn(t.path()), 1);
}

TEST(PlatformFiles, ExecutableDirEndsInSlash) {
    char dir[512];
    PlatExecutableDir(dir, sizeof dir);
    std::string d = dir;
    ASSERT_FALSE(d.empty());
    EXPECT_EQ(d.back(), '/');
    EXPECT_TRUE(PlatFileExists((d + "platform_test").c_str()));
}

// ---------------------------------------------------------------------------
// Driver: message boxes, file dialogs, clock

TEST(PlatformDriver, DefaultAnswersPerButtonSet) {
    struct {
        unsigned flags;
        int answer;
    } cases[] = {
        {MB_OK | MB_ICONEXCLAMATION, IDOK},
        {MB_OKCANCEL | MB_ICONQUESTION, IDOK},
        {MB_YESNOCANCEL | MB_ICONWARNING, IDCANCEL},
        {MB_YESNO | MB_ICONINFORMATION, IDNO},
    };
    HeadlessSetDriver(nullptr);
    for (auto& c : cases) EXPECT_EQ(PlatMessageBox(nullptr, "t", "T", c.flags), c.answer) << c.flags;
}

TEST(PlatformDriver, ScriptedDriverRecordsAndAnswers) {
    ScriptedDriver d;
    std::vector<std::string> echoed;
    d.onbox = [&](const HeadlessMessageBox& b) { echoed.push_back(b.title + ": " + b.text); };
    d.answers = {IDYES, IDOK /* not a button of Yes/No: the default instead */};
    HeadlessSetDriver(&d);
    EXPECT_EQ(PlatMessageBox(nullptr, "Save changes?", "Script", MB_YESNOCANCEL | MB_ICONQUESTION), IDYES);
    EXPECT_EQ(PlatMessageBox(nullptr, "Sure?", "Q", MB_YESNO), IDNO);
    EXPECT_EQ(PlatMessageBox(nullptr, "Done", "Info", MB_OK | MB_ICONINFORMATION), IDOK);
    HeadlessSetDriver(nullptr);
    ASSERT_EQ(d.boxes.size(), 3u);
    EXPECT_EQ(d.boxes[0].text, "Save changes?");
    EXPECT_EQ(d.boxes[0].flags, MB_YESNOCANCEL | MB_ICONQUESTION);
    EXPECT_EQ(d.boxes[0].answer, IDYES);
    EXPECT_EQ(d.boxes[2].answer, IDOK);
    EXPECT_EQ(echoed, (std::vector<std::string>{"Script: Save changes?", "Q: Sure?", "Info: Done"}));
}

TEST(PlatformDriver, FileDialogs) {
    ScriptedDriver d;
    HeadlessSetDriver(&d);
    d.files = {std::string("/data/title/PLAY.SCR"), std::nullopt, std::string(300, 'a')};
    char file[260] = "proposed.scr";
    char title[32] = "";
    PlatFileDialog fd{};
    fd.filter = "Scripts (*.scr)\0*.scr\0All files\0*.*\0";
    fd.filterindex = 1;
    fd.file = file;
    fd.filesize = sizeof file;
    fd.filetitle = title;
    fd.filetitlesize = sizeof title;
    fd.initialdir = "/data/title/";
    fd.flags = OFN_FILEMUSTEXIST;
    ASSERT_TRUE(PlatGetOpenFileName(&fd));
    EXPECT_STREQ(file, "/data/title/PLAY.SCR");
    EXPECT_STREQ(title, "PLAY.SCR");
    fd.flags = OFN_OVERWRITEPROMPT;
    EXPECT_FALSE(PlatGetSaveFileName(&fd));
    EXPECT_STREQ(file, "/data/title/PLAY.SCR"); // untouched on cancel
    EXPECT_FALSE(PlatGetSaveFileName(&fd));      // too long for the buffer
    HeadlessSetDriver(nullptr);

    ASSERT_EQ(d.filedialogs.size(), 3u);
    const auto& r = d.filedialogs[0];
    EXPECT_FALSE(r.save);
    ASSERT_EQ(r.filters.size(), 2u);
    EXPECT_EQ(r.filters[0], (std::pair<std::string, std::string>{"Scripts (*.scr)", "*.scr"}));
    EXPECT_EQ(r.filters[1].second, "*.*");
    EXPECT_EQ(r.initialdir, "/data/title/");
    EXPECT_EQ(r.proposed, "proposed.scr");
    EXPECT_EQ(r.flags, OFN_FILEMUSTEXIST);
    EXPECT_TRUE(d.filedialogs[1].save);
    EXPECT_EQ(d.filedialogs[1].flags, OFN_OVERWRITEPROMPT);
}

TEST(PlatformDriver, TickCountIsTheTestsClockAndWraps) {
    HeadlessSetTickCount(1000);
    EXPECT_EQ(PlatGetTickCount(), 1000u);
    HeadlessAdvanceTicks(33);
    EXPECT_EQ(PlatGetTickCount(), 1033u);
    HeadlessSetTickCount(0xFFFFFFF0u);
    HeadlessAdvanceTicks(0x20);
    EXPECT_EQ(PlatGetTickCount(), 0x10u);
}
