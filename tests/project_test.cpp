// SPDX-License-Identifier: GPL-3.0-or-later
// Preferences record, path conversion, file dialogs and project files.
#include "platform/fault.h"
#include "platform/headless/headless.h"
#include "platform/platform.h"
#include "platform/textutil.h"
#include "project/prefs.h"
#include "shellstate/appstate.h"
#include "support/scripttext.h"
#include "support/testutil.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Cuts the text to fit a slot of PREFTEXTSIZE bytes. The slot's real size is not checked, so pass
// just the slices that PointPrefs laid out.
void SetText(char* slot, const char* text) {
    CopyField(slot, PREFTEXTSIZE, text);
}

// A record of the test's own, laid out like theprefs.
struct Prefs {
    // Zero bytes make every text start out as an empty string. The pointers in rec lead into this
    // block, so a copied Prefs would still point at the block of the one it was copied from; hand
    // it on by reference.
    std::vector<char> block = std::vector<char>(PREFBLOCKSIZE, 0);
    PREFSTR rec{};
    Prefs() {
        PointPrefs(&rec, block.data());
        // The same value InitPrefs leaves in theprefs, so a test that expects 0 has to see it
        // change.
        rec.mpegplay = 1;
    }
    void Path(int i, const char* qv, const char* pc) {
        SetText(rec.quopaths[i], qv);
        SetText(rec.pcpaths[i], pc);
    }
};

TEST(Prefs, InitPrefsCutsOneZeroFilledBlockInFieldOrder) {
    ASSERT_EQ(InitPrefs(), 0);
    ASSERT_NE(theprefsblock, nullptr);
    // An assertion rather than an expectation, so that a dirty block gives one failure and not one
    // for each byte.
    for (int i = 0; i < PREFBLOCKSIZE; ++i)
        ASSERT_EQ(theprefsblock[i], 0);
    // The order of this list is the layout being tested: 8 prefixes, 8 PC directories, then 11
    // default directories, 27 in all. A field added to the record belongs here at the place where
    // the block holds it.
    std::vector<char*> fields(theprefs.quopaths, theprefs.quopaths + 8);
    fields.insert(fields.end(), theprefs.pcpaths, theprefs.pcpaths + 8);
    fields.insert(fields.end(),
                  {theprefs.videopath, theprefs.audiopath, theprefs.scrptpath, theprefs.menuspath,
                   theprefs.subrtpath, theprefs.animspath, theprefs.textspath, theprefs.fontspath,
                   theprefs.dmovspath, theprefs.partspath, theprefs.cursspath});
    ASSERT_EQ(fields.size(), 27u);
    // Slices lie 128 bytes apart with no gaps: pcpaths[0] is number 8 and starts at byte 1024,
    // cursspath is number 26 and starts at byte 3328.
    for (size_t i = 0; i < fields.size(); ++i)
        EXPECT_EQ(fields[i], theprefsblock + 128 * i) << i;
    EXPECT_EQ(theprefs.mpegplay, 1);
    FreePrefs();
    EXPECT_EQ(theprefsblock, nullptr);
    EXPECT_EQ(mulMode, 3);
    EXPECT_EQ(cdidispwnd, nullptr);
}

TEST(PathMapping, ToPC) {
    // A match swaps the prefix for the PC directory and keeps the rest of the source.
    // "/cd/a\b.dyv" loses "/cd/", gains "\disc\", and all its backslashes turn into slashes,
    // giving "/disc/a/b.dyv".
    struct Case {
        const char* src;
        int result;
        const char* dest;
    } cases[] = {
        {"/h0/video/Title.dyv", 0, "/pc/H0/video/Title.dyv"},
        {"/H0/VIDEO/A.DYV", 0, "/pc/H0/VIDEO/A.DYV"}, // compared in lower case, rest keeps its case
        {"/cd/a\\b.dyv", 0, "/disc/a/b.dyv"},
        {"/dd/a.dyv", 0, "/other//dd/a.dyv"},      // the empty entry 3 catches the rest
        {"/cd/pics/a.dyv", 0, "/disc/pics/a.dyv"}, // the lower index wins
    };
    Prefs p;
    p.Path(0, "/h0/", "/pc/H0/");
    p.Path(1, "/cd/", "\\disc\\");
    // A longer match than entry 1 for "/cd/pics/a.dyv", yet it is not used: the entries are tried
    // in index order and the first match ends the search.
    p.Path(2, "/cd/pics/", "/pics/");
    // An empty prefix matches any source and removes nothing from it, so "/dd/a.dyv" is put whole
    // behind "/other/" and the slash doubles. The empty entries 4 to 7 are not reached.
    p.Path(3, "", "/other/");
    for (const Case& c : cases) {
        char dest[PATHBUFSIZE] = "untouched";
        EXPECT_EQ(ParsePathToPC(c.src, dest, p.rec.quopaths, p.rec.pcpaths), c.result) << c.src;
        EXPECT_STREQ(dest, c.dest) << c.src;
    }
}

TEST(PathMapping, NoMatchOrTooLongLeavesTheDestination) {
    Prefs p;
    // All eight entries are filled because an entry left empty would match every source, and then
    // nothing could fail for want of a match.
    for (int i = 0; i < 8; ++i)
        p.Path(i, ("/x" + std::to_string(i) + "/").c_str(), "/pc/");
    SetText(p.rec.quopaths[0], "/H0/"); // stored in upper case: matches nothing
    // One buffer serves all the failing calls and is compared once at the end, so a write by any
    // of them shows up there.
    char dest[PATHBUFSIZE] = "untouched";
    EXPECT_EQ(ParsePathToPC("/h0/a.dyv", dest, p.rec.quopaths, p.rec.pcpaths), -1);
    EXPECT_EQ(ParsePathToOS9("/elsewhere/a.dyv", dest, p.rec.quopaths, p.rec.pcpaths), -1);
    // The source is 4 + 260 = 264 characters, and the result would be just as long, as "/pc/" and
    // "/x1/" have the same length.
    std::string longname = "/x1/" + std::string(260, 'a');
    EXPECT_EQ(ParsePathToPC(longname.c_str(), dest, p.rec.quopaths, p.rec.pcpaths), -1);
    // Here it is the replacement that makes the path too long: a source of 204 characters would
    // become 127 + 200 = 327.
    SetText(p.rec.pcpaths[1], std::string(127, 'p').c_str());
    EXPECT_EQ(ParsePathToPC(("/x1/" + std::string(200, 'a')).c_str(), dest, p.rec.quopaths,
                            p.rec.pcpaths),
              -1);
    EXPECT_STREQ(dest, "untouched");
}

TEST(PathMapping, ToOS9) {
    // Directories are put in upper case from index 4 on, which is just past a prefix such as
    // "/h0/". In "c:/other/a.dyv" that index falls on the "t", so the "o" before it stays small
    // and the result is "c:/oTHER/a.dyv".
    struct Case {
        const char* src;
        const char* dest; // after MakeFilenameLower, as callers do
    } cases[] = {
        {"/home/Ann/CDI/h0/video/title.dyv", "/h0/VIDEO/title.dyv"},
        {"/HOME/ann/cdi/H0/Video/Sub/TITLE.DYV", "/h0/VIDEO/SUB/title.dyv"}, // PC side in any case
        {"/home/ann/cdi/h0/a.dyv", "/h0/a.dyv"},
        {"c:\\other\\a.dyv", "c:/oTHER/a.dyv"}, // through the empty entry
        {"/srv/x.dyv", "/srv/x.dyv"},           // no directory past the fourth character
    };
    Prefs p;
    // Entries 1 to 7 stay empty, so a path outside this directory matches entry 1 and passes with
    // result 0 and no prefix removed.
    p.Path(0, "/h0/", "/home/ann/cdi/h0/");
    for (const Case& c : cases) {
        char dest[PATHBUFSIZE] = "";
        ASSERT_EQ(ParsePathToOS9(c.src, dest, p.rec.quopaths, p.rec.pcpaths), 0) << c.src;
        MakeFilenameLower(dest);
        EXPECT_STREQ(dest, c.dest) << c.src;
    }
}

TEST(PathMapping, CaseHelpers) {
    // The name is what follows the last slash or backslash. With no separator the first character
    // is left alone, so "ABC" becomes "Abc"; with nothing after the separator, as in "/DIR/",
    // nothing changes.
    struct Case {
        const char* in;
        const char* filenamelower;
    } cases[] = {
        {"/h0/VIDEO/TITLE.DYV", "/h0/VIDEO/title.dyv"},
        {"ABC", "Abc"},
        {"A", "A"},
        {"", ""},
        {"C:\\DIR\\FILE", "C:\\DIR\\file"},
        {"/DIR/", "/DIR/"},
    };
    for (const Case& c : cases) {
        char buf[64];
        CopyField(buf, sizeof buf, c.in);
        MakeFilenameLower(buf);
        EXPECT_STREQ(buf, c.filenamelower) << c.in;
    }
    // The byte C4 lies outside ASCII and must come through unchanged while the letters around it
    // are lowered. The escape ends at "Z" because that is no hex digit; a letter from A to F there
    // would be read as part of it.
    char buf[] = "/H0/Video/\xC4Z.DYV";
    MakeItLower(buf);
    EXPECT_STREQ(buf, "/h0/video/\xC4z.dyv");
}

TEST(FileDialogs, BrowseforFileSplitsTheFilterAndSetsTheOptions) {
    Boxes boxes;
    // Answers for the dialogs in the order they are opened: the first call gets a path, the second
    // a cancel.
    boxes.driver.files.push_back(std::string("/chosen/file.prj"));
    boxes.driver.files.push_back(std::nullopt);
    // Each filter string ends with its own separator, "|" here and ";" in the second one. The text
    // between separators is taken in pairs of label and pattern, and the space after "Projects" is
    // kept.
    char filter[] = "Projects |*.prj|";
    char name[128] = "";
    // The last argument picks the kind of dialog: 1 saves and asks before overwriting, 0 opens and
    // demands that the file exists.
    EXPECT_NE(BrowseforFile(nullptr, nullptr, "/start/dir", filter, name, sizeof name, 1), 0);
    EXPECT_STREQ(name, "/chosen/file.prj");
    ASSERT_EQ(boxes.driver.filedialogs.size(), 1u);
    // This refers to an element of the driver's list of requests. Read it before the next
    // BrowseforFile call, which adds to that list and may move its elements.
    const PlatFileDialogRequest& save = boxes.driver.filedialogs[0];
    EXPECT_TRUE(save.save);
    EXPECT_EQ(save.initialdir, "/start/dir");
    ASSERT_EQ(save.filters.size(), 1u);
    EXPECT_EQ(save.filters[0].first, "Projects ");
    EXPECT_EQ(save.filters[0].second, "*.prj");
    EXPECT_EQ(save.flags, OFN_PATHMUSTEXIST | OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY);

    char filter2[] = "Scripts;*.*;Any;*;";
    char name2[128] = "";
    EXPECT_EQ(BrowseforFile(nullptr, nullptr, "/d", filter2, name2, sizeof name2, 0), 0);
    const PlatFileDialogRequest& open = boxes.driver.filedialogs[1];
    EXPECT_FALSE(open.save);
    EXPECT_EQ(open.filters.size(), 2u);
    EXPECT_EQ(open.flags, OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST | OFN_HIDEREADONLY);
    // A cancel returns 0 and leaves the caller's buffer as it was.
    EXPECT_STREQ(name2, "");
}

// The example project of the format, with the line end given.
std::string ExampleProject(const std::string& eol) {
    // Used both as input for the reader and as the exact bytes expected from SaveProject, so a
    // change of order, spacing or blank lines here has to hold for both.
    const char* lines[] = {"KZPROJECTFILE",
                           "TYPE=QUOAA",
                           "VERSION 0.0",
                           ";DO NOT ALTER ANY OF THIS UNLESS YOU KNOW EXACTLY WHAT YOU ARE DOING!",
                           "",
                           "PATHLIST:",
                           "/h0/=/title/h0/",
                           "/cd/=/media/disc/",
                           "end",
                           "",
                           "DEFAULTPATHS:",
                           "video=/cd/VIDEO/",
                           "audio=",
                           "scrpt=/h0/SCRIPTS/",
                           "menus=",
                           "subrt=",
                           "anims=",
                           "texts=",
                           "fonts=",
                           "dmovs=",
                           "parts=",
                           "curss=",
                           "end",
                           "",
                           "MPEG=ON",
                           "DURATION=60",
                           "END"};
    std::string text;
    for (const char* l : lines)
        text += std::string(l) + eol;
    return text;
}

// The duration is not part of the record but the global scriptdefdur. Set that to something other
// than 60 before loading, or a value left over from earlier would pass.
void ExpectExample(const Prefs& p) {
    EXPECT_STREQ(p.rec.quopaths[0], "/h0/");
    EXPECT_STREQ(p.rec.pcpaths[0], "/title/h0/");
    EXPECT_STREQ(p.rec.quopaths[1], "/cd/");
    EXPECT_STREQ(p.rec.pcpaths[1], "/media/disc/");
    for (int i = 2; i < 8; ++i)
        EXPECT_STREQ(p.rec.quopaths[i], "") << i;
    for (int i = 2; i < 8; ++i)
        EXPECT_STREQ(p.rec.pcpaths[i], "") << i;
    EXPECT_STREQ(p.rec.videopath, "/cd/VIDEO/");
    EXPECT_STREQ(p.rec.scrptpath, "/h0/SCRIPTS/");
    EXPECT_STREQ(p.rec.audiopath, "");
    EXPECT_EQ(p.rec.mpegplay, 1);
    EXPECT_EQ(scriptdefdur, 60);
}

TEST(ProjectFile, LoadsTheExampleWhateverTheLineEnds) {
    Boxes boxes;
    TempDir dir;
    // The doubled line end puts a blank line after each line, which shows that the reader skips
    // blank lines and does not count them.
    for (const char* eol : {"\r\n", "\n", "\r", "\r\n\r\n"}) {
        // Written as "Default.PRJ" but loaded as "default.prj": the name has to be found whatever
        // its case, even where the file system tells cases apart.
        WriteFileBytes(dir.file("Default.PRJ"), ExampleProject(eol));
        Prefs p;
        p.Path(5, "/old/", "/gone/"); // cleared by the path list
        // Both globals are reset in each round, so the checks below see this load and not the one
        // before.
        scriptdefdur = 0;
        qvioprefpt = nullptr;
        LoadProject(dir.file("default.prj").c_str(), &p.rec);
        EXPECT_EQ(qvioprefpt, &p.rec);
        ExpectExample(p);
    }
    EXPECT_EQ(boxes.count(), 0u);
}

TEST(ProjectFile, SaveWritesTheFormatAndReadsBack) {
    Boxes boxes;
    TempDir dir;
    Prefs p;
    p.Path(0, "/h0/", "/title/h0/");
    p.Path(1, "/cd/", "/media/disc/");
    // The writer stops the list at the first empty prefix. Entry 2 is empty, so entry 3 is left
    // out of the file and comes back empty at the end of this test.
    p.Path(3, "/x/", "/not/saved/"); // behind an empty entry
    SetText(p.rec.videopath, "/cd/VIDEO/");
    SetText(p.rec.scrptpath, "/h0/SCRIPTS/");
    scriptdefdur = 60;
    std::string path = dir.file("new.prj");
    SaveProject(path.c_str(), &p.rec);
    EXPECT_EQ(ReadFileBytes(path), ExampleProject("\r\n"));

    // The second save replaces the first file with values that differ from the defaults. The
    // record read back starts with mpegplay 1, so its 0 must come from the file.
    p.rec.mpegplay = 0;
    scriptdefdur = -1;
    SaveProject(path.c_str(), &p.rec);
    Prefs back;
    LoadProject(path.c_str(), &back.rec);
    EXPECT_EQ(back.rec.mpegplay, 0);
    EXPECT_EQ(scriptdefdur, -1);
    EXPECT_STREQ(back.rec.quopaths[3], "");
    EXPECT_EQ(boxes.count(), 0u);
}

// The build writes the default project from the table of kinds; the
// project writer must make the same bytes of what it reads back.
TEST(ProjectFile, TheBuildsDefaultProjectIsWhatTheWriterWrites) {
    Boxes boxes;
    const std::string path = std::string(QUORVANE_BINARY_DIR) + "/cli/PROJECTS/DEFAULT.PRJ";
    const std::string bytes = ReadFileBytes(path);
    Prefs p;
    scriptdefdur = 0;
    LoadProject(path.c_str(), &p.rec);
    // Stops here if the load gave a warning, since the comparisons below would then be about a
    // record that was never filled.
    ASSERT_EQ(boxes.count(), 0u);
    // The table holds pointers to members. kind.field is evaluated before the .* operator, so this
    // reads the field of p.rec that the entry names.
    for (const PREFKIND& kind : prefkinds)
        EXPECT_NE(std::string(p.rec.*kind.field), "") << kind.key;
    std::vector<char> out(PROJECTTEXTSIZE);
    const long n = FormatProject(&p.rec, scriptdefdur, out.data(), static_cast<long>(out.size()));
    // Must come before the cast below: a negative count turned into size_t would ask for an
    // enormous string.
    ASSERT_GT(n, 0);
    EXPECT_EQ(std::string(out.data(), static_cast<size_t>(n)), bytes);
}

// Lines of a project from the section after the two header lines on.
void LoadLines(const std::vector<std::string>& lines, Prefs& p) {
    // Four lines stand before the first section, and the version and comment lines count among
    // them. The reader goes by position, so callers start with the line that should come fifth.
    std::string text = "KZPROJECTFILE\r\nTYPE=QUOAA\r\nVERSION 0.0\r\n;comment\r\n";
    for (const std::string& l : lines)
        text += l + "\r\n";
    TempDir dir;
    WriteFileBytes(dir.file("p.prj"), text);
    LoadProject(dir.file("p.prj").c_str(), &p.rec);
}

TEST(ProjectFile, SectionRules) {
    Boxes boxes;
    {
        // Nine path lines: eight are kept, a line without '=' is all prefix.
        Prefs p;
        std::vector<std::string> lines = {"PATHLIST:"};
        // Each line splits at its first "=": "/p0/=/pc0/=x" gives the prefix "/p0/" and the
        // directory "/pc0/=x".
        for (int i = 0; i < 9; ++i)
            lines.push_back("/p" + std::to_string(i) + "/=/pc" + std::to_string(i) + "/=x");
        // Index 3 is the third path line, because lines[0] holds the section title; it therefore
        // ends up in entry 2.
        lines[3] = "/noequals/";
        lines.insert(lines.end(), {"end", "DEFAULTPATHS:", "video:/cd/V/", "bogus=/z/", "vid",
                                   "parts=", "end", "MPEG=off", "DURATION=90"});
        // Filled beforehand to show that "parts=" with nothing behind it empties the field, while
        // the unknown key "bogus" and the short line "vid" are passed over.
        SetText(p.rec.partspath, "/kept/?");
        scriptdefdur = 0;
        LoadLines(lines, p);
        EXPECT_STREQ(p.rec.quopaths[0], "/p0/");
        EXPECT_STREQ(p.rec.pcpaths[0], "/pc0/=x");
        EXPECT_STREQ(p.rec.quopaths[2], "/noequals/");
        EXPECT_STREQ(p.rec.pcpaths[2], "");
        // The ninth line, "/p8/", is dropped and does not replace the last entry.
        EXPECT_STREQ(p.rec.quopaths[7], "/p7/");
        EXPECT_STREQ(p.rec.videopath, "/cd/V/"); // the sixth character is not examined
        EXPECT_STREQ(p.rec.partspath, "");
        // The value is compared by case: "off" does not switch MPEG off, "OFF" does.
        EXPECT_EQ(p.rec.mpegplay, 1);
        EXPECT_EQ(scriptdefdur, 90);
    }
    // Leading blanks and a sign are accepted, digits are read up to the first other character, and
    // no digits at all give 0. Values beyond the range of int stop at its limits. The lowest is
    // written as a subtraction because 2147483648 does not fit an int.
    struct DurationCase {
        const char* line;
        int expect;
    } durations[] = {
        {"DURATION=abc", 0},
        {"DURATION= -15x", -15},
        {"DURATION=+7", 7},
        {"DURATION=99999999999", 2147483647},
        {"DURATION=-99999999999", -2147483647 - 1},
        {"DURATIONS=5", 33},
    };
    for (const DurationCase& c : durations) {
        Prefs p;
        // 33 tells a line that was ignored from one that was read as 0: "DURATIONS=5" leaves 33,
        // "DURATION=abc" gives 0.
        scriptdefdur = 33;
        LoadLines({"PATHLIST:", "end", "DEFAULTPATHS:", "end", "MPEG=OFF", c.line}, p);
        EXPECT_EQ(p.rec.mpegplay, 0);
        EXPECT_EQ(scriptdefdur, c.expect) << c.line;
    }
    {
        // A second comment line shifts every section: none is recognised and
        // the DURATION line is taken as the MPEG line.
        Prefs p;
        p.Path(0, "/h0/", "/kept/");
        scriptdefdur = 5;
        // Starts at 0 so that the DURATION line, taken as the MPEG line, visibly turns it to 1: it
        // does not say OFF.
        p.rec.mpegplay = 0;
        LoadLines({";another", "PATHLIST:", "/cd/=/x/", "end", "DEFAULTPATHS:", "video=/v/", "end",
                   "MPEG=OFF", "DURATION=7"},
                  p);
        EXPECT_STREQ(p.rec.pcpaths[0], "/kept/");
        EXPECT_STREQ(p.rec.quopaths[1], "");
        EXPECT_EQ(p.rec.mpegplay, 1);
        EXPECT_EQ(scriptdefdur, 5);
    }
    {
        // A file that ends inside a section keeps what was read.
        Prefs p;
        // No MPEG line is reached, so the 0 set here must stay; reaching the end of the file does
        // not put in a default.
        p.rec.mpegplay = 0;
        LoadLines({"PATHLIST:", "/h0/=/a/", "end", "DEFAULTPATHS:", "video=/v/"}, p);
        EXPECT_STREQ(p.rec.pcpaths[0], "/a/");
        EXPECT_STREQ(p.rec.videopath, "/v/");
        EXPECT_EQ(p.rec.mpegplay, 0);
    }
    {
        // Values are cut to their 127 characters.
        Prefs p;
        // The whole file comes to 701 bytes, well below the limit of 2048, so what is tested is
        // the cutting of values and not the refusal of a large file.
        LoadLines({"PATHLIST:", "/h0/=" + std::string(300, 'a'), "end",
                   "DEFAULTPATHS:", "video=" + std::string(300, 'v'), "end"},
                  p);
        EXPECT_EQ(std::string(p.rec.pcpaths[0]), std::string(127, 'a'));
        EXPECT_EQ(std::string(p.rec.videopath), std::string(127, 'v'));
        EXPECT_STREQ(p.rec.audiopath, ""); // the neighbouring slice is untouched
    }
    EXPECT_EQ(boxes.count(), 0u);
}

TEST(ProjectFile, LoadFailuresShowWarningsAndChangeNothing) {
    Boxes boxes;
    TempDir dir;
    // The first line must match exactly, so a trailing space is refused, but blank lines before it
    // are skipped. "type.prj" carries a valid path list to show that nothing after a wrong type is
    // read into the record.
    struct Case {
        const char* name;
        std::string contents;
        const char* message;
    } cases[] = {
        {"big.prj", ExampleProject("\r\n") + std::string(2049, ';'),
         "Project file too big! (>2048 bytes)"},
        {"bad.prj", "KZPROJECTFILE \r\nTYPE=QUOAA\r\n", "Not a legal project file"},
        {"type.prj", "\n\nKZPROJECTFILE\nTYPE=QUOAB\nPATHLIST:\n/h0/=/x/\nend\n",
         "Incorrect type of project file"},
        {"empty.prj", "", "Not a legal project file"},
        {"short.prj", "KZPROJECTFILE\r\n", "Incorrect type of project file"},
    };
    for (const Case& c : cases) {
        WriteFileBytes(dir.file(c.name), c.contents);
        Prefs p;
        p.Path(0, "/h0/", "/kept/");
        scriptdefdur = 12;
        LoadProject(dir.file(c.name).c_str(), &p.rec);
        EXPECT_EQ(boxes.last(), std::string("Warning!: ") + c.message) << c.name;
        EXPECT_EQ(boxes.driver.boxes.back().flags, MB_OK);
        EXPECT_STREQ(p.rec.pcpaths[0], "/kept/");
        EXPECT_EQ(scriptdefdur, 12);
    }
    Prefs p;
    qvioprefpt = nullptr;
    LoadProject(dir.file("missing.prj").c_str(), &p.rec);
    EXPECT_EQ(boxes.last(), "Warning!: Can't open project!");
    // The global pointer is set to the record even when the file cannot be opened.
    EXPECT_EQ(qvioprefpt, &p.rec);

    WriteFileBytes(dir.file("ok.prj"), ExampleProject("\r\n"));
    // Set up after the file has been written, so that it is the load that meets the failing read.
    PlatInjectFault(PlatFault::Read, 1, false);
    LoadProject(dir.file("ok.prj").c_str(), &p.rec);
    EXPECT_EQ(boxes.last(), "Warning!: Project file corrupt!");
    EXPECT_STREQ(p.rec.quopaths[0], "");
}

TEST(ProjectFile, SaveFailuresKeepTheOldFile) {
    Boxes boxes;
    TempDir dir;
    std::string path = dir.file("keep.prj");
    WriteFileBytes(path, "old");
    Prefs p;

    PlatInjectFault(PlatFault::Write, 1, false);
    SaveProject(path.c_str(), &p.rec);
    EXPECT_EQ(boxes.last(), path + ": Can't write to project file!");
    // Without this a fault still pending could hide the reason the next save is meant to fail,
    // which is its absent directory.
    PlatClearFaults();

    SaveProject(dir.file("no/dir/x.prj").c_str(), &p.rec);
    EXPECT_EQ(boxes.last(), dir.file("no/dir/x.prj") + ": Can't save project!");

    // Full slices fit the writer's buffer but exceed what the reader takes.
    for (int i = 0; i < 8; ++i)
        p.Path(i, ("/" + std::string(126, 'q')).c_str(), std::string(127, 'p').c_str());
    for (char* d : {p.rec.videopath, p.rec.audiopath, p.rec.scrptpath, p.rec.menuspath,
                    p.rec.subrtpath, p.rec.animspath, p.rec.textspath, p.rec.fontspath,
                    p.rec.dmovspath, p.rec.partspath, p.rec.cursspath})
        SetText(d, std::string(127, 'd').c_str());
    std::string big = dir.file("big.prj");
    SaveProject(big.c_str(), &p.rec);
    // The path list alone goes past the limit: 8 lines of 127 + 1 + 127 + 2 bytes make 2056.
    EXPECT_GT(ReadFileBytes(big).size(), 2048u);
    LoadProject(big.c_str(), &p.rec);
    EXPECT_EQ(boxes.last(), "Warning!: Project file too big! (>2048 bytes)");

    // A record whose texts lie elsewhere may hold more than the buffer.
    std::string huge(4000, 'h');
    // The record holds plain pointers, so a field can be aimed at text outside its block. The
    // string must outlive the save below.
    p.rec.videopath = huge.data();
    // The same message was shown earlier in this test, so the count is what proves that this save
    // gave one of its own.
    size_t before = boxes.count();
    SaveProject(path.c_str(), &p.rec);
    EXPECT_EQ(boxes.count(), before + 1);
    EXPECT_EQ(boxes.last(), path + ": Can't write to project file!");
    // Covers both failed saves to this path, the one with the write fault and the one with the
    // oversized text: neither cut the file short or replaced it.
    EXPECT_EQ(ReadFileBytes(path), "old");
}

TEST(ProjectCli, PrintsTheRecordAndConvertsPaths) {
    TempDir dir;
    std::string prj = dir.file("t.prj");
    WriteFileBytes(prj, ExampleProject("\n"));
    std::string err = dir.file("err");
    CliResult run = RunQuorvaneCli("project '" + prj + "'", err);
    EXPECT_EQ(run.status, 0);
    std::string expect =
        "quopaths[0]=/h0/\npcpaths[0]=/title/h0/\nquopaths[1]=/cd/\npcpaths[1]=/media/disc/\n";
    // All eight entries are printed, the empty ones too, so the output always has the same number
    // of lines.
    for (int i = 2; i < 8; ++i)
        expect += "quopaths[" + std::to_string(i) + "]=\npcpaths[" + std::to_string(i) + "]=\n";
    expect += "video=/cd/VIDEO/\naudio=\nscrpt=/h0/SCRIPTS/"
              "\nmenus=\nsubrt=\nanims=\ntexts=\nfonts=\ndmovs=\n"
              "parts=\ncurss=\nmpegplay=1\nscriptdefdur=60\n";
    EXPECT_EQ(run.out, expect);

    // Two messages are expected on standard error: the warning LoadProject gives, then the
    // program's own line with the system's reason.
    run = RunQuorvaneCli("project '" + dir.file("none.prj") + "'", err);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "Warning!: Can't open project!\nquorvane-cli: " + dir.file("none.prj") +
                           ": No such file or directory\n");

    // Status 1 means the path could not be converted, 2 that the options are wrong, such as both
    // directions or none. A match with an empty entry counts as a failure here, although
    // ParsePathToOS9 itself returns 0 for one.
    struct Case {
        std::string args;
        int status;
        std::string out;
    } cases[] = {
        {"--to-pc /CD/Pics/A.DYV", 0, "/media/disc/Pics/A.DYV\n"},
        {"--to-os9 /TITLE/h0/scripts/Start.SCR", 0, "/h0/SCRIPTS/start.scr\n"},
        {"--to-os9 /elsewhere/X.DYV", 1, ""}, // only the empty entry 2 "matches"
        {"--to-pc /h0/" + std::string(300, 'a'), 1, ""},
        {"--to-pc --to-os9 /h0/a", 2, ""},
        {"/h0/a", 2, ""},
    };
    for (const Case& c : cases) {
        run = RunQuorvaneCli("path --project '" + prj + "' " + c.args, err);
        EXPECT_EQ(run.status, c.status) << c.args;
        EXPECT_EQ(run.out, c.out) << c.args;
    }
    // A conversion without --project is a usage error as well, since there would be no path list
    // to convert with.
    EXPECT_EQ(RunQuorvaneCli("path --to-pc /h0/a", err).status, 2);
    EXPECT_EQ(RunQuorvaneCli("project --help", err).status, 0);
}

} // namespace
