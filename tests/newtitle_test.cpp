// SPDX-License-Identifier: GPL-3.0-or-later
// New Title and the project a title's files are seen through: the tree, the
// project, the card and the start script it makes, what it refuses, File,
// New Title in the shell, and the question asked when a file of another
// title opens.
#include "app/newtitle.h"
#include "app/shell.h"
#include "picture/display.h"
#include "platform/plane.h"
#include "project/prefs.h"
#include "project/titleproject.h"
#include "resources/app_res.h"
#include "shellstate/appstate.h"
#include "support/shell_fixture.h"

#include <filesystem>
#include <string>
#include <vector>

namespace {

using Shell = ShellFixture;
using Strings = std::vector<std::string>;

// White pixels of a plane (blue, green, red): the card's lettering.
long InkPixels(const std::vector<unsigned char>& plane) {
    long n = 0;
    for (size_t i = 0; i + 2 < plane.size(); i += 3)
        if (plane[i] == 0xFF && plane[i + 1] == 0xFF && plane[i + 2] == 0xFF) ++n;
    return n;
}

std::vector<unsigned char> Decode(const std::string& path) {
    std::vector<unsigned char> plane(PLANESIZE);
    EXPECT_EQ(DisplayLoad(path.c_str(), plane.data(), 0, 0), 0) << path;
    return plane;
}

std::string ItemText(int id) {
    char text[512] = "";
    PlatGetMenuItemText(hwndmain, id, text, sizeof text);
    return text;
}

} // namespace

TEST_F(Shell, NewTitleMakesATitleThatOpensThroughItsOwnProject) {
    TempDir place;
    const std::string root = place.file("Space Tour");
    NEWTITLE made;
    ASSERT_EQ(NewTitleMake(root.c_str(), nullptr, &made), 0);
    EXPECT_TRUE(TakeBoxes().empty());
    EXPECT_EQ(std::string(made.project), root + "/Space Tour.PRJ");
    EXPECT_EQ(std::string(made.script), root + "/h0/SCRIPTS/START.SCR");
    for (const char* d : {"h0/SCRIPTS", "h0/MENUS", "cd/PICS", "cd/AUDIO"})
        EXPECT_TRUE(std::filesystem::is_directory(root + "/" + d)) << d;

    // The project maps the two trees and takes the default project's
    // directories; it is the one found for every file of the title.
    LoadProject(made.project, &theprefs);
    EXPECT_TRUE(TakeBoxes().empty());
    EXPECT_EQ(std::string(theprefs.pcpaths[0]), root + "/h0/");
    EXPECT_EQ(std::string(theprefs.pcpaths[1]), root + "/cd/");
    EXPECT_EQ(std::string(theprefs.quopaths[2]), "");
    EXPECT_EQ(std::string(theprefs.scrptpath), "/h0/SCRIPTS/");
    EXPECT_EQ(std::string(theprefs.videopath), "/cd/PICS/");
    EXPECT_EQ(scriptdefdur, 60);
    char found[PATHBUFSIZE];
    ASSERT_EQ(FindTitleProject(made.script, found, sizeof found), 0);
    EXPECT_EQ(std::string(found), made.project);

    // The script cuts to the card, waits and ends; its comment names it.
    std::vector<SCRIPTLINE> recs(SCRIPTRECORDS);
    ASSERT_EQ(LoadScript(made.script, reinterpret_cast<char*>(recs.data()), SCRIPTBUFSIZE), 0);
    EXPECT_EQ(CountScriptLines(reinterpret_cast<const char*>(recs.data())), 3);
    EXPECT_EQ(std::string(recs[0].command), "Cut");
    EXPECT_EQ(std::string(recs[0].filepath) + recs[0].filename, "/cd/PICS/TITLE.CL8");
    EXPECT_EQ(std::string(recs[1].command), "Wait");
    EXPECT_EQ(std::string(recs[1].start), "02:00");
    EXPECT_EQ(std::string(recs[2].command), "Off");
    EXPECT_EQ(ReadFileBytes(made.script).rfind(";Space Tour: the title card", 0), 0u);

    // The card decodes; its lettering is the name's, so another name draws
    // another card.
    const std::vector<unsigned char> card = Decode(made.card);
    EXPECT_GT(InkPixels(card), 500);
    std::vector<unsigned char> other(static_cast<size_t>(PLANESIZE));
    NewTitleDrawCard("Another name", other.data());
    std::vector<unsigned char> same(static_cast<size_t>(PLANESIZE));
    NewTitleDrawCard("Space Tour", same.data());
    EXPECT_NE(other, same);
    // A name longer than a line wraps rather than running off the picture.
    std::vector<unsigned char> longname(static_cast<size_t>(PLANESIZE));
    NewTitleDrawCard("A very long title name that needs three lines or more to fit",
                     longname.data());
    for (int y = 0; y < PLANEHEIGHT; ++y)
        for (int x : {0, 17, PLANEWIDTH - 18, PLANEWIDTH - 1}) {
            const unsigned char* p = &longname[(static_cast<size_t>(y) * PLANEWIDTH + x) * 3];
            ASSERT_FALSE(p[0] == 0xFF && p[1] == 0xFF && p[2] == 0xFF) << x << "," << y;
        }
}

TEST_F(Shell, NewTitleRefusesADirectoryInUseAndNamesWhy) {
    TempDir place;
    std::filesystem::create_directory(place.file("full"));
    WriteFileBytes(place.file("full/keep.txt"), "mine");
    WriteFileBytes(place.file("plain"), "a file");
    const std::string deep = place.file(std::string(120, 'd'));
    struct Case {
        std::string dir, box;
    } cases[] = {
        {place.file("full"), "New Title: Can't make a title in " + place.file("full") +
                                 ": it is not an empty directory"},
        {place.file("plain"), "New Title: Can't make a title in " + place.file("plain") +
                                  ": it is not an empty directory"},
        {deep, "New Title: The title's directory " + deep + " is too long: at most 106 characters"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(NewTitleMake(c.dir.c_str(), "x", nullptr), -1) << c.dir;
        EXPECT_EQ(TakeBoxes(), Strings{c.box});
    }
    EXPECT_EQ(ReadFileBytes(place.file("full/keep.txt")), "mine");
    EXPECT_FALSE(std::filesystem::exists(place.file("full/h0")));
    EXPECT_EQ(ReadFileBytes(place.file("plain")), "a file");
    // An empty directory that exists is taken.
    std::filesystem::create_directory(place.file("empty"));
    EXPECT_EQ(NewTitleMake(place.file("empty").c_str(), "x", nullptr), 0);
}

TEST_F(Shell, FileNewTitleOpensTheStartScriptAndOffersTheDefault) {
    TempDir place;
    const std::string root = place.file("Quest");
    std::filesystem::create_directories(dir.file("PROJECTS"));
    driver.files = {root};
    driver.answers = {IDYES};
    Command(IDM_NEWTITLE);
    ASSERT_EQ(driver.filedialogs.size(), 1u);
    EXPECT_TRUE(driver.filedialogs[0].save);
    EXPECT_EQ(driver.filedialogs[0].title, "New Title: name the title's new directory");
    EXPECT_EQ(mulMode, MODE_SCRIPT);
    EXPECT_EQ(std::string(scriptname), root + "/h0/SCRIPTS/START.SCR");
    EXPECT_EQ(scriptlinemax, 3);
    EXPECT_EQ(std::string(projectname), root + "/Quest.PRJ");
    EXPECT_EQ(std::string(theprefs.pcpaths[0]), root + "/h0/");
    const Strings boxes = TakeBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].rfind("New Title: The title is ready", 0), 0u) << boxes[0];
    // Made the default: the next start maps the new title.
    EXPECT_EQ(ReadFileBytes(dir.file("PROJECTS/DEFAULT.PRJ")), ReadFileBytes(root + "/Quest.PRJ"));
    // The project and the script are among the recent files.
    EXPECT_EQ(ItemText(IDM_RECENT1), "&1 " + root + "/h0/SCRIPTS/START.SCR");
    EXPECT_EQ(ItemText(IDM_RECENT1 + 1), "&2 " + root + "/Quest.PRJ");

    // Declined, the default project stays; a cancelled dialog makes nothing.
    const std::string before = ReadFileBytes(dir.file("PROJECTS/DEFAULT.PRJ"));
    driver.files = {place.file("Second")};
    driver.answers = {IDNO};
    Command(IDM_NEWTITLE);
    EXPECT_EQ(std::string(projectname), place.file("Second") + "/Second.PRJ");
    EXPECT_EQ(ReadFileBytes(dir.file("PROJECTS/DEFAULT.PRJ")), before);
    TakeBoxes();
    Command(IDM_NEWTITLE); // no file queued: the dialog is cancelled
    EXPECT_TRUE(TakeBoxes().empty());
    EXPECT_EQ(std::string(projectname), place.file("Second") + "/Second.PRJ");
    // It starts beside the current title.
    EXPECT_EQ(driver.filedialogs.back().initialdir + "/", place.path());
    for (int i = 0; i < RECENTFILES; ++i)
        PlatSetSettingText(("recent/" + std::to_string(i)).c_str(), "");
}

TEST_F(Shell, AFileOfAnotherTitleOffersItsProject) {
    TempDir place;
    NEWTITLE made;
    ASSERT_EQ(NewTitleMake(place.file("Other").c_str(), nullptr, &made), 0);
    std::filesystem::create_directory(place.file("stray"));
    WriteFileBytes(place.file("stray/LOOSE.SCR"), "00:00\tCut\t/cd/PICS/A.CL8\r");
    const std::string inside = ScriptFile("IN.SCR", {"00:00\tCut\t/cd/A.CL8"});
    const std::string offer = "Quorvane: " + std::string(made.script) +
                              " lies outside every directory the current project maps.\n\n"
                              "Load its title's project " +
                              made.project + "?";
    struct Case {
        const char* name;
        std::string file;
        int answer;
        Strings boxes;
        bool loaded; // the title's project became the current one
    } cases[] = {
        {"a file the project maps", inside, IDYES, {}, false},
        {"declined", made.script, IDNO, {offer}, false},
        {"accepted", made.script, IDYES, {offer}, true},
        {"no project beside it",
         place.file("stray/LOOSE.SCR"),
         IDYES,
         {"Quorvane: " + place.file("stray/LOOSE.SCR") +
          " lies outside every directory the current project maps, and no project of its title "
          "was found beside it.\n\nIts /h0/ and /cd/ paths resolve through the current project."},
         false},
    };
    for (const Case& c : cases) {
        projectname[0] = '\0';
        MapOwnTitle();
        driver.files = {c.file};
        driver.answers = {c.answer};
        Command(IDM_OPEN);
        EXPECT_EQ(std::string(scriptname), c.file) << c.name;
        EXPECT_EQ(TakeBoxes(), c.boxes) << c.name;
        EXPECT_EQ(std::string(projectname), c.loaded ? made.project : "") << c.name;
        EXPECT_EQ(std::string(theprefs.pcpaths[1]),
                  c.loaded ? place.file("Other") + "/cd/" : dir.path())
            << c.name;
    }
    // The command line and the recent files open the same way.
    projectname[0] = '\0';
    MapOwnTitle();
    driver.answers = {IDYES};
    const char* one[] = {made.script};
    ShellOpenFiles(hwndmain, one, 1);
    EXPECT_EQ(TakeBoxes(), Strings{offer});
    EXPECT_EQ(std::string(projectname), made.project);
    for (int i = 0; i < RECENTFILES; ++i)
        PlatSetSettingText(("recent/" + std::to_string(i)).c_str(), "");
}
