// The script command vocabulary (see commands.h).
#include "script/commands.h"

#include <cstring>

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
