// SPDX-License-Identifier: GPL-3.0-or-later
// The playback log "PLAYBK.TXT" in the program's directory: a header with the
// start time, every script line as it runs and every message of playback, and
// a closing block with the stop time, the frames played and the variables.
// Lines end with CR LF. Day and month names are English whatever the locale,
// so the stamps are formatted here rather than by the C library.
#include "platform/files.h"
#include "playback/playbk.h"

#include "platform/textutil.h"
#include "project/prefs.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

static PlatFile* playbkfpt = nullptr;
long long pblogmaxbytes = PBLOGMAXBYTES;
static long long pblogbytes = 0;
static bool pblogstopped = false;
static bool pblogclosing = false; // the closing block is being written
int pbwritefailed = 0;
static bool pbwarned = false;

void PlaybkWriteFailed(int which) {
    pbwritefailed |= which;
}

void PlaybkReportWriteFailures() {
    if (pbwarned) return;
    if (pbwritefailed & PBWRITE_LOG)
        PlatMessageBox(nullptr, "Couldn't write PLAYBK.TXT", "Warning", MB_OK | MB_ICONEXCLAMATION);
    if (pbwritefailed & PBWRITE_VARS)
        PlatMessageBox(nullptr, "Couldn't write vars.raw", "Warning", MB_OK | MB_ICONEXCLAMATION);
    pbwarned = pbwritefailed != 0;
}
static bool clockfixed = false;
static time_t fixedclock = 0;

static const char* const weekdays[7] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                        "Thursday", "Friday", "Saturday"};
static const char* const months[12] = {"January",   "February", "March",    "April",
                                       "May",       "June",     "July",     "August",
                                       "September", "October",  "November", "December"};

void PlaybkSetClock(time_t when) {
    clockfixed = when != static_cast<time_t>(-1);
    fixedclock = when;
}

static time_t PbNow() {
    return clockfixed ? fixedclock : time(nullptr);
}

static void PbLocalTime(time_t t, struct tm* out) {
    tzset();
    if (!localtime_r(&t, out)) std::memset(out, 0, sizeof *out);
}

static int Clamp(int v, int lo, int hi) {
    return v < lo ? lo : (v > hi ? hi : v);
}

void PlaybkFormatStamp(char* out, size_t outsize, const char* fmt, const struct tm* when) {
    if (!out || outsize == 0) return;
    std::string s;
    char num[16];
    for (const char* p = fmt; *p; ++p) {
        if (*p != '%' || !p[1]) {
            s += *p;
            continue;
        }
        ++p;
        switch (*p) {
        case 'H':
            FormatField(num, sizeof num, "%02d", Clamp(when->tm_hour, 0, 23));
            s += num;
            break;
        case 'M':
            FormatField(num, sizeof num, "%02d", Clamp(when->tm_min, 0, 59));
            s += num;
            break;
        case 'S':
            FormatField(num, sizeof num, "%02d", Clamp(when->tm_sec, 0, 60));
            s += num;
            break;
        case 'd':
            FormatField(num, sizeof num, "%02d", Clamp(when->tm_mday, 1, 31));
            s += num;
            break;
        case 'Y':
            FormatField(num, sizeof num, "%d",
                        when->tm_year > 1000000 ? 1000000 : when->tm_year + 1900);
            s += num;
            break;
        case 'A':
            s += weekdays[Clamp(when->tm_wday, 0, 6)];
            break;
        case 'B':
            s += months[Clamp(when->tm_mon, 0, 11)];
            break;
        case '%':
            s += '%';
            break;
        default:
            s += '%';
            s += *p;
            break;
        }
    }
    // The ordinal goes where the two '*' stand; it follows the last digit of
    // the day alone, so the 11th reads "11st" as it always has in these logs.
    size_t star = s.find('*');
    if (star != std::string::npos && star >= 1 && star + 1 < s.size()) {
        char last = s[star - 1];
        const char* suffix = last == '1' ? "st" : last == '2' ? "nd" : last == '3' ? "rd" : "th";
        s[star] = suffix[0];
        s[star + 1] = suffix[1];
        if (star >= 2 && s[star - 2] == '0') s[star - 2] = ' ';
    }
    CopyField(out, outsize, s.c_str());
}

static void PbPut(const std::string& text) {
    // A failed write never stops a playback; it is told once at its end.
    // Each text reaches the file at once, so the log is readable while the
    // playback runs and complete up to the last line if it never stops.
    if (PlatWrite(playbkfpt, text.data(), static_cast<long>(text.size())) !=
            static_cast<long>(text.size()) ||
        PlatFlush(playbkfpt) != 0)
        PlaybkWriteFailed(PBWRITE_LOG);
    pblogbytes += static_cast<long long>(text.size());
}

static void PbWriteText(const char* text, size_t len) {
    if (!playbkfpt || (pblogstopped && !pblogclosing)) return;
    std::string crlf;
    crlf.reserve(len + 16);
    for (size_t i = 0; i < len; ++i) {
        if (text[i] == '\n') crlf += '\r';
        crlf += text[i];
    }
    // A script that loops on itself would fill the disc; past the limit the
    // log says so once and takes nothing more but its closing block.
    if (!pblogclosing &&
        pblogbytes + static_cast<long long>(crlf.size()) > pblogmaxbytes - PBLOGCLOSEROOM) {
        pblogstopped = true;
        PbPut("Log stopped at 256 MiB\r\n");
        return;
    }
    PbPut(crlf);
}

static void PbVLog(const char* fmt, va_list ap) {
    if (!playbkfpt) return;
    va_list copy;
    va_copy(copy, ap);
    char small[512];
    int n = std::vsnprintf(small, sizeof small, fmt, copy);
    va_end(copy);
    if (n < 0) return;
    if (static_cast<size_t>(n) < sizeof small) {
        PbWriteText(small, static_cast<size_t>(n));
        return;
    }
    std::vector<char> big(static_cast<size_t>(n) + 1);
    std::vsnprintf(big.data(), big.size(), fmt, ap);
    PbWriteText(big.data(), static_cast<size_t>(n));
}

static bool pbloghold = false;

void PlaybkHoldLog(bool hold) {
    pbloghold = hold;
}

void PlaybkLog(const char* fmt, ...) {
    if (pbloghold) return;
    va_list ap;
    va_start(ap, fmt);
    PbVLog(fmt, ap);
    va_end(ap);
}

void PlaybkLogLine(const SCRIPTLINE* line) {
    // Fields are read with their slot sizes, so a record without terminators
    // cannot run into its neighbour.
    PlaybkLog("%.*s\t%.*s\t%.*s%.*s\t%.*s\t%.*s\n", static_cast<int>(sizeof line->start),
              line->start, static_cast<int>(sizeof line->command), line->command,
              static_cast<int>(sizeof line->filepath), line->filepath,
              static_cast<int>(sizeof line->filename), line->filename,
              static_cast<int>(sizeof line->param1), line->param1,
              static_cast<int>(sizeof line->param2), line->param2);
}

bool PlaybkLogOpen() {
    return playbkfpt != nullptr;
}

int OpenPlaybkfile() {
    time_t now = PbNow();
    struct tm local;
    PbLocalTime(now, &local);
    PlaybkSeedRandom(static_cast<uint32_t>(now));
    char stamp[80];
    PlaybkFormatStamp(stamp, sizeof stamp, "Playback started %H:%M.%S on %A %d** %B %Y\n", &local);

    if (playbkfpt) {
        PlatClose(playbkfpt);
        playbkfpt = nullptr;
    }
    char name[512];
    FormatField(name, sizeof name, "%sPLAYBK.TXT", defpname);
    pblogbytes = 0;
    pblogstopped = false;
    pbwritefailed = 0;
    pbwarned = false;
    playbkfpt = PlatOpenWrite(name);
    if (!playbkfpt) {
        PlatMessageBox(nullptr, "Can't open 'PLAYBK.TXT' for writing!", "Warning",
                       MB_OK | MB_ICONINFORMATION);
        return -1;
    }
    PlaybkLog("Quorvane V%d.%d\n", 1, 0);
    PlaybkLog("%s\n", stamp);
    return 0;
}

void ClosePlaybkfile() {
    if (!playingback || !playbkfpt) return;
    // A playback that ends while a seek holds the log still closes it whole.
    pbloghold = false;
    struct tm local;
    PbLocalTime(PbNow(), &local);
    char stamp[80];
    PlaybkFormatStamp(stamp, sizeof stamp, "\nPlayback stopped %H:%M.%S on %A %d** %B %Y\n",
                      &local);
    pblogclosing = true;
    PlaybkLog("%sTotal frames played = %d\nVariables:\n", stamp, playedframestotal);
    const int32_t* v = pbvars;
    PlaybkLog("A=%d\tB=%d\tC=%d\tD=%d\tE=%d\tF=%d\n", v[0], v[1], v[2], v[3], v[4], v[5]);
    PlaybkLog("G=%d\tH=%d\tI=%d\tJ=%d\tK=%d\tL=%d\n", v[6], v[7], v[8], v[9], v[10], v[11]);
    PlaybkLog("M=%d\tN=%d\tO=%d\tP=%d\tQ=%d\tR=%d\n", v[12], v[13], v[14], v[15], v[16], v[17]);
    PlaybkLog("S=%d\tT=%d\tU=%d\tV=%d\tW=%d\tX=%d\n", v[18], v[19], v[20], v[21], v[22], v[23]);
    PlaybkLog("Y=%d\tZ=%d\n", v[24], v[25]);
    pblogclosing = false;
    if (PlatClose(playbkfpt) != 0) PlaybkWriteFailed(PBWRITE_LOG);
    playbkfpt = nullptr;
    playingback = 0;
}
