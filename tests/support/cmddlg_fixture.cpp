// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/cmddlg_fixture.h"

#include "platform/textutil.h"
#include "project/prefs.h"
#include "scriptcreator/editor.h"
#include "support/titlemap.h"

#include <filesystem>

// Runs GetCommand on the single record in line and compares what the dialog shows and leaves
// behind. CheckOpen and CheckOk refill that record with Line for each case, then go through Open,
// which queues an action on the driver before the call. The action reads or works the dialog, and
// Fields flattens the record for comparison afterwards. SetUp installs the preferences and the
// driver, which must be in place before a dialog is opened.
void CmdDialogTest::SetUp() {
    ASSERT_EQ(InitPrefs(), 0);
    auto set = [](char* slot, const std::string& text) {
        CopyField(slot, PREFTEXTSIZE, text.c_str());
    };
    // A PC file outside both directories cannot be converted.
    MapTitle({{"/h0/", dir.path() + "h0/"}, {"/cd/", dir.path() + "cd/"}},
             OtherEntries::Unreachable);
    set(theprefs.videopath, "/h0/VIDEO/");
    set(theprefs.audiopath, "/h0/AUDIO/");
    set(theprefs.scrptpath, "/h0/SCRIPTS/");
    set(theprefs.menuspath, "/h0/MENUS/");
    set(theprefs.subrtpath, "/h0/SUBRTS/");
    set(theprefs.animspath, "/h0/ANIMS/");
    set(theprefs.textspath, "/h0/TEXTS/");
    set(theprefs.fontspath, "/h0/FONTS/");
    set(theprefs.dmovspath, "/h0/DMOVS/");
    set(theprefs.partspath, "/h0/PARTS/");
    set(theprefs.cursspath, "/cd/CURSORS/");
    // A borrowed pointer: TearDown clears it before FreePrefs runs, so it does not outlast the
    // preferences.
    qvioprefpt = &theprefs;
    std::filesystem::create_directories(dir.path() + "h0");
    HeadlessSetDriver(&driver);
}

void CmdDialogTest::TearDown() {
    // The driver is a member of the fixture, so it is unhooked before it is destroyed with the
    // test object.
    HeadlessSetDriver(nullptr);
    qvioprefpt = nullptr;
    FreePrefs();
}

void CmdDialogTest::Line(const char* command, const char* filepath, const char* param1,
                         const char* param2) {
    // Clears the whole record first, so nothing of an earlier case stays in a slot not written
    // below, such as filename.
    line = SCRIPTLINE{};
    CopyField(line.start, sizeof line.start, "01:00");
    CopyField(line.duration, sizeof line.duration, "02:00");
    CopyField(line.command, sizeof line.command, command);
    CopyField(line.filepath, sizeof line.filepath, filepath);
    CopyField(line.param1, sizeof line.param1, param1);
    CopyField(line.param2, sizeof line.param2, param2);
}

void CmdDialogTest::Open(int commtype, int commid, std::function<void(WindowHandle)> action) {
    driver.dialogactions.push_back(std::move(action));
    GetCommand(nullptr, nullptr, &line, commid, commtype);
}

void CmdDialogTest::Ok(int commtype, int commid, std::function<void(WindowHandle)> action) {
    Open(commtype, commid, [action](WindowHandle dlg) {
        if (action) action(dlg);
        HeadlessClick(dlg, IDOK);
        EXPECT_FALSE(HeadlessDialogOpen(dlg));
    });
}

std::string CmdDialogTest::Text(WindowHandle dlg, int id) {
    char buf[512];
    buf[0] = '\0';
    PlatGetDlgItemText(dlg, id, buf, sizeof buf);
    return buf;
}

int CmdDialogTest::Checked(WindowHandle dlg, int id) {
    return PlatIsDlgButtonChecked(dlg, id);
}

std::string Fields(const SCRIPTLINE& l) {
    // The first parameter spans the filepath slot and the filename slot.
    SCRIPTLINE copy = l;
    // FirstParam takes a pointer to a non-const record, hence the copy. Empty parameters keep
    // their bars: command "X" with first parameter "/h0/a" and nothing else gives "X|/h0/a||".
    return std::string(l.command) + "|" + FirstParam(&copy) + "|" + l.param1 + "|" + l.param2;
}

void CmdDialogTest::Do(WindowHandle dlg, const std::vector<DlgStep>& steps) {
    for (const DlgStep& st : steps) {
        // The order matters because 0 is a valid list entry and an empty text still counts as
        // typing: {5, "ab"} leaves select at -1 and types, {5, nullptr} clicks, {5, nullptr, 0}
        // picks the first entry.
        if (st.select >= 0)
            HeadlessSelect(dlg, st.id, st.select);
        else if (st.text)
            HeadlessType(dlg, st.id, st.text);
        else
            HeadlessClick(dlg, st.id);
    }
}

void CmdDialogTest::CheckOpen(const std::vector<OpenCase>& cases) {
    for (size_t i = 0; i < cases.size(); ++i) {
        const OpenCase& c = cases[i];
        SCOPED_TRACE("case " + std::to_string(i) + " on '" + c.command + "'");
        Line(c.command, c.filepath, c.param1, c.param2);
        // Set from inside the action, so a dialog that never appeared fails the case instead of
        // skipping the checks unnoticed.
        bool opened = false;
        Open(c.commtype, c.commid, [&](WindowHandle dlg) {
            opened = true;
            for (const auto& [id, text] : c.shows)
                EXPECT_EQ(Text(dlg, id), text) << "box " << id;
            for (int id : c.checked)
                EXPECT_EQ(Checked(dlg, id), 1) << "button " << id;
            for (int id : c.unchecked)
                EXPECT_EQ(Checked(dlg, id), 0) << "button " << id;
            HeadlessCloseBox(dlg);
            EXPECT_FALSE(HeadlessDialogOpen(dlg));
        });
        EXPECT_TRUE(opened);
        EXPECT_EQ(Fields(line), c.after);
        EXPECT_STREQ(line.start, "01:00");
        EXPECT_STREQ(line.duration, "02:00");
    }
}

void CmdDialogTest::CheckOk(const std::vector<OkCase>& cases) {
    for (size_t i = 0; i < cases.size(); ++i) {
        const OkCase& c = cases[i];
        SCOPED_TRACE("case " + std::to_string(i) + " on '" + c.command + "'");
        Line(c.command, c.filepath, c.param1, c.param2);
        Ok(c.commtype, c.commid, [&](WindowHandle dlg) { Do(dlg, c.steps); });
        EXPECT_EQ(Fields(line), c.want);
        EXPECT_STREQ(line.start, "01:00");
        EXPECT_STREQ(line.duration, "02:00");
    }
}
