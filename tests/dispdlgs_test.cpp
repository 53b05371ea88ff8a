// SPDX-License-Identifier: GPL-3.0-or-later
// The display and overlay command dialogs driven headless: Clut cycle, DV
// Transparency, Font, Interlace, Rectangle, Rectangle colour, Text, Text
// colour, Text file and Transparency.
#include "platform/platform.h"
#include "platform/textutil.h"
#include "resources/cmddlg_res.h"
#include "support/cmddlg_fixture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Goes with CT_VIDEO to pick the dialog a test opens. DVTRANSP is 7, the position DV_Transp has in
// the sorted video list of the Command dialog, where "<None>" is 0, so a command added to the
// middle of that list would shift the numbers here.
enum {
    CLUT = 3,
    DVTRANSP = 7,
    FONT = 12,
    INTERLACE = 13,
    RECT = 20,
    RECTCOLOR = 21,
    TEXT = 22,
    TEXTCOLOR = 23,
    TEXTFILE = 24,
    TRANSPARENCY = 25,
};
// Stands first in each table row, where the command type goes; the number after it picks the
// dialog within that type.
constexpr int V = CT_VIDEO;

using DisplayDialogs = CmdDialogTest;

// A row gives type, command number and the four stored fields (keyword, file, two parameters),
// then the box texts, the checked and the unchecked buttons expected on opening, and last the four
// fields joined by "|". That last string differs from the input only where opening itself rewrites
// the line.
TEST_F(DisplayDialogs, OpeningShowsTheLineAndKeepsOnlyItsRewrites) {
    // A stored text of 38 characters without its closing caret.
    const std::string unclosed = "^" + std::string(38, 't');
    // The line as it was stored, except that the two empty coordinates became 0: those are
    // rewritten on opening even when the text is left alone.
    const std::string unclosedafter = "Text|" + unclosed + "|0|0";
    // A time without a colon counts frames, 30 to the second, so 45 opens as 01:15. In "1000,5"
    // the comma is the fifth character, so both entries show 0 while the stored pair stays. The
    // digit after mf or ck adds 1 for foreground and 2 for background: ck3 checks both key boxes,
    // ck2 the background one alone.
    CheckOpen({
        // The comma pair is read only with its comma among the first four
        // characters; each entry is at most 255.
        {V,
         CLUT,
         "Clutcycle",
         "12,300",
         "999",
         "45",
         {{IDC_CLUTENTRY1, "12"},
          {IDC_CLUTENTRY2, "255"},
          {IDC_CLUTRATE, "999"},
          {IDC_CLUTDURATION, "01:15"}},
         {},
         {},
         "Clutcycle|12,255|999|01:15"},
        {V,
         CLUT,
         "Clutcycle",
         "1000,5",
         "",
         "",
         {{IDC_CLUTENTRY1, "0"}, {IDC_CLUTENTRY2, "0"}},
         {},
         {},
         "Clutcycle|1000,5|0|00:00"},
        {V,
         CLUT,
         "Cut",
         "-4,x",
         "",
         "",
         {{IDC_CLUTENTRY1, "-4"}, {IDC_CLUTENTRY2, "0"}},
         {},
         {},
         "Cut|-4,0|0|00:00"},
        {V,
         DVTRANSP,
         "DV_Transp",
         "ck2/NONE",
         "10 20",
         "30 40",
         {{IDC_DVXPOS, "10"}, {IDC_DVYPOS, "20"}, {IDC_DVWIDTH, "30"}, {IDC_DVHEIGHT, "40"}},
         {IDC_DVBGKEY, IDC_DVNONE},
         {IDC_DVFGKEY, IDC_DVFGMATTE, IDC_DVBGMATTE, IDC_DVSHOWT},
         "DV_Transp|ck2/NONE|10 20|30 40"},
        {V,
         DVTRANSP,
         "DV_Transp",
         "mf1/ck3/SHOW_NT",
         "",
         "",
         {{IDC_DVXPOS, "0"}},
         {IDC_DVFGMATTE, IDC_DVFGKEY, IDC_DVBGKEY, IDC_DVSHOWNT},
         {IDC_DVBGMATTE, IDC_DVSHOWT},
         "DV_Transp|mf1/ck3/SHOW_NT||"},
        {V,
         DVTRANSP,
         "DV_Transp",
         "HIDE",
         "",
         "",
         {},
         {IDC_DVHIDE},
         {IDC_DVSHOWT},
         "DV_Transp|HIDE||"},
        {V,
         DVTRANSP,
         "DV_Transp",
         "mf2/odd",
         "",
         "",
         {},
         {IDC_DVBGMATTE, IDC_DVSHOWT},
         {},
         "DV_Transp|mf2/odd||"},
        // On another command's line nothing is read.
        {V,
         DVTRANSP,
         "Rect",
         "ck3/HIDE",
         "10 20",
         "30 40",
         {{IDC_DVXPOS, "0"}, {IDC_DVHEIGHT, "0"}},
         {IDC_DVSHOWT},
         {IDC_DVFGKEY, IDC_DVHIDE},
         "Rect|ck3/HIDE|10 20|30 40"},
        {V, FONT, "", "", "", "", {{IDC_CMDFILE, ""}}, {}, {}, "|||"},
        {V, INTERLACE, "Interlac_on", "", "", "", {}, {IDC_ON}, {IDC_OFF}, "Interlac_on|||"},
        {V, INTERLACE, "Transp_on", "", "", "", {}, {IDC_OFF}, {IDC_ON}, "Transp_on|||"},
        {V, TRANSPARENCY, "Transp_on", "", "", "", {}, {IDC_ON}, {IDC_OFF}, "Transp_on|||"},
        {V, TRANSPARENCY, "", "", "", "", {}, {IDC_OFF}, {IDC_ON}, "|||"},
        // Rectangle empties the file of any line.
        {V,
         RECT,
         "Cut",
         "/h0/VIDEO/a.dyv",
         "10 20",
         "",
         {{IDC_RECTX, "0"}, {IDC_RECTY, "0"}},
         {},
         {IDC_RECTBACKGROUND},
         "Cut||10 20|"},
        {V,
         RECT,
         "Rect_bg",
         "x",
         "10  20",
         "30 x",
         {{IDC_RECTX, "10"}, {IDC_RECTY, "20"}, {IDC_RECTWIDTH, "30"}, {IDC_RECTHEIGHT, "0"}},
         {IDC_RECTBACKGROUND},
         {},
         "Rect_bg||10 20|30 0"},
        {V,
         RECTCOLOR,
         "Rectcolorbg",
         "",
         "Blue",
         "",
         {},
         {IDC_COLOURBACKGROUND},
         {},
         "Rectcolorbg||Blue|"},
        {V, TEXTCOLOR, "Rectcolorbg", "", "", "", {}, {}, {IDC_COLOURBACKGROUND}, "Rectcolorbg|||"},
        {V,
         TEXT,
         "Text_bg",
         "^Hello world^",
         " 12abc",
         "",
         {{IDC_TEXT, "Hello world"}, {IDC_XCOORD, "12"}, {IDC_YCOORD, "0"}},
         {IDC_BACKGROUND},
         {},
         "Text_bg|^Hello world^|12|0"},
        // A text that lacks its closing caret gets one.
        {V,
         TEXT,
         "Text",
         "^open",
         "",
         "",
         {{IDC_TEXT, "open"}},
         {},
         {IDC_BACKGROUND},
         "Text|^open^|0|0"},
        // Unless the caret would no longer fit the slot: then the line stays
        // as it was, and the box shows only what OK can write back.
        {V,
         TEXT,
         "Text",
         unclosed.c_str(),
         "",
         "",
         {{IDC_TEXT, std::string(37, 't')}},
         {},
         {},
         unclosedafter.c_str()},
        {V, TEXT, "Text", "^a^b^", "", "", {{IDC_TEXT, "a"}}, {}, {}, "Text|^a^b^|0|0"},
        {V,
         TEXT,
         "Cut",
         "/h0/VIDEO/a.dyv",
         "",
         "",
         {{IDC_TEXT, ""}},
         {},
         {},
         "Cut|/h0/VIDEO/a.dyv|0|0"},
        {V,
         TEXTFILE,
         "Textfile_bg",
         "/h0/TEXTS/t.txt",
         "5",
         "x",
         {{IDC_CMDFILE, "/h0/TEXTS/t.txt"}, {IDC_XCOORD, "5"}, {IDC_YCOORD, "0"}},
         {IDC_BACKGROUND},
         {},
         "Textfile_bg|/h0/TEXTS/t.txt|5|0"},
        {V, TEXTFILE, "", "", "", "", {{IDC_CMDFILE, ""}}, {}, {IDC_BACKGROUND}, "||0|0"},
    });
}

// Here a row holds the stored fields, then what is done in the dialog before OK, then the line
// that must result. A string is text for a box and nullptr means the button is clicked. The
// keyword comes from the dialog and its buttons, not from the old line: a "Cut" line leaves the DV
// Transparency dialog as DV_Transp.
TEST_F(DisplayDialogs, OkWritesTheKeywordOfTheChoicesAndTheParameterForms) {
    // One caret and 38 letters make 39 characters, which fill the slot, so a closing caret has no
    // room.
    const std::string unclosed = "^" + std::string(38, 't');
    // OK writes what the box shows. Opening cut the text to 37 letters, and 37 plus two carets is
    // 39, so the 38th letter is lost here although merely opening the dialog left it stored.
    const std::string closedok = "Text|^" + std::string(37, 't') + "^|0|0";
    // OK is stricter than opening: a rate of 999 survives opening but is written as 255, and
    // "1000,5" becomes "0,0" because the boxes showed zeros. Only the upper end is limited, so -4
    // and -2 pass. The two very long entries stop at 19 characters each, which with the comma make
    // 39. Foreground and background matte clicked together give mf3, 1 plus 2.
    CheckOk({
        {V,
         CLUT,
         "",
         "",
         "",
         "",
         {{IDC_CLUTENTRY1, "300"},
          {IDC_CLUTENTRY2, "12"},
          {IDC_CLUTRATE, "999"},
          {IDC_CLUTDURATION, ""}},
         "Clutcycle|255,12|255|00:00"},
        {V,
         CLUT,
         "",
         "",
         "",
         "",
         {{IDC_CLUTENTRY1, "-4"}, {IDC_CLUTRATE, "-2"}},
         "Clutcycle|-4,0|-2|00:00"},
        {V, CLUT, "Clutcycle", "1000,5", "", "", {}, "Clutcycle|0,0|0|00:00"},
        // Negative entries are kept as typed; their boxes stop where the pair
        // would no longer fit the slot it is stored in.
        {V,
         CLUT,
         "",
         "",
         "",
         "",
         {{IDC_CLUTENTRY1, "-1000000000000000000000"}, {IDC_CLUTENTRY2, "-2000000000000000000000"}},
         "Clutcycle|-100000000000000000,-200000000000000000|0|00:00"},
        {V,
         DVTRANSP,
         "",
         "",
         "",
         "",
         {{IDC_DVFGMATTE, nullptr},
          {IDC_DVBGMATTE, nullptr},
          {IDC_DVFGKEY, nullptr},
          {IDC_DVBGKEY, nullptr},
          {IDC_DVHIDE, nullptr},
          {IDC_DVXPOS, "7"},
          {IDC_DVHEIGHT, "x"}},
         "DV_Transp|mf3/ck3/HIDE|7 0|0 0"},
        {V, DVTRANSP, "Cut", "f", "a", "b", {}, "DV_Transp|SHOW_T|0 0|0 0"},
        {V, DVTRANSP, "DV_Transp", "ck2/NONE", "1 2", "3 4", {}, "DV_Transp|ck2/NONE|1 2|3 4"},
        {V,
         DVTRANSP,
         "",
         "",
         "",
         "",
         {{IDC_DVFGMATTE, nullptr}, {IDC_DVBGKEY, nullptr}, {IDC_DVSHOWNT, nullptr}},
         "DV_Transp|mf1/ck2/SHOW_NT|0 0|0 0"},
        {V,
         DVTRANSP,
         "",
         "",
         "",
         "",
         {{IDC_DVBGMATTE, nullptr}, {IDC_DVNONE, nullptr}},
         "DV_Transp|mf2/NONE|0 0|0 0"},
        {V, FONT, "", "", "1", "2", {{IDC_CMDFILE, "/h0/FONTS/f.fnt"}}, "Font|/h0/FONTS/f.fnt||"},
        {V, INTERLACE, "", "f", "1", "2", {}, "Interlac_off|||"},
        {V, INTERLACE, "", "", "", "", {{IDC_ON, nullptr}}, "Interlac_on|||"},
        {V, TRANSPARENCY, "Transp_on", "", "", "", {{IDC_OFF, nullptr}}, "Transp_off|||"},
        {V, TRANSPARENCY, "", "", "", "", {{IDC_ON, nullptr}}, "Transp_on|||"},
        {V,
         RECT,
         "",
         "f",
         "",
         "",
         {{IDC_RECTX, "1"}, {IDC_RECTY, "2"}, {IDC_RECTWIDTH, "3.9"}, {IDC_RECTHEIGHT, "4"}},
         "Rect||1 2|3 4"},
        {V, RECT, "", "", "", "", {{IDC_RECTBACKGROUND, nullptr}}, "Rect_bg||0 0|0 0"},
        {V,
         TEXT,
         "",
         "",
         "",
         "",
         {{IDC_TEXT, "Hello"}, {IDC_XCOORD, "3"}, {IDC_YCOORD, "4"}},
         "Text|^Hello^|3|4"},
        {V, TEXT, "Cut", "/h0/VIDEO/a.dyv", "", "", {{IDC_BACKGROUND, nullptr}}, "Text_bg|^^|0|0"},
        {V, TEXT, "Text", unclosed.c_str(), "", "", {}, closedok.c_str()},
        {V,
         TEXTFILE,
         "",
         "",
         "",
         "",
         {{IDC_CMDFILE, "/h0/TEXTS/t"}, {IDC_BACKGROUND, nullptr}},
         "Textfile_bg|/h0/TEXTS/t|0|0"},
        {V, TEXTFILE, "Textfile_bg", "t", "1", "2", {{IDC_BACKGROUND, nullptr}}, "Textfile|t|1|2"},
    });
}

// The stored text is the prefix and the list name the longer string: "half" picks HalfRed, the
// first name that starts with it, and "halfm" picks HalfMagenta. Case does not matter. "Yellowish"
// starts no name, so it falls back to Red, as an empty text does.
TEST_F(DisplayDialogs, ColourListsSelectTheFirstNameTheLineBeginsWith) {
    struct Case {
        int commid;
        const char* keyword;
        const char* param1;
        int select; // -1: keep what opening chose
        // The state the background box must have when OK is pressed, whatever the keyword made of
        // it on opening.
        bool background;
        const char* want;
    } cases[] = {
        {RECTCOLOR, "Rectcolor", "half", -1, false, "Rectcolor||HalfRed|"},
        {RECTCOLOR, "Rectcolor", "Purple", -1, false, "Rectcolor||Red|"},
        {RECTCOLOR, "Cut", "", -1, false, "Rectcolor||Red|"},
        {RECTCOLOR, "Rectcolor", "bLUE", -1, true, "Rectcolorbg||Blue|"},
        {RECTCOLOR, "Rectcolor", "Red", 14, false, "Rectcolor||Black|"},
        {TEXTCOLOR, "Textcolor", "halfm", -1, false, "Textcolor||HalfMagenta|"},
        {TEXTCOLOR, "", "", 7, true, "Textcolorbg||Grey|"},
        {TEXTCOLOR, "Textcolorbg", "Yellowish", -1, false, "Textcolor||Red|"},
    };
    for (const Case& c : cases) {
        // File and second parameter start filled, so finding them empty afterwards shows that OK
        // cleared them.
        Line(c.keyword, "/h0/VIDEO/x.dyv", c.param1, "p2");
        CopyField(line.filename, sizeof line.filename, "x.dyv");
        Ok(CT_VIDEO, c.commid, [&](WindowHandle dlg) {
            // A failed ASSERT leaves only this lambda, not the test; the checks after Ok still run
            // for the case.
            WindowHandle list = PlatGetDlgItem(dlg, IDC_COLOUR);
            ASSERT_EQ(PlatComboGetCount(list), 15);
            char first[16], last[16];
            PlatComboGetText(list, 0, first, sizeof first);
            PlatComboGetText(list, 14, last, sizeof last);
            EXPECT_STREQ(first, "Red");
            EXPECT_STREQ(last, "Black");
            // Positions count from 0, so 14 is Black, the last of the 15 names, and 7 is Grey.
            if (c.select >= 0) HeadlessSelect(dlg, IDC_COLOUR, c.select);
            bool checked = Checked(dlg, IDC_COLOURBACKGROUND) != 0;
            // A click toggles the box, so it is sent only when the state differs. "Textcolorbg"
            // opens with the box checked and needs a click to end as "Textcolor".
            if (checked != c.background) HeadlessClick(dlg, IDC_COLOURBACKGROUND);
        });
        EXPECT_EQ(Fields(line), c.want) << c.param1;
        // The file name has a slot of its own beside filepath and must be emptied as well.
        EXPECT_STREQ(line.filename, "");
    }
}

// Guards the grouping of the four mode buttons: were two checked at once, OK would have no single
// mode to write.
TEST_F(DisplayDialogs, ModeButtonsOfDvTransparencyExcludeEachOther) {
    Line("");
    Open(CT_VIDEO, DVTRANSP, [](WindowHandle dlg) {
        const int ids[] = {IDC_DVSHOWT, IDC_DVSHOWNT, IDC_DVHIDE, IDC_DVNONE};
        // An empty line opens with SHOW_T chosen, so that button is clicked last, when the choice
        // has to come back from another one. SHOW_NT is never clicked but must stay clear
        // throughout.
        for (int clicked : {IDC_DVHIDE, IDC_DVNONE, IDC_DVSHOWT}) {
            HeadlessClick(dlg, clicked);
            for (int id : ids)
                EXPECT_EQ(Checked(dlg, id), id == clicked ? 1 : 0) << clicked << " " << id;
        }
    });
}

// The limit sits in the box itself: of 60 typed letters 37 are taken, because the two carets bring
// the stored text to 39 characters.
TEST_F(DisplayDialogs, TextFitsTheSlotTheEditorStoresItIn) {
    std::string typed(60, 't');
    Line("");
    Ok(CT_VIDEO, TEXT, [&](WindowHandle dlg) { HeadlessType(dlg, IDC_TEXT, typed.c_str()); });
    EXPECT_EQ(std::string(line.filepath), "^" + std::string(37, 't') + "^");
    // Ties the limit of the dialog to the editor's own check, so that the two cannot drift apart
    // unnoticed.
    EXPECT_TRUE(FirstParamFits(line.filepath));
}

TEST_F(DisplayDialogs, BrowseStartsInTheDialogsOwnDirectory) {
    struct Case {
        int commid;
        const char* dir;
    } cases[] = {{FONT, "h0/FONTS"}, {TEXTFILE, "h0/TEXTS"}};
    for (const Case& c : cases) {
        // Emptied for each case so that the count of 1 below refers to this dialog alone.
        driver.filedialogs.clear();
        // The answer the file dialog will give, queued before Browse is clicked. Both cases get a
        // file from TEXTS, so the expected start directory of the Font dialog cannot come from the
        // chosen file.
        driver.files.push_back(PcDir("h0/TEXTS/Notes.TXT"));
        Line("");
        Ok(CT_VIDEO, c.commid, [](WindowHandle dlg) { HeadlessClick(dlg, IDC_CMDBROWSE); });
        ASSERT_EQ(driver.filedialogs.size(), 1u);
        EXPECT_EQ(driver.filedialogs[0].initialdir, PcDir(c.dir));
        // The PC path comes back as a device path, with the file name in lower case and the
        // folder's case kept: Notes.TXT becomes notes.txt under /h0/TEXTS/.
        EXPECT_STREQ(line.filepath, "/h0/TEXTS/notes.txt");
    }
}

} // namespace
