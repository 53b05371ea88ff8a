// SPDX-License-Identifier: GPL-3.0-or-later
// The command dialog framework: the lists, the dispatch from a list position
// to its dialog, the entries without a dialog, the text forms, and the Browse
// rule every file box follows.
#include "platform/textutil.h"
#include "project/prefs.h"
#include "resources/cmddlg_res.h"
#include "scriptcreator/cmddlg.h"
#include "support/cmddlg_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <iterator>
#include <map>
#include <string>
#include <strings.h>
#include <vector>

namespace {

// Walks the table until an entry whose first character is the terminator, so the end mark has to
// be an empty string; a null pointer there would be read through. The end mark itself is not
// returned.
std::vector<std::string> Names(const char* const* list) {
    std::vector<std::string> v;
    for (int i = 0; list[i][0]; ++i)
        v.emplace_back(list[i]);
    return v;
}

// Whole vectors are compared, so a missing, extra or moved name fails. The order matters because
// an entry's index is the position GetCommand takes: "Off" stands at index 15 of the video list,
// and the dispatch tests ask for it as 15.
TEST(CommandLists, HoldTheNamesInTableOrder) {
    EXPECT_EQ(Names(vidcmd.data()),
              (std::vector<std::string>{"<None>",     "Animate",      "Background",  "Clut Cycle",
                                        "Curtain",    "Cut",          "Dissolve",    "DV_Transp",
                                        "Dyuv Movie", "EPLoad",       "Fade Down",   "Fade Up",
                                        "Font",       "Interlace",    "Next",        "Off",
                                        "Overlay_bg", "Partial",      "Pause Video", "Pre_effect",
                                        "Rect",       "Rectcolor",    "Text",        "Textcolor",
                                        "Textfile",   "Transparency", "Wipe"}));
    EXPECT_EQ(Names(audcmd.data()),
              (std::vector<std::string>{"<None>", "Loop", "Mastervol", "Pause Audio", "Play",
                                        "Stop", "Volume"}));
    EXPECT_EQ(Names(cmdcmd.data()),
              (std::vector<std::string>{"<None>", "Branch", "Call", "Click", "Change Cursor",
                                        "Cursor", "Cursor Position", "Free", "Menu", "Restore",
                                        "Skip", "Touch", "Variable"}));
    // This compares pointers, not text: CommandNames hands out the table itself. A type past the
    // last one gives null, which a caller must check before walking the list.
    EXPECT_EQ(CommandNames(CT_AUDIO), audcmd.data());
    EXPECT_EQ(CommandNames(3), nullptr);
    EXPECT_EQ(Names(rectcols.data()),
              (std::vector<std::string>{"Red", "Green", "Blue", "Cyan", "Magenta", "Yellow",
                                        "White", "Grey", "HalfRed", "HalfGreen", "HalfBlue",
                                        "HalfCyan", "HalfMagenta", "HalfYellow", "Black"}));
    EXPECT_EQ(Names(freerest.data()), (std::vector<std::string>{"All", "Audio", "Video", "Ptr"}));
}

TEST(TextForms, BringEveryEntryIntoItsForm) {
    struct Case {
        int form; // 0 number, 1 timecode, 2 letter, 3 value
        const char* in;
        const char* out;
    } cases[] = {
        {0, " 12abc", "12"},
        {0, "x", "0"},
        {0, "", "0"},
        {0, "-7", "-7"},
        {0, "+5", "5"},
        {0, "3.9", "3"},
        {0, "1e3", "1"},
        {0, "- 4", "0"},
        {0, "99999999999999999999999", "9223372036854775807"},
        {0, "-99999999999999999999999", "-9223372036854775808"},
        {1, "", "00:00"},
        {1, "abc", "00:00"},
        {1, "1.15", "01:15"},
        {1, "90", "03:00"},
        {1, "2:15", "02:15"},
        {2, "z9", "Z"},
        {2, "9", "A"},
        {2, "", "A"},
        {2, "[", "A"},
        {2, "Q", "Q"},
        {3, "b", "B"},
        {3, "_", "A"},
        {3, "12", "12"},
        {3, "", "0"},
        {3, "9", "9"},
        {3, "-3", "-3"},
        {3, "\xC3\xA9", "0"}, // a byte above 127 reads as negative: a number
    };
    for (const Case& c : cases) {
        char out[200];
        switch (c.form) {
        case 0:
            // Leading blanks are skipped and reading stops at the first character that cannot
            // continue a whole number, so "3.9" gives 3 and "1e3" gives 1. The sign must touch its
            // digits, text without a number becomes 0, and values out of range stop at the 64-bit
            // limits.
            FormNumber(c.in, out, sizeof out);
            break;
        case 1:
            // A dot separates like a colon, and the last part carries at 30: a bare "90" is 3
            // times 30 with nothing left, hence 03:00. Text without a number gives 00:00.
            FormTimecode(c.in, out, sizeof out);
            break;
        case 2:
            // Only the first character counts. A letter is raised to upper case, and anything
            // else, including the "[" that directly follows "Z" in ASCII, falls back to "A".
            FormLetter(c.in, out, sizeof out);
            break;
        default:
            // The first character picks the form. "b" and "_" go the letter way and give "B" and
            // "A", while digits, a minus sign and empty text go the number way.
            FormValue(c.in, out, sizeof out);
            break;
        }
        EXPECT_STREQ(out, c.out) << c.form << " '" << c.in << "'";
    }

    // Input and output are the same buffer here, so the form has to be worked out before the
    // source text is overwritten.
    char same[20] = "  42 apples";
    FormNumber(same, same, sizeof same);
    EXPECT_STREQ(same, "42");
    char pair[20];
    // Each half goes through the number form by itself, so "abc" turns into 0, and one blank joins
    // the two.
    FormPair("12", "abc", pair, sizeof pair);
    EXPECT_STREQ(pair, "12 0");
}

// The blank has to be among the first four characters. "100 5" has it at index 3 and is a pair;
// "1000 20" and "-100 5" have it at index 4 and are not. The first such blank splits the text even
// at index 0, so " 12 5" reads as 0 from the empty front and 12 from the rest.
TEST(TextForms, ReadPairOnlyWithABlankNearTheStart) {
    struct Case {
        const char* field;
        bool pair;
        long a, b;
    } cases[] = {
        {"10 20", true, 10, 20},  {"1 2", true, 1, 2},     {"100 5", true, 100, 5},
        {"1000 20", false, 0, 0}, {"-100 5", false, 0, 0}, {"12", false, 0, 0},
        {"", false, 0, 0},        {" 12 5", true, 0, 12},  {"x y", true, 0, 0},
        {"7 ", true, 7, 0},
    };
    for (const Case& c : cases) {
        // No case expects -1, so a ReadPair that returned true without setting both numbers would
        // be caught. When it returns false the two values are not checked, and callers should not
        // rely on them.
        long a = -1, b = -1;
        EXPECT_EQ(ReadPair(c.field, &a, &b), c.pair) << c.field;
        if (c.pair) {
            EXPECT_EQ(a, c.a) << c.field;
            EXPECT_EQ(b, c.b) << c.field;
        }
    }
}

// A target path is split at its last slash into a directory of at most 199 characters, slash
// included, and a name of at most 39. Text that is not a target path has to fit the 39 characters
// as a whole.
TEST(TextForms, FirstParamFitsTheStoredLine) {
    std::string dir199 = "/h0/" + std::string(194, 'D') + "/"; // 199 with its last '/'
    // A leading comma stops the text from counting as a target path. ",/h0/AUDIO/" is 11
    // characters, so with 30 more it comes to 41 and is refused, although the name alone would
    // fit.
    struct Case {
        std::string text;
        bool fits;
    } cases[] = {
        {"", true},
        {std::string(39, 'a'), true},
        {std::string(40, 'a'), false},
        {"/h0/VIDEO/" + std::string(39, 'n'), true},
        {"/h0/VIDEO/" + std::string(40, 'n'), false},
        {dir199, true},
        {dir199 + std::string(39, 'x'), true}, // both slots full
        {"/h0/" + std::string(195, 'D') + "/x", false},
        {"/h0" + std::string(60, 'x'), false}, // not a target path: stored whole
        {",/h0/AUDIO/c.aud", true},
        {",/h0/AUDIO/" + std::string(30, 'c'), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FirstParamFits(c.text.c_str()), c.fits) << c.text;
}

using Dispatch = CmdDialogTest;

TEST_F(Dispatch, NoneEmptiesAllSevenFieldsOfEveryType) {
    for (int type : {CT_VIDEO, CT_AUDIO, CT_COMMAND}) {
        // The line is filled anew for each type, because the round before has emptied it and a
        // second pass would prove nothing.
        Line("Cut", "/h0/VIDEO/a.dyv", "1", "2");
        // The file name gets a value of its own, so the check below can tell an emptied field from
        // one that was empty all along.
        CopyField(line.filename, sizeof line.filename, "leftover");
        GetCommand(nullptr, nullptr, &line, 0, type);
        // Position 0 opens no dialog but still makes the given line the current edit line.
        EXPECT_EQ(dlgeditline, &line);
        for (const char* f : {line.start, line.duration, line.command, line.filepath, line.filename,
                              line.param1, line.param2})
            EXPECT_STREQ(f, "") << type;
    }
    // Nothing clears the record between rounds, so one check after the loop covers all three
    // types.
    EXPECT_TRUE(driver.dialogs.empty());
}

TEST_F(Dispatch, EntriesWithoutADialogWriteTheirKeywordAtOnce) {
    struct Case {
        int type, id;
        const char* keyword;
    } cases[] = {{CT_VIDEO, 15, "Off"}, {CT_VIDEO, 16, "Overlay_bg"}, {CT_AUDIO, 5, "Stop"}};
    for (const Case& c : cases) {
        Line("Dissolve", "/h0/VIDEO/a.dyv", "01:00", "xx");
        GetCommand(nullptr, nullptr, &line, c.id, c.type);
        // Fields joins command, file path and both parameters with bars. The three bars with
        // nothing between them show that the old path and parameters were dropped, not kept beside
        // the new keyword.
        EXPECT_EQ(Fields(line), std::string(c.keyword) + "|||");
        // Start and duration survive here, unlike at position 0, which empties them too.
        EXPECT_STREQ(line.start, "01:00");
        EXPECT_STREQ(line.duration, "02:00");
    }
    EXPECT_TRUE(driver.dialogs.empty());
}

TEST_F(Dispatch, EveryPositionOpensItsTemplateWithItsCaption) {
    // Index i holds the template for position i + 1, since position 0 is "<None>". The two empty
    // strings are positions 15 and 16, "Off" and "Overlay_bg", which have no dialog; removing them
    // would shift each template after them.
    const std::vector<std::string> video = {
        "DLGV_01", "DLGV_02", "DLGV_03", "DLGV_04", "DLGV_05", "DLGV_06", "DLGV_07",
        "DLGV_08", "DLGV_09", "DLGV_10", "DLGV_11", "DLGV_12", "DLGV_13", "DLGV_14",
        "",        "",        "DLGV_17", "DLGV_18", "DLGV_19", "DLGV_20", "DLGV_21",
        "DLGV_22", "DLGV_23", "DLGV_24", "DLGV_25", "DLGV_26"};
    // The empty string is position 5, "Stop", which writes its keyword without a dialog.
    const std::vector<std::string> audio = {"DLGA_01", "DLGA_02", "DLGA_03",
                                            "DLGA_04", "",        "DLGA_06"};
    // The list shows "Change Cursor" before "Click", though the table has
    // them the other way round.
    const std::vector<std::string> command = {"DLGC_01", "DLGC_02", "DLGC_03", "DLGC_04",
                                              "DLGC_05", "DLGC_06", "DLGC_07", "DLGC_08",
                                              "DLGC_09", "DLGC_10", "DLGC_11", "DLGC_12"};
    struct Type {
        int type;
        const std::vector<std::string>* tmpls;
    } types[] = {{CT_VIDEO, &video}, {CT_AUDIO, &audio}, {CT_COMMAND, &command}};
    for (const Type& t : types) {
        for (size_t i = 0; i < t.tmpls->size(); ++i) {
            const std::string& want = (*t.tmpls)[i];
            if (want.empty()) continue;
            // The record is cleared for each position so that the check below can demand exactly
            // one opened dialog, not merely that the right one is among them.
            driver.dialogs.clear();
            Line("Nothing");
            std::string caption;
            // The caption has to be read while the window is open. It is copied out to the string
            // because the buffer ends with the callback.
            Open(t.type, static_cast<int>(i + 1), [&caption](WindowHandle dlg) {
                char buf[64] = "";
                PlatGetWindowText(dlg, buf, sizeof buf);
                caption = buf;
            });
            ASSERT_EQ(driver.dialogs, std::vector<std::string>{want}) << t.type << " " << i + 1;
            // This only proves that the window shows its template's caption; the texts themselves
            // are checked against literals further down.
            EXPECT_EQ(caption, CmdDialogTemplate(want.c_str())->caption);
            EXPECT_EQ(dlgeditline, &line);
        }
    }
    // The design's captions, written out: a slip in the command table shows
    // here, where a comparison with the table itself could never fail.
    // clang-format off
    const std::pair<const char*, const char*> captions[] = {
        {"DLGV_01", "Animate"},          {"DLGV_02", "Background"},   {"DLGV_03", "Clut cycle"},
        {"DLGV_04", "Curtain"},          {"DLGV_05", "Cut"},          {"DLGV_06", "Dissolve"},
        {"DLGV_07", "DV Transparency"},  {"DLGV_08", "DYUV Movie"},   {"DLGV_09", "EP Load"},
        {"DLGV_10", "Fade down"},        {"DLGV_11", "Fade Up"},      {"DLGV_12", "Font"},
        {"DLGV_13", "Interlace"},        {"DLGV_14", "Next"},         {"DLGV_17", "Partial"},
        {"DLGV_18", "Pause Video"},      {"DLGV_19", "Pre-effect"},   {"DLGV_20", "Rectangle"},
        {"DLGV_21", "Rectangle colour"}, {"DLGV_22", "Text"},         {"DLGV_23", "Text colour"},
        {"DLGV_24", "Text file"},        {"DLGV_25", "Transparency"}, {"DLGV_26", "Wipe"},
        {"DLGA_01", "Loop Audio"},       {"DLGA_02", "Master volume"},{"DLGA_03", "Pause audio"},
        {"DLGA_04", "Play audio"},       {"DLGA_06", "Volume"},
        {"DLGC_01", "Branch"},           {"DLGC_02", "Call subroutine"},
        {"DLGC_03", "Change cursor"},    {"DLGC_04", "Click"},        {"DLGC_05", "Cursor"},
        {"DLGC_06", "Cursor position"},  {"DLGC_07", "Free"},         {"DLGC_08", "Menu"},
        {"DLGC_09", "Restore"},          {"DLGC_10", "Skip"},         {"DLGC_11", "Touchscreen"},
        {"DLGC_12", "Variable"},
    };
    // clang-format on
    for (const auto& [tmpl, caption] : captions) {
        // The next line reads through the pointer, so an unknown template has to end the test
        // here.
        ASSERT_NE(CmdDialogTemplate(tmpl), nullptr) << tmpl;
        EXPECT_STREQ(CmdDialogTemplate(tmpl)->caption, caption) << tmpl;
    }
    // Ties the list to the table's size, so a template added without a caption here fails as well.
    EXPECT_EQ(cmddlgtemplatecount, static_cast<int>(std::size(captions)));
}

// Every box of every command dialog says what it takes: its label and the
// form its text is stored in, or the kind of path the file box wants.
TEST_F(Dispatch, EveryBoxOfEveryDialogHasATipOfItsForm) {
    // Boxes without a tip are collected rather than reported one at a time, so a failure names all
    // of them at once.
    std::vector<std::string> untipped;
    std::map<std::string, std::string> tips; // "TEMPLATE/id" to its tip
    // Indexed by the type value itself, so the order has to follow CT_VIDEO, CT_AUDIO, CT_COMMAND
    // as 0, 1, 2. The numbers are the last positions of the lists, without "<None>", and grow with
    // them.
    const int counts[] = {26, 6, 12};
    for (int type : {CT_VIDEO, CT_AUDIO, CT_COMMAND})
        for (int pos = 1; pos <= counts[type]; ++pos) {
            driver.dialogs.clear();
            Line("Nothing");
            Open(type, pos, [&](WindowHandle dlg) {
                const std::string name = driver.dialogs.back();
                const PlatDialogTemplate* tmpl = CmdDialogTemplate(name.c_str());
                for (int i = 0; tmpl && i < tmpl->count; ++i) {
                    const PlatDialogItem& it = tmpl->items[i];
                    // Only the kinds that take a value need a tip; buttons, labels and the like
                    // are passed over.
                    if (it.kind != PlatControlKind::Edit &&
                        it.kind != PlatControlKind::ComboDropDown &&
                        it.kind != PlatControlKind::ComboDropList)
                        continue;
                    char tip[400] = "";
                    PlatGetToolTip(PlatGetDlgItem(dlg, it.id), tip, sizeof tip);
                    // The template name is part of the key, so the same control id in two dialogs
                    // makes two entries instead of one overwriting the other.
                    const std::string key = name + "/" + std::to_string(it.id);
                    if (!tip[0]) untipped.push_back(key);
                    tips[key] = tip;
                }
            });
        }
    EXPECT_EQ(untipped, std::vector<std::string>{});
    // Guards against an empty success: had the loops found no boxes, the list of untipped ones
    // would be empty too.
    EXPECT_GE(tips.size(), 60u);
    // Looking up a missing key with [] inserts an empty string, so a lost box shows as a wrong
    // tip. It also grows the map, which is why the size is checked first.
    EXPECT_EQ(tips["DLGV_06/" + std::to_string(IDC_EFFECTDURATION)],
              "Duration - timecode: mm:ss or mm:ss:ff, 30 frames a second (1:75 is 03:15)");
    EXPECT_EQ(tips["DLGV_05/" + std::to_string(IDC_CMDFILE)],
              "file: a target path such as /h0/VIDEO/NAME; Browse picks one on the PC");
}

// The positions 27, 7 and 13 are the first ones past the end of each list. Position 0 with an
// unknown type matters as well: for a known type it empties the line, here it must leave it alone.
TEST_F(Dispatch, PositionsAndTypesWithoutAnEntryDoNothing) {
    struct Case {
        int type, id;
    } cases[] = {{CT_VIDEO, 27}, {CT_AUDIO, 7}, {CT_COMMAND, 13}, {CT_VIDEO, -1}, {3, 1},
                 {-1, 0},        {3, 0}};
    for (const Case& c : cases) {
        Line("Cut", "/h0/VIDEO/a.dyv", "1", "2");
        GetCommand(nullptr, nullptr, &line, c.id, c.type);
        EXPECT_EQ(Fields(line), "Cut|/h0/VIDEO/a.dyv|1|2") << c.type << " " << c.id;
        EXPECT_STREQ(line.start, "01:00");
    }
    EXPECT_TRUE(driver.dialogs.empty());
    GetCommand(nullptr, nullptr, nullptr, 1, CT_VIDEO); // no line: nothing to edit
    EXPECT_TRUE(driver.dialogs.empty());
}

TEST_F(Dispatch, TheCloseBoxAndEscapeLeaveTheLineAsItWas) {
    Line("Fade Up", "/h0/VIDEO/a.dyv", "01:00", "zz");
    // Position 5 is "Cut", while the line holds "Fade Up". The unchanged command therefore shows
    // that merely opening another command's dialog does not write its keyword.
    Open(CT_VIDEO, 5, [](WindowHandle dlg) {
        HeadlessType(dlg, IDC_CMDFILE, "/h0/VIDEO/other.dyv");
        HeadlessClick(dlg, IDC_DIGITALVIDEO);
        HeadlessCloseBox(dlg);
        EXPECT_FALSE(HeadlessDialogOpen(dlg));
    });
    EXPECT_EQ(Fields(line), "Fade Up|/h0/VIDEO/a.dyv|01:00|zz");
    Open(CT_VIDEO, 5, [](WindowHandle dlg) {
        HeadlessType(dlg, IDC_CMDFILE, "/h0/VIDEO/other.dyv");
        // Escape reaches a dialog as a WM_COMMAND with IDCANCEL, so sending that message stands
        // for the key.
        PlatSendMessage(dlg, WM_COMMAND, MakeWParam(IDCANCEL, BN_CLICKED), 0);
        EXPECT_FALSE(HeadlessDialogOpen(dlg));
    });
    EXPECT_EQ(Fields(line), "Fade Up|/h0/VIDEO/a.dyv|01:00|zz");
}

using Browse = CmdDialogTest;

TEST_F(Browse, ChosenFileBecomesATargetPathWithALowerCaseName) {
    Line("Cut", "/h0/VIDEO/old.dyv");
    // The answer is queued before the dialog opens, because the click on Browse asks for it
    // straight away.
    driver.files.push_back(PcDir("h0/VIDEO/New Title.DYV"));
    Open(CT_VIDEO, 5, [](WindowHandle dlg) {
        HeadlessClick(dlg, IDC_CMDBROWSE);
        // The PC directory is mapped back to its /h0/ form and only the name is lowered: "New
        // Title.DYV" becomes "new title.dyv" while VIDEO stays in capitals.
        EXPECT_EQ(Text(dlg, IDC_CMDFILE), "/h0/VIDEO/new title.dyv");
    });
    // The edit line already holds the file; the close box does not take it back.
    EXPECT_STREQ(line.filepath, "/h0/VIDEO/new title.dyv");
    ASSERT_EQ(driver.filedialogs.size(), 1u);
    const HeadlessFileDialogRequest& req = driver.filedialogs[0];
    EXPECT_FALSE(req.save);
    EXPECT_EQ(req.initialdir, PcDir("h0/VIDEO"));
    EXPECT_EQ(req.filters, (std::vector<std::pair<std::string, std::string>>{{"Any", "*.*"}}));
    // Masked, so other flags may be set beside the one that demands an existing file.
    EXPECT_EQ(req.flags & OFN_FILEMUSTEXIST, OFN_FILEMUSTEXIST);
    EXPECT_EQ(req.proposed, "");
}

TEST_F(Browse, CancelledOrUnmappedKeepsTheFileAndDropsWhatWasTyped) {
    struct Case {
        // No value stands for a cancelled file dialog; the other case is a PC path that lies under
        // no target directory.
        std::optional<std::string> chosen;
    } cases[] = {{std::nullopt}, {std::string("/elsewhere/a.dyv")}};
    for (const Case& c : cases) {
        Line("Cut", "/h0/VIDEO/old.dyv");
        driver.files.push_back(c.chosen);
        Open(CT_VIDEO, 5, [](WindowHandle dlg) {
            // Browse refills the box from the edit line, not from the box's own text. Typed text
            // that has not reached the line is lost even when no file is taken, and the OK below
            // then stores the old path again.
            HeadlessType(dlg, IDC_CMDFILE, "typed but not confirmed");
            HeadlessClick(dlg, IDC_CMDBROWSE);
            EXPECT_EQ(Text(dlg, IDC_CMDFILE), "/h0/VIDEO/old.dyv");
            HeadlessClick(dlg, IDOK);
        });
        EXPECT_EQ(Fields(line), "Cut|/h0/VIDEO/old.dyv||");
    }
}

// The target path counts, not the PC path. With 100 letters it is 10 + 100 + 6 = 116 characters
// and is taken; with 120 it is 136 and is refused, which leaves the old file in place. The first
// case also shows directories raised to upper case.
TEST_F(Browse, LongPcPathsAreTakenAndOverlongTargetsRefused) {
    struct Case {
        std::string pcsub; // below the /h0/ directory
        std::string want;
    } cases[] = {
        // A deep PC directory whose target path is short enough for the box.
        {"VIDEO/" + std::string(100, 'd') + "/A.DYV",
         "/h0/VIDEO/" + std::string(100, 'D') + "/a.dyv"},
        // A target longer than a box holds would be cut mid-name: kept out.
        {"VIDEO/" + std::string(120, 'd') + "/A.DYV", "/h0/VIDEO/old.dyv"},
    };
    for (const Case& c : cases) {
        Line("Cut", "/h0/VIDEO/old.dyv");
        driver.files.push_back(PcDir("h0/") + c.pcsub);
        Ok(CT_VIDEO, 5, [](WindowHandle dlg) { HeadlessClick(dlg, IDC_CMDBROWSE); });
        EXPECT_EQ(std::string(line.filepath), c.want);
    }
}

TEST_F(Browse, DirectoryThatDoesNotMapStartsWithoutOne) {
    // The line has no file, so the start directory comes from this preference, which points to a
    // place without a PC counterpart.
    CopyField(theprefs.videopath, PREFTEXTSIZE, "/zz/VIDEO/");
    Line("Cut");
    Open(CT_VIDEO, 5, [](WindowHandle dlg) { HeadlessClick(dlg, IDC_CMDBROWSE); });
    ASSERT_EQ(driver.filedialogs.size(), 1u);
    // The file dialog is still shown, only without a directory to start in.
    EXPECT_EQ(driver.filedialogs[0].initialdir, "");
}

} // namespace
