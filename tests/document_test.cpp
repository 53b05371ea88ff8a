// SPDX-License-Identifier: GPL-3.0-or-later
// The record both editors' documents keep, over a document of one text: the
// rule for unsaved work, the flag Undo and Redo leave, and when the hook is
// told.
#include "document/document.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string content;
int shown = -1; // the view restored last
int altered = 0;
int told = 0;

std::string Snapshot() {
    return content;
}
void Restore(const std::string& state, const DocHistory::View& view) {
    content = state;
    shown = view.empty() ? -1 : view[0];
}
DocHistory::View View() {
    return {static_cast<int>(content.size())};
}

class Document : public ::testing::Test {
  protected:
    Document() : doc(&altered, {Snapshot, Restore, View}) {
        content = "opened";
        altered = 0;
        told = 0;
        doc.SetHook([] { ++told; });
        doc.Fresh();
    }
    void Edit(const char* label, const std::string& to, bool always) {
        doc.Begin(label);
        content = to;
        doc.Commit(always);
    }
    DocRecord doc;
};

TEST_F(Document, UnsavedWorkIsTheFlagOrContentNotLastOpenedOrSaved) {
    struct Case {
        const char* name;
        std::string to; // the content an edit leaves
        bool always;    // the edit raises the flag regardless
        bool clearflag; // then something lowers the flag by hand
        bool unsaved;
    };
    const Case cases[] = {
        {"an edit that changed nothing", "opened", false, false, false},
        {"one the editor marks anyway", "opened", true, false, true},
        {"a change", "edited", false, false, true},
        {"a change with the flag lowered", "edited", false, true, true},
        {"nothing, flag lowered", "opened", true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        content = "opened";
        doc.Fresh();
        Edit("Edit", c.to, c.always);
        if (c.clearflag) altered = 0;
        EXPECT_EQ(doc.Unsaved(), c.unsaved);
        EXPECT_EQ(doc.CanUndo(), c.to != "opened");
    }
}

TEST_F(Document, UndoAndRedoRestoreTheStateAndViewAndSetTheFlagByTheSavedOne) {
    Edit("Type", "typed", false);
    Edit("More", "typed more", false);
    EXPECT_STREQ(doc.UndoLabel(), "More");
    EXPECT_STREQ(doc.RedoLabel(), "");
    const int before = told;

    ASSERT_EQ(doc.Walk(true), 0);
    EXPECT_EQ(content, "typed");
    EXPECT_EQ(shown, 5); // the view from before the edit
    EXPECT_EQ(altered, 1);
    EXPECT_STREQ(doc.RedoLabel(), "More");
    ASSERT_EQ(doc.Walk(true), 0);
    EXPECT_EQ(content, "opened");
    EXPECT_EQ(altered, 0);
    EXPECT_EQ(doc.Walk(true), -1);
    EXPECT_EQ(told, before + 2);

    ASSERT_EQ(doc.Walk(false), 0);
    EXPECT_EQ(shown, 5); // the view from after it
    EXPECT_EQ(altered, 1);

    // Saved here, the opened state is the one with unsaved work.
    doc.Saved();
    EXPECT_FALSE(doc.Unsaved());
    ASSERT_EQ(doc.Walk(true), 0);
    EXPECT_TRUE(doc.Unsaved());
    ASSERT_EQ(doc.Walk(false), 0);
    EXPECT_FALSE(doc.Unsaved());
}

TEST_F(Document, ASaveTakesContentChangedWhereNoEditSawIt) {
    content = "changed behind the editor";
    doc.Saved();
    Edit("Type", "typed", false);
    ASSERT_EQ(doc.Walk(true), 0);
    EXPECT_EQ(content, "changed behind the editor");
    EXPECT_EQ(altered, 0);
}

TEST_F(Document, OnlyASteppedEditTellsTheHook) {
    const int before = told;
    Edit("Nothing", "opened", true);
    EXPECT_EQ(told, before);
    doc.Touch();
    EXPECT_EQ(told, before);
    EXPECT_EQ(altered, 1);
    Edit("Type", "typed", false);
    EXPECT_EQ(told, before + 1);
    doc.Fresh();
    EXPECT_EQ(told, before + 2);
    EXPECT_FALSE(doc.CanUndo());
    EXPECT_EQ(altered, 0);
}

} // namespace
