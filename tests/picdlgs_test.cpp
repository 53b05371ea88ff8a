// SPDX-License-Identifier: GPL-3.0-or-later
// The picture and transition command dialogs driven headless: what each
// shows on its own line, on another command's line and on an empty line, what
// OK writes, and what the close box leaves.
#include "resources/cmddlg_res.h"
#include "support/cmddlg_fixture.h"

#include <gtest/gtest.h>

namespace {

// Command numbers paired with CT_VIDEO to choose the dialog under test. The values have gaps, so
// each is written out instead of counted on from the one before. Failure messages of the browse
// test print the number, not the name.
enum {
    ANIMATE = 1,
    BACKGROUND = 2,
    CURTAIN = 4,
    CUT = 5,
    DISSOLVE = 6,
    DYUV = 8,
    EPLOAD = 9,
    FADEDOWN = 10,
    FADEUP = 11,
    NEXT = 14,
    PARTIAL = 17,
    PAUSEVIDEO = 18,
    PREEFFECT = 19,
    WIPE = 26,
};
constexpr int V = CT_VIDEO;

using PictureDialogs = CmdDialogTest;

// A row gives the command, the line before (keyword, file, two parameters), the expected control
// texts, the ids that must be checked and unchecked, and the line afterwards joined with '|'.
// Keyword and file come back as they were, even when they belong to another command. What changes
// is the form of times and coordinates: "1.15" becomes 01:15, and unreadable text such as "x"
// becomes 00:00.
TEST_F(PictureDialogs, OpeningShowsTheLineAndKeepsOnlyItsRewrites) {
    // A bare number in a time field carries at 30: 45 is shown as 01:15 and 90 as 03:00. Keywords
    // are matched with their case, so "dv_cut" leaves the digital video box unchecked. For the
    // DYUV pairs, "10  20" has a blank at index 2 and is rewritten as "10 20", while "1000 20" and
    // "-100 5" have their first blank at index 4, so the boxes show 0 and the line keeps its text.
    CheckOpen({
        {V,
         ANIMATE,
         "Animate10",
         "/h0/ANIMS/a.anm",
         "1.15",
         "",
         {{IDC_CMDFILE, "/h0/ANIMS/a.anm"}, {IDC_ANIMINSET, "01:15"}, {IDC_ANIMDURATION, "00:00"}},
         {IDC_SPEED10},
         {IDC_SPEED5, IDC_SPEED15},
         "Animate10|/h0/ANIMS/a.anm|01:15|00:00"},
        {V,
         ANIMATE,
         "Animate15",
         "",
         "",
         "90",
         {{IDC_CMDFILE, ""}, {IDC_ANIMDURATION, "03:00"}},
         {IDC_SPEED15},
         {IDC_SPEED5, IDC_SPEED10},
         "Animate15||00:00|03:00"},
        {V,
         ANIMATE,
         "Cut",
         "/h0/VIDEO/p.dyv",
         "x",
         "y",
         {{IDC_ANIMINSET, "00:00"}},
         {IDC_SPEED5},
         {IDC_SPEED10, IDC_SPEED15},
         "Cut|/h0/VIDEO/p.dyv|00:00|00:00"},
        // An empty file shows the default directory where the dialog has one;
        // the line itself stays empty.
        {V, BACKGROUND, "", "", "", "", {{IDC_CMDFILE, "/h0/VIDEO/"}}, {}, {}, "|||"},
        {V, EPLOAD, "Cut", "", "1", "2", {{IDC_CMDFILE, "/h0/VIDEO/"}}, {}, {}, "Cut||1|2"},
        {V, NEXT, "", "", "", "", {{IDC_CMDFILE, ""}}, {}, {}, "|||"},
        {V,
         PREEFFECT,
         "Pre_effect",
         "/h0/VIDEO/e.dyv",
         "",
         "",
         {{IDC_CMDFILE, "/h0/VIDEO/e.dyv"}},
         {},
         {},
         "Pre_effect|/h0/VIDEO/e.dyv||"},
        {V,
         CURTAIN,
         "DV_Curt_Cl",
         "/h0/VIDEO/c.dyv",
         "45",
         "",
         {{IDC_EFFECTDURATION, "01:15"}},
         {IDC_CURTCLOSE, IDC_DIGITALVIDEO},
         {IDC_CURTOPEN},
         "DV_Curt_Cl|/h0/VIDEO/c.dyv|01:15|"},
        {V,
         CURTAIN,
         "DV_Curt_Op",
         "",
         "",
         "",
         {{IDC_CMDFILE, "/h0/VIDEO/"}},
         {IDC_CURTOPEN, IDC_DIGITALVIDEO},
         {IDC_CURTCLOSE},
         "DV_Curt_Op||00:00|"},
        {V,
         CURTAIN,
         "Curtain Close",
         "",
         "",
         "",
         {},
         {IDC_CURTCLOSE},
         {IDC_CURTOPEN, IDC_DIGITALVIDEO},
         "Curtain Close||00:00|"},
        {V,
         CURTAIN,
         "Wipe LR",
         "",
         "",
         "",
         {},
         {IDC_CURTOPEN},
         {IDC_CURTCLOSE, IDC_DIGITALVIDEO},
         "Wipe LR||00:00|"},
        {V,
         CUT,
         "DV_Cut",
         "/h0/VIDEO/a.dyv",
         "",
         "",
         {{IDC_CMDFILE, "/h0/VIDEO/a.dyv"}},
         {IDC_DIGITALVIDEO},
         {},
         "DV_Cut|/h0/VIDEO/a.dyv||"},
        {V, CUT, "dv_cut", "", "", "", {}, {}, {IDC_DIGITALVIDEO}, "dv_cut|||"},
        {V,
         DISSOLVE,
         "Dissolve",
         "/h0/VIDEO/d.dyv",
         "2:15",
         "",
         {{IDC_EFFECTDURATION, "02:15"}},
         {},
         {},
         "Dissolve|/h0/VIDEO/d.dyv|02:15|"},
        {V,
         FADEUP,
         "",
         "",
         "",
         "",
         {{IDC_CMDFILE, "/h0/VIDEO/"}, {IDC_EFFECTDURATION, "00:00"}},
         {},
         {},
         "||00:00|"},
        {V,
         FADEDOWN,
         "Fade Down",
         "",
         "abc",
         "",
         {{IDC_DURATION, "00:00"}},
         {},
         {},
         "Fade Down||00:00|"},
        {V,
         PAUSEVIDEO,
         "Text",
         "^Hi^",
         "30",
         "40",
         {{IDC_DURATION, "01:00"}},
         {},
         {},
         "Text|^Hi^|01:00|40"},
        // Partial rewrites both coordinates even on another command's line.
        {V,
         PARTIAL,
         "Text",
         "^Hi^",
         " 12abc",
         "x",
         {{IDC_CMDFILE, "^Hi^"}, {IDC_XCOORD, "12"}, {IDC_YCOORD, "0"}},
         {},
         {IDC_BACKGROUND},
         "Text|^Hi^|12|0"},
        {V,
         PARTIAL,
         "Partial_bg",
         "",
         "5",
         "-6",
         {{IDC_CMDFILE, "/h0/PARTS/"}},
         {IDC_BACKGROUND},
         {},
         "Partial_bg||5|-6"},
        // DYUV Movie reads a pair only with a blank among its first four
        // characters; the mask is shown as it is.
        {V,
         DYUV,
         "Dyuvmovie15",
         "/h0/DMOVS/m.dyv",
         "10  20",
         "mask 1",
         {{IDC_DYUVX, "10"}, {IDC_DYUVY, "20"}, {IDC_DYUVMASK, "mask 1"}},
         {IDC_SPEED15},
         {IDC_SPEED5, IDC_SPEED10},
         "Dyuvmovie15|/h0/DMOVS/m.dyv|10 20|mask 1"},
        {V,
         DYUV,
         "Dyuvmovie10",
         "",
         "1000 20",
         "",
         {{IDC_DYUVX, "0"}, {IDC_DYUVY, "0"}},
         {IDC_SPEED10},
         {},
         "Dyuvmovie10||1000 20|"},
        {V,
         DYUV,
         "",
         "",
         "-100 5",
         "",
         {{IDC_DYUVX, "0"}, {IDC_CMDFILE, ""}},
         {IDC_SPEED5},
         {},
         "||-100 5|"},
        // Wipe shows BT unless the keyword names another direction.
        {V,
         WIPE,
         "Wipe BT",
         "",
         "",
         "",
         {},
         {IDC_WIPEBT},
         {IDC_DIGITALVIDEO, IDC_WIPELR},
         "Wipe BT||00:00|"},
        {V,
         WIPE,
         "DV_Wipe_BT",
         "",
         "",
         "",
         {},
         {IDC_WIPEBT, IDC_DIGITALVIDEO},
         {},
         "DV_Wipe_BT||00:00|"},
        {V,
         WIPE,
         "Cut",
         "",
         "",
         "",
         {{IDC_CMDFILE, "/h0/VIDEO/"}},
         {IDC_WIPEBT},
         {IDC_DIGITALVIDEO},
         "Cut||00:00|"},
        {V,
         WIPE,
         "DV_Wipe_RL",
         "/h0/VIDEO/w.dyv",
         "15",
         "",
         {{IDC_EFFECTDURATION, "00:15"}},
         {IDC_WIPERL, IDC_DIGITALVIDEO},
         {IDC_WIPEBT},
         "DV_Wipe_RL|/h0/VIDEO/w.dyv|00:15|"},
        {V,
         WIPE,
         "Wipe TB",
         "",
         "",
         "",
         {},
         {IDC_WIPETB},
         {IDC_WIPEBT, IDC_DIGITALVIDEO},
         "Wipe TB||00:00|"},
    });
}

// A row holds the command, the starting line, what is done to the controls, and the line after OK.
// Here the keyword is built from the choices and no longer kept: Background on a line that said
// "Cut" writes "Background". Parameters that the dialog has no control for are emptied, and a
// default directory shown in the file box is written like a typed path.
TEST_F(PictureDialogs, OkWritesTheKeywordOfTheChoicesAndTheParameterForms) {
    // An id with nullptr is a click and one with a string is typed text; clicking IDC_DIGITALVIDEO
    // on a "DV_Cut" line therefore ends as "Cut". Unlike opening, OK also replaces a pair the DYUV
    // dialog could not read: "1000 20" turns into "0 0". Coordinates are cut to whole numbers, so
    // "3.9" gives 3.
    CheckOk({
        {V,
         ANIMATE,
         "Cut",
         "/h0/VIDEO/p.dyv",
         "9",
         "9",
         {{IDC_SPEED15, nullptr},
          {IDC_CMDFILE, "/h0/ANIMS/b.anm"},
          {IDC_ANIMINSET, ""},
          {IDC_ANIMDURATION, "1:00:00"}},
         "Animate15|/h0/ANIMS/b.anm|00:00|01:00:00"},
        {V, ANIMATE, "Animate15", "", "", "", {{IDC_SPEED5, nullptr}}, "Animate5||00:00|00:00"},
        {V, BACKGROUND, "", "", "a", "b", {}, "Background|/h0/VIDEO/||"},
        {V, BACKGROUND, "Cut", "/h0/VIDEO/x.dyv", "a", "b", {}, "Background|/h0/VIDEO/x.dyv||"},
        {V,
         CURTAIN,
         "",
         "",
         "",
         "",
         {{IDC_CMDFILE, "/h0/VIDEO/c.dyv"}},
         "Curtain Open|/h0/VIDEO/c.dyv|00:00|"},
        {V, CURTAIN, "", "f", "", "q", {{IDC_CURTCLOSE, nullptr}}, "Curtain Close|f|00:00|"},
        {V, CURTAIN, "", "f", "", "", {{IDC_DIGITALVIDEO, nullptr}}, "DV_Curt_Op|f|00:00|"},
        {V, CURTAIN, "DV_Curt_Cl", "f", "45", "", {}, "DV_Curt_Cl|f|01:15|"},
        {V, CUT, "DV_Cut", "f", "1", "2", {{IDC_DIGITALVIDEO, nullptr}}, "Cut|f||"},
        {V, CUT, "", "", "", "", {{IDC_DIGITALVIDEO, nullptr}}, "DV_Cut|/h0/VIDEO/||"},
        {V, DISSOLVE, "Cut", "f", "", "x", {{IDC_EFFECTDURATION, "1.15"}}, "Dissolve|f|01:15|"},
        {V,
         DYUV,
         "",
         "",
         "",
         "",
         {{IDC_DYUVX, "12"}, {IDC_DYUVY, "abc"}, {IDC_DYUVMASK, " m "}, {IDC_SPEED10, nullptr}},
         "Dyuvmovie10||12 0| m "},
        {V, DYUV, "Dyuvmovie5", "m.dyv", "1000 20", "", {}, "Dyuvmovie5|m.dyv|0 0|"},
        {V, EPLOAD, "", "", "", "", {{IDC_CMDFILE, "/h0/VIDEO/e.dyv"}}, "EPLoad|/h0/VIDEO/e.dyv||"},
        // The fade down takes no file, nor does a pause.
        {V,
         FADEDOWN,
         "Cut",
         "/h0/VIDEO/a.dyv",
         "",
         "zz",
         {{IDC_DURATION, "10"}},
         "Fade Down||00:10|"},
        {V, PAUSEVIDEO, "Cut", "/h0/VIDEO/a.dyv", "", "zz", {}, "Pause Video||00:00|"},
        {V,
         FADEUP,
         "",
         "",
         "",
         "",
         {{IDC_CMDFILE, "/h0/VIDEO/u.dyv"}, {IDC_EFFECTDURATION, "30"}},
         "Fade Up|/h0/VIDEO/u.dyv|01:00|"},
        {V, NEXT, "", "", "1", "2", {{IDC_CMDFILE, "/h0/VIDEO/n.dyv"}}, "Next|/h0/VIDEO/n.dyv||"},
        {V,
         PARTIAL,
         "",
         "",
         "",
         "",
         {{IDC_XCOORD, "3.9"}, {IDC_YCOORD, "-8"}, {IDC_BACKGROUND, nullptr}},
         "Partial_bg|/h0/PARTS/|3|-8"},
        {V, PARTIAL, "Partial_bg", "p", "1", "2", {{IDC_BACKGROUND, nullptr}}, "Partial|p|1|2"},
        {V, PREEFFECT, "Cut", "x", "1", "2", {}, "Pre_effect|x||"},
        {V, WIPE, "", "", "", "q", {}, "Wipe BT|/h0/VIDEO/|00:00|"},
        {V, WIPE, "", "f", "", "", {{IDC_WIPELR, nullptr}}, "Wipe LR|f|00:00|"},
        {V, WIPE, "", "f", "", "", {{IDC_WIPERL, nullptr}}, "Wipe RL|f|00:00|"},
        {V, WIPE, "", "f", "", "", {{IDC_WIPETB, nullptr}}, "Wipe TB|f|00:00|"},
        {V, WIPE, "", "f", "", "", {{IDC_DIGITALVIDEO, nullptr}}, "DV_Wipe_BT|f|00:00|"},
        {V,
         WIPE,
         "",
         "f",
         "",
         "",
         {{IDC_WIPELR, nullptr}, {IDC_DIGITALVIDEO, nullptr}},
         "DV_Wipe_LR|f|00:00|"},
        {V,
         WIPE,
         "",
         "f",
         "",
         "",
         {{IDC_WIPERL, nullptr}, {IDC_DIGITALVIDEO, nullptr}},
         "DV_Wipe_RL|f|00:00|"},
        {V, WIPE, "DV_Wipe_TB", "f", "3:00", "", {}, "DV_Wipe_TB|f|03:00|"},
    });
}

TEST_F(PictureDialogs, SpeedButtonsExcludeEachOther) {
    for (int commid : {ANIMATE, DYUV}) {
        // Starts from an empty line each time, so no keyword of the round before chooses the
        // speed. The dialogs then open with IDC_SPEED5 checked.
        Line("");
        Open(CT_VIDEO, commid, [](WindowHandle dlg) {
            const int ids[] = {IDC_SPEED5, IDC_SPEED10, IDC_SPEED15};
            // Begins with a button that is not the one checked at opening, so the first click must
            // move the mark. IDC_SPEED10 comes twice: a second click has to leave it checked,
            // which a plain toggle would not do.
            for (int clicked : {IDC_SPEED15, IDC_SPEED10, IDC_SPEED10, IDC_SPEED5}) {
                HeadlessClick(dlg, clicked);
                // Looks at the whole group after each click, so both a second mark and a lost one
                // are caught.
                for (int id : ids)
                    EXPECT_EQ(Checked(dlg, id), id == clicked ? 1 : 0) << clicked << " " << id;
            }
        });
    }
}

// The line is empty in each case, so the starting directory can come from nowhere but the dialog.
// That matters for Next and DYUV Movie, whose boxes show no default directory and yet browse from
// h0/VIDEO and h0/DMOVS.
TEST_F(PictureDialogs, BrowseStartsInTheDialogsOwnDirectory) {
    struct Case {
        int commid;
        const char* dir;
    } cases[] = {{ANIMATE, "h0/ANIMS"},   {BACKGROUND, "h0/VIDEO"}, {CURTAIN, "h0/VIDEO"},
                 {DYUV, "h0/DMOVS"},      {NEXT, "h0/VIDEO"},       {PARTIAL, "h0/PARTS"},
                 {PREEFFECT, "h0/VIDEO"}, {WIPE, "h0/VIDEO"}};
    for (const Case& c : cases) {
        // The driver keeps its record of file dialogs from case to case; emptying it makes the
        // count of one below mean this case alone.
        driver.filedialogs.clear();
        // Queues the file that the next file dialog returns. It lies outside the expected starting
        // directories, so the result cannot be mistaken for a default.
        driver.files.push_back(PcDir("h0/SOMEWHERE/Pic.DYV"));
        Line("");
        // The click happens before OK, so the chosen path goes through the box and on to the line.
        Ok(CT_VIDEO, c.commid, [](WindowHandle dlg) { HeadlessClick(dlg, IDC_CMDBROWSE); });
        // Must stop the test on failure, since the next check indexes the first recorded dialog.
        ASSERT_EQ(driver.filedialogs.size(), 1u) << c.commid;
        EXPECT_EQ(driver.filedialogs[0].initialdir, PcDir(c.dir)) << c.commid;
        // The picked "Pic.DYV" arrives as "pic.dyv", while the directory keeps its capitals.
        EXPECT_STREQ(line.filepath, "/h0/SOMEWHERE/pic.dyv") << c.commid;
    }
}

// The editor stores a target path's name after its last '/' in 39
// characters, and any other first parameter whole in 39: a file box takes no
// typing beyond that, while shortening is always allowed.
TEST_F(PictureDialogs, FileBoxesTakeOnlyWhatTheLineKeeps) {
    // Exactly at the limit: 39 characters after the last '/'. The directory in front is not
    // counted against them.
    const std::string fits = "/h0/VIDEO/" + std::string(39, 'n');
    // A name of 50 characters that is already on the line. Such a name may stay or get shorter,
    // but it may not grow.
    const std::string old = "/h0/VIDEO/" + std::string(50, 'o');
    struct Case {
        // The field want is the text expected both in the box after typing and on the line after
        // OK. With old, whose directory takes 10 characters, a cut to 55 leaves a name of 45:
        // still over 39, but shorter than before and so accepted. The path with 200 letters D is
        // refused although its name is just "a.dyv", so the length of the directory counts as
        // well.
        std::string shown, typed, want;
    } cases[] = {
        {"", fits, fits},
        {"", fits + "x", "/h0/VIDEO/"}, // the box showed the default directory
        {"a.dyv", std::string(40, 'p'), "a.dyv"},
        {"a.dyv", std::string(39, 'p'), std::string(39, 'p')},
        {"a.dyv", "/h0/" + std::string(200, 'D') + "/a.dyv", "a.dyv"},
        {old, old.substr(0, 55), old.substr(0, 55)},
        {old, old + "x", old},
    };
    for (const Case& c : cases) {
        Line("Cut", c.shown.c_str());
        Ok(CT_VIDEO, CUT, [&](WindowHandle dlg) {
            // The typed text stands for the whole new content of the box and is not added to what
            // was shown.
            HeadlessType(dlg, IDC_CMDFILE, c.typed.c_str());
            // Checked while the dialog is still open, to show that the box itself refused the text
            // and that it was not cut later by OK.
            EXPECT_EQ(Text(dlg, IDC_CMDFILE), c.want);
        });
        EXPECT_EQ(std::string(line.filepath), c.want);
    }
    // A browsed file the line could not keep leaves the box as it was.
    Line("Cut", "a.dyv");
    // The name is 44 characters long with its extension, five more than the line keeps.
    driver.files.push_back(PcDir("h0/VIDEO/") + std::string(40, 'L') + ".dyv");
    Ok(CT_VIDEO, CUT, [](WindowHandle dlg) { HeadlessClick(dlg, IDC_CMDBROWSE); });
    EXPECT_STREQ(line.filepath, "a.dyv");
}

} // namespace
