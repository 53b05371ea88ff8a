// SPDX-License-Identifier: GPL-3.0-or-later
// Playback variables A to Z: Set_var, Add_var, the Br_ifeq comparison, the
// random number of "cdi_rndm", and "vars.raw" in the program's directory
// (26 signed 32-bit values, least significant byte first, 104 bytes).
#include "platform/files.h"
#include "playback/playbk.h"

#include "platform/textutil.h"
#include "project/prefs.h"

#include <cstring>

int32_t pbvars[PBNUMVARS];
int32_t pbvarload[PBNUMVARS];

constexpr long VARSFILESIZE = PBNUMVARS * 4;

int PlaybkVarIndex(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a';
    return -1;
}

// A value operand names a variable when its first character lies from 'A'
// (65) to 127; otherwise it is a number. *index is the variable, -1 for a
// number, -2 for a character of that range that is no letter.
static int32_t Operand(const char* field, int* index) {
    unsigned char c = static_cast<unsigned char>(field[0]);
    if (c >= 65 && c <= 127) {
        int i = PlaybkVarIndex(static_cast<char>(c));
        *index = i >= 0 ? i : -2;
        return i >= 0 ? pbvars[i] : 0;
    }
    *index = -1;
    return PlaybkParseNumber(field);
}

int PlaybkSetVar(const SCRIPTLINE* line, int add) {
    int target = PlaybkVarIndex(line->param1[0]);
    int src;
    int32_t value = Operand(line->param2, &src);
    if (target < 0 || src == -2) {
        PlaybkLog("Illegal variable\n");
        PlaybkStop();
        return PBX_ENDSTEP_FAIL;
    }
    if (add)
        pbvars[target] = static_cast<int32_t>(static_cast<uint32_t>(pbvars[target]) +
                                              static_cast<uint32_t>(value));
    else
        pbvars[target] = value;
    return PBX_HANDLED;
}

int PlaybkBrIfEq(const SCRIPTLINE* line, int wantreturn) {
    int first = PlaybkVarIndex(line->param1[0]);
    int src;
    int32_t second = Operand(line->param2, &src);
    if (first < 0 || src == -2) {
        PlaybkLog("Illegal variable\n");
        return PBX_HANDLED;
    }
    if (pbvars[first] != second) return PBX_HANDLED;
    return PlaybkBranchLine(line, wantreturn);
}

int PlaybkRandomVar(const SCRIPTLINE* line) {
    PlaybkLog("Simulating cdi_rndm... ");
    int v = PlaybkVarIndex(line->param1[0]);
    if (v < 0) {
        PlaybkLog("Error, Illegal variable\n");
        return PBX_HANDLED;
    }
    int32_t range = PlaybkParseNumber(line->param2);
    int32_t r = PlaybkRandom();
    // A range of 0 has nothing to draw from; the variable becomes 0.
    pbvars[v] = range == 0 ? 0 : r % range;
    PlaybkLog("%c set to %d\n", 'A' + v, pbvars[v]);
    return PBX_HANDLED;
}

static void VarsFileName(char* out, size_t outsize) {
    FormatField(out, outsize, "%svars.raw", defpname);
}

// Reads up to 104 bytes of "vars.raw" over arr, byte by byte, so a short file
// replaces only the leading bytes it holds. -1 when the file is missing.
static int ReadVars(int32_t* arr) {
    char name[512];
    VarsFileName(name, sizeof name);
    PlatFile* f = PlatOpenRead(name);
    if (!f) return -1;
    unsigned char bytes[VARSFILESIZE];
    for (int i = 0; i < PBNUMVARS; ++i) {
        uint32_t u = static_cast<uint32_t>(arr[i]);
        for (int b = 0; b < 4; ++b)
            bytes[i * 4 + b] = static_cast<unsigned char>((u >> (8 * b)) & 0xFFu);
    }
    long got = PlatRead(f, bytes, VARSFILESIZE);
    PlatClose(f);
    if (got <= 0) return 0;
    for (int i = 0; i < PBNUMVARS; ++i) {
        uint32_t u = 0;
        for (int b = 0; b < 4; ++b)
            u |= static_cast<uint32_t>(bytes[i * 4 + b]) << (8 * b);
        arr[i] = static_cast<int32_t>(u);
    }
    return 0;
}

// Saved safely: a failed write leaves the previous file as it was.
static void WriteVars(const int32_t* arr) {
    char name[512];
    VarsFileName(name, sizeof name);
    unsigned char bytes[VARSFILESIZE];
    for (int i = 0; i < PBNUMVARS; ++i) {
        uint32_t u = static_cast<uint32_t>(arr[i]);
        for (int b = 0; b < 4; ++b)
            bytes[i * 4 + b] = static_cast<unsigned char>((u >> (8 * b)) & 0xFFu);
    }
    PlatSave* s = PlatSaveBegin(name);
    bool ok = s != nullptr;
    if (ok && PlatSaveWrite(s, bytes, VARSFILESIZE) != VARSFILESIZE) {
        PlatSaveAbort(s);
        ok = false;
    } else if (ok) {
        ok = PlatSaveCommit(s) == 0;
    }
    if (!ok) {
        PlaybkLog("Can't create file! (vars.raw)\n");
        PlaybkWriteFailed(PBWRITE_VARS);
    }
}

int PlaybkSaveVar(const SCRIPTLINE* line) {
    int v = PlaybkVarIndex(line->param1[0]);
    if (v < 0) {
        PlaybkLog("Illegal variable\n");
        return PBX_HANDLED;
    }
    if (ReadVars(pbvarload) != 0) std::memset(pbvarload, 0, sizeof pbvarload);
    pbvarload[v] = pbvars[v];
    WriteVars(pbvarload);
    return PBX_HANDLED;
}

int PlaybkLoadVar(const SCRIPTLINE* line) {
    int v = PlaybkVarIndex(line->param1[0]);
    if (v < 0) {
        PlaybkLog("Illegal variable\n");
        return PBX_HANDLED;
    }
    if (ReadVars(pbvarload) != 0) {
        PlaybkLog("No saved variables (vars.raw)\n");
        return PBX_HANDLED;
    }
    pbvars[v] = pbvarload[v];
    return PBX_HANDLED;
}

int PlaybkSaveVarAll() {
    WriteVars(pbvars);
    return PBX_HANDLED;
}

int PlaybkLoadVarAll() {
    if (ReadVars(pbvars) != 0) PlaybkLog("No saved variables (vars.raw)\n");
    return PBX_HANDLED;
}
