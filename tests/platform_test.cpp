// SPDX-License-Identifier: GPL-3.0-or-later
// The windowing layer under the headless backend: files and the safe save,
// the driver's message boxes and file dialogs, the clock, windows, messages,
// controls, dialogs, timers and drawing.
#include "menus/menued.h"
#include "platform/fault.h"
#include "platform/files.h"
#include "platform/headless/headless.h"
#include "platform/helptext.h"
#include "platform/platform.h"
#include "platform/textutil.h"
#include "playback/playbk.h"
#include "project/prefs.h"
#include "script/script.h"
#include "support/faultsweep.h"
#include "support/filekinds.h"
#include "support/msglog.h"
#include "support/picfile.h"
#include "support/testutil.h"

#include <grp.h>
#include <pwd.h>
#include <sys/wait.h>

#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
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

// A listing pass reads each directory once, whatever the number of names
// looked up in it; outside a pass a kept listing never hides a change.
TEST(PlatformFiles, DirectoryListingsAreReadOnceAndNeverStale) {
    TempDir t;
    mkdir(t.file("PICS").c_str(), 0755);
    for (int i = 0; i < 200; ++i)
        WriteFileBytes(t.file("PICS/P" + std::to_string(i) + ".CL8"), "p");
    mkdir(t.file("PICS/SUB.CL8").c_str(), 0755);

    PlatBeginListingPass();
    EXPECT_TRUE(PlatCanRead(t.file("pics/p0.cl8").c_str()));
    const long first = PlatDirectoryListings();
    for (int i = 0; i < 400; ++i) {
        const std::string name = t.file("pics/p" + std::to_string(i) + ".cl8");
        EXPECT_EQ(PlatCanRead(name.c_str()), i < 200) << name;
    }
    EXPECT_FALSE(PlatCanRead(t.file("pics/sub.cl8").c_str())) << "a directory";
    EXPECT_EQ(PlatDirectoryListings(), first) << "no directory read twice in a pass";
    PlatEndListingPass();

    // Outside a pass: what changed since the last lookup is seen at once.
    EXPECT_EQ(ReadVia(t.file("pics/p1.cl8")), "p");
    WriteFileBytes(t.file("PICS/NEW.CL8"), "new");
    EXPECT_EQ(ReadVia(t.file("pics/new.cl8")), "new");
    std::remove(t.file("PICS/P1.CL8").c_str());
    EXPECT_EQ(ReadVia(t.file("pics/p1.cl8")), "<fail>");
    WriteFileBytes(t.file("PICS/p1.cl8"), "again");
    EXPECT_EQ(ReadVia(t.file("Pics/P1.CL8")), "again");
    // A new pass does not take a listing of the last one on trust.
    std::remove(t.file("PICS/NEW.CL8").c_str());
    PlatBeginListingPass();
    EXPECT_FALSE(PlatCanRead(t.file("pics/new.cl8").c_str()));
    PlatEndListingPass();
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

// Every failing step of a save leaves the old file exactly as it was, no
// temporary file and no descriptor behind, and the writer says so.
TEST(PlatformFiles, EveryFaultOfASaveKeepsTheOldFile) {
    ScriptedDriver d;
    HeadlessSetDriver(&d);
    TempDir t;
    const std::string p = t.file("keep.prj");
    WriteFileBytes(p, "precious");
    auto save = [&] {
        d.boxes.clear();
        PlatSave* s = PlatSaveBegin(p.c_str());
        if (!s) return;
        PlatSaveWrite(s, "one ", 4);
        PlatSaveWrite(s, "two ", 4);
        PlatSaveWrite(s, "three", 5);
        PlatSaveCommit(s);
    };
    const int faults = FaultSweep(PlatFault::Any, false, save, [&](int) {
        EXPECT_EQ(ReadFileBytes(p), "precious");
        EXPECT_EQ(StrayFiles(t.path(), {"keep.prj"}), "");
    });
    EXPECT_EQ(faults, 5); // the open, three writes, the rename
    EXPECT_EQ(ReadFileBytes(p), "one two three");

    // The same through a writer, which tells the user each time.
    WriteFileBytes(p, "precious");
    const int scriptfaults = FaultSweep(
        PlatFault::Any, true,
        [&] {
            d.boxes.clear();
            SaveScript(p.c_str(), nullptr, 0);
        },
        [&](int) {
            EXPECT_EQ(ReadFileBytes(p), "precious");
            EXPECT_EQ(StrayFiles(t.path(), {"keep.prj"}), "");
            ASSERT_EQ(d.boxes.size(), 1u);
            // The reason below: injected failures have a few words of their own.
            const std::string& text = d.boxes[0].text;
            EXPECT_TRUE(text == "Error Saving script!\nit could not be opened" ||
                        text == "Error Saving script!\nit could not be written")
                << text;
        });
    EXPECT_GE(scriptfaults, 3);
    EXPECT_TRUE(d.boxes.empty());
    HeadlessSetDriver(nullptr);
}

TEST(PlatformFiles, ExportWritesWholeOrKeepsTheOldFile) {
    TempDir t;
    std::string p = t.file("frame.png");
    EXPECT_EQ(PlatExportFile(p.c_str(), "first", 5), 0);
    EXPECT_EQ(ReadFileBytes(p), "first");
    EXPECT_EQ(FaultSweep(
                  PlatFault::Write, false, [&] { PlatExportFile(p.c_str(), "second", 6); },
                  [&](int) {
                      EXPECT_EQ(ReadFileBytes(p), "first");
                      EXPECT_EQ(EntriesIn(t.path()), 1);
                  }),
              2); // the write, then the rename
    EXPECT_EQ(ReadFileBytes(p), "second");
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

// Pipes, devices and directories under a document's name fail at once: no
// open blocks waiting for a writer or a reader, and none is read or emptied.
TEST(PlatformFiles, SpecialFilesFailWithoutBlocking) {
    TempDir t;
    ASSERT_EQ(mkfifo(t.file("p.scr").c_str(), 0644), 0);
    mkdir(t.file("d.scr").c_str(), 0755);
    struct {
        std::string path;
        const char* what;
    } cases[] = {{t.file("p.scr"), "a pipe"},
                 {t.file("P.SCR"), "a pipe under another case"},
                 {t.file("d.scr"), "a directory"},
                 {"/dev/zero", "a device"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(PlatOpenRead(c.path.c_str()), nullptr);
        EXPECT_EQ(ReadVia(c.path), "<fail>");
    }
    // The log and the report are not opened on a pipe (no reader) or a
    // directory either.
    EXPECT_EQ(PlatOpenWrite(t.file("p.scr").c_str()), nullptr);
    EXPECT_EQ(PlatOpenWrite(t.file("d.scr").c_str()), nullptr);
    // Nor on a pipe that has a reader: the log would go nowhere a user sees.
    int reader = open(t.file("p.scr").c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    EXPECT_EQ(PlatOpenWrite(t.file("p.scr").c_str()), nullptr);
    close(reader);
    struct stat st;
    ASSERT_EQ(lstat(t.file("p.scr").c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

// What a save finds at the output path decides how it writes: through a link
// to the file it names, in place into a pipe the command line named, never
// over a directory, a read-only file or an unnamed pipe.
TEST(PlatformFiles, SaveRespectsWhatIsThere) {
    ScriptedDriver d;
    HeadlessSetDriver(&d);
    TempDir t;
    mkdir(t.file("sub").c_str(), 0755);

    // A link, relative and through a second link: the target is replaced,
    // the links stay links.
    WriteFileBytes(t.file("sub/real.scr"), "old");
    ASSERT_EQ(symlink("sub/real.scr", t.file("link1").c_str()), 0);
    ASSERT_EQ(symlink("link1", t.file("link2").c_str()), 0);
    ASSERT_EQ(PlatSaveFile(t.file("link2").c_str(), "new", 3), 0);
    EXPECT_EQ(ReadFileBytes(t.file("sub/real.scr")), "new");
    struct stat st;
    ASSERT_EQ(lstat(t.file("link2").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    ASSERT_EQ(lstat(t.file("link1").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(EntriesIn(t.file("sub")), 1);
    // A dangling link creates the file it names.
    ASSERT_EQ(symlink("sub/made.scr", t.file("dangling").c_str()), 0);
    ASSERT_EQ(PlatSaveFile(t.file("dangling").c_str(), "made", 4), 0);
    EXPECT_EQ(ReadFileBytes(t.file("sub/made.scr")), "made");

    // Refused with a box: a directory and a read-only file.
    WriteFileBytes(t.file("ro.scr"), "keep");
    chmod(t.file("ro.scr").c_str(), 0444);
    struct {
        std::string path;
        const char* box;
    } refused[] = {{t.file("sub"), " is a directory; nothing was saved"},
                   {t.file("ro.scr"), " is read-only; it was not replaced"}};
    for (const auto& c : refused) {
        SCOPED_TRACE(c.path);
        d.boxes.clear();
        EXPECT_EQ(PlatSaveBegin(c.path.c_str()), nullptr);
        ASSERT_EQ(d.boxes.size(), 1u);
        EXPECT_EQ(d.boxes[0].text, c.path + c.box);
        EXPECT_EQ(d.boxes[0].title, "Warning");
    }
    EXPECT_EQ(ReadFileBytes(t.file("ro.scr")), "keep");

    // A pipe: refused unless named as an output; then written in place.
    std::string fifo = t.file("out.fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    d.boxes.clear();
    EXPECT_EQ(PlatSaveFile(fifo.c_str(), "x", 1), -1);
    PlatAllowDirectOutput(fifo.c_str());
    ASSERT_EQ(PlatSaveFile(fifo.c_str(), "through", 7), 0);
    char buf[16] = {};
    EXPECT_EQ(read(reader, buf, sizeof buf), 7);
    EXPECT_STREQ(buf, "through");
    close(reader);
    ASSERT_EQ(lstat(fifo.c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    // Through a link, as /dev/stdout is one to the process's pipe.
    ASSERT_EQ(symlink(fifo.c_str(), t.file("out.link").c_str()), 0);
    reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    PlatAllowDirectOutput(t.file("out.link").c_str());
    ASSERT_EQ(PlatSaveFile(t.file("out.link").c_str(), "linked", 6), 0);
    std::memset(buf, 0, sizeof buf);
    EXPECT_EQ(read(reader, buf, sizeof buf), 6);
    EXPECT_STREQ(buf, "linked");
    close(reader);
    ASSERT_EQ(lstat(t.file("out.link").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    // Without a reader the pipe fails at once instead of waiting for one.
    EXPECT_EQ(PlatSaveFile(fifo.c_str(), "x", 1), -1);
    EXPECT_TRUE(d.boxes.empty());
    HeadlessSetDriver(nullptr);
}

// ---------------------------------------------------------------------------
// What is at the name decides how every writer writes it.

// The documents the desktop program saves: a pipe or a device under a
// document's name is refused, never replaced.
TEST(PlatformFiles, EveryDocumentWriterFollowsTheSaveRules) {
    ScriptedDriver d;
    HeadlessSetDriver(&d);
    ASSERT_EQ(InitPrefs(), 0);
    struct Writer {
        const char* what;
        const char* name;
        std::function<bool(const std::string& path)> save; // reported success
    } writers[] = {
        {"script save", "doc.scr",
         [&](const std::string& p) { return SaveScript(p.c_str(), nullptr, 0) == 0; }},
        {"menu save", "doc.mnu", [&](const std::string& p) { return SaveMMenu(p.c_str()) == 0; }},
        {"project save", "doc.prj",
         [&](const std::string& p) {
             SaveProject(p.c_str(), &theprefs);
             return d.boxes.empty();
         }},
        {"vars.raw", "vars.raw",
         [&](const std::string& p) {
             CopyField(defpname, sizeof defpname, p.substr(0, p.rfind('/') + 1).c_str());
             pbwritefailed = 0;
             PlaybkSaveVarAll();
             return pbwritefailed == 0;
         }},
    };
    for (const Writer& w : writers) {
        // What the writer writes into a new file.
        TempDir fresh;
        ASSERT_TRUE(w.save(fresh.file(w.name))) << w.what;
        const std::string want = ReadFileBytes(fresh.file(w.name));
        for (const KindCase& k : kinds) {
            SCOPED_TRACE(std::string(w.what) + " over " + k.what);
            TempDir t;
            MakeKind(t, w.name, k.kind);
            d.boxes.clear();
            const bool ok = w.save(t.file(w.name));
            ExpectWritten(t, w.name, k.kind, ok, Is(want), false, "");
            if (!ok && std::string(w.what) != "vars.raw") {
                EXPECT_FALSE(d.boxes.empty());
            }
        }
    }
    defpname[0] = '\0';
    FreePrefs();
    HeadlessSetDriver(nullptr);
}

// The outputs quorvane-cli writes: a pipe or a device named on its command
// line is written in place.
TEST(PlatformFiles, EveryCommandLineWriterFollowsTheSaveRules) {
    TempDir in;
    WritePicFile(in.file("P.CL8"), PicSolid(16, 8, 200, 10, 10));
    ASSERT_EQ(RunQuorvaneCli("decode '" + in.file("P.CL8") + "' --png '" + in.file("p.png") + "'",
                             in.file("err"))
                  .status,
              0);
    WriteFileBytes(in.file("S.SCR"), "00:00\tCut\t" + in.file("P.CL8") + "\r10:00\tOff\r");
    struct Writer {
        const char* what;
        std::string args; // OUT stands for the output
    } writers[] = {
        {"decode --raw", "decode '" + in.file("P.CL8") + "' --raw OUT"},
        {"decode --png", "decode '" + in.file("P.CL8") + "' --png OUT"},
        {"encode", "encode '" + in.file("p.png") + "' --coding clut8 -o OUT"},
        {"print", "print '" + in.file("S.SCR") + "' -o OUT --home '" + in.path() + "'"},
        {"script --save", "script '" + in.file("S.SCR") + "' --save OUT"},
    };
    for (const Writer& w : writers) {
        auto run = [&](const std::string& out) {
            std::string args = w.args;
            args.replace(args.find("OUT"), 3, "'" + out + "'");
            return RunQuorvaneCli(args, in.file("err")).status == 0;
        };
        TempDir fresh;
        ASSERT_TRUE(run(fresh.file("out"))) << w.what << ": " << ReadFileBytes(in.file("err"));
        std::string want = ReadFileBytes(fresh.file("out"));
        const bool pdf = std::string(w.what) == "print"; // dated: compared by its start
        for (const KindCase& k : kinds) {
            SCOPED_TRACE(std::string(w.what) + " over " + k.what);
            TempDir t;
            MakeKind(t, "out", k.kind);
            std::unique_ptr<PipeReader> reader;
            if (k.kind == Kind::Fifo) reader = std::make_unique<PipeReader>(t.file("out"));
            const bool ok = run(t.file("out"));
            const std::string piped = reader ? reader->Finish() : "";
            if (pdf) {
                // Only that it is a whole PDF: it carries its date.
                for (const std::string& f : {t.file("out"), t.file("real"), t.file("other")}) {
                    struct stat st {};
                    if (stat(f.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
                        ReadFileBytes(f) != "old") {
                        EXPECT_EQ(ReadFileBytes(f).substr(0, 5), "%PDF-");
                    }
                }
                if (k.kind == Kind::Fifo) {
                    EXPECT_EQ(piped.substr(0, 5), ok ? "%PDF-" : "");
                }
                EXPECT_EQ(StrayFiles(t.path(), {"out", "real", "other"}), "");
                continue;
            }
            ExpectWritten(t, "out", k.kind, ok, Is(want), true, piped);
        }
    }
}

// A file saved by root keeps its owner and group; the new content is never
// set-uid or set-gid, whoever had vouched for the old one.
TEST(PlatformFiles, SaveKeepsOwnerAndDropsSetIdBits) {
    const passwd* nobody = getpwnam("nobody");
    const group* nogroup = getgrnam("nogroup");
    ASSERT_TRUE(nobody && nogroup);
    ASSERT_EQ(geteuid(), 0u) << "run as root, as CI does";
    TempDir t;
    const std::string p = t.file("tool.scr");
    WriteFileBytes(p, "old");
    ASSERT_EQ(chown(p.c_str(), nobody->pw_uid, nogroup->gr_gid), 0);
    ASSERT_EQ(chmod(p.c_str(), 06755), 0);
    ASSERT_EQ(PlatSaveFile(p.c_str(), "new", 3), 0);
    struct stat st {};
    ASSERT_EQ(stat(p.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, nobody->pw_uid);
    EXPECT_EQ(st.st_gid, nogroup->gr_gid);
    EXPECT_EQ(st.st_mode & 07777, 0755u);
    // Written in place (two names), the bits go too.
    ASSERT_EQ(chmod(p.c_str(), 04755), 0);
    ASSERT_EQ(link(p.c_str(), t.file("alias").c_str()), 0);
    ASSERT_EQ(PlatSaveFile(p.c_str(), "newer", 5), 0);
    ASSERT_EQ(stat(t.file("alias").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0755u);
    EXPECT_EQ(st.st_uid, nobody->pw_uid);
}

// A failure while a file of two names is written in place puts the old text
// back under both, and leaves its copy nowhere.
TEST(PlatformFiles, HardLinkedFileGetsItsTextBackOnFailure) {
    TempDir t;
    WriteFileBytes(t.file("a.scr"), "the old text");
    ASSERT_EQ(link(t.file("a.scr").c_str(), t.file("b.scr").c_str()), 0);
    const int faults = FaultSweep(
        PlatFault::Any, false,
        [&] {
            PlatSave* s = PlatSaveBegin(t.file("a.scr").c_str());
            if (!s) return;
            PlatSaveWrite(s, "new ", 4);
            PlatSaveWrite(s, "text", 4);
            PlatSaveCommit(s);
        },
        [&](int) {
            EXPECT_EQ(ReadFileBytes(t.file("a.scr")), "the old text");
            EXPECT_EQ(ReadFileBytes(t.file("b.scr")), "the old text");
            EXPECT_EQ(StrayFiles(t.path(), {"a.scr", "b.scr"}), "");
        });
    EXPECT_EQ(faults, 4);
    EXPECT_EQ(ReadFileBytes(t.file("b.scr")), "new text");
    // An abort is a failure too.
    PlatSave* s = PlatSaveBegin(t.file("b.scr").c_str());
    ASSERT_NE(s, nullptr);
    PlatSaveWrite(s, "half", 4);
    PlatSaveAbort(s);
    EXPECT_EQ(ReadFileBytes(t.file("a.scr")), "new text");
    EXPECT_EQ(StrayFiles(t.path(), {"a.scr", "b.scr"}), "");
}

// The temporary name is short: a name of the longest the file system takes
// saves beside it.
TEST(PlatformFiles, LongestNamesSave) {
    TempDir t;
    for (size_t len : {248u, 255u}) {
        const std::string p = t.file(std::string(len - 4, 'n') + ".scr");
        EXPECT_EQ(PlatSaveFile(p.c_str(), "x", 1), 0) << len;
        EXPECT_EQ(ReadFileBytes(p), "x");
        EXPECT_EQ(PlatSaveFile(p.c_str(), "again", 5), 0) << len;
        EXPECT_EQ(ReadFileBytes(p), "again");
    }
}

// Killed part way by a signal, a save leaves the old file and nothing else:
// the temporary file goes, and text written in place is put back.
TEST(PlatformFiles, SignalDuringASaveRemovesItsTemporaryFile) {
    for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
        for (bool linked : {false, true}) {
            SCOPED_TRACE(std::string(strsignal(sig)) + (linked ? ", two names" : ""));
            TempDir t;
            WriteFileBytes(t.file("doc.scr"), "old");
            if (linked) {
                ASSERT_EQ(link(t.file("doc.scr").c_str(), t.file("b").c_str()), 0);
            }
            pid_t pid = fork();
            ASSERT_GE(pid, 0);
            if (pid == 0) {
                std::signal(sig, SIG_DFL);
                PlatSave* s = PlatSaveBegin(t.file("doc.scr").c_str());
                if (!s) _exit(3);
                PlatSaveWrite(s, "half of the new", 15);
                raise(sig);
                _exit(4);
            }
            int status = 0;
            waitpid(pid, &status, 0);
            ASSERT_TRUE(WIFSIGNALED(status)) << status;
            EXPECT_EQ(WTERMSIG(status), sig);
            EXPECT_EQ(ReadFileBytes(t.file("doc.scr")), "old");
            EXPECT_EQ(StrayFiles(t.path(), {"doc.scr", "b"}), "");
        }
    }
    // A program's own handler stays; it asks for the clean-up itself.
    TempDir t;
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        std::signal(SIGTERM, [](int) {
            PlatRemoveTempFiles();
            _exit(7);
        });
        PlatSave* s = PlatSaveBegin(t.file("doc.scr").c_str());
        if (!s) _exit(3);
        raise(SIGTERM);
        _exit(4);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 7);
    EXPECT_EQ(StrayFiles(t.path(), {}), "");
}

// Temporary files a killed writer left: the next process that saves into the
// directory removes those nobody holds, and keeps the one a writer still
// holds, a name that only looks alike, and a save's backup.
TEST(PlatformFiles, LeftoverTemporaryFilesOfGoneWritersAreRemoved) {
    TempDir t;
    for (const char* name :
         {".qvGone01", ".qvgone02", ".qvHeld01", ".qvshort", ".qv-dash-1", ".doc.scr.qvsave"})
        WriteFileBytes(t.file(name), "left");
    const int held = open(t.file(".qvHeld01").c_str(), O_RDONLY);
    ASSERT_GE(held, 0);
    ASSERT_EQ(flock(held, LOCK_EX), 0);
    // A process of its own: this one has cleaned directories before.
    const pid_t pid = fork();
    if (pid == 0) _exit(PlatSaveFile(t.file("doc.scr").c_str(), "new", 3) == 0 ? 0 : 1);
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    std::vector<std::string> left;
    for (const char* name :
         {".qvGone01", ".qvgone02", ".qvHeld01", ".qvshort", ".qv-dash-1", ".doc.scr.qvsave"})
        if (FileExistsExact(t.file(name))) left.push_back(name);
    EXPECT_EQ(left,
              (std::vector<std::string>{".qvHeld01", ".qvshort", ".qv-dash-1", ".doc.scr.qvsave"}));
    EXPECT_EQ(ReadFileBytes(t.file("doc.scr")), "new");
    close(held);
}

// The exact name wins; among other spellings only a single one is taken.
TEST(PlatformFiles, SeveralSpellingsAreNotGuessed) {
    ScriptedDriver d;
    HeadlessSetDriver(&d);
    TempDir t;
    WriteFileBytes(t.file("Twin.scr"), "upper");
    WriteFileBytes(t.file("twin.SCR"), "lower");
    WriteFileBytes(t.file("Only.scr"), "only");
    EXPECT_EQ(ReadVia(t.file("Twin.scr")), "upper");
    EXPECT_EQ(ReadVia(t.file("ONLY.SCR")), "only");
    EXPECT_TRUE(d.boxes.empty());

    EXPECT_EQ(ReadVia(t.file("twin.scr")), "<fail>");
    ASSERT_EQ(d.boxes.size(), 1u);
    EXPECT_EQ(d.boxes[0].text, "Several files match " + t.file("twin.scr"));
    EXPECT_FALSE(PlatFileExists(t.file("TWIN.SCR").c_str()));

    // A save writes the name given, next to both.
    ASSERT_EQ(PlatSaveFile(t.file("TWIN.scr").c_str(), "third", 5), 0);
    EXPECT_EQ(ReadFileBytes(t.file("TWIN.scr")), "third");
    EXPECT_EQ(ReadFileBytes(t.file("Twin.scr")), "upper");
    EXPECT_EQ(ReadFileBytes(t.file("twin.SCR")), "lower");
    // A single other spelling is still overwritten under its own name.
    ASSERT_EQ(PlatSaveFile(t.file("only.SCR").c_str(), "again", 5), 0);
    EXPECT_EQ(ReadFileBytes(t.file("Only.scr")), "again");
    EXPECT_EQ(EntriesIn(t.path()), 4);
    HeadlessSetDriver(nullptr);
}

// A size limit makes the save fail rather than end the process, whatever
// the signal was set to before.
TEST(PlatformFiles, SizeLimitDoesNotKill) {
    TempDir t;
    std::string p = t.file("big.scr");
    WriteFileBytes(p, "old");
    struct rlimit old;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    auto oldsig = std::signal(SIGXFSZ, SIG_DFL);
    struct rlimit lim = old;
    lim.rlim_cur = 10;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &lim), 0);
    std::string big(100, 'x');
    int rc = PlatSaveFile(p.c_str(), big.data(), static_cast<long>(big.size()));
    PlatFile* log = PlatOpenWrite(t.file("log.txt").c_str());
    long wrote = log ? PlatWrite(log, big.data(), 100) : -1;
    int flushed = log ? PlatFlush(log) : 0;
    if (log) PlatClose(log);
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldsig);
    EXPECT_EQ(rc, -1);
    EXPECT_EQ(ReadFileBytes(p), "old");
    EXPECT_TRUE(wrote < 100 || flushed != 0);
}

// The file dialogs' listing: every name, by its bytes, one that is not UTF-8
// shown with a replacement character for each byte that is not.
TEST(PlatformFiles, ListingHoldsEveryNameByItsBytes) {
    TempDir t;
    const std::string latin1 = "caf\xe9.scr";
    for (const std::string& n : {latin1, std::string("b.SCR"), std::string("a.txt"),
                                 std::string("\xc3\xa9t\xc3\xa9.scr"), std::string("\xed\xa0\x80")})
        close(open(t.file(n).c_str(), O_WRONLY | O_CREAT, 0644));
    mkdir(t.file("zdir").c_str(), 0755);
    ASSERT_EQ(symlink("zdir", t.file("alink").c_str()), 0);
    std::vector<PlatDirEntry> list;
    ASSERT_EQ(PlatListDirectory(t.path().c_str(), &list), 0);
    std::vector<std::string> names, shown;
    for (const PlatDirEntry& e : list) {
        names.push_back(e.name);
        shown.push_back(e.display + (e.isdir ? "/" : ""));
    }
    EXPECT_EQ(names, (std::vector<std::string>{"alink", "zdir", "a.txt", "b.SCR", latin1,
                                               "\xc3\xa9t\xc3\xa9.scr", "\xed\xa0\x80"}));
    EXPECT_EQ(shown, (std::vector<std::string>{"alink/", "zdir/", "a.txt", "b.SCR",
                                               "caf\xef\xbf\xbd.scr", "\xc3\xa9t\xc3\xa9.scr",
                                               "\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd"}));
    EXPECT_EQ(PlatListDirectory(t.file("none").c_str(), &list), -1);
    EXPECT_TRUE(PlatNameMatches(latin1, "*.txt;*.scr"));
    EXPECT_TRUE(PlatNameMatches("B.SCR", "*.scr"));
    EXPECT_FALSE(PlatNameMatches("a.txt", "*.scr"));
    EXPECT_TRUE(PlatNameMatches("README", "*.*"));
}

TEST(PlatformFiles, DirectoryLockIsHeldOnce) {
    TempDir t;
    // The lock of another process is what a second program meets.
    int other = open(t.file("quorvane.lock").c_str(), O_RDWR | O_CREAT, 0644);
    ASSERT_GE(other, 0);
    ASSERT_EQ(flock(other, LOCK_EX), 0);
    // A lock taken through another descriptor conflicts, as another process's does.
    EXPECT_EQ(PlatLockDirectory(t.path().c_str(), false), 1);
    flock(other, LOCK_UN);
    close(other);
    EXPECT_EQ(PlatLockDirectory(t.path().c_str(), false), 0);
    EXPECT_EQ(PlatLockDirectory(t.path().c_str(), false), 0);
    int probe = open(t.file("quorvane.lock").c_str(), O_RDWR);
    ASSERT_GE(probe, 0);
    EXPECT_NE(flock(probe, LOCK_EX | LOCK_NB), 0);
    close(probe);
}

TEST(PlatformFiles, ExecutableDirEndsInSlash) {
    char dir[512];
    PlatExecutableDir(dir, sizeof dir);
    std::string d = dir;
    ASSERT_FALSE(d.empty());
    EXPECT_EQ(d.back(), '/');
    EXPECT_TRUE(PlatFileExists((d + "platform_test").c_str()));
}

// A program that does not link platform_qt (this one) cannot start the Qt
// backend by mistake, and the headless one starts again after the refusal.
TEST(PlatformStartup, QtBackendNeedsPlatformQt) {
    PlatShutdown();
    EXPECT_EQ(PlatInit(PlatBackend::Qt, nullptr, nullptr), -1);
    ASSERT_EQ(PlatInit(PlatBackend::Headless, nullptr, nullptr), 0);
    HeadlessSetDriver(nullptr);
    EXPECT_EQ(PlatMessageBox(nullptr, "text", "title", MB_OK), IDOK);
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
    for (auto& c : cases)
        EXPECT_EQ(PlatMessageBox(nullptr, "t", "T", c.flags), c.answer) << c.flags;
}

TEST(PlatformDriver, ScriptedDriverRecordsAndAnswers) {
    ScriptedDriver d;
    std::vector<std::string> echoed;
    d.onbox = [&](const HeadlessMessageBox& b) { echoed.push_back(b.title + ": " + b.text); };
    d.answers = {IDYES, IDOK /* not a button of Yes/No: the default instead */};
    HeadlessSetDriver(&d);
    EXPECT_EQ(PlatMessageBox(nullptr, "Save changes?", "Script", MB_YESNOCANCEL | MB_ICONQUESTION),
              IDYES);
    EXPECT_EQ(PlatMessageBox(nullptr, "Sure?", "Q", MB_YESNO), IDNO);
    EXPECT_EQ(PlatMessageBox(nullptr, "Done", "Info", MB_OK | MB_ICONINFORMATION), IDOK);
    HeadlessSetDriver(nullptr);
    ASSERT_EQ(d.boxes.size(), 3u);
    EXPECT_EQ(d.boxes[0].text, "Save changes?");
    EXPECT_EQ(d.boxes[0].flags, MB_YESNOCANCEL | MB_ICONQUESTION);
    EXPECT_EQ(d.boxes[0].answer, IDYES);
    EXPECT_EQ(d.boxes[2].answer, IDOK);
    EXPECT_EQ(echoed,
              (std::vector<std::string>{"Script: Save changes?", "Q: Sure?", "Info: Done"}));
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
    EXPECT_FALSE(PlatGetSaveFileName(&fd));     // too long for the buffer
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
    EXPECT_EQ(r.filterindex, 1);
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

// For a report of how long work took: from where the clock stands, with the
// real one, and still where it got to once let go.
TEST(PlatformDriver, TickCountCanFollowTheRealClock) {
    HeadlessSetTickCount(5000);
    HeadlessFollowRealClock(true);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (PlatGetTickCount() == 5000u && std::chrono::steady_clock::now() < until) {
    }
    HeadlessFollowRealClock(false);
    const uint32_t reached = PlatGetTickCount();
    EXPECT_GT(reached, 5000u);
    EXPECT_LT(reached, 7100u);
    HeadlessAdvanceTicks(1);
    EXPECT_EQ(PlatGetTickCount(), reached + 1);
}

// ---------------------------------------------------------------------------
// Windows and messages

namespace {

using Msg = LoggedMsg;
std::vector<Msg>& got = loggedmsgs;
// What a test procedure does on a message, set by the test.
auto& onmsg = onloggedmsg;

std::vector<unsigned> MsgsOf(unsigned filter = 0) {
    std::vector<unsigned> v;
    for (auto& m : got)
        if (!filter || m.msg == filter) v.push_back(m.msg);
    return v;
}

// WM_COMMAND notifications as (id, code) pairs.
constexpr auto Commands = LoggedCommands;

class PlatformWindows : public ::testing::Test {
  protected:
    void SetUp() override {
        got.clear();
        onmsg = nullptr;
        PlatWindowClass wc{"TestWnd", LogProc, true, true, PlatRGB(0, 0, 255)};
        ASSERT_EQ(PlatRegisterClass(&wc), 0);
        PlatWindowClass nodbl{"TestNoDbl", LogProc, false, true, PlatRGB(0, 0, 255)};
        ASSERT_EQ(PlatRegisterClass(&nodbl), 0);
        main = PlatCreateWindow("TestWnd", "Main", WS_OVERLAPPEDWINDOW, 0, 0, 64, 48, nullptr, 0);
        ASSERT_NE(main, nullptr);
    }
    void TearDown() override {
        PlatDestroyWindow(main);
        HeadlessPump();
        onmsg = nullptr;
        HeadlessSetDriver(nullptr);
    }
    WindowHandle main = nullptr;
};

} // namespace

TEST_F(PlatformWindows, CreateComesBeforeTheFirstPaintAndPostedAfterSent) {
    EXPECT_EQ(MsgsOf(), (std::vector<unsigned>{WM_CREATE}));
    HeadlessPump();
    EXPECT_EQ(MsgsOf(), (std::vector<unsigned>{WM_CREATE})); // hidden: no paint
    PlatShowWindow(main, true);
    got.clear();
    onmsg = [](WindowHandle w, unsigned msg, WParam, LParam) {
        if (msg == WM_USER + 1) {
            PlatPostMessage(w, WM_USER + 3, 0, 0);
            PlatSendMessage(w, WM_USER + 2, 0, 0);
        }
    };
    PlatPostMessage(main, WM_USER + 1, 0, 0);
    EXPECT_TRUE(got.empty()); // posted messages wait for the pump
    HeadlessPump();
    EXPECT_EQ(MsgsOf(), (std::vector<unsigned>{WM_USER + 1, WM_USER + 2, WM_USER + 3, WM_PAINT}));
    got.clear();
    EXPECT_EQ(HeadlessPump(), 0);
    EXPECT_TRUE(got.empty());

    // The background erases only when asked.
    EXPECT_EQ(HeadlessPixel(main, 5, 5), PlatRGB(0, 0, 255));
    DrawContext* dc = PlatGetDC(main);
    PlatRect r{0, 0, 64, 48};
    PlatFillRect(dc, &r, PlatRGB(1, 2, 3));
    PlatReleaseDC(main, dc);
    PlatInvalidateRect(main, nullptr, false);
    HeadlessPump();
    EXPECT_EQ(HeadlessPixel(main, 5, 5), PlatRGB(1, 2, 3));
    PlatInvalidateRect(main, nullptr, true);
    HeadlessPump();
    EXPECT_EQ(HeadlessPixel(main, 5, 5), PlatRGB(0, 0, 255));
}

TEST_F(PlatformWindows, QuitAndDestroy) {
    WindowHandle child =
        PlatCreateWindow("TestWnd", "", WS_CHILD | WS_VISIBLE, 1, 2, 10, 10, main, 7);
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(PlatGetDlgItem(main, 7), child);
    EXPECT_EQ(PlatGetParent(child), main);
    PlatRect rc;
    PlatGetClientRect(child, &rc);
    EXPECT_EQ(rc.right, 10);
    got.clear();
    PlatPostMessage(child, WM_USER, 0, 0);
    PlatDestroyWindow(main);
    EXPECT_EQ(MsgsOf(), (std::vector<unsigned>{WM_DESTROY, WM_DESTROY}));
    EXPECT_EQ(got[0].w, main);
    EXPECT_FALSE(PlatIsWindow(main));
    EXPECT_FALSE(PlatIsWindow(child));
    got.clear();
    HeadlessPump(); // the message for the dead child goes nowhere
    EXPECT_TRUE(got.empty());
    EXPECT_EQ(PlatSendMessage(child, WM_USER, 0, 0), 0);

    PlatPostQuitMessage(3);
    int code = 0;
    EXPECT_TRUE(HeadlessQuitPosted(&code));
    EXPECT_EQ(code, 3);
    EXPECT_EQ(PlatRunMessageLoop(), 3);
    EXPECT_FALSE(HeadlessQuitPosted(&code));
    EXPECT_EQ(PlatCreateWindow("NoSuchClass", "", 0, 0, 0, 1, 1, nullptr, 0), nullptr);
}

TEST_F(PlatformWindows, MouseMessagesPackThePosition) {
    WindowHandle nodbl = PlatCreateWindow("TestNoDbl", "", 0, 0, 0, 10, 10, nullptr, 0);
    got.clear();
    HeadlessMouse(main, WM_LBUTTONDOWN, 300, 7);
    HeadlessMouse(main, WM_MOUSEMOVE, -2, 260);
    HeadlessMouse(main, WM_LBUTTONUP, 3, 4);
    HeadlessMouse(main, WM_LBUTTONDBLCLK, 3, 4);
    HeadlessMouse(nodbl, WM_LBUTTONDBLCLK, 3, 4); // without double clicks: a second down
    HeadlessMouse(main, WM_RBUTTONDOWN, 1, 1);
    HeadlessMouse(main, WM_RBUTTONUP, 1, 1);
    ASSERT_EQ(got.size(), 7u);
    EXPECT_EQ(got[0].lp, MakeLParam(300, 7));
    EXPECT_EQ(got[0].lp & 0xFFFF, 300);
    EXPECT_EQ(GetXLParam(got[1].lp), -2);
    EXPECT_EQ(GetYLParam(got[1].lp), 260);
    EXPECT_EQ(got[1].wp & MK_LBUTTON, MK_LBUTTON);
    EXPECT_EQ(got[2].msg, WM_LBUTTONUP);
    EXPECT_EQ(got[3].msg, WM_LBUTTONDBLCLK);
    EXPECT_EQ(got[4].msg, WM_LBUTTONDOWN);
    EXPECT_EQ(got[4].w, nodbl);
    EXPECT_EQ(got[5].msg, WM_RBUTTONDOWN);
    EXPECT_EQ(got[6].msg, WM_RBUTTONUP);
    PlatDestroyWindow(nodbl);
}

TEST_F(PlatformWindows, ControlsKeepStateAndNotifyTheParent) {
    WindowHandle edit =
        PlatCreateControl(main, PlatControlKind::Edit, 10, "12", 0, 0, 40, 12, ES_RIGHT);
    WindowHandle edit2 = PlatCreateControl(main, PlatControlKind::Edit, 11, "", 0, 14, 40, 12, 0);
    WindowHandle btn =
        PlatCreateControl(main, PlatControlKind::PushButton, 20, "Go", 0, 0, 40, 12, 0);
    WindowHandle autobox =
        PlatCreateControl(main, PlatControlKind::AutoCheckBox, 30, "A", 0, 0, 9, 9, 0);
    WindowHandle handbox =
        PlatCreateControl(main, PlatControlKind::CheckBox, 31, "H", 0, 0, 9, 9, 0);
    PlatCreateControl(main, PlatControlKind::AutoRadioButton, 40, "r1", 0, 0, 9, 9, 0);
    PlatCreateControl(main, PlatControlKind::AutoRadioButton, 41, "r2", 0, 0, 9, 9, 0);
    WindowHandle bar = PlatCreateControl(main, PlatControlKind::ScrollBarV, 50, "", 0, 0, 9, 90, 0);
    got.clear();

    // Edits: text, numbers, the length limit on typing, focus notifications in order.
    bool ok = false;
    EXPECT_EQ(PlatGetDlgItemInt(main, 10, &ok, false), 12);
    EXPECT_TRUE(ok);
    struct {
        const char* text;
        bool issigned;
        bool ok;
        int value;
    } ints[] = {{"-5", true, true, -5},
                {"-5", false, false, 0},
                {"2147483647", true, true, 2147483647},
                {"2147483648", true, false, 0},
                {"-2147483648", true, true, INT32_MIN},
                {"12x", true, false, 0},
                {"", true, false, 0}};
    for (auto& c : ints) {
        PlatSetDlgItemText(main, 10, c.text);
        EXPECT_EQ(PlatGetDlgItemInt(main, 10, &ok, c.issigned), c.value) << c.text;
        EXPECT_EQ(ok, c.ok) << c.text;
    }
    PlatSetDlgItemInt(main, 10, -42, true);
    char buf[8];
    EXPECT_EQ(PlatGetDlgItemText(main, 10, buf, sizeof buf), 3);
    EXPECT_STREQ(buf, "-42");
    EXPECT_TRUE(got.empty()); // setting text from the program notifies nobody

    PlatEditSetLimit(edit, 4);
    HeadlessType(main, 10, "abcdefg");
    PlatGetWindowText(edit, buf, 3); // cut to the buffer
    EXPECT_STREQ(buf, "ab");
    PlatGetWindowText(edit, buf, sizeof buf);
    EXPECT_STREQ(buf, "abcd");

    PlatSetFocus(edit);
    HeadlessFocus(edit2);
    EXPECT_EQ(PlatGetFocus(), edit2);
    HeadlessClick(main, 20);
    EXPECT_EQ(Commands(), (std::vector<std::pair<unsigned, unsigned>>{{10, EN_CHANGE},
                                                                      {10, EN_SETFOCUS},
                                                                      {10, EN_KILLFOCUS},
                                                                      {11, EN_SETFOCUS},
                                                                      {20, BN_CLICKED}}));
    EXPECT_EQ(got.back().lp, reinterpret_cast<LParam>(btn));

    // Check boxes: the automatic one toggles itself, the other waits for its owner.
    HeadlessClick(main, 30);
    HeadlessClick(main, 31);
    EXPECT_EQ(PlatIsDlgButtonChecked(main, 30), 1);
    EXPECT_EQ(PlatIsDlgButtonChecked(main, 31), 0);
    PlatCheckDlgButton(main, 31, 1);
    EXPECT_EQ(PlatIsDlgButtonChecked(main, 31), 1);
    HeadlessClick(main, 30);
    EXPECT_EQ(PlatIsDlgButtonChecked(main, 30), 0);
    HeadlessClick(main, 40);
    HeadlessClick(main, 41);
    EXPECT_EQ(PlatIsDlgButtonChecked(main, 40), 0);
    EXPECT_EQ(PlatIsDlgButtonChecked(main, 41), 1);

    // A disabled control takes no clicks.
    PlatEnableWindow(btn, false);
    EXPECT_FALSE(PlatIsWindowEnabled(btn));
    got.clear();
    HeadlessClick(main, 20);
    EXPECT_TRUE(got.empty());
    (void)autobox;
    (void)handbox;

    // Scroll bar: the owner moves it; positions stay in the range.
    PlatSetScrollRange(bar, 0, 10, false);
    PlatSetScrollPos(bar, 25, true);
    EXPECT_EQ(PlatGetScrollPos(bar), 10);
    PlatSetScrollPos(bar, 4, true);
    HeadlessScroll(bar, SB_LINEDOWN, 0);
    HeadlessScroll(bar, SB_THUMBPOSITION, 7);
    ASSERT_EQ(MsgsOf(WM_VSCROLL).size(), 2u);
    EXPECT_EQ(LoWord(got[0].wp), SB_LINEDOWN);
    EXPECT_EQ(HiWord(got[0].wp), 4u);
    EXPECT_EQ(got[0].lp, reinterpret_cast<LParam>(bar));
    EXPECT_EQ(LoWord(got[1].wp), SB_THUMBPOSITION);
    EXPECT_EQ(HiWord(got[1].wp), 7u);
    EXPECT_EQ(PlatGetScrollPos(bar), 4);
}

TEST_F(PlatformWindows, ListsAndCombos) {
    WindowHandle list = PlatCreateControl(main, PlatControlKind::ListBox, 60, "", 0, 0, 50, 50,
                                          LBS_SORT | LBS_NOTIFY | LBS_MULTICOLUMN);
    WindowHandle plain = PlatCreateControl(main, PlatControlKind::ListBox, 61, "", 0, 0, 50, 50, 0);
    WindowHandle combo =
        PlatCreateControl(main, PlatControlKind::ComboDropDown, 70, "", 0, 0, 50, 50, 0);
    for (const char* s : {"beta", "Alpha", "gamma", "ALPHA2"})
        PlatListAddString(list, s);
    EXPECT_EQ(PlatListAddString(list, "Delta"), 3);
    const char* sorted[] = {"Alpha", "ALPHA2", "beta", "Delta", "gamma"};
    ASSERT_EQ(PlatListGetCount(list), 5);
    char buf[16];
    for (int i = 0; i < 5; ++i) {
        PlatListGetText(list, i, buf, sizeof buf);
        EXPECT_STREQ(buf, sorted[i]);
    }
    EXPECT_EQ(PlatListGetText(list, 5, buf, sizeof buf), -1);
    PlatListAddString(plain, "z");
    EXPECT_EQ(PlatListAddString(plain, "a"), 1);

    EXPECT_EQ(PlatListGetCurSel(list), -1);
    PlatListSetCurSel(list, 2);
    EXPECT_EQ(PlatListGetCurSel(list), 2);
    PlatListAddString(list, "aaa"); // lands before the selection, which follows its item
    EXPECT_EQ(PlatListGetCurSel(list), 3);
    PlatListSetCurSel(list, 99);
    EXPECT_EQ(PlatListGetCurSel(list), -1);
    got.clear();
    HeadlessDoubleClickItem(main, 60, 1);
    EXPECT_EQ(Commands(),
              (std::vector<std::pair<unsigned, unsigned>>{{60, LBN_SELCHANGE}, {60, LBN_DBLCLK}}));
    EXPECT_EQ(PlatListGetCurSel(list), 1);
    // A list made without the notify style keeps its selection to itself.
    got.clear();
    HeadlessDoubleClickItem(main, 61, 0);
    HeadlessSelect(main, 61, 1);
    EXPECT_TRUE(Commands().empty());
    EXPECT_EQ(PlatListGetCurSel(plain), 1);
    PlatListReset(list);
    EXPECT_EQ(PlatListGetCount(list), 0);

    PlatComboAddString(combo, "one");
    PlatComboAddString(combo, "two");
    PlatComboSetCurSel(combo, 1);
    PlatGetWindowText(combo, buf, sizeof buf);
    EXPECT_STREQ(buf, "two");
    got.clear();
    HeadlessSelect(main, 70, 0);
    HeadlessType(main, 70, "typed");
    EXPECT_EQ(Commands(), (std::vector<std::pair<unsigned, unsigned>>{{70, CBN_SELCHANGE},
                                                                      {70, CBN_EDITCHANGE}}));
    PlatGetWindowText(combo, buf, sizeof buf);
    EXPECT_STREQ(buf, "typed");
    EXPECT_EQ(PlatComboGetCount(combo), 2);
    PlatComboGetText(combo, 0, buf, sizeof buf);
    EXPECT_STREQ(buf, "one");
    // The length limit holds for the combo box's edit field as for an edit.
    PlatEditSetLimit(combo, 3);
    HeadlessType(main, 70, "abcdef");
    PlatGetWindowText(combo, buf, sizeof buf);
    EXPECT_STREQ(buf, "abc");
}

TEST_F(PlatformWindows, MenusAndAccelerators) {
    static const PlatMenuItem items[] = {
        {PlatMenuKind::Popup, 0, "&File"},     {PlatMenuKind::Item, 101, "&Open...\tCtrl+O"},
        {PlatMenuKind::Separator, 0, nullptr}, {PlatMenuKind::Item, 102, "E&xit"},
        {PlatMenuKind::EndPopup, 0, nullptr},
    };
    static const PlatMenuResource menu{"MAINMENU", items, 5};
    static const PlatAccel keys[] = {{'O' - 64, 101}, {VK_F1, 103}, {'X' - 64, 102}};
    static const PlatAccelResource accel{"MAINACCEL", keys, 3};
    PlatSetMenu(main, &menu);
    PlatSetAccelerators(main, &accel);
    WindowHandle edit = PlatCreateControl(main, PlatControlKind::Edit, 10, "keep", 0, 0, 40, 12, 0);
    PlatSetFocus(edit);

    EXPECT_TRUE(PlatIsMenuItemEnabled(main, 101));
    PlatCheckMenuItem(main, 101, true);
    EXPECT_TRUE(PlatIsMenuItemChecked(main, 101));
    PlatEnableMenuItem(main, 102, false);
    EXPECT_FALSE(PlatIsMenuItemEnabled(main, 102));

    got.clear();
    EXPECT_TRUE(HeadlessKey(edit, 'O' - 64)); // from the edit, to its top-level window
    EXPECT_TRUE(HeadlessKey(main, VK_F1));
    EXPECT_TRUE(HeadlessKey(main, 'X' - 64)); // greyed: swallowed
    EXPECT_FALSE(HeadlessKey(main, 'Q' - 64));
    ASSERT_EQ(Commands(), (std::vector<std::pair<unsigned, unsigned>>{{101, 1}, {103, 1}}));
    EXPECT_EQ(got[0].w, main);
    char buf[8];
    PlatGetWindowText(edit, buf, sizeof buf);
    EXPECT_STREQ(buf, "keep");
}

// ---------------------------------------------------------------------------
// Modal dialogs

namespace {

const PlatDialogItem dlgitems[] = {
    {PlatControlKind::Static, -1, "Name:", 4, 4, 30, 8, 0},
    {PlatControlKind::Edit, 101, "", 40, 4, 60, 12, WS_TABSTOP},
    {PlatControlKind::AutoCheckBox, 102, "Loop", 4, 20, 40, 10, WS_TABSTOP},
    {PlatControlKind::DefPushButton, IDOK, "OK", 10, 40, 40, 14, WS_TABSTOP},
    {PlatControlKind::PushButton, IDCANCEL, "Cancel", 60, 40, 40, 14, WS_TABSTOP},
};
const PlatDialogTemplate dlgtmpl{"TESTDLG", "Test dialog",   0, 0,        120,
                                 60,        "MS Sans Serif", 8, dlgitems, 5};

std::string dlgname; // what OK read from the edit
int dlgclose = 0;

LResult TestDlgProc(WindowHandle dlg, unsigned msg, WParam wp, LParam lp) {
    got.push_back(Msg{dlg, msg, wp, lp});
    switch (msg) {
    case WM_INITDIALOG:
        PlatSetDlgItemText(dlg, 101, reinterpret_cast<const char*>(lp));
        return 1;
    case WM_CLOSE:
        ++dlgclose;
        PlatEndDialog(dlg, 5);
        return 1;
    case WM_COMMAND:
        switch (LoWord(wp)) {
        case IDOK: {
            char buf[32];
            PlatGetDlgItemText(dlg, 101, buf, sizeof buf);
            dlgname = buf;
            PlatEndDialog(dlg, IDOK);
            return 1;
        }
        case IDCANCEL:
            PlatEndDialog(dlg, IDCANCEL);
            return 1;
        case 99: // asked by the dialog itself
            PlatSetDlgItemText(dlg, 101, "from 99");
            return 1;
        }
    }
    return 0;
}

} // namespace

TEST_F(PlatformWindows, DialogRunsItsProcedure) {
    ScriptedDriver d;
    HeadlessSetDriver(&d);
    d.dialogactions.push_back([](WindowHandle dlg) {
        EXPECT_TRUE(HeadlessDialogOpen(dlg));
        char buf[32];
        PlatGetDlgItemText(dlg, 101, buf, sizeof buf);
        EXPECT_STREQ(buf, "initial");
        EXPECT_EQ(PlatGetFocus(), PlatGetDlgItem(dlg, 101));
        // Controls are placed in pixels: one conversion for the whole program.
        int x = 40, y = 4;
        PlatDialogUnitsToPixels(&x, &y);
        PlatRect r;
        PlatGetWindowRect(PlatGetDlgItem(dlg, 101), &r);
        EXPECT_EQ(r.left, x);
        EXPECT_EQ(r.top, y);
        PlatSendMessage(dlg, WM_COMMAND, MakeWParam(99, 0), 0);
        HeadlessClick(dlg, 102);
        EXPECT_EQ(PlatIsDlgButtonChecked(dlg, 102), 1);
        HeadlessClick(dlg, IDOK);
        EXPECT_FALSE(HeadlessDialogOpen(dlg));
    });
    got.clear();
    intptr_t r =
        PlatDialogBox(nullptr, &dlgtmpl, main, TestDlgProc, reinterpret_cast<LParam>("initial"));
    EXPECT_EQ(r, IDOK);
    EXPECT_EQ(dlgname, "from 99");
    ASSERT_FALSE(got.empty());
    EXPECT_EQ(got.front().msg, WM_INITDIALOG);
    EXPECT_EQ(got.back().msg, WM_DESTROY);
    EXPECT_EQ(d.dialogs, (std::vector<std::string>{"TESTDLG"}));

    // No action queued: the close box.
    dlgclose = 0;
    EXPECT_EQ(PlatDialogBox(nullptr, &dlgtmpl, main, TestDlgProc, reinterpret_cast<LParam>("")), 5);
    EXPECT_EQ(dlgclose, 1);
    // A dialog that could not be made.
    EXPECT_EQ(PlatDialogBox(nullptr, nullptr, main, TestDlgProc, 0), -1);
    HeadlessSetDriver(nullptr);
}

namespace {
LResult IgnoringDlgProc(WindowHandle, unsigned, WParam, LParam) {
    return 0;
}
} // namespace

TEST_F(PlatformWindows, DialogThatIgnoresEverythingStillEnds) {
    // Its close box means Cancel; a procedure that ignores even that cannot hang the run.
    EXPECT_EQ(PlatDialogBox(nullptr, &dlgtmpl, main, IgnoringDlgProc, 0), IDCANCEL);
}

// ---------------------------------------------------------------------------
// Timers

TEST_F(PlatformWindows, Timers) {
    HeadlessSetTickCount(0);
    EXPECT_NE(PlatSetTimer(main, 1, 33), 0);
    EXPECT_TRUE(HeadlessTimerActive(main, 1));
    EXPECT_EQ(HeadlessTimerInterval(main, 1), 33u);
    got.clear();
    EXPECT_TRUE(HeadlessFireTimer(main, 1));
    ASSERT_EQ(MsgsOf(), (std::vector<unsigned>{WM_TIMER}));
    EXPECT_EQ(got[0].wp, 1u);
    EXPECT_NE(PlatSetTimer(main, 1, 50), 0); // again: restarted with the new interval
    EXPECT_EQ(HeadlessTimerInterval(main, 1), 50u);
    PlatKillTimer(main, 1);
    EXPECT_FALSE(HeadlessTimerActive(main, 1));
    EXPECT_FALSE(HeadlessFireTimer(main, 1));

    PlatInjectFault(PlatFault::Timer, 1, false);
    EXPECT_EQ(PlatSetTimer(main, 2, 33), 0);
    EXPECT_FALSE(HeadlessTimerActive(main, 2));
    EXPECT_NE(PlatSetTimer(main, 2, 33), 0);

    // The message loop runs on the virtual clock: three ticks, then quit.
    got.clear();
    int fired = 0;
    onmsg = [&](WindowHandle w, unsigned msg, WParam, LParam) {
        if (msg == WM_TIMER && ++fired == 3) {
            PlatKillTimer(w, 2);
            PlatPostQuitMessage(0);
        }
    };
    EXPECT_EQ(PlatRunMessageLoop(), 0);
    EXPECT_EQ(fired, 3);
    EXPECT_EQ(PlatGetTickCount(), 99u);
    // Nothing left to happen: the loop returns instead of hanging.
    EXPECT_EQ(PlatRunMessageLoop(), -1);
}

// ---------------------------------------------------------------------------
// Drawing

TEST_F(PlatformWindows, DrawingIsRecordedAndRasterised) {
    PlatShowWindow(main, true);
    HeadlessPump();
    HeadlessClearDrawOps(main);
    const Colour blue = PlatRGB(0, 0, 255), red = PlatRGB(255, 0, 0);
    DrawContext* dc = PlatGetDC(main);
    PlatSelectPen(dc, PenStyle::Solid, 1, red);
    PlatMoveTo(dc, 2, 2);
    PlatLineTo(dc, 10, 2);
    EXPECT_EQ(HeadlessPixel(main, 2, 2), red);
    EXPECT_EQ(HeadlessPixel(main, 9, 2), red);
    EXPECT_EQ(HeadlessPixel(main, 10, 2), blue); // the end point is not drawn

    PlatSelectPen(dc, PenStyle::Dot, 1, red);
    PlatMoveTo(dc, 0, 5);
    PlatLineTo(dc, 6, 5);
    EXPECT_EQ(HeadlessPixel(main, 0, 5), red);
    EXPECT_EQ(HeadlessPixel(main, 1, 5), blue);
    EXPECT_EQ(HeadlessPixel(main, 2, 5), red);

    // An outline with no fill.
    PlatSelectPen(dc, PenStyle::Solid, 1, red);
    PlatSelectNullBrush(dc);
    PlatRectangle(dc, 20, 20, 30, 28);
    EXPECT_EQ(HeadlessPixel(main, 20, 20), red);
    EXPECT_EQ(HeadlessPixel(main, 29, 27), red);
    EXPECT_EQ(HeadlessPixel(main, 30, 28), blue);
    EXPECT_EQ(HeadlessPixel(main, 25, 24), blue);

    const auto& ops = HeadlessDrawOps(main);
    ASSERT_EQ(ops.size(), 3u);
    EXPECT_EQ(ops[0].kind, DrawOp::Line);
    EXPECT_EQ(ops[0].rect.left, 2);
    EXPECT_EQ(ops[0].rect.right, 10);
    EXPECT_EQ(ops[0].colour, red);
    EXPECT_EQ(ops[1].pen, PenStyle::Dot);
    EXPECT_EQ(ops[2].kind, DrawOp::Rectangle);
    EXPECT_TRUE(ops[2].nullbrush);
    PlatReleaseDC(main, dc);
}

TEST_F(PlatformWindows, RubberBandDrawnTwiceLeavesTheImage) {
    PlatShowWindow(main, true);
    HeadlessPump();
    DrawContext* dc = PlatGetDC(main);
    // A picture underneath, so inverting has something to undo.
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; x += 8) {
            PlatRect r{x, y, x + 4, y + 1};
            PlatFillRect(dc, &r,
                         PlatRGB(static_cast<unsigned>(x * 4), static_cast<unsigned>(y * 5), 77));
        }
    std::vector<Colour> before;
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x)
            before.push_back(HeadlessPixel(main, x, y));
    PlatSetROP2(dc, RasterOp::Not);
    PlatSelectPen(dc, PenStyle::Dot, 1, 0);
    PlatSelectNullBrush(dc);
    struct {
        int l, t, r, b;
    } bands[] = {
        {5, 5, 40, 30}, {40, 30, 5, 5}, {10, 10, 11, 40}, {-5, -5, 100, 100}, {3, 3, 3, 9}};
    for (auto& b : bands) {
        PlatRectangle(dc, b.l, b.t, b.r, b.b);
        if (b.l == 5 && b.t == 5) {
            EXPECT_NE(HeadlessPixel(main, 5, 5), before[5 * 64 + 5]);
        }
        PlatRectangle(dc, b.l, b.t, b.r, b.b);
    }
    PlatReleaseDC(main, dc);
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x)
            ASSERT_EQ(HeadlessPixel(main, x, y), before[static_cast<size_t>(y * 64 + x)])
                << x << "," << y;
}

TEST_F(PlatformWindows, BitmapCopyAndText) {
    PlatShowWindow(main, true);
    HeadlessPump();
    // A 5 x 3 picture, rows of blue, green, red bytes, top row first.
    std::vector<unsigned char> pic;
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x) {
            pic.push_back(static_cast<unsigned char>(10 * x));  // blue
            pic.push_back(static_cast<unsigned char>(100 + y)); // green
            pic.push_back(200);                                 // red
        }
    DrawContext* dc = PlatGetDC(main);
    PlatDrawBitmap(dc, 10, 20, 5, 3, 0, 0, pic.data(), 5, 3);
    EXPECT_EQ(HeadlessPixel(main, 10, 20), PlatRGB(200, 100, 0));
    EXPECT_EQ(HeadlessPixel(main, 14, 22), PlatRGB(200, 102, 40));
    // A part of it; a block reaching past the picture or the window is cut.
    PlatDrawBitmap(dc, 0, 0, 2, 2, 3, 1, pic.data(), 5, 3);
    EXPECT_EQ(HeadlessPixel(main, 0, 0), PlatRGB(200, 101, 30));
    EXPECT_EQ(HeadlessPixel(main, 1, 1), PlatRGB(200, 102, 40));
    PlatDrawBitmap(dc, 62, 46, 5, 3, 2, 1, pic.data(), 5, 3);
    EXPECT_EQ(HeadlessPixel(main, 63, 47), PlatRGB(200, 102, 30));
    PlatDrawBitmap(dc, 0, 0, 1000, 1000, -7, -7, pic.data(), 5, 3);
    ASSERT_EQ(HeadlessDrawOps(main).back().kind, DrawOp::Bitmap);

    FontHandle f = PlatCreateFont(12, "DejaVu Sans");
    ASSERT_NE(f, nullptr);
    PlatInjectFault(PlatFault::Font, 1, false);
    EXPECT_EQ(PlatCreateFont(12, "DejaVu Sans"), nullptr);
    PlatSelectFont(dc, f);
    PlatSetTextColor(dc, PlatRGB(255, 255, 0));
    PlatSetBkColor(dc, PlatRGB(0, 128, 0));
    PlatRect clip{30, 30, 60, 44};
    PlatExtTextOut(dc, 30, 30, &clip, true, "WWWWWWWWWW", 10);
    PlatSelectFont(dc, nullptr);
    PlatDeleteFont(f);
    PlatReleaseDC(main, dc);
    const DrawOp& t = HeadlessDrawOps(main).back();
    EXPECT_EQ(t.kind, DrawOp::Text);
    EXPECT_EQ(t.text, "WWWWWWWWWW");
    EXPECT_EQ(t.colour, PlatRGB(255, 255, 0));
    EXPECT_EQ(t.bkcolour, PlatRGB(0, 128, 0));
    EXPECT_EQ(t.fontheight, 12);
    // Inside the clip only text and background colours; nothing outside it.
    int yellow = 0;
    for (int y = 30; y < 44; ++y)
        for (int x = 30; x < 60; ++x) {
            Colour c = HeadlessPixel(main, x, y);
            EXPECT_TRUE(c == PlatRGB(255, 255, 0) || c == PlatRGB(0, 128, 0)) << x << "," << y;
            yellow += c == PlatRGB(255, 255, 0);
        }
    EXPECT_GT(yellow, 10);
    EXPECT_EQ(HeadlessPixel(main, 60, 35), PlatRGB(0, 0, 255));
}

// Handles and arguments a caller got wrong draw nothing wrong: a font deleted
// while selected, a length past the text's end, coordinates at the ends of
// the int range (the sanitizer build reports any overrun or overflow here).
TEST_F(PlatformWindows, DrawingSurvivesStaleFontsAndWildArguments) {
    PlatShowWindow(main, true);
    HeadlessPump();
    HeadlessClearDrawOps(main);
    const Colour blue = PlatRGB(0, 0, 255);
    DrawContext* dc = PlatGetDC(main);
    unsigned char pic[3 * 4] = {};
    PlatDrawBitmap(dc, INT32_MAX - 1, INT32_MAX - 1, 4, 1, 0, 0, pic, 4, 1);
    PlatDrawBitmap(dc, 1, 0, INT32_MAX, 1, 0, 0, pic, 4, 1);
    PlatRect huge{INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX};
    PlatExtTextOut(dc, INT32_MAX, INT32_MAX, &huge, false, "x", 1);
    PlatTextOut(dc, INT32_MIN, INT32_MAX, "x", 1);
    EXPECT_EQ(HeadlessDrawOps(main).size(), 4u);
    EXPECT_EQ(HeadlessDrawOps(main)[1].rect.right, INT32_MAX);
    // Only the second copy lands: the picture's four black pixels at (1, 0).
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x)
            ASSERT_EQ(HeadlessPixel(main, x, y), y == 0 && x >= 1 && x <= 4 ? 0 : blue)
                << x << "," << y;

    FontHandle f = PlatCreateFont(-10, "DejaVu Sans");
    ASSERT_NE(f, nullptr);
    PlatSelectFont(dc, f);
    PlatDeleteFont(f);
    PlatDeleteFont(f); // a second delete of the same handle is ignored
    EXPECT_EQ(PlatSelectFont(dc, nullptr), nullptr); // the dead font is no longer selected
    PlatSelectFont(dc, f);
    char shorttext[3] = {'a', 'b', '\0'};
    PlatTextOut(dc, 2, 2, shorttext, 64);
    PlatReleaseDC(main, dc);
    EXPECT_EQ(HeadlessDrawOps(main).back().text, "ab");
    EXPECT_EQ(HeadlessDrawOps(main).back().font, ""); // drawn with the system font
}

// The headless image turns a copied bitmap into pixels only when it is read
// or drawn on; what shows must still be what was drawn, in drawing order.
TEST_F(PlatformWindows, DeferredBitmapShowsWhatWasDrawnWhenLookedAt) {
    PlatShowWindow(main, true);
    HeadlessPump();
    const Colour blue = PlatRGB(0, 0, 255);
    std::vector<unsigned char> pic(8 * 4 * 3, 0);
    auto paint = [&pic](unsigned char b, unsigned char g, unsigned char r) {
        for (size_t i = 0; i < pic.size(); i += 3) {
            pic[i] = b;
            pic[i + 1] = g;
            pic[i + 2] = r;
        }
    };
    DrawContext* dc = PlatGetDC(main);
    paint(1, 2, 3);
    PlatDrawBitmap(dc, 10, 10, 8, 4, 0, 0, pic.data(), 8, 4);
    // The caller changes its bitmap without drawing it: not on screen.
    paint(9, 9, 9);
    EXPECT_EQ(HeadlessPixel(main, 12, 11), PlatRGB(3, 2, 1));

    // A later copy over the whole of a waiting one replaces it; one that
    // covers only part of it leaves the rest showing; a fill drawn after a
    // copy lies over it.
    paint(10, 20, 30);
    PlatDrawBitmap(dc, 10, 10, 8, 4, 0, 0, pic.data(), 8, 4);
    paint(40, 50, 60);
    PlatDrawBitmap(dc, 0, 0, 8, 4, 0, 0, pic.data(), 8, 4);
    PlatDrawBitmap(dc, 4, 10, 8, 4, 0, 0, pic.data(), 8, 4); // columns 4..11
    PlatRect band{0, 12, 64, 13};
    PlatFillRect(dc, &band, PlatRGB(7, 7, 7));
    paint(0, 0, 0);
    PlatDrawBitmap(dc, 30, 30, 2, 2, 0, 0, pic.data(), 8, 4);
    PlatReleaseDC(main, dc);
    struct {
        int x, y;
        Colour want;
    } cases[] = {
        {2, 2, PlatRGB(60, 50, 40)},
        {11, 10, PlatRGB(60, 50, 40)},
        {12, 10, PlatRGB(30, 20, 10)},
        {17, 13, PlatRGB(30, 20, 10)},
        {18, 10, blue},
        {5, 12, PlatRGB(7, 7, 7)},
        {30, 30, 0},
        {31, 31, 0},
        {32, 32, blue},
    };
    for (const auto& c : cases)
        EXPECT_EQ(HeadlessPixel(main, c.x, c.y), c.want) << c.x << "," << c.y;

    // Off, nothing is recorded, and the pixels are the same.
    HeadlessClearDrawOps(main);
    HeadlessRecordDrawing(false);
    dc = PlatGetDC(main);
    paint(1, 1, 1);
    PlatDrawBitmap(dc, 0, 0, 8, 4, 0, 0, pic.data(), 8, 4);
    PlatFillRect(dc, &band, PlatRGB(7, 7, 7));
    PlatReleaseDC(main, dc);
    HeadlessRecordDrawing(true);
    EXPECT_TRUE(HeadlessDrawOps(main).empty());
    EXPECT_EQ(HeadlessPixel(main, 3, 3), PlatRGB(1, 1, 1));

    // With the images off a copy leaves the image as it was.
    HeadlessKeepImages(false);
    dc = PlatGetDC(main);
    paint(2, 2, 2);
    PlatDrawBitmap(dc, 0, 0, 8, 4, 0, 0, pic.data(), 8, 4);
    PlatReleaseDC(main, dc);
    HeadlessKeepImages(true);
    EXPECT_EQ(HeadlessPixel(main, 3, 3), PlatRGB(1, 1, 1));
}

TEST_F(PlatformWindows, ViewersRecordWhatWasAsked) {
    TempDir t;
    WriteFileBytes(t.file("PLAYBK.TXT"), "log line\n");
    HeadlessClearViewers();
    EXPECT_EQ(PlatShowTextFile(main, t.file("playbk.txt").c_str(), "Playback log"), 0);
    ASSERT_NE(HeadlessLastTextViewer(), nullptr);
    EXPECT_EQ(HeadlessLastTextViewer()->text, "log line\n");
    EXPECT_EQ(HeadlessLastTextViewer()->title, "Playback log");
    EXPECT_EQ(PlatShowTextFile(main, t.file("missing.txt").c_str(), "x"), -1);
    EXPECT_EQ(HeadlessTextViewerCount(), 1);
    PlatShowHelp(main, "Help", "Some help");
    ASSERT_NE(HeadlessLastHelp(), nullptr);
    EXPECT_EQ(HeadlessLastHelp()->text, "Some help");

    // One window per title, shown again with the new text; without an
    // owner, the main window owns it.
    WriteFileBytes(t.file("PLAYBK.TXT"), "second\n");
    WriteFileBytes(t.file("ANALYSIS.TXT"), "report\n");
    EXPECT_EQ(PlatShowTextFile(nullptr, t.file("ANALYSIS.TXT").c_str(), "Analysis"), 0);
    EXPECT_EQ(HeadlessLastTextViewer()->owner, main);
    EXPECT_EQ(HeadlessLastTextViewer()->window, 1);
    EXPECT_EQ(PlatShowTextFile(main, t.file("PLAYBK.TXT").c_str(), "Playback log"), 0);
    EXPECT_EQ(HeadlessLastTextViewer()->window, 0);
    EXPECT_EQ(HeadlessLastTextViewer()->text, "second\n");
}

// A picture shows from the first directory that has it; one found nowhere
// shows its words, and the topic around it stays whole. A name that could
// leave the pictures' directory is no picture but a paragraph.
TEST(HelpText, PicturesShowFromTheirDirectoriesOrAsTheirWords) {
    TempDir t;
    std::filesystem::create_directories(t.file("one"));
    std::filesystem::create_directories(t.file("two"));
    WriteFileBytes(t.file("two/grid.png"), "png");
    WriteFileBytes(t.file("one/card.png"), "png");
    WriteFileBytes(t.file("two/card.png"), "png");
    const std::string text = "H\n=\n\nSTEPS\n-----\n\nFirst.\n\n"
                             "[Picture grid.png: The grid, <three> lines]\n\n"
                             "[Picture card.png:\n   the card]\n\n"
                             "[Picture gone.png: A window nobody shot]\n\n"
                             "[Picture ../x.png: out]\n\nLast.\n";
    const std::string html = PlatHelpToHtml(text, {t.file("one/"), t.file("two/")});
    const std::string url = "file://" + t.path(); // ends in '/'

    for (const std::string& want :
         {std::string("<p>First.</p>\n<table align=\"center\""),
          "<img src=\"" + url +
              "two/grid.png\" alt=\"The grid, &lt;three&gt; lines\"></td></tr></table>\n"
              "<p align=\"center\"><i>The grid, &lt;three&gt; lines</i></p>",
          "<img src=\"" + url + "one/card.png\" alt=\"the card\">",
          std::string("<p align=\"center\"><i>[Picture: A window nobody shot]</i></p>\n"
                      "<p>[Picture ../x.png: out]</p>\n<p>Last.</p>")})
        EXPECT_NE(html.find(want), std::string::npos) << want << "\n" << html;
    EXPECT_EQ(html.find("gone.png"), std::string::npos);
    // Without directories every picture is its words.
    EXPECT_EQ(PlatHelpToHtml(text).find("<img"), std::string::npos);
    EXPECT_EQ(PlatHelpPictures(text + "\n[Picture grid.png: again]\n"),
              (std::vector<std::string>{"grid.png", "card.png", "gone.png"}));
}

TEST(HelpText, PagesOfThePlainHelp) {
    const std::string text = "MY HELP\r\n=======\r\n\r\nSee the Script Creator & more.\n\n"
                             "SCRIPT CREATOR\n--------------\n\nEdits <lines>; the\n"
                             "Analysis checks them. Analysis again.\n\n"
                             "  Start    a timecode\n  Command  its name\n\n"
                             "ANALYSIS\n--------\n\nAnalysis, This Script Only.\n";
    const std::string html = PlatHelpToHtml(text);
    EXPECT_EQ(PlatHelpTopics(text), (std::vector<std::string>{"Script Creator", "Analysis"}));
    // A word a heading spells in mixed case keeps its spelling.
    EXPECT_EQ(PlatHelpTopics("H\n=\n\nMAKING CD-i SOUND\n-----------------\n\nSome.\n"),
              (std::vector<std::string>{"Making CD-i Sound"}));
    for (const char* want :
         {"<h1><a name=\"index\"></a>My Help</h1>",
          // The introduction, linked, before the index.
          "<p>See the <a href=\"#script-creator\">Script Creator</a> &amp; more.</p>\n"
          "<h3>Topics</h3>\n<ul>\n<li><a href=\"#script-creator\">Script Creator</a></li>\n"
          "<li><a href=\"#analysis\">Analysis</a></li>\n</ul>",
          "<h2><a name=\"script-creator\"></a>Script Creator</h2>",
          // A paragraph joined, escaped, its first mention of another topic linked.
          "<p>Edits &lt;lines&gt;; the <a href=\"#analysis\">Analysis</a> checks them. "
          "Analysis again.</p>",
          // A table keeps its columns.
          "<pre>  Start    a timecode\n  Command  its name</pre>",
          // A topic does not link to itself.
          "<p>Analysis, This Script Only.</p>"})
        EXPECT_NE(html.find(want), std::string::npos) << want << "\n" << html;
}
