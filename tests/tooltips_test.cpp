// SPDX-License-Identifier: GPL-3.0-or-later
// The hints of the whole program on the headless backend: every Control
// Panel button of every mode, every column of the grid, every command name
// of the Command dialog's lists (in the help's words) and every box of the
// program's own dialogs has a tip.
#include "app/shell.h"
#include "menus/menued.h"
#include "platform/textutil.h"
#include "project/prefs.h"
#include "resources/app_res.h"
#include "resources/editor_res.h"
#include "resources/menued_res.h"
#include "resources/pref_res.h"
#include "script/commands.h"
#include "scriptcreator/editor.h"
#include "shellstate/appstate.h"
#include "support/shell_fixture.h"

#include <filesystem>
#include <string>
#include <vector>

namespace {

using Shell = ShellFixture;

std::string Tip(WindowHandle w) {
    char tip[512] = "";
    PlatGetToolTip(w, tip, sizeof tip);
    return tip;
}

// The boxes (edit and combo) of a template that show no tip in dlg.
std::vector<int> Untipped(WindowHandle dlg, const PlatDialogTemplate& tmpl) {
    std::vector<int> out;
    for (int i = 0; i < tmpl.count; ++i) {
        const PlatDialogItem& it = tmpl.items[i];
        const bool box = it.kind == PlatControlKind::Edit ||
                         it.kind == PlatControlKind::ComboDropDown ||
                         it.kind == PlatControlKind::ComboDropList;
        if (box && Tip(PlatGetDlgItem(dlg, it.id)).empty()) out.push_back(it.id);
    }
    return out;
}

} // namespace

TEST_F(Shell, EveryControlPanelButtonAndGridColumnHasATip) {
    const struct {
        int mode;
        std::vector<int> buttons;
    } modes[] = {{IDM_PLAYBACK, {IDB_PLAYPAUSE, IDB_STOP, IDB_VIEWLOG}},
                 {IDM_SCRIPTCREATOR, {IDM_COMPRESSED, IDB_VIEWANALYSIS}},
                 {IDM_MENUCREATOR, {IDB_FRONT, IDB_BACK, IDB_VIDEO, IDB_TIMEOUT}}};
    for (const auto& m : modes) {
        Command(m.mode);
        for (int id : m.buttons)
            EXPECT_FALSE(Tip(PlatGetDlgItem(hwndmain, id)).empty()) << id;
        for (int id : {IDM_PLAYBACK, IDM_SCRIPTCREATOR, IDM_MENUCREATOR})
            EXPECT_FALSE(Tip(PlatGetDlgItem(hwndmain, id)).empty()) << id;
    }
    Command(IDM_SCRIPTCREATOR);
    MakeLines(2);
    CopyField(scriptbuffer[1].filepath, sizeof scriptbuffer[1].filepath, "/cd/PICTURES/LONGER/");
    UpdateScriptWindow();
    EXPECT_EQ(Tip(Box(0, 1)), "Start (timecode: mm:ss or mm:ss:ff): 01:00");
    EXPECT_EQ(Tip(Box(2, 0)), "Command: Cut");
    // The file name box shows the name; its tip the whole path.
    EXPECT_EQ(BoxText(3, 1), "p1.cl8");
    EXPECT_EQ(Tip(Box(3, 1)), "File name: /cd/PICTURES/LONGER/p1.cl8");
    EXPECT_EQ(Tip(Box(4, 2)), "Param 1: *Cut Line*");
    EXPECT_EQ(Tip(Box(5, 4)), "Param 2");
}

TEST_F(Shell, CommandNamesAndEveryBoxOfTheDialogsHaveTips) {
    std::filesystem::copy_file(std::string(QUORVANE_SOURCE_DIR) + "/data/qvhelp.txt",
                               dir.file("qvhelp.hlp"));
    MakeLines(1);
    // The Command dialog: its boxes, and each command name of its three
    // lists in the help's words.
    std::vector<std::string> missing;
    std::string cuttip;
    std::vector<int> untipped = {-1};
    driver.dialogactions.push_back([&](WindowHandle dlg) {
        untipped = Untipped(dlg, DIALOG_1template);
        for (int type : {IDC_SCVIDEO, IDC_SCAUDIO, IDC_SCCOMMAND}) {
            HeadlessClick(dlg, type);
            WindowHandle list = PlatGetDlgItem(dlg, IDC_SCLIST);
            for (int i = 0; i < PlatListGetCount(list); ++i) {
                char name[64], tip[256];
                PlatListGetText(list, i, name, sizeof name);
                PlatListGetItemTip(list, i, tip, sizeof tip);
                if (!tip[0]) missing.push_back(name);
                if (std::string(name) == "Cut") cuttip = tip;
            }
        }
    });
    HeadlessFocus(Box(2, 0));
    HeadlessPump();
    EXPECT_EQ(untipped, std::vector<int>{});
    EXPECT_EQ(missing, std::vector<std::string>{});
    EXPECT_EQ(cuttip, "Shows a picture at once.");

    // Preferences, and the Menu Creator's two dialogs.
    untipped = {-1};
    driver.dialogactions.push_back(
        [&](WindowHandle dlg) { untipped = Untipped(dlg, DLG_PREFtemplate); });
    Command(IDM_PREFERENCES);
    EXPECT_EQ(untipped, std::vector<int>{});
    Command(IDM_MENUCREATOR);
    untipped = {-1};
    driver.dialogactions.push_back(
        [&](WindowHandle dlg) { untipped = Untipped(dlg, METIMEtemplate); });
    Command(IDB_TIMEOUT);
    EXPECT_EQ(untipped, std::vector<int>{});
    HeadlessMouse(cdidispwnd, WM_LBUTTONDOWN, 100, 60);
    HeadlessMouse(cdidispwnd, WM_MOUSEMOVE, 200, 120);
    HeadlessMouse(cdidispwnd, WM_LBUTTONUP, 200, 120);
    untipped = {-1};
    driver.dialogactions.push_back(
        [&](WindowHandle dlg) { untipped = Untipped(dlg, MEMAINtemplate); });
    HeadlessMouse(cdidispwnd, WM_LBUTTONDBLCLK, 150, 90);
    HeadlessPump();
    EXPECT_EQ(untipped, std::vector<int>{});
}
