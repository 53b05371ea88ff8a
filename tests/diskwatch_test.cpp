// SPDX-License-Identifier: GPL-3.0-or-later
// Files changed on disk while they are open: the platform's watch of a file
// (written over, replaced by a rename, deleted, made again, the program's
// own save), the Script Creator's script and the Menu Creator's menu
// reloading as a step of their history or offering Reload / Keep mine over
// unsaved work, the menu's picture repainting, and the project read again.
#include "app/diskbar.h"
#include "app/shell.h"
#include "menus/menudoc.h"
#include "menus/menued.h"
#include "picture/display.h"
#include "project/prefs.h"
#include "resources/app_res.h"
#include "resources/editor_res.h"
#include "scriptcreator/editor.h"
#include "scriptcreator/scriptdoc.h"
#include "shellstate/appstate.h"
#include "support/faultsweep.h"
#include "support/picfile.h"
#include "support/shell_fixture.h"

#include <cstdio>
#include <string>
#include <sys/stat.h>
#include <utime.h>
#include <vector>

namespace {

// A file's time moved on, so that no clock's grain hides a change.
void Later(const std::string& path) {
    static long later = 10;
    struct utimbuf t {
        time(nullptr) + later, time(nullptr) + later
    };
    later += 10;
    utime(path.c_str(), &t);
}

void Overwrite(const std::string& path, const std::string& bytes) {
    WriteFileBytes(path, bytes);
    Later(path);
}

// As an editor saves: a new file renamed over the old one.
void Replace(const std::string& path, const std::string& bytes) {
    WriteFileBytes(path + ".new", bytes);
    Later(path + ".new");
    std::rename((path + ".new").c_str(), path.c_str());
}

struct Told {
    int watch;
    std::string path;
    PlatFileEvent event;
};
std::vector<Told> told;
void Record(int watch, const char* path, PlatFileEvent event, void*) {
    told.push_back({watch, path, event});
}

class DiskWatch : public ShellFixture {
  protected:
    void SetUp() override {
        ShellFixture::SetUp();
        told.clear();
    }
    bool BarShown() const { return PlatIsWindowVisible(PlatGetDlgItem(hwndmain, IDC_DISKBARTEXT)); }
    bool ReloadShown() const {
        return PlatIsWindowVisible(PlatGetDlgItem(hwndmain, IDB_DISKRELOAD));
    }
    // Whether the main window's paints since its drawing was last cleared
    // drew the script's title.
    static bool TitleDrawn() {
        HeadlessPump();
        for (const std::string& t : DrawnTexts(hwndmain))
            if (t == "Script:") return true;
        return false;
    }
    std::string BarText() const {
        char text[300];
        PlatGetWindowText(PlatGetDlgItem(hwndmain, IDC_DISKBARTEXT), text, sizeof text);
        return text;
    }
};

TEST_F(DiskWatch, APlatformWatchTellsEachKindOfChangeOnce) {
    const std::string path = dir.file("W.SCR");
    WriteFileBytes(path, "one");
    const int id = PlatWatchFile(path.c_str(), Record, nullptr);
    ASSERT_GT(id, 0);
    EXPECT_EQ(HeadlessWatchedFiles(), std::vector<std::string>{path});
    EXPECT_EQ(PlatLookAtWatchedFiles(), 0) << "nothing changed yet";

    const struct {
        const char* what;
        void (*change)(const std::string&);
        int told; // 0: nothing, 1: changed, 2: deleted
    } cases[] = {
        {"written over in place", [](const std::string& p) { Overwrite(p, "two"); }, 1},
        {"its time alone moved", [](const std::string& p) { Later(p); }, 1},
        {"replaced by a rename", [](const std::string& p) { Replace(p, "three"); }, 1},
        {"deleted", [](const std::string& p) { std::remove(p.c_str()); }, 2},
        {"still gone", [](const std::string&) {}, 0},
        {"made again", [](const std::string& p) { Overwrite(p, "four"); }, 1},
        {"nothing", [](const std::string&) {}, 0},
    };
    for (const auto& c : cases) {
        told.clear();
        c.change(path);
        PlatLookAtWatchedFiles();
        ASSERT_EQ(told.size(), c.told ? 1u : 0u) << c.what;
        if (!c.told) continue;
        EXPECT_EQ(told[0].watch, id) << c.what;
        EXPECT_EQ(told[0].path, path) << c.what;
        EXPECT_EQ(told[0].event, c.told == 2 ? PlatFileEvent::Deleted : PlatFileEvent::Changed)
            << c.what;
    }

    // The program's own write, made known, is no change; a second watch of
    // the same file hears alike; an unwatched one hears nothing.
    Overwrite(path, "mine");
    PlatWatchFileSeen(id);
    told.clear();
    EXPECT_EQ(PlatLookAtWatchedFiles(), 0);
    const int second = PlatWatchFile(path.c_str(), Record, nullptr);
    Overwrite(path, "theirs");
    EXPECT_EQ(PlatLookAtWatchedFiles(), 2);
    PlatUnwatchFile(id);
    PlatUnwatchFile(second);
    EXPECT_TRUE(HeadlessWatchedFiles().empty());
    Overwrite(path, "unheard");
    EXPECT_EQ(PlatLookAtWatchedFiles(), 0);
    EXPECT_EQ(PlatWatchFile(nullptr, Record, nullptr), 0);
    EXPECT_EQ(PlatWatchFile(path.c_str(), nullptr, nullptr), 0);
}

// A name spelt otherwise than on disk is watched as the file it opens.
TEST_F(DiskWatch, AWatchFollowsTheCaseRule) {
    WriteFileBytes(dir.file("UPPER.SCR"), "x");
    PlatWatchFile(dir.file("upper.scr").c_str(), Record, nullptr);
    Overwrite(dir.file("UPPER.SCR"), "y");
    PlatLookAtWatchedFiles();
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].path, dir.file("UPPER.SCR"));
}

class ScriptOnDisk : public DiskWatch {
  protected:
    void SetUp() override {
        DiskWatch::SetUp();
        script = ScriptFile("A.SCR", Lines("A", 12));
        driver.files.push_back(script);
        Command(IDM_OPEN);
        ASSERT_EQ(scriptlinemax, 12) << ::testing::PrintToString(TakeBoxes());
        // Line 9 current, the grid scrolled to line 5.
        ChangeScriptLine(5);
        ScriptSelectLine(9);
        ASSERT_EQ(scriptlinecur, 9);
        ASSERT_EQ(scriptlinenum, 5);
        ASSERT_EQ(scriptaltered, 0);
    }
    static std::vector<std::string> Lines(const char* pic, int n) {
        std::vector<std::string> out;
        for (int i = 0; i < n; ++i)
            out.push_back((i < 10 ? "00:0" : "00:") + std::to_string(i) + "\tCut\t/h0/" + pic +
                          std::to_string(i) + ".CL8");
        return out;
    }
    // The script file written anew from outside, with pictures named pic.
    void Change(const char* pic, int n = 12) {
        const std::string tmp = ScriptFile("NEW.TMP", Lines(pic, n));
        std::rename(tmp.c_str(), script.c_str());
        Later(script);
    }
    std::string File(int line) const { return scriptlinept[line]->filename; }
    std::string script;
};

TEST_F(ScriptOnDisk, UnalteredReloadsAtOnceKeepingTheViewAndUndoBringsItBack) {
    Change("B");
    PlatLookAtWatchedFiles();
    EXPECT_EQ(File(0), "B0.CL8");
    EXPECT_EQ(BoxText(3, 0), "B5.CL8") << "the grid shows the new content";
    EXPECT_EQ(scriptlinecur, 9);
    EXPECT_EQ(scriptlinenum, 5);
    EXPECT_EQ(scriptaltered, 0) << "what the file holds";
    EXPECT_FALSE(BarShown());
    EXPECT_STREQ(ScriptDocRecord().UndoLabel(), "Reload");

    Command(IDM_UNDO);
    EXPECT_EQ(File(0), "A0.CL8");
    EXPECT_EQ(scriptlinenum, 5);
    EXPECT_NE(scriptaltered, 0) << "no longer the file's content";

    // A shorter file keeps the view inside it.
    Command(IDM_REDO);
    Change("C", 3);
    PlatLookAtWatchedFiles();
    EXPECT_EQ(scriptlinemax, 3);
    EXPECT_LE(scriptlinecur, 3);
    EXPECT_EQ(scriptlinenum, 0);
    EXPECT_TRUE(TakeBoxes().empty());
}

TEST_F(ScriptOnDisk, UnsavedWorkShowsTheBarAndReloadOrKeepMineDoWhatTheySay) {
    Command(IDM_CUT); // line 9 goes
    ASSERT_EQ(scriptlinemax, 11);
    Change("B");
    PlatLookAtWatchedFiles();
    EXPECT_EQ(scriptlinemax, 11) << "the edits stay";
    ASSERT_TRUE(BarShown());
    EXPECT_TRUE(ReloadShown());
    EXPECT_EQ(BarText(), "/h0/a.scr changed on disk");

    // Reload: the disk's version, and Undo brings back the edited one.
    Command(IDB_DISKRELOAD);
    EXPECT_FALSE(BarShown());
    EXPECT_EQ(scriptlinemax, 12);
    EXPECT_EQ(File(0), "B0.CL8");
    EXPECT_EQ(scriptaltered, 0);
    Command(IDM_UNDO);
    EXPECT_EQ(scriptlinemax, 11);
    EXPECT_EQ(File(0), "A0.CL8");

    // Keep mine: the edits stay, marked unsaved, and Save writes them with
    // no bar coming back for that change.
    Change("C");
    HeadlessClearDrawOps(hwndmain);
    PlatLookAtWatchedFiles();
    ASSERT_TRUE(BarShown());
    EXPECT_FALSE(TitleDrawn()) << "the bar takes the title strip";
    HeadlessClearDrawOps(hwndmain);
    Command(IDB_DISKKEEP);
    EXPECT_FALSE(BarShown());
    EXPECT_TRUE(TitleDrawn()) << "and gives it back";
    EXPECT_EQ(File(0), "A0.CL8");
    EXPECT_NE(scriptaltered, 0);
    EXPECT_EQ(PlatLookAtWatchedFiles(), 0);
    Command(IDM_SAVE);
    EXPECT_EQ(scriptaltered, 0);
    EXPECT_NE(ReadFileBytes(script).find("A0.CL8"), std::string::npos);
    EXPECT_EQ(ReadFileBytes(script).find("C0.CL8"), std::string::npos);
}

TEST_F(ScriptOnDisk, OurOwnSaveIsNoChangeAndTypingNotYetStoredIsUnsavedWork) {
    Command(IDM_CUT);
    Command(IDM_SAVE);
    EXPECT_EQ(PlatLookAtWatchedFiles(), 0);
    EXPECT_FALSE(ScriptDocRecord().CanRedo());
    EXPECT_STREQ(ScriptDocRecord().UndoLabel(), "Cut");

    // Save As follows the new name; the old file is no longer the script's.
    driver.files.push_back(dir.file("B.SCR"));
    Command(IDM_SAVEAS);
    Change("Z");
    EXPECT_EQ(PlatLookAtWatchedFiles(), 0);
    script = dir.file("B.SCR");
    Change("B");
    PlatLookAtWatchedFiles();
    EXPECT_EQ(File(0), "B0.CL8");

    // A time box typed into and not left: stored as its edit, and the bar
    // offers the disk's version instead of typing over it.
    HeadlessFocus(Box(0, 1));
    HeadlessType(hwndmain, SEFIRSTID + 1, "00:44");
    Change("C");
    PlatLookAtWatchedFiles();
    EXPECT_TRUE(BarShown());
    EXPECT_EQ(File(0), "B0.CL8");
    EXPECT_STREQ(ScriptDocRecord().UndoLabel(), "Change Start");
}

// A reload that cannot read the file (each open, read and allocation
// failing in turn) leaves the script as it was and offers the file instead.
TEST_F(ScriptOnDisk, AReloadThatFailsKeepsTheScriptAndOffersTheFile) {
    const int faults = FaultSweep(
        PlatFault::Any, false,
        [&] {
            driver.boxes.clear();
            Change("B");
            PlatLookAtWatchedFiles();
        },
        [&](int n) {
            EXPECT_EQ(File(0), "A0.CL8") << n;
            EXPECT_EQ(scriptlinemax, 12) << n;
            EXPECT_TRUE(BarShown()) << n;
            EXPECT_EQ(scriptaltered, 0) << n;
            EXPECT_EQ(TakeBoxes(), std::vector<std::string>{}) << n << ": nobody asked for it";
        });
    EXPECT_GT(faults, 0);
    EXPECT_EQ(File(0), "B0.CL8");
    EXPECT_FALSE(BarShown());
}

TEST_F(ScriptOnDisk, ADeletedFileKeepsTheScriptAndSaysSo) {
    std::remove(script.c_str());
    PlatLookAtWatchedFiles();
    ASSERT_TRUE(BarShown());
    EXPECT_FALSE(ReloadShown()) << "nothing to reload";
    EXPECT_EQ(BarText(), "/h0/a.scr deleted on disk");
    EXPECT_EQ(scriptlinemax, 12);
    EXPECT_NE(scriptaltered, 0) << "what is on screen is the only copy";
    Command(IDB_DISKKEEP);
    EXPECT_FALSE(BarShown());
    Command(IDM_SAVE);
    EXPECT_NE(ReadFileBytes(script).find("A0.CL8"), std::string::npos);

    // The bar belongs to the Script Creator: not shown in other modes.
    Command(IDM_CUT);
    Change("B");
    PlatLookAtWatchedFiles();
    EXPECT_TRUE(BarShown());
    Command(IDM_PLAYBACK);
    EXPECT_FALSE(BarShown());
    Command(IDM_SCRIPTCREATOR);
    EXPECT_TRUE(BarShown());
}

const std::string MENU = "VIDEO /h0/back.cl8\r"
                         "REGION /h0/a.scr NO_RETURN D_RECT 100 80 300 200 36\r"
                         "REGION /h0/b.scr RETURN D_RECT 400 300 600 400 36\r"
                         "TIMEOUT / NO_RETURN\r";

uint32_t Pixel(const unsigned char* plane, int x, int y) {
    const unsigned char* p = plane + y * PLANEROWBYTES + x * 3;
    return (uint32_t(p[2]) << 16) | (uint32_t(p[1]) << 8) | p[0];
}

TEST_F(DiskWatch, TheMenuReloadsItsHotspotsAndRepaintsItsPicture) {
    WritePicFile(dir.file("back.cl8"), PicSolid(384, 280, 200, 0, 0));
    WriteFileBytes(dir.file("m.mnu"), MENU);
    Command(IDM_MENUCREATOR);
    driver.files.push_back(dir.file("m.mnu"));
    Command(IDM_OPEN);
    ASSERT_EQ(numhotspots, 2);
    ASSERT_EQ(Pixel(ActualPlane, 9, 9), 0xC80000u);
    activehotspot = 1;

    WritePicFile(dir.file("back.cl8"), PicSolid(384, 280, 0, 200, 0));
    Later(dir.file("back.cl8"));
    PlatLookAtWatchedFiles();
    EXPECT_EQ(Pixel(ActualPlane, 9, 9), 0x00C800u);
    EXPECT_EQ(menualtered, 0) << "the menu is no different";

    Replace(dir.file("m.mnu"),
            MENU.substr(0, MENU.find("REGION /h0/b.scr")) + "TIMEOUT / NO_RETURN\r");
    PlatLookAtWatchedFiles();
    EXPECT_EQ(numhotspots, 1);
    EXPECT_EQ(activehotspot, -1) << "the selected one is gone";
    EXPECT_EQ(menualtered, 0);
    EXPECT_FALSE(BarShown());
    Command(IDM_UNDO);
    EXPECT_EQ(numhotspots, 2);

    // With unsaved work, the menu's bar, in the Menu Creator only.
    Replace(dir.file("m.mnu"), MENU);
    PlatLookAtWatchedFiles();
    ASSERT_TRUE(BarShown());
    EXPECT_EQ(BarText(), "/h0/m.mnu changed on disk");
    Command(IDM_SCRIPTCREATOR);
    EXPECT_FALSE(BarShown());
    Command(IDM_MENUCREATOR);
    Command(IDB_DISKRELOAD);
    EXPECT_FALSE(BarShown());
    EXPECT_EQ(numhotspots, 2);
    EXPECT_EQ(menualtered, 0);
    EXPECT_TRUE(TakeBoxes().empty());
}

TEST_F(DiskWatch, TheProjectIsReadAgainWhenItChanges) {
    const std::string prj = dir.file("T.PRJ");
    const auto project = [](int duration) {
        return "KZPROJECTFILE\r\nTYPE=QUOAA\r\nVERSION "
               "0.0\r\n;\r\n-\r\n-\r\nMPEG=OFF\r\nDURATION=" +
               std::to_string(duration) + "\r\nEND\r\n";
    };
    WriteFileBytes(prj, project(77));
    LoadProject(prj.c_str(), &theprefs);
    ASSERT_EQ(scriptdefdur, 77);
    Replace(prj, project(88));
    PlatLookAtWatchedFiles();
    EXPECT_EQ(scriptdefdur, 88);

    // Our own save of it is no change; a deleted one keeps what was read.
    scriptdefdur = 99;
    SaveProject(prj.c_str(), &theprefs);
    EXPECT_EQ(PlatLookAtWatchedFiles(), 0);
    std::remove(prj.c_str());
    PlatLookAtWatchedFiles();
    EXPECT_EQ(scriptdefdur, 99);
    EXPECT_TRUE(TakeBoxes().empty());
}

} // namespace
