// SPDX-License-Identifier: GPL-3.0-or-later
// The menu file reader (see menuread.h).
#include "hotspot/menuread.h"

#include "platform/textutil.h"

#include <cstring>

namespace {

// Carriage returns and spaces separate words; a NUL in the data does too,
// and a run of separators counts as one.
bool Separator(char c) {
    return c == '\r' || c == ' ' || c == '\0';
}

struct Words {
    const char* data;
    long size;
    long pos = 0;

    // The next word at or after pos, or a word of length 0 at the end.
    MENUWORD Next() {
        while (pos < size && Separator(data[pos]))
            ++pos;
        MENUWORD w{pos, 0};
        while (pos < size && !Separator(data[pos]))
            ++pos;
        w.len = pos - w.at;
        return w;
    }
    bool Begins(MENUWORD w, const char* key) const {
        const long n = static_cast<long>(std::strlen(key));
        return w.len >= n && std::memcmp(data + w.at, key, static_cast<size_t>(n)) == 0;
    }
    bool Is(MENUWORD w, const char* text) const {
        return w.len == static_cast<long>(std::strlen(text)) && Begins(w, text);
    }
    void Copy(MENUWORD w, char* dst, size_t dstsize) const {
        CopyFieldN(dst, dstsize, data + w.at, static_cast<size_t>(w.len));
    }
    // Whether data[from, to), clipped to the data, holds a NUL.
    bool HasNul(long from, long to) const {
        if (from < 0) from = 0;
        if (to > size) to = size;
        return to > from && std::memchr(data + from, 0, static_cast<size_t>(to - from)) != nullptr;
    }
};

int LineOf(const char* data, long at) {
    int line = 1;
    for (long i = 0; i < at; ++i)
        if (data[i] == '\r') ++line;
    return line;
}

} // namespace

int MenuRead(const char* data, long size, const MENUREADRULES* rules, MENUREAD* out, MMENU* records,
             int maxrecords) {
    if (!out || !rules) return -1;
    std::memset(out, 0, sizeof *out);
    out->end = MRE_NOTAMENU;
    if (!data || size < 5 || std::memcmp(data, "VIDEO", 5) != 0) return -1;
    const void* cr = std::memchr(data, '\r', static_cast<size_t>(size));
    if (rules->needlineend && !cr) return -1;
    const long lineend = cr ? static_cast<const char*>(cr) - data : size;

    Words words{data, size};
    // The first word that did not fit its slot.
    long toolongat = -1;
    auto fits = [&toolongat](MENUWORD w, size_t slotsize) {
        if (static_cast<size_t>(w.len) < slotsize) return;
        if (toolongat < 0) toolongat = w.at;
    };
    words.Next(); // "VIDEO"
    const MENUWORD pic = words.Next();
    if (pic.len > 0 && pic.at < lineend && !words.Is(pic, "/")) {
        words.Copy(pic, out->video, sizeof out->video);
        out->videoword = pic;
        fits(pic, sizeof out->video);
        out->videocut = static_cast<size_t>(pic.len) >= sizeof out->video ||
                        words.HasNul(pic.at - 1, pic.at) ||
                        words.HasNul(pic.at + pic.len, pic.at + pic.len + 1);
    } else {
        out->novideo = 1;
    }

    // Hotspot lines from the second line on, until a word begins "TIMEOUT".
    words.pos = lineend;
    MENUWORD w = words.Next();
    int j = 0;
    while (w.len > 0 && !words.Begins(w, "TIMEOUT")) {
        if (j >= maxrecords || !records) {
            // The table is full: read no more hotspots, but still find the
            // timeout line. Each hotspot line has one "REGION" word.
            for (; w.len > 0 && !words.Begins(w, "TIMEOUT"); w = words.Next())
                if (words.Begins(w, "REGION") || words.Begins(w, "TREGION")) ++out->passedover;
            break;
        }
        MMENU rec{};
        bool hasregion = false;
        if (words.Begins(w, "TREGION")) {
            rec.transparent = 1;
            hasregion = true;
            w = words.Next();
        } else if (words.Begins(w, "REGION")) {
            hasregion = true;
            w = words.Next();
        }
        if (w.len == 0) break;
        const MENUWORD branch = w;
        words.Copy(branch, rec.menubranchto, sizeof rec.menubranchto);
        w = words.Next();
        if (words.Begins(w, "RETURN")) {
            rec.returner = 1;
            w = words.Next();
        } else if (words.Begins(w, "NO_RETURN")) {
            w = words.Next();
        }
        if (w.len > 0) w = words.Next(); // "D_RECT", whatever it says
        int64_t v[5] = {0, 0, 0, 0, 0};
        int got = 0;
        for (; got < 5 && w.len > 0; ++got) {
            ReadDecimal(data + w.at, static_cast<size_t>(w.len), rules->numbers, &v[got]);
            w = words.Next();
        }
        if (got < 5 && !(rules->keepcut && hasregion)) break; // not a hotspot
        // Two's complement keeps the low bits of a negative value too.
        rec.xpos1 = static_cast<uint16_t>(static_cast<uint64_t>(v[0]) & 0xFFFFu);
        rec.ypos1 = static_cast<uint16_t>(static_cast<uint64_t>(v[1]) & 0xFFFFu);
        rec.xpos2 = static_cast<uint16_t>(static_cast<uint64_t>(v[2]) & 0xFFFFu);
        rec.ypos2 = static_cast<uint16_t>(static_cast<uint64_t>(v[3]) & 0xFFFFu);
        rec.activator = static_cast<uint8_t>(static_cast<uint64_t>(v[4]) & 0xFFu);
        std::memcpy(&records[j], &rec, sizeof rec);
        out->branchword[j] = branch;
        fits(branch, sizeof rec.menubranchto);
        // A NUL next to the target may have split it off the rest of it.
        out->branchcut[j] = static_cast<size_t>(branch.len) >= sizeof rec.menubranchto ||
                            words.HasNul(branch.at - 1, branch.at) ||
                            words.HasNul(branch.at + branch.len, branch.at + branch.len + 1);
        ++j;
        if (got < 5) {
            out->cut = 1;
            break;
        }
    }
    out->count = j;
    out->end = MRE_DATAEND;
    if (w.len > 0 && words.Begins(w, "TIMEOUT")) {
        out->hastimeout = 1;
        out->end = MRE_TIMEOUT;
        const MENUWORD name = words.Next();
        out->timeoutword = name;
        if (name.len > 0 && !words.Is(name, "/")) {
            words.Copy(name, out->timeout, sizeof out->timeout);
            fits(name, sizeof out->timeout);
        }
        const MENUWORD ret = name.len > 0 ? words.Next() : MENUWORD{size, 0};
        out->timeoutret = words.Begins(ret, "RETURN");
    }
    out->stoppedat = words.pos;
    out->lines = 1 + out->count + (out->hastimeout ? 1 : 0);
    // A line feed is no line end here, so a file that has one was written
    // for another system; its words run across the lines.
    const char* lf = static_cast<const char*>(std::memchr(data, '\n', static_cast<size_t>(size)));
    if (lf)
        out->stop = lf > data && lf[-1] == '\r' ? MENUREAD_CRLF : MENUREAD_LF;
    else if (out->passedover > 0)
        out->stop = MENUREAD_TOOMANY;
    else if (out->end != MRE_TIMEOUT)
        out->stop = MENUREAD_NOTIMEOUT;
    else
        out->stop = MENUREAD_WHOLE;
    if (out->stop == MENUREAD_WHOLE) {
        // The words read whole, but some may not have fit or been split;
        // the first of them in the file is told.
        const void* nul = std::memchr(data, 0, static_cast<size_t>(size));
        const long nulat = nul ? static_cast<const char*>(nul) - data : -1;
        if (nulat >= 0 && (toolongat < 0 || nulat < toolongat)) {
            out->stop = MENUREAD_NUL;
            out->fileline = LineOf(data, nulat);
        } else if (toolongat >= 0) {
            out->stop = MENUREAD_TOOLONG;
            out->fileline = LineOf(data, toolongat);
        }
    }
    return 0;
}

bool MenuReadCutFields(const MENUREAD* read) {
    return read && (read->stop == MENUREAD_TOOLONG || read->stop == MENUREAD_NUL);
}

void MenuReadNote(const MENUREAD* read, const char* name, char* out, size_t outsize) {
    if (!out || outsize == 0) return;
    const char* why = nullptr;
    char many[64];
    switch (read ? read->stop : MENUREAD_WHOLE) {
    case MENUREAD_LF:
        why = "its lines end with LF, not CR";
        break;
    case MENUREAD_CRLF:
        why = "its lines end with CR LF, not CR";
        break;
    case MENUREAD_TOOMANY:
        FormatField(many, sizeof many, "it has more than %d hotspots", MAXHOTSPOTS);
        why = many;
        break;
    case MENUREAD_NOTIMEOUT:
        why = "it ends before its TIMEOUT line";
        break;
    case MENUREAD_TOOLONG:
        FormatField(many, sizeof many, "line %d: field too long", read->fileline);
        why = many;
        break;
    case MENUREAD_NUL:
        FormatField(many, sizeof many, "line %d: NUL byte", read->fileline);
        why = many;
        break;
    default:
        out[0] = '\0';
        return;
    }
    if (MenuReadCutFields(read))
        FormatField(out, outsize, "Not all of %s was read: %s", name ? name : "", why);
    else
        FormatField(out, outsize, "Only %d of the lines of %s were read: %s", read->lines,
                    name ? name : "", why);
}
