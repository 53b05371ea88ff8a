// SPDX-License-Identifier: GPL-3.0-or-later
// The script command vocabulary (see commands.h).
#include "script/commands.h"

#include <cstring>

// Expands QV_KEYWORDS into two tables indexed by KW_ id, one of texts and one of the other
// columns, and answers lookups from them. The enum comes from the same list, so ids and rows stay
// in step. FindScriptKeyword turns text into an id; its -1 may go straight into the other
// functions, which range-check it.
static const char* const scriptkeywords[KW_COUNT] = {
#define QV_KW_TEXT(id, text, ...) text,
    QV_KEYWORDS(QV_KW_TEXT)
#undef QV_KW_TEXT
};

const char* ScriptKeyword(int kw) {
    if (kw < 0 || kw >= KW_COUNT) return "";
    return scriptkeywords[kw];
}

int FindScriptKeyword(const char* command) {
    if (!command) return -1;
    for (int i = 0; i < KW_COUNT; ++i)
        if (std::strcmp(command, scriptkeywords[i]) == 0) return i;
    return -1;
}

namespace {

// Members stand in the order QV_KW_COLUMNS fills them.
struct KeywordColumns {
    ScriptPlayKind play;
    int twin;
    ScriptCheckClass check;
    ScriptFieldLayout layout;
};

// A row for each keyword, its twin named KW_ and the twin's id.
const KeywordColumns keywordcolumns[KW_COUNT] = {
#define QV_KW_COLUMNS(id, text, play, twin, check, layout) {play, KW_##twin, check, layout},
    QV_KEYWORDS(QV_KW_COLUMNS)
#undef QV_KW_COLUMNS
};

} // namespace

ScriptPlayKind ScriptKeywordPlayKind(int kw) {
    return kw < 0 || kw >= KW_COUNT ? PK_NONE : keywordcolumns[kw].play;
}

// For example, KW_DV_CUT gives KW_CUT, and KW_CUT gives itself.
int ScriptKeywordTwin(int kw) {
    return kw < 0 || kw >= KW_COUNT ? -1 : keywordcolumns[kw].twin;
}

ScriptCheckClass ScriptKeywordCheck(int kw) {
    return kw < 0 || kw >= KW_COUNT ? AC_NONE : keywordcolumns[kw].check;
}

ScriptFieldLayout ScriptKeywordLayout(int kw) {
    return kw < 0 || kw >= KW_COUNT ? SFL_DEFAULT : keywordcolumns[kw].layout;
}
