// SPDX-License-Identifier: GPL-3.0-or-later
// The names the vocabulary tables make by token pasting cannot be found by a
// search of the sources; docs/generated-names.txt lists every one with the
// table and the file that makes it. This keeps the list the tables' own.
#include "project/defaultkinds.h"
#include "script/commands.h"
#include "support/testutil.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace {

// This text is part of the bytes that get compared, so rewording it here fails the test until the
// list in docs carries the same words.
const char* const HEADER =
    "# Every name the vocabulary tables make by token pasting, which a search of\n"
    "# the sources does not find: the name, its table, the file that makes it.\n"
    "# tests/generatednames_test.cpp checks that this list is the tables' own;\n"
    "# when a table changes it writes the new list into the build directory.\n";

std::string Row(const std::string& name, const char* table, const char* where) {
    return name + "\t" + table + "\t" + where + "\n";
}

// Builds the whole expected file by handing each table a row-making macro. The tables expand to
// statements that append to the local s, so it must keep that name, and rows follow table order:
// moving an entry changes the list.
std::string List() {
    std::string s = HEADER;
// The # operator turns the entry's id into text, so an id of FOO gives the name KW_FOO; the dots
// swallow the entry's remaining columns.
#define QV_NAME_KW(id, ...) s += Row("KW_" #id, "QV_KEYWORDS", "script/commands.h (QV_KW_ENUM)");
    QV_KEYWORDS(QV_NAME_KW)
#undef QV_NAME_KW
#define QV_NAME_DLG(type, name, tmpl, ...)                                                         \
    s += Row(#tmpl "Proc", "QV_COMMAND_TABLE", "scriptcreator/cmddlg.cpp (QV_DIALOG_PROC)");       \
    s += Row(#tmpl "desc", "QV_COMMAND_TABLE",                                                     \
             "scriptcreator/cmddlgutil.h (QV_DECLARE_DIALOG_DESC)");                               \
    s += Row(#tmpl "template", "QV_COMMAND_TABLE", "resources/cmddlg_res.cpp (QV_TEMPLATE)");
    QV_COMMAND_DIALOGS(QV_NAME_DLG)
#undef QV_NAME_DLG
#define QV_NAME_KIND(key, ...)                                                                     \
    s += Row("PREFSTR::" #key "path", "QV_DEFAULT_KINDS", "project/prefs.h (QV_KIND_FIELD)");
    QV_DEFAULT_KINDS(QV_NAME_KIND)
#undef QV_NAME_KIND
    return s;
}

TEST(GeneratedNames, TheListInDocsIsTheTablesOwn) {
    const std::string want = List();
    const std::string path = std::string(QUORVANE_SOURCE_DIR) + "/docs/generated-names.txt";
    // The match is exact, so a difference in row order, a tab or the final newline counts as well.
    if (ReadFileBytes(path) == want) return;
    const std::string fresh = std::string(QUORVANE_BINARY_DIR) + "/generated-names.txt";
    // The unnamed stream closes at the end of this statement, so the file is complete before the
    // failure names it.
    std::ofstream(fresh, std::ios::binary) << want;
    ADD_FAILURE() << path << " is not the tables' list; the current one is " << fresh;
}

} // namespace
