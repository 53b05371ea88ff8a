// SPDX-License-Identifier: GPL-3.0-or-later
// The Preferences dialog driven headless: what opening shows, what OK
// stores, the three project buttons with their file dialogs, and the close
// box.
#include "platform/fault.h"
#include "platform/headless/headless.h"
#include "platform/platform.h"
#include "platform/textutil.h"
#include "project/prefdialog.h"
#include "project/prefs.h"
#include "resources/pref_res.h"
#include "support/testutil.h"
#include "support/titlemap.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

// Checks the path between the dialog's boxes and the shared state behind them: the record
// theprefs, the default duration scriptdefdur and the project files on disk. Each test gives Run
// an action that works on the open dialog; what the boxes show is checked inside the action, what
// was stored after Run returns. The fixture resets the globals for each test, but several Run
// calls within one test build on each other, since the record and the driver's lists carry over.
struct BoxField {
    int id;
    char* PREFSTR::*field;
};
// The order counts: SetUp numbers the directories by position, so the third entry, audiopath,
// holds "/cd/KIND2/". With a different text in each field, a box tied to the wrong field shows up
// as a mismatch.
const BoxField DIRBOXES[] = {
    {IDC_PREFVIDEO, &PREFSTR::videopath}, {IDC_PREFANIMS, &PREFSTR::animspath},
    {IDC_PREFAUDIO, &PREFSTR::audiopath}, {IDC_PREFTEXTS, &PREFSTR::textspath},
    {IDC_PREFSCRPT, &PREFSTR::scrptpath}, {IDC_PREFFONTS, &PREFSTR::fontspath},
    {IDC_PREFMENUS, &PREFSTR::menuspath}, {IDC_PREFDMOVS, &PREFSTR::dmovspath},
    {IDC_PREFSUBRT, &PREFSTR::subrtpath}, {IDC_PREFPARTS, &PREFSTR::partspath},
    {IDC_PREFCURSS, &PREFSTR::cursspath},
};

// The buffer starts as an empty string, so a call that writes nothing yields "" and not stray
// bytes.
std::string Text(WindowHandle dlg, int id) {
    char buf[256];
    buf[0] = '\0';
    PlatGetDlgItemText(dlg, id, buf, sizeof buf);
    return buf;
}

class PrefDialog : public ::testing::Test {
  protected:
    TempDir dir;
    // Holds the queued replies (actions, file names, message box answers) and records the dialogs
    // and boxes that came up. The records grow over all Run calls of a test.
    ScriptedDriver driver;

    void SetUp() override {
        // The record's text fields are pointers that Set writes through, so this has to come
        // before the paths are filled in.
        ASSERT_EQ(InitPrefs(), 0);
        // Entry 3 is left empty; entry 4 is beyond the dialog's boxes.
        MapTitle({{"/h0/", "/title/h0/"},
                  {"/cd/", "/title/cd/"},
                  {"/dd/", "/title/dd/"},
                  {"", ""},
                  {"/ee/", "/title/ee/"}},
                 OtherEntries::Empty);
        int i = 0;
        for (const BoxField& b : DIRBOXES)
            Set(theprefs.*b.field, ("/cd/KIND" + std::to_string(i++) + "/").c_str());
        theprefs.mpegplay = 1;
        // In frames, 30 to the second: the duration box shows this as 02:00.
        scriptdefdur = 60;
        qvioprefpt = nullptr;
        // The project buttons work in PROJECTS below this path, so the tests read and write only
        // in the temporary directory.
        CopyField(defpname, sizeof defpname, dir.path().c_str());
        std::filesystem::create_directories(dir.file("PROJECTS"));
        HeadlessSetDriver(&driver);
    }
    void TearDown() override {
        // The platform layer was given the address of a fixture member, so it is detached before
        // the fixture is destroyed.
        HeadlessSetDriver(nullptr);
        PlatClearFaults();
        FreePrefs();
    }
    // The slot must have room for PREFTEXTSIZE bytes, whatever the length of the text.
    static void Set(char* slot, const char* text) { CopyField(slot, PREFTEXTSIZE, text); }
    // Opens the dialog with one action; the driver presses the close box if
    // the action leaves it open.
    void Run(std::function<void(WindowHandle)> action) {
        driver.dialogactions.push_back(std::move(action));
        // Returns only once the dialog has ended, which is why actions may capture a test's locals
        // by reference and why the stored values can be checked straight afterwards.
        SetPreferences(nullptr, nullptr, &theprefs);
    }
    // A project file of a record built here, for Load.
    std::string ProjectFile(const char* pc0, const char* video, int mpeg, int duration) {
        // Backs the text fields of rec, so it must live until FormatProject has run. The zero fill
        // makes each field not set below an empty string.
        std::vector<char> block(PREFBLOCKSIZE, 0);
        PREFSTR rec{};
        PointPrefs(&rec, block.data());
        Set(rec.quopaths[0], "/h0/");
        Set(rec.pcpaths[0], pc0);
        Set(rec.quopaths[1], "/cd/");
        Set(rec.pcpaths[1], "/loaded/cd/");
        Set(rec.videopath, video);
        rec.mpegplay = mpeg;
        char text[PROJECTTEXTSIZE];
        long n = FormatProject(&rec, duration, text, sizeof text);
        EXPECT_GT(n, 0);
        // EXPECT_GT does not stop the function, so a failed length is taken as 0 here; a negative
        // one would turn into a huge size.
        return std::string(text, static_cast<size_t>(n > 0 ? n : 0));
    }
};

TEST_F(PrefDialog, OpeningShowsTheRecord) {
    // Both values are tried so that the check box is seen to follow the record, and to be disabled
    // either way.
    for (int mpeg : {1, 0}) {
        theprefs.mpegplay = mpeg;
        Run([&](WindowHandle dlg) {
            EXPECT_EQ(Text(dlg, IDC_PREFPC0), "/title/h0/");
            EXPECT_EQ(Text(dlg, IDC_PREFPC1), "/title/cd/");
            EXPECT_EQ(Text(dlg, IDC_PREFQUO2), "/dd/");
            EXPECT_EQ(Text(dlg, IDC_PREFPC2), "/title/dd/");
            EXPECT_EQ(Text(dlg, IDC_PREFQUO3), "");
            EXPECT_EQ(Text(dlg, IDC_PREFPC3), "");
            for (const BoxField& b : DIRBOXES)
                EXPECT_EQ(Text(dlg, b.id), theprefs.*b.field) << b.id;
            EXPECT_EQ(Text(dlg, IDC_PREFDURATION), "02:00");
            EXPECT_EQ(PlatIsDlgButtonChecked(dlg, IDC_PREFMPEG), mpeg);
            EXPECT_FALSE(PlatIsWindowEnabled(PlatGetDlgItem(dlg, IDC_PREFMPEG)));
        });
    }
    // SetUp cleared this pointer; opening the dialog sets it to the record passed in.
    EXPECT_EQ(qvioprefpt, &theprefs);
    EXPECT_EQ(driver.dialogs, (std::vector<std::string>{"DLG_PREF", "DLG_PREF"}));
}

TEST_F(PrefDialog, OkStoresWhatWasTyped) {
    // A path without its closing slash gets one and a path that has it gets no second, while "x"
    // and an empty box are stored unchanged.
    struct Case {
        const char* typed;
        const char* stored;
    } cases[] = {
        {"/title2/h0", "/title2/h0/"},
        {"/title2/h0/", "/title2/h0/"},
        {"x", "x"},
        {"", ""},
    };
    for (const Case& c : cases) {
        Run([&](WindowHandle dlg) {
            for (int id : {IDC_PREFPC0, IDC_PREFPC1, IDC_PREFPC2, IDC_PREFPC3})
                HeadlessType(dlg, id, c.typed);
            HeadlessClick(dlg, IDOK);
            EXPECT_FALSE(HeadlessDialogOpen(dlg));
        });
        for (int i = 0; i < 4; ++i)
            EXPECT_STREQ(theprefs.pcpaths[i], c.stored) << c.typed << " " << i;
    }

    // Longer than a field can hold: of the 200 characters the first 127 are stored.
    std::string longtext(200, 'v');
    Run([&](WindowHandle dlg) {
        HeadlessType(dlg, IDC_PREFQUO2, "/H1/");
        HeadlessType(dlg, IDC_PREFQUO3, "/zz");
        HeadlessType(dlg, IDC_PREFVIDEO, "/cd/NEWVIDEO");
        HeadlessType(dlg, IDC_PREFCURSS, longtext.c_str());
        // A single digit for the seconds is accepted: 2 * 30 + 0 gives the 60 frames expected
        // below.
        HeadlessType(dlg, IDC_PREFDURATION, "2:00");
        // The check box is disabled; its own command still toggles it.
        PlatSendMessage(dlg, WM_COMMAND, MakeWParam(IDC_PREFMPEG, BN_CLICKED), 0);
        HeadlessClick(dlg, IDOK);
    });
    EXPECT_STREQ(theprefs.quopaths[2], "/H1/"); // prefixes are kept as typed
    EXPECT_STREQ(theprefs.quopaths[3], "/zz");
    EXPECT_STREQ(theprefs.videopath, "/cd/NEWVIDEO");
    EXPECT_EQ(std::string(theprefs.cursspath), longtext.substr(0, 127));
    EXPECT_EQ(scriptdefdur, 60);
    // SetUp set this to 1, so the 0 comes from the one toggle.
    EXPECT_EQ(theprefs.mpegplay, 0);
    EXPECT_STREQ(theprefs.quopaths[4], "/ee/") << "entries 4 to 7 are not the dialog's";
    EXPECT_STREQ(theprefs.pcpaths[4], "/title/ee/");

    Run([](WindowHandle dlg) {
        // Text that is no duration is stored as -1, without a message, and the next opening shows
        // it as 00:00.
        HeadlessType(dlg, IDC_PREFDURATION, "soon");
        HeadlessClick(dlg, IDOK);
    });
    EXPECT_EQ(scriptdefdur, -1);
    Run([](WindowHandle dlg) { EXPECT_EQ(Text(dlg, IDC_PREFDURATION), "00:00"); });
    EXPECT_TRUE(driver.boxes.empty());
}

// The close box drops typing, but not what Save as already stored, even
// with its file dialog cancelled.
// Escape reaches the procedure as Cancel and ends the dialog as the close box
// does.
TEST_F(PrefDialog, CloseBoxDropsOnlyWhatWasTypedSince) {
    const std::function<void(WindowHandle)> closers[] = {
        [](WindowHandle dlg) { HeadlessCloseBox(dlg); },
        [](WindowHandle dlg) {
            PlatSendMessage(dlg, WM_COMMAND, MakeWParam(IDCANCEL, BN_CLICKED), 0);
        },
    };
    for (const auto& close : closers) {
        Run([&](WindowHandle dlg) {
            HeadlessType(dlg, IDC_PREFPC0, "/dropped");
            HeadlessType(dlg, IDC_PREFDURATION, "09:00");
            close(dlg);
            EXPECT_FALSE(HeadlessDialogOpen(dlg));
        });
        EXPECT_STREQ(theprefs.pcpaths[0], "/title/h0/");
        // Still the value from SetUp; 09:00 would have given 270.
        EXPECT_EQ(scriptdefdur, 60);
    }

    // An empty entry stands for the user cancelling the file dialog.
    driver.files.push_back(std::nullopt);
    Run([](WindowHandle dlg) {
        HeadlessType(dlg, IDC_PREFPC0, "/kept");
        // The button stores the boxes in the record before the file name is known, so "/kept"
        // survives both the cancelled file dialog and the close box, with its slash added.
        HeadlessClick(dlg, IDC_PREFSAVEAS);
        EXPECT_TRUE(HeadlessDialogOpen(dlg));
        HeadlessType(dlg, IDC_PREFPC0, "/dropped");
        HeadlessCloseBox(dlg);
    });
    EXPECT_STREQ(theprefs.pcpaths[0], "/kept/");
    EXPECT_EQ(driver.filedialogs.size(), 1u);
    // Cancelling stores the record but writes no project file.
    EXPECT_TRUE(std::filesystem::is_empty(dir.file("PROJECTS")));
}

TEST_F(PrefDialog, SaveDefaultAsksFirst) {
    const std::string prj = dir.file("PROJECTS/DEFAULT.PRJ");
    // One answer for each click on the button: the first is refused, the second confirmed.
    driver.answers = {IDCANCEL, IDOK};
    Run([](WindowHandle dlg) {
        HeadlessType(dlg, IDC_PREFPC0, "/first");
        HeadlessClick(dlg, IDC_PREFSAVEDEF);
        HeadlessType(dlg, IDC_PREFPC0, "/second");
        HeadlessClick(dlg, IDC_PREFSAVEDEF);
        HeadlessCloseBox(dlg);
    });
    ASSERT_EQ(driver.boxes.size(), 2u);
    for (const HeadlessMessageBox& box : driver.boxes) {
        EXPECT_EQ(box.text, "Are you sure you want to save these as your default settings?");
        EXPECT_EQ(box.title, "Warning");
        EXPECT_EQ(box.flags, MB_OKCANCEL | MB_ICONQUESTION);
        EXPECT_NE(box.owner, nullptr);
    }
    // The dialog was left by the close box, so this value was stored by the confirmed save and not
    // by OK.
    EXPECT_STREQ(theprefs.pcpaths[0], "/second/");
    std::string saved = ReadFileBytes(prj);
    char expected[PROJECTTEXTSIZE];
    // The file has to match the record byte for byte as FormatProject writes it, so the expected
    // text is built from the record after the save.
    long n = FormatProject(&theprefs, scriptdefdur, expected, sizeof expected);
    ASSERT_GT(n, 0);
    EXPECT_EQ(saved, std::string(expected, static_cast<size_t>(n)));
    EXPECT_NE(saved.find("/h0/=/second/\r\n"), std::string::npos);
}

TEST_F(PrefDialog, SaveAsNamesTheProject) {
    // ".PRJ" is added unless the name already ends in it in either case. In "a.b.c" the last part
    // is not that extension, so the whole name is kept and extended.
    struct Case {
        const char* chosen;
        const char* saved;
    } cases[] = {
        {"mytitle", "mytitle.PRJ"}, {"mytitle.prj", "mytitle.prj"}, {"a.b.c", "a.b.c.PRJ"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chosen);
        // Starting from an empty directory lets the listing below prove that exactly one file was
        // written, under the expected name.
        std::filesystem::remove_all(dir.file("PROJECTS"));
        std::filesystem::create_directories(dir.file("PROJECTS"));
        // The driver keeps its requests from one case to the next; without this the count of one
        // would fail from the second case on.
        driver.filedialogs.clear();
        driver.files.push_back(dir.file("PROJECTS/") + c.chosen);
        Run([](WindowHandle dlg) {
            HeadlessType(dlg, IDC_PREFDURATION, "03:00");
            HeadlessClick(dlg, IDC_PREFSAVEAS);
        });
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(dir.file("PROJECTS")))
            names.push_back(e.path().filename().string());
        EXPECT_EQ(names, std::vector<std::string>{c.saved});
        // 03:00 is written to the file as frames: 3 * 30 = 90.
        EXPECT_NE(ReadFileBytes(dir.file("PROJECTS/") + c.saved).find("DURATION=90\r\n"),
                  std::string::npos);
        ASSERT_EQ(driver.filedialogs.size(), 1u);
        const PlatFileDialogRequest& req = driver.filedialogs[0];
        EXPECT_TRUE(req.save);
        EXPECT_EQ(req.initialdir, dir.file("PROJECTS"));
        EXPECT_EQ(req.proposed, "");
        EXPECT_EQ(req.filters,
                  (std::vector<std::pair<std::string, std::string>>{{"Projects ", "*.prj"}}));
    }
}

TEST_F(PrefDialog, LoadRefillsTheBoxesFromTheRecord) {
    // The values differ from those of SetUp, so each box shows whether it was refilled; 45 frames
    // are 1 second and 15 frames, shown as 01:15.
    WriteFileBytes(dir.file("PROJECTS/other.prj"),
                   ProjectFile("/loaded/h0/", "/cd/LVIDEO/", 0, 45));
    WriteFileBytes(dir.file("PROJECTS/junk.prj"), "not a project\r\n");
    // The first name gets ".PRJ" and is found whatever the case on disk.
    driver.files = {dir.file("PROJECTS/other"), dir.file("PROJECTS/junk.prj")};
    Run([&](WindowHandle dlg) {
        HeadlessType(dlg, IDC_PREFPC1, "/typed/");
        HeadlessClick(dlg, IDC_PREFLOAD);
        EXPECT_FALSE(driver.filedialogs.back().save);
        EXPECT_EQ(Text(dlg, IDC_PREFPC0), "/loaded/h0/");
        EXPECT_EQ(Text(dlg, IDC_PREFPC1), "/loaded/cd/");
        // This box held "/dd/" before. The project has no third entry, so loading empties it: the
        // loaded entries replace the old ones and are not merged with them.
        EXPECT_EQ(Text(dlg, IDC_PREFQUO2), "");
        EXPECT_EQ(Text(dlg, IDC_PREFVIDEO), "/cd/LVIDEO/");
        EXPECT_EQ(Text(dlg, IDC_PREFDURATION), "01:15");
        EXPECT_EQ(PlatIsDlgButtonChecked(dlg, IDC_PREFMPEG), 0);
        EXPECT_TRUE(driver.boxes.empty());

        // Typed so that the refill can be seen: a rejected file leaves the record alone, but the
        // boxes are still filled from it and the typing is lost.
        HeadlessType(dlg, IDC_PREFPC0, "/typed/");
        HeadlessClick(dlg, IDC_PREFLOAD);
        ASSERT_EQ(driver.boxes.size(), 1u);
        EXPECT_EQ(driver.boxes[0].text, "Not a legal project file");
        EXPECT_EQ(Text(dlg, IDC_PREFPC0), "/loaded/h0/") << "refilled from the unchanged record";
        HeadlessCloseBox(dlg);
    });
    // Load had already put these values in the record, so neither the rejected second file nor the
    // close box undoes them.
    EXPECT_STREQ(theprefs.pcpaths[0], "/loaded/h0/");
    EXPECT_STREQ(theprefs.videopath, "/cd/LVIDEO/");
    EXPECT_EQ(theprefs.mpegplay, 0);
    EXPECT_EQ(scriptdefdur, 45);
    EXPECT_EQ(qvioprefpt, &theprefs);
}

} // namespace
