// SPDX-License-Identifier: GPL-3.0-or-later
// Script model: timecodes, the edited script's time corrections, and the
// script file reader and writer.
#include "platform/fault.h"
#include "platform/headless/headless.h"
#include "platform/platform.h"
#include "script/commands.h"
#include "script/script.h"
#include "support/faultsweep.h"
#include "support/scripttext.h"
#include "support/testutil.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

namespace {

using R = RecordFields;
using namespace std::string_literals;

// Parses a text with the reader, the way LoadScript hands it over.
int Parse(const std::string& text, ScriptBuffer& buf) {
    // The parser takes a pointer it may write through, so it gets a copy and the caller's text
    // stays whole for use in a failure message. The length goes along as a number because some
    // texts hold a NUL byte, and a length found by searching for the end would stop there.
    std::string copy = text;
    return ParseLoadScript(copy.data(), buf.data(), static_cast<long>(copy.size()));
}

// Groups are weighed from the right: frames, then 30 frames to a second, 1800 to a minute and
// 108000 to an hour. "1:75" is therefore 1 * 30 + 75 = 105. With five groups it is the leftmost
// that drops out: "1 2 3 4 5" gives 216000 + 5400 + 120 + 5 = 221525.
TEST(TimeCode, ParseTime) {
    struct Case {
        const char* text;
        // -1 means the text is no time, which covers a sum past 2147483647 too. 19884 hours make
        // 2147472000 frames and still fit; one hour more makes 2147580000 and does not. Leading
        // zeros and a trailing separator do no harm.
        long frames;
    } cases[] = {
        {"", -1},
        {"::", -1},
        {"12a", -1},
        {"\t5", -1}, // a tab is not a separator
        {"1\n", -1}, // nor a line feed
        {"90", 90},
        {"1.15", 45},
        {"1 15", 45},
        {"1:75", 105}, // groups have no upper limit
        {"00:05:00", 150},
        {"5:", 5},
        {" 7 ", 7},
        {"01:00:00:00", 108000},
        {"1 2 3 4 5", 2 * 108000 + 3 * 1800 + 4 * 30 + 5}, // the fifth group is ignored
        {"000000000000000000000000000001", 1},
        {"2147483647", 2147483647},
        {"2147483648", -1},
        {"99999999999999999999999", -1},
        {"19884:00:00:00", 19884L * 108000},
        {"19885:00:00:00", -1}, // each group fits, the sum does not
        {"1:2147483647", -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParseTime(c.text), c.frames) << '"' << c.text << '"';
}

// Hours and minutes are left out while they are zero, and each group has at least two digits. 105
// frames are 3 * 30 + 15, so "03:15"; 1799 is the last count without a minutes group. Hours may
// grow past two digits, and a negative count reads as zero.
TEST(TimeCode, RenderTime) {
    struct Case {
        long frames;
        const char* text;
    } cases[] = {
        {0, "00:00"},
        {29, "00:29"},
        {30, "01:00"},
        {105, "03:15"},
        {1799, "59:29"},
        {1800, "01:00:00"},
        {108000, "01:00:00:00"},
        {99L * 108000 + 59 * 1800 + 59 * 30 + 29, "99:59:59:29"},
        {100L * 108000 + 1, "100:00:00:01"},
        {-5, "00:00"},
    };
    for (const Case& c : cases) {
        char out[20];
        // The filler makes a missing terminator show: without a NUL of its own the text would run
        // on into the x's and the comparison would fail.
        std::memset(out, 'x', sizeof out);
        RenderTime(out, c.frames);
        EXPECT_STREQ(out, c.text) << c.frames;
    }
    // However large the count, the text stays inside a start slot.
    char out[20];
    std::memset(out, 'x', sizeof out);
    // Where long has 64 bits, the hours of this count alone take 14 digits; with the nine
    // characters of the other three groups and the NUL that makes 24, more than the 20 there are.
    // Which text comes out is left open; it must end within the array.
    RenderTime(out, LONG_MAX);
    EXPECT_NE(std::memchr(out, 0, sizeof out), nullptr);
    // What RenderTime writes, ParseTime must read back to the same count, since the scripts store
    // times as text. The largest value passes through "19884:06:28:07", the top of what the parser
    // accepts.
    for (long v : {0L, 1L, 1799L, 1800L, 108000L, 2147483647L}) {
        RenderTime(out, v);
        EXPECT_EQ(ParseTime(out), v) << out;
    }
}

TEST(ScriptBufferTest, CountScriptLinesStopsAtFirstEmptyRecordAndReportsToHook) {
    ScriptBuffer buf;
    // Static, because a lambda that captures nothing can still reach it, and the hook is given
    // such a lambda. It starts at -1 below so that a report of 0 lines can be told from no report.
    static int hooked;
    hooked = -1;
    scriptcountlineshook = [](int count) { hooked = count; };
    EXPECT_EQ(CountScriptLines(buf.data()), 0);
    EXPECT_EQ(hooked, 0);
    for (int i = 0; i < SCRIPTMAXLINES; ++i)
        RenderTime(buf.recs()[i].start, i);
    EXPECT_EQ(CountScriptLines(buf.data()), 200);
    EXPECT_EQ(hooked, 200);
    // One empty start ends the script there: the 192 records behind it still hold their times but
    // no longer count. Code that clears a record in the middle without moving the later ones up
    // loses them in this way.
    buf.recs()[7].start[0] = 0;
    EXPECT_EQ(CountScriptLines(buf.data()), 7);
    // The hook is a global that outlives the test, so it is taken off again; later tests would
    // otherwise go on calling into this one.
    scriptcountlineshook = nullptr;
}

// The Script Creator's state pointed at a buffer of the test's own.
struct EditedScript {
    ScriptBuffer buf;
    // The time corrections take no buffer argument; they work on the globals scriptlinept and
    // scriptlinemax. The constructor fills the records from the list and points those globals at
    // them, so one object at a time can be in use.
    explicit EditedScript(std::initializer_list<R> lines) {
        int i = 0;
        for (const R& l : lines)
            SetRecord(&buf.recs()[i++], l);
        // Pointers are set for the unused records as well, so code that looks one line past the
        // last finds an empty record, the end mark, and not a null pointer.
        for (int k = 0; k < SCRIPTMAXLINES; ++k)
            scriptlinept[k] = &buf.recs()[k];
        scriptlinemax = i;
    }
    // The records go away with this object, so the global pointers into them are cleared and the
    // line count set back to 0 before another test can follow them.
    ~EditedScript() {
        for (auto& p : scriptlinept)
            p = nullptr;
        scriptlinemax = 0;
    }
    std::string start(int i) { return buf.recs()[i].start; }
    std::string duration(int i) { return buf.recs()[i].duration; }
};

// Each start is the start before it plus the duration before it, counted from zero, whatever the
// old starts said. Here that is 0, then 0 + 60 = 60 frames, then 60 + 0, then 60 + 30 = 90, which
// is "03:00". The 00:05 the first line began with is gone.
TEST(CorrectTimes, ByDurationRebuildsStartsFromZero) {
    // As read from a file starting at 00:05; the last duration is empty.
    EditedScript s({{"00:05", "02:00", "Cut"},
                    {"02:05", "", "Fade Up"},
                    {"02:05", "01:00", "Cut"},
                    {"03:05", "", "Cut"}});
    CorrectTimesByDuration();
    EXPECT_EQ(s.start(0), "00:00");
    EXPECT_EQ(s.start(1), "02:00");
    EXPECT_EQ(s.duration(1), "00:00"); // empty duration becomes 00:00 ...
    EXPECT_EQ(s.start(2), "02:00");    // ... and the next line starts with it
    EXPECT_EQ(s.start(3), "03:00");
    EXPECT_EQ(s.duration(3), "00:00");
    EXPECT_EQ(s.start(4), ""); // the end mark is left alone
}

// With no lines there is nothing to set to 00:00. Writing a first start anyway would turn the end
// mark into a line, and the count would become 1.
TEST(CorrectTimes, ByDurationLeavesAnEmptyScriptEmpty) {
    EditedScript s({});
    CorrectTimesByDuration();
    EXPECT_EQ(CountScriptLines(s.buf.data()), 0);
}

TEST(CorrectTimes, ByStartGivesTheChangeToThePreviousLine) {
    EditedScript s(
        {{"00:00", "01:00", "Cut"}, {"03:00", "01:00", "Cut"}, {"02:00", "01:00", "Cut"}});
    CorrectTimesByStart(1);
    EXPECT_EQ(s.duration(0), "03:00");
    CorrectTimesByStart(2); // earlier than the previous start
    EXPECT_EQ(s.duration(1), "00:00");
    // 90 frames are "03:00". The first line has no previous line to take up the change, so
    // correcting index 0 puts its start back to zero.
    RenderTime(s.buf.recs()[0].start, 90);
    CorrectTimesByStart(0);
    EXPECT_EQ(s.start(0), "00:00");
    CorrectTimesByDuration();
    EXPECT_EQ(s.start(1), "03:00");
    EXPECT_EQ(s.start(2), "03:00");
}

// The written example: four lines and the compressed trailer.
const std::string EXAMPLE = ScriptText({
    WrittenLine("00:00", "Cut", "/cd/pics/title.dyv"),
    WrittenLine("02:00", "Text_bg", "^Welcome^ 40 200"),
    WrittenLine("05:00", "Rect", " 10 20 100 120"),
    WrittenLine("06:00", "Fade Down", " 01:00"),
    ";COMPACTED",
});

// The records the example must give when read. Durations are not in the file: each is the next
// start less its own, so the second line gets 05:00 - 02:00 = 03:00, and the last has none. A text
// between carets lands in the file name slot. The reader and the writer tests share these records,
// so a change here touches both.
const std::vector<R> EXAMPLERECORDS = {
    {"00:00", "02:00", "Cut", "/cd/pics/", "title.dyv", "", ""},
    {"02:00", "03:00", "Text_bg", "", "^Welcome^", "40", "200"},
    {"05:00", "01:00", "Rect", "", "", "10 20", "100 120"},
    {"06:00", "", "Fade Down", "", "", "01:00", ""},
};

TEST(ScriptReader, ReadsTheWrittenExample) {
    ScriptBuffer buf;
    // The flag is a global that the parser sets, so it is cleared first; the 1 found afterwards
    // can then come from the trailer and not from an earlier test.
    iscompressed = 0;
    EXPECT_EQ(Parse(EXAMPLE, buf), 4); // comments are not counted
    EXPECT_EQ(iscompressed, 1);
    EXPECT_EQ(ScriptRecords(buf.data()), EXAMPLERECORDS);
    // The fifth record must stay empty. The trailer is a line of the file but takes no record, and
    // this empty start is what ends the script for code that walks the buffer.
    EXPECT_EQ(buf.recs()[4].start[0], 0);
}

// A tab or two spaces end the command, while one space belongs to it. How the rest is divided
// depends on the command: for DV_Transp two spaces part the parameters, so "a b  c d  e" gives "a
// b" and "c d" and drops "e"; for Rect a run of single-spaced words is parted after the second. A
// path is split after its last slash. Slots keep 19 characters of command, 199 of path, 39 of name
// and 199 of each parameter.
TEST(ScriptReader, SeparatorClassesAndFieldRules) {
    const std::string x250(250, 'x');
    struct Case {
        std::string line;
        R rec; // duration is always empty for a single line
    } cases[] = {
        {"00:00 Cut /cd/a.dyv",
         {"00:00", "", "Cut /cd/a.dyv", "", "", "", ""}}, // one space belongs to the name
        {"00:00 Cut  /cd/a.dyv 3 4 5", {"00:00", "", "Cut", "/cd/", "a.dyv", "3", "4"}},
        {"00:00\t\tFade Up \t$menu 1", {"00:00", "", "Fade Up", "", "$menu", "1", ""}},
        {"00:00 Wait  foo bar baz", {"00:00", "", "Wait", "", "", "foo", "bar"}},
        {"00:00 Clutcycle\tabc 1 2", {"00:00", "", "Clutcycle", "", "abc", "1", "2"}},
        {"00:00 DV_Transp\tx a b  c d  e", {"00:00", "", "DV_Transp", "", "x", "a b", "c d"}},
        {"00:00 Dyuvmovie10\t/cd/m.dyv 1 2  3 4",
         {"00:00", "", "Dyuvmovie10", "/cd/", "m.dyv", "1 2", "3"}},
        {"00:00 Rect\t10 20 100 120", {"00:00", "", "Rect", "", "", "10 20", "100 120"}},
        {"00:00 Rect_bg\t10  20 30", {"00:00", "", "Rect_bg", "", "", "10", "20 30"}},
        {"00:00 Rect\t/cd/a 1 2  3 4", {"00:00", "", "Rect", "/cd/", "a", "1 2", "3 4"}},
        {"00:00 Text\t^Hello world^ 40 200",
         {"00:00", "", "Text", "", "^Hello world^", "40", "200"}},
        {"00:00 Text\t^Hello 40 200",
         {"00:00", "", "Text", "", "^Hello 40 200^", "", ""}}, // no closing '^'
        {"00:00 Text\t/cd/a^ 1", {"00:00", "", "Text", "", "/cd/a^", "1", ""}},
        {"00:00 Cut\t/", {"00:00", "", "Cut", "/", "", "", ""}},
        // Overlong fields are cut to their slots.
        {"00:00 ABCDEFGHIJKLMNOPQRSTUVWXYZ", {"00:00", "", "ABCDEFGHIJKLMNOPQRS", "", "", "", ""}},
        {"00:00 Cut\t/" + x250 + "/f",
         {"00:00", "", "Cut", std::string("/").append(x250, 0, 198), "f", "", ""}},
        {"00:00 Cut\t/a/" + x250 + " " + x250,
         {"00:00", "", "Cut", "/a/", x250.substr(0, 39), x250.substr(0, 199), ""}},
        {"00:00 Text\t^" + x250 + "^ 1",
         {"00:00", "", "Text", "", std::string("^").append(x250, 0, 37).append("^"), "1", ""}},
        // A cut that ends in a space keeps no trailing space.
        {std::string("00:00 Rect\t").append(x250, 0, 198) + " y z",
         {"00:00", "", "Rect", "", "", x250.substr(0, 198), "z"}},
        {"00:00 ABCDEFGHIJKLMNOPQR STUV", {"00:00", "", "ABCDEFGHIJKLMNOPQR", "", "", "", ""}},
    };
    for (const Case& c : cases) {
        // A new buffer for each line, so that no field left by a longer line before it can make a
        // comparison pass or fail.
        ScriptBuffer buf;
        Parse(ScriptText({c.line}), buf);
        EXPECT_EQ(ScriptRecords(buf.data()), std::vector<R>{c.rec}) << c.line;
    }
}

TEST(ScriptReader, LineKinds) {
    struct Case {
        std::string text;
        // The parser's return value, which can differ from the number of records seen in the
        // buffer. With a bare "00:05" between two full lines the result is 3, yet a walk through
        // the buffer stops after one record, because the bare start leaves its record empty.
        int result;
        std::vector<R> recs;
        int compressed;
    } cases[] = {
        // CR LF: the LF starts the next start token, which is no timecode.
        {"00:00 Cut\r\n00:10 Cut\r\n", 1, {{"00:00", "", "Cut", "", "", "", ""}}, 0},
        {ScriptText({";one", ";COMPRESSED too", "00:00 Cut", "01:00 Cut"}),
         2,
         {{"00:00", "01:00", "Cut", "", "", "", ""}, {"01:00", "", "Cut", "", "", "", ""}},
         1},
        {ScriptText({"00:00 Cut", ";compacted", ";COMPACTE"}),
         1,
         {{"00:00", "", "Cut", "", "", "", ""}},
         0},
        {ScriptText({"00:00 Cut", "00:05", "00:10 Cut"}),
         3,
         {{"00:00", "", "Cut", "", "", "", ""}},
         0},
        {ScriptText({"00:00 Cut", "", "00:10 Cut"}), 3, {{"00:00", "", "Cut", "", "", "", ""}}, 0},
        {ScriptText({"00:05 ", "00:06 Cut"}),
         2,
         {{"00:05", "00:01", "", "", "", "", ""}, {"00:06", "", "Cut", "", "", "", ""}},
         0},
        {ScriptText({"00:00 Cut", " 00:10 Cut"}), 1, {{"00:00", "", "Cut", "", "", "", ""}}, 0},
        {ScriptText({"00:00 Cut", "abc Cut", "00:20 Cut"}),
         1,
         {{"00:00", "", "Cut", "", "", "", ""}},
         0},
        {ScriptText({"1:75 Cut"}), 1, {{"03:15", "", "Cut", "", "", "", ""}}, 0},
        // A last line without its CR keeps what was read but is not counted.
        {"00:00 Cut\r00:10 Fade Up\t/cd/x.dyv 5",
         1,
         {{"00:00", "00:10", "Cut", "", "", "", ""},
          {"00:10", "", "Fade Up", "/cd/", "x.dyv", "5", ""}},
         0},
        {"00:00 Cut\r00:10", 1, {{"00:00", "", "Cut", "", "", "", ""}}, 0},
        {";COMPACTED", 0, {}, 1},
        {"", 0, {}, 0},
        // A NUL inside a start token makes it no timecode.
        {std::string("00:00 Cut\r00:1\0x Cut\r00:20 Cut\r", 31),
         1,
         {{"00:00", "", "Cut", "", "", "", ""}},
         0},
    };
    for (const Case& c : cases) {
        ScriptBuffer buf;
        // The flag starts as the opposite of what is expected, so the parser has to write it in
        // both directions: set it when the mark is there and clear it when it is not.
        iscompressed = 1 - c.compressed;
        EXPECT_EQ(Parse(c.text, buf), c.result) << c.text;
        EXPECT_EQ(ScriptRecords(buf.data()), c.recs) << c.text;
        EXPECT_EQ(iscompressed, c.compressed) << c.text;
    }
}

// The order is checked after the new start is in its record, so the third record holds "00:03" but
// no command, and the second gets no duration. A caller that sees -1 therefore finds a buffer
// partly filled, not an empty one.
TEST(ScriptReader, EarlierStartFailsAfterStoringIt) {
    ScriptBuffer buf;
    EXPECT_EQ(Parse(ScriptText({"00:00 Cut", "00:05 Cut", "00:03 Cut"}), buf), -1);
    EXPECT_EQ(ScriptRecords(buf.data()), (std::vector<R>{{"00:00", "00:05", "Cut", "", "", "", ""},
                                                         {"00:05", "", "Cut", "", "", "", ""},
                                                         {"00:03", "", "", "", "", "", ""}}));
}

TEST(ScriptReader, StopsAfterTwoHundredLinesButStillSeesTheMark) {
    std::string text;
    for (int i = 0; i < 250; ++i)
        text += std::to_string(i) + " Cut\r";
    text += ";COMPACTED\r";
    ScriptBuffer buf;
    iscompressed = 0;
    EXPECT_EQ(Parse(text, buf), 200);
    EXPECT_EQ(ScriptRecords(buf.data()).size(), 200u);
    for (char b : std::string(buf.data() + 200 * SCRIPTLINESIZE, SCRIPTLINESIZE))
        ASSERT_EQ(b, 0);
    // The mark stands after 250 lines, 50 of which are not kept, so the parser has to go on
    // looking at lines once the records are full.
    EXPECT_EQ(iscompressed, 1);
}

// A load that worked tells whether it took the whole file, and why not;
// what it read is the same either way.
TEST(ScriptFile, LoadScriptTellsHowFarItRead) {
    std::string lines200, lines201;
    for (int i = 0; i < 201; ++i) {
        (i < 200 ? lines200 : lines201) += std::to_string(i) + " Cut\r";
    }
    // Up to here lines201 holds just the one line "200 Cut"; put behind the 200 others it makes a
    // text one line too long.
    lines201 = lines200 + lines201;
    struct Case {
        const char* what;
        std::string text;
        // lines counts the records read, while fileline counts lines of the file from 1, comments
        // and blanks included. With a comment first and the bad line third, lines is 1 and
        // fileline 3. It is 0 where the reason is not tied to one line, as with wrong line ends or
        // too many lines.
        int stop, lines, fileline;
        const char* note; // NAME stands for the file's path
    } cases[] = {
        {"whole, with the trailer", "00:00\tCut\t/cd/A.cl8\r00:10\tOff\r\r", SCRIPTREAD_WHOLE, 2, 0,
         ""},
        {"empty file", "", SCRIPTREAD_WHOLE, 0, 0, ""},
        {"200 lines and the mark", lines200 + ";COMPACTED\r", SCRIPTREAD_WHOLE, 200, 0, ""},
        {"no timecode at line 3",
         "00:00\tCut\t/cd/A.cl8\r00:10\tOff\r0O:20\tCut\t/cd/B.cl8\r00:30\tOff\r",
         SCRIPTREAD_NOTTIME, 2, 3,
         "Only 2 of the lines of NAME were read: line 3 does not begin with a timecode"},
        {"after a comment, a line that begins with a blank", "; made by hand\r00:00 Cut\r Off\r",
         SCRIPTREAD_NOTTIME, 1, 3,
         "Only 1 of the lines of NAME were read: line 3 does not begin with a timecode"},
        {"LF line ends", "00:00\tCut\t/cd/A.cl8\n00:10\tOff\n", SCRIPTREAD_LF, 1, 0,
         "Only 1 of the lines of NAME were read: its lines end with LF, not CR"},
        {"a blank line before more lines", "00:00 Cut\r\r00:10 Off\r", SCRIPTREAD_BLANK, 1, 2,
         "Only 1 of the lines of NAME were read: line 2 is blank and ends the script"},
        {"a start alone at the end", "00:00 Cut\r00:10\r", SCRIPTREAD_WHOLE, 1, 0, ""},
        {"a word that is no timecode", "00:00 Cut\rxyz\r", SCRIPTREAD_NOTTIME, 1, 2,
         "Only 1 of the lines of NAME were read: line 2 does not begin with a timecode"},
        {"CR LF line ends", "00:00\tCut\t/cd/A.cl8\r\n00:10\tOff\r\n", SCRIPTREAD_CRLF, 1, 0,
         "Only 1 of the lines of NAME were read: its lines end with CR LF, not CR"},
        {"201 lines", lines201, SCRIPTREAD_TOOMANY, 200, 0,
         "Only 200 of the lines of NAME were read: it has more than 200 lines"},
        {"garbage", "\x89PNG\r\x1a\n", SCRIPTREAD_NOLINE, 0, 1,
         "No line of NAME was read: its first line is no script line"},
    };
    Boxes boxes;
    TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string name = dir.file("a.scr");
        WriteFileBytes(name, c.text);
        // The same file is read through both entry points, and the two buffers are compared byte
        // for byte: asking how far the read went must not change what was read.
        ScriptBuffer viaread, plain;
        // Values that no result uses, so a field the loader forgets to write does not pass for a
        // zero.
        SCRIPTREAD read{-1, -1, -1};
        ASSERT_EQ(LoadScriptRead(name.c_str(), viaread.data(), SCRIPTBUFSIZE, &read), 0);
        ASSERT_EQ(LoadScript(name.c_str(), plain.data(), SCRIPTBUFSIZE), 0);
        EXPECT_EQ(viaread.bytes, plain.bytes);
        EXPECT_EQ(read.stop, c.stop);
        EXPECT_EQ(read.lines, c.lines);
        EXPECT_EQ(read.fileline, c.fileline);
        char note[512];
        ScriptReadNote(&read, name.c_str(), note, sizeof note);
        std::string expect = c.note;
        // The path is made at run time, so it is put in where the table says NAME. The empty notes
        // of whole reads have no such word and are left as they are.
        if (size_t at = expect.find("NAME"); at != std::string::npos) expect.replace(at, 4, name);
        EXPECT_EQ(std::string(note), expect);
    }
    // Reading in part is not a failed load, and the loader shows no message about it. It returns 0
    // and leaves the telling to its caller, so a caller that looks at the return value alone will
    // not notice.
    EXPECT_EQ(boxes.count(), 0u);
}

// A field longer than its slot, or holding a NUL (which ends the slot's text
// there), is cut in the record as it always was, but the read says so: the
// line and which fields of each record lost text. Fields that fill their
// slot exactly are read whole. A line that ends the reading is told first.
TEST(ScriptFile, FieldsThatDoNotFitTheirSlotsAreToldAsPartialReads) {
    // Four characters, 194 and one more make 199, the longest path that fits beside its NUL. The
    // name below has 39 for the same reason. One character more in either must be told as a cut.
    const std::string p199 = "/cd/" + std::string(194, 'd') + "/";
    const std::string n39(39, 'n');
    struct Case {
        const char* what;
        std::string line; // the second line of the file
        int stop;
        unsigned char cut; // of the second record
        R fields;          // of the second record
    } cases[] = {
        {"every slot filled exactly",
         "00:10\t" + std::string(19, 'C') + "\t" + p199 + n39 + " " + std::string(199, '1') + " " +
             std::string(199, '2'),
         SCRIPTREAD_WHOLE, 0,
         R{"00:10", "", std::string(19, 'C'), p199, n39, std::string(199, '1'),
           std::string(199, '2')}},
        {"a command of 20 characters", "00:10\t" + std::string(20, 'C') + "\t/cd/a.dyv",
         SCRIPTREAD_TOOLONG, SCRIPTCUT_COMMAND,
         R{"00:10", "", std::string(19, 'C'), "/cd/", "a.dyv", "", ""}},
        {"a path of 300 characters", "00:10\tCut\t/cd/" + std::string(296, 'd') + "/a.dyv",
         SCRIPTREAD_TOOLONG, SCRIPTCUT_FILEPATH,
         R{"00:10", "", "Cut", "/cd/" + std::string(195, 'd'), "a.dyv", "", ""}},
        {"a name of 40 characters", "00:10\tCut\t/cd/" + n39 + "Y", SCRIPTREAD_TOOLONG,
         SCRIPTCUT_FILENAME, R{"00:10", "", "Cut", "/cd/", n39, "", ""}},
        {"a text of 39 characters", "00:10\tText\t^" + std::string(38, 't') + "^ 1 2",
         SCRIPTREAD_TOOLONG, SCRIPTCUT_FILENAME,
         R{"00:10", "", "Text", "", "^" + std::string(37, 't') + "^", "1", "2"}},
        {"a parameter of 250 digits", "00:10\tSet_var\tA " + std::string(250, '9'),
         SCRIPTREAD_TOOLONG, SCRIPTCUT_PARAM2,
         R{"00:10", "", "Set_var", "", "", "A", std::string(199, '9')}},
        {"a NUL in the name", "00:10\tCut\t/cd/AB.CL8\0YYYY"s, SCRIPTREAD_NUL, SCRIPTCUT_FILENAME,
         R{"00:10", "", "Cut", "/cd/", "AB.CL8", "", ""}},
        {"a NUL in a parameter", "00:10\tRect\t1\0 2  3 4"s, SCRIPTREAD_NUL, SCRIPTCUT_PARAM1,
         R{"00:10", "", "Rect", "", "", "1", "3 4"}},
    };
    Boxes boxes;
    TempDir dir;
    const std::string name = dir.file("a.scr");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteFileBytes(name, "00:00\tOff\r" + c.line + "\r00:20\tOff\r");
        ScriptBuffer buf;
        SCRIPTREAD read{};
        ASSERT_EQ(LoadScriptRead(name.c_str(), buf.data(), SCRIPTBUFSIZE, &read), 0);
        EXPECT_EQ(read.stop, c.stop);
        // A field that was cut does not end the reading: the third line is still read. This sets
        // the two cut reasons apart from a blank line or a bad timecode, which stop it.
        EXPECT_EQ(read.lines, 3);
        EXPECT_EQ(read.cut[0], 0);
        EXPECT_EQ(read.cut[1], c.cut);
        EXPECT_EQ(read.cut[2], 0);
        R expect = c.fields;
        // The duration is not part of the line but comes from the line after it: 00:20 less 00:10.
        expect[1] = "00:10";
        EXPECT_EQ(ScriptRecords(buf.data()).at(1), expect);
        char note[512];
        ScriptReadNote(&read, name.c_str(), note, sizeof note);
        if (c.stop == SCRIPTREAD_WHOLE)
            EXPECT_STREQ(note, "");
        else
            EXPECT_EQ(std::string(note),
                      "Not all of " + name + " was read: line 2: " +
                          (c.stop == SCRIPTREAD_NUL ? "NUL byte" : "field too long"));
    }

    // The first line cut is told; a line that ends the reading before it
    // or after it is told instead.
    const std::string longname = "00:10\tCut\t/cd/" + n39 + "Y\r";
    const struct {
        std::string text;
        int stop, fileline;
    } order[] = {
        {"; a comment\r00:00\tOff\r" + longname + "00:20\tCut\t/cd/a\0"s + "\r", SCRIPTREAD_TOOLONG,
         3},
        {longname + "0O:20\tOff\r", SCRIPTREAD_NOTTIME, 2},
        {"00:00\tOff\r\r" + longname, SCRIPTREAD_BLANK, 2},
    };
    for (const auto& o : order) {
        WriteFileBytes(name, o.text);
        ScriptBuffer buf;
        SCRIPTREAD read{};
        ASSERT_EQ(LoadScriptRead(name.c_str(), buf.data(), SCRIPTBUFSIZE, &read), 0);
        EXPECT_EQ(read.stop, o.stop) << o.text;
        EXPECT_EQ(read.fileline, o.fileline) << o.text;
    }

    // Open warns, and the first save over the file asks.
    WriteFileBytes(name, "00:00\tOff\r" + longname);
    ScriptBuffer buf;
    SCRIPTREAD read{};
    ASSERT_EQ(LoadScriptRead(name.c_str(), buf.data(), SCRIPTBUFSIZE, &read), 0);
    // Loading alone leaves no memory of the partial read. This call shows the warning and makes
    // the later save over the same file ask, so it has to follow the load.
    ScriptOpenedInPart(name.c_str(), &read);
    ASSERT_EQ(boxes.count(), 1u);
    EXPECT_EQ(boxes.last(), "Warning: Not all of " + name + " was read: line 2: field too long");
    boxes.driver.answers = {IDCANCEL};
    EXPECT_EQ(SaveScript(name.c_str(), buf.data(), 2), -1);
    EXPECT_EQ(boxes.last(),
              "Warning: Not all of " + name + " was read. Overwrite it with what was?");
    // No line was lost in this file, only the end of one name. The question is still asked, since
    // a save would put the shortened name in place of the full one.
    EXPECT_EQ(ReadFileBytes(name), "00:00\tOff\r" + longname);
    EXPECT_EQ(boxes.count(), 2u);
}

// The Script Creator's Open of a file read in part warns, and the first
// save over that file asks before it drops the lines that were not read.
TEST(ScriptFile, SavingOverAFileReadInPartAsksFirst) {
    Boxes boxes;
    TempDir dir;
    const std::string text = "00:00 Cut\r00:10 Off\r0O:20 Cut\r00:30 Off\r";
    const std::string a = dir.file("a.scr");
    WriteFileBytes(a, text);
    ScriptBuffer buf;
    SCRIPTREAD read{};
    // The load reports success with two of four lines in the buffer, because the third time has a
    // letter O in it. What follows rests on the read result, not on this 0.
    ASSERT_EQ(LoadScriptRead(a.c_str(), buf.data(), SCRIPTBUFSIZE, &read), 0);
    ScriptOpenedInPart(a.c_str(), &read);
    ASSERT_EQ(boxes.count(), 1u);
    EXPECT_EQ(boxes.last(), "Warning: Only 2 of the lines of " + a +
                                " were read: line 3 does not begin with a timecode");

    const std::string question =
        "Warning: Only 2 of the lines of " + a + " were read. Overwrite it with them?";
    // Another file is saved without a question.
    EXPECT_EQ(SaveScript(dir.file("b.scr").c_str(), buf.data(), 2), 0);
    EXPECT_EQ(boxes.count(), 1u);
    // Cancel keeps the file; OK writes it, and asks no more after that.
    boxes.driver.answers = {IDCANCEL, IDOK};
    // A cancelled save returns -1 just like a failed one. The answers are used in turn, so this
    // save takes Cancel and the next one OK.
    EXPECT_EQ(SaveScript(a.c_str(), buf.data(), 2), -1);
    EXPECT_EQ(boxes.last(), question);
    EXPECT_EQ(boxes.driver.boxes.back().flags & MB_BUTTONMASK, MB_OKCANCEL);
    EXPECT_EQ(ReadFileBytes(a), text);
    EXPECT_EQ(SaveScript(a.c_str(), buf.data(), 2), 0);
    // b.scr was saved from the same buffer, so it shows what a.scr must hold after the OK: the two
    // lines, with the rest gone.
    EXPECT_EQ(ReadFileBytes(a), ReadFileBytes(dir.file("b.scr")));
    EXPECT_EQ(SaveScript(a.c_str(), buf.data(), 2), 0);
    // One warning at the open and two questions. The third save asked nothing, as the OK before it
    // settled the matter for this file.
    EXPECT_EQ(boxes.count(), 3u);

    // A whole read forgets the part read before it.
    WriteFileBytes(a, text);
    ASSERT_EQ(LoadScriptRead(a.c_str(), buf.data(), SCRIPTBUFSIZE, &read), 0);
    ScriptOpenedInPart(a.c_str(), &read);
    ASSERT_EQ(LoadScriptRead(dir.file("b.scr").c_str(), buf.data(), SCRIPTBUFSIZE, &read), 0);
    // Opening a file that was read whole replaces what was kept about a.scr. The save below then
    // asks nothing, although a.scr on disk again holds the four-line text: the question depends on
    // the last open reported, not on a fresh look at the file.
    ScriptOpenedInPart(dir.file("b.scr").c_str(), &read);
    size_t shown = boxes.count();
    EXPECT_EQ(SaveScript(a.c_str(), buf.data(), 2), 0);
    EXPECT_EQ(boxes.count(), shown);
}

TEST(ScriptFile, LoadScriptReadsAFileWithoutRegardToCase) {
    Boxes boxes;
    TempDir dir;
    WriteFileBytes(dir.file("TITLE.SCR"), EXAMPLE);
    ScriptBuffer buf;
    std::memset(buf.data(), 'q', SCRIPTBUFSIZE); // LoadScript clears the buffer itself
    EXPECT_EQ(LoadScript(dir.file("title.scr").c_str(), buf.data(), SCRIPTBUFSIZE), 0);
    EXPECT_EQ(ScriptRecords(buf.data()), EXAMPLERECORDS);
    EXPECT_EQ(buf.recs()[4].start[0], 0);
    // The example fills four records, far from the end of the buffer, so the last byte can be zero
    // only because the whole buffer was cleared and not just the part in use.
    EXPECT_EQ(buf.bytes.back(), 0);
    EXPECT_EQ(boxes.count(), 0u);
}

TEST(ScriptFile, LoadScriptFailures) {
    Boxes boxes;
    TempDir dir;
    WriteFileBytes(dir.file("ok.scr"), EXAMPLE);
    // One byte more than the buffer takes, which makes it the smallest file that must be refused
    // for its size.
    WriteFileBytes(dir.file("big.scr"), std::string(SCRIPTBUFSIZE + 1, '\r'));
    WriteFileBytes(dir.file("bad.scr"), ScriptText({"00:05 Cut", "00:01 Cut"}));
    ScriptBuffer buf;
    std::memset(buf.data(), 'q', SCRIPTBUFSIZE);

    EXPECT_EQ(LoadScript(dir.file("missing.scr").c_str(), buf.data(), SCRIPTBUFSIZE), -1);
    EXPECT_EQ(boxes.last(), "Warning: Unable to open script");
    EXPECT_EQ(boxes.driver.boxes.back().flags, MB_OK);
    EXPECT_EQ(boxes.driver.boxes.back().owner, nullptr);

    EXPECT_EQ(LoadScript(dir.file("big.scr").c_str(), buf.data(), SCRIPTBUFSIZE), -1);
    // Still the one box from the missing file: a file too large fails without a message, and so do
    // the failed read and the bad order further down. Callers have to look at the return value.
    EXPECT_EQ(boxes.count(), 1u);
    // This has to be checked before the loads below, which get past the open and the size check.
    // Those two refusals come before the buffer is cleared, so the script already in it survives.
    EXPECT_EQ(buf.bytes[0], 'q'); // untouched by both

    PlatInjectFault(PlatFault::Read, 1, false);
    EXPECT_EQ(LoadScript(dir.file("ok.scr").c_str(), buf.data(), SCRIPTBUFSIZE), -1);
    // The fault is taken away again so that the -1 of the next load comes from the order of its
    // lines and not from a read that failed.
    PlatClearFaults();

    EXPECT_EQ(LoadScript(dir.file("bad.scr").c_str(), buf.data(), SCRIPTBUFSIZE), -1);
    EXPECT_EQ(boxes.count(), 1u);

    // A buffer of three records takes two lines and keeps the third empty.
    std::string three(3 * SCRIPTLINESIZE, 'q');
    // The limit comes from the size passed in. Room for three records gives two lines, because one
    // record is kept as the end mark; the example's other two lines are dropped and the load still
    // returns 0.
    EXPECT_EQ(LoadScript(dir.file("ok.scr").c_str(), three.data(), static_cast<long>(three.size())),
              0);
    EXPECT_EQ(ScriptRecords(three.data()).size(), 2u);
}

TEST(ScriptFile, SaveScriptWritesTheLayoutAndReadsBack) {
    Boxes boxes;
    TempDir dir;
    ScriptBuffer buf;
    for (size_t i = 0; i < EXAMPLERECORDS.size(); ++i)
        SetRecord(&buf.recs()[i], EXAMPLERECORDS[i]);
    // The editor may split a path anywhere; the file holds it in one piece.
    SetRecord(&buf.recs()[0], {"00:00", "02:00", "Cut", "/cd/", "pics/title.dyv", "", ""});
    // This makes the writer end the file with the mark, as the example has it. The flag is global
    // state, not part of the records, so whoever saves has to have it set rightly beforehand.
    iscompressed = 1;
    std::string path = dir.file("out.scr");
    ASSERT_EQ(SaveScript(path.c_str(), buf.data(), 4), 0);
    EXPECT_EQ(ReadFileBytes(path), EXAMPLE);

    ScriptBuffer back;
    iscompressed = 0;
    ASSERT_EQ(LoadScript(path.c_str(), back.data(), SCRIPTBUFSIZE), 0);
    EXPECT_EQ(iscompressed, 1);
    // The first record was saved as "/cd/" and "pics/title.dyv" but comes back as "/cd/pics/" and
    // "title.dyv". The file does not keep where the split was; the reader makes it anew after the
    // last slash.
    EXPECT_EQ(ScriptRecords(back.data()), EXAMPLERECORDS);

    iscompressed = 0;
    ASSERT_EQ(SaveScript(path.c_str(), buf.data(), 0), 0);
    // A script without lines and without the mark is still not an empty file: the blank line that
    // takes the mark's place at the end is written.
    EXPECT_EQ(ReadFileBytes(path), "\r");
    EXPECT_EQ(boxes.count(), 0u);
}

TEST(ScriptFile, SaveScriptKeepsTwoFieldClassesApart) {
    TempDir dir;
    ScriptBuffer buf;
    // Starts are one second apart and the durations match them, with none on the last line. The
    // file does not hold durations, so other values would be lost on the way and the records read
    // back would not be equal.
    std::vector<R> recs = {
        {"00:00", "01:00", "DV_Transp", "/cd/", "a.dyv", "1 2", "3 4"},
        {"01:00", "01:00", "Dyuvmovie5", "/cd/", "m.dyv", "5 6", "7"},
        {"02:00", "01:00", "Clutcycle", "", "abc", "1", "2"},
        {"03:00", "01:00", "Cut", "/cd/pics/", "", "9", ""},
        {"04:00", "01:00", "Text", "", "^Hi there^", "10", "20"},
        // A rectangle after a path ends param1 at two spaces too; without one
        // the single space stays.
        {"05:00", "01:00", "Rect", "", "$half", "10 20", "100 120"},
        {"06:00", "01:00", "Rect_bg", "", "", "10 20", "100 120"},
        // A first parameter without a space must not take the second's first word.
        {"07:00", "", "Rect", "", "", "10", "20 30"},
    };
    for (size_t i = 0; i < recs.size(); ++i)
        SetRecord(&buf.recs()[i], recs[i]);
    iscompressed = 0;
    std::string path = dir.file("two.scr");
    ASSERT_EQ(SaveScript(path.c_str(), buf.data(), static_cast<int>(recs.size())), 0);
    // Two spaces are written where the reader needs them to find the division. After a path, "10
    // 20" and "100 120" would otherwise run together; with "10" and "20 30" a single space would
    // give "10 20" and "30". Where there is no name, the two spaces before "9" keep it a
    // parameter.
    EXPECT_EQ(ReadFileBytes(path),
              ScriptText({WrittenLine("00:00", "DV_Transp", "/cd/a.dyv 1 2  3 4"),
                          WrittenLine("01:00", "Dyuvmovie5", "/cd/m.dyv 5 6  7"),
                          WrittenLine("02:00", "Clutcycle", "abc 1 2"),
                          WrittenLine("03:00", "Cut", "/cd/pics/  9"),
                          WrittenLine("04:00", "Text", "^Hi there^ 10 20"),
                          WrittenLine("05:00", "Rect", "$half 10 20  100 120"),
                          WrittenLine("06:00", "Rect_bg", " 10 20 100 120"),
                          WrittenLine("07:00", "Rect", " 10  20 30"), ""}));
    ScriptBuffer back;
    ASSERT_EQ(LoadScript(path.c_str(), back.data(), SCRIPTBUFSIZE), 0);
    EXPECT_EQ(ScriptRecords(back.data()), recs);
}

TEST(ScriptFile, SaveScriptFailuresLeaveTheOldFile) {
    Boxes boxes;
    TempDir dir;
    std::string path = dir.file("keep.scr");
    WriteFileBytes(path, "old contents\r");
    ScriptBuffer buf;
    for (int i = 0; i < 3; ++i)
        SetRecord(&buf.recs()[i], {"00:00", "", "Cut", "", "", "", ""});

    // The record has a start but no command, so it counts as a line and yet is blank. The save is
    // refused before the file is touched. Clearing the first byte leaves "ut" behind it, so
    // putting back the C restores the command.
    buf.recs()[1].command[0] = 0;
    EXPECT_EQ(SaveScript(path.c_str(), buf.data(), 3), -1);
    EXPECT_EQ(
        boxes.last(),
        "Warning: Please remove blank lines before saving\n(click in time box and press ctrl-x)");
    buf.recs()[1].command[0] = 'C';

    EXPECT_EQ(SaveScript(dir.file("no/such/dir.scr").c_str(), buf.data(), 3), -1);
    EXPECT_EQ(boxes.count(), 2u);
    EXPECT_EQ(boxes.last(), "Warning: Error Saving script!\nNo such file or directory");

    // Every step that can fail: the open, each line, the trailer, the rename.
    size_t before = boxes.count();
    // The save is run again and again with a fault at step n, n going up until a run gets through.
    // The first step is the open, which has its own wording; the later ones share the other.
    const int faults = FaultSweep(
        PlatFault::Any, false, [&] { SaveScript(path.c_str(), buf.data(), 3); },
        [&](int n) {
            // Exactly one box for each failed run. A fault met while writing must not be told a
            // second time when the save is given up.
            EXPECT_EQ(boxes.count(), ++before);
            EXPECT_EQ(boxes.last(),
                      std::string("Warning: Error Saving script!\n") +
                          (n == 1 ? "it could not be opened" : "it could not be written"));
            EXPECT_EQ(ReadFileBytes(path), "old contents\r");
            // Beside the old text being whole, nothing may be left lying in the directory: a
            // failed save has to remove its own temporary file.
            EXPECT_EQ(StrayFiles(dir.path(), {"keep.scr"}), "");
        });
    // The open, three lines, the trailer and the rename make six. Changing the number of writes in
    // a save changes this figure.
    EXPECT_EQ(faults, 6);
    EXPECT_NE(ReadFileBytes(path), "old contents\r");
    // Each failure with the system's reason on the line below, once.
    ASSERT_EQ(symlink("loop", dir.file("loop").c_str()), 0);
    ASSERT_EQ(symlink("/dev/full", dir.file("full.scr").c_str()), 0);
    const struct {
        const char* name;
        const char* reason;
    } reasons[] = {{"loop", "it names a loop of symbolic links"},
                   {"full.scr", "it is not a regular file"},
                   {"none/x.scr", "No such file or directory"}};
    for (const auto& r : reasons) {
        EXPECT_EQ(SaveScript(dir.file(r.name).c_str(), buf.data(), 3), -1);
        EXPECT_EQ(boxes.last(), std::string("Warning: Error Saving script!\n") + r.reason)
            << r.name;
    }
}

} // namespace

namespace {

// A file of more than 200 lines is read up to the 200th and says so; what
// follows the 200th line without being a line does not count.
TEST(ScriptFile, NotesLinesPastTheTwoHundredth) {
    TempDir dir;
    const struct {
        const char* tail;
        // Expected value of the global scriptcut: 1 if a real line follows the 200th. The last
        // case has a blank line in between, and the line behind it still counts as lost.
        int cut;
    } cases[] = {{"", 0},
                 {"\r", 0},
                 {";COMPACTED\r", 0},
                 {"\r\r", 0},
                 {"abc Cut\r", 0},
                 {"400:00\tCut\r", 1},
                 {"\r400:00\tCut\r", 1}};
    std::string body;
    for (int i = 0; i < 200; ++i)
        body += std::to_string(i) + ":00\tCut\r";
    std::vector<char> buf(SCRIPTBUFSIZE);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tail);
        WriteFileBytes(dir.file("s.scr"), body + c.tail);
        // Neither 0 nor 1, so the loader has to set it on each load and a value left by the case
        // before cannot pass.
        scriptcut = -1;
        ASSERT_EQ(LoadScript(dir.file("s.scr").c_str(), buf.data(), SCRIPTBUFSIZE), 0);
        EXPECT_EQ(scriptcut, c.cut);
        EXPECT_EQ(CountScriptLines(buf.data()), 200);
    }
    WriteFileBytes(dir.file("s.scr"), "00:00\tCut\r");
    ASSERT_EQ(LoadScript(dir.file("s.scr").c_str(), buf.data(), SCRIPTBUFSIZE), 0);
    // The last case of the loop left the flag at 1, so this shows that a short file clears it
    // again.
    EXPECT_EQ(scriptcut, 0);

    // quorvane-cli says so and saves nothing.
    WriteFileBytes(dir.file("s.scr"), body + "400:00\tCut\r");
    const std::string err = dir.file("err");
    CliResult run = RunQuorvaneCli(
        "script '" + dir.file("s.scr") + "' --save '" + dir.file("out.scr") + "'", err);
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("Script cut at 200 lines\n"), std::string::npos);
    // The refusal must come before the output is opened; even an empty file under that name would
    // be wrong.
    EXPECT_FALSE(FileExistsExact(dir.file("out.scr")));
}

TEST(ScriptCli, PrintsRecordsEscapedAndSaves) {
    TempDir dir;
    WriteFileBytes(dir.file("in.scr"), ScriptText({"00:00 Cut\t/cd/a\\b.dyv x\x01y\xE9",
                                                   "00:10 Text\t^a\tb\nc^", ";COMPACTED"}));
    std::string err = dir.file("err");
    CliResult run = RunQuorvaneCli(
        "script '" + dir.file("in.scr") + "' --save '" + dir.file("out.scr") + "'", err);
    EXPECT_EQ(run.status, 0);
    // Fields are parted by tabs and records by line feeds, so these bytes inside a field are
    // written as escapes, a backslash is doubled, and control or high bytes become \x and two
    // digits. One record stays one line, and an empty field still keeps its tab.
    EXPECT_EQ(run.out, "00:00\t00:10\tCut\t/cd/\ta\\\\b.dyv\tx\\x01y\\xE9\t\n"
                       "00:10\t\tText\t\t^a\\tb\\nc^\t\t\n"
                       "compressed=1 result=0 lines=2\n");
    EXPECT_EQ(run.err, "");
    // The escapes belong to the printed listing alone. The saved file has the bytes themselves,
    // the tab and line feed inside the text among them.
    EXPECT_EQ(ReadFileBytes(dir.file("out.scr")),
              ScriptText({WrittenLine("00:00", "Cut", "/cd/a\\b.dyv x\x01y\xE9"),
                          WrittenLine("00:10", "Text", "^a\tb\nc^"), ";COMPACTED"}));

    // Comment lines come back where they stood.
    WriteFileBytes(dir.file("c.scr"),
                   ScriptText({";first", "00:00 Cut\t/cd/a.dyv", ";second", "00:10 Off", ";last"}));
    run = RunQuorvaneCli("script '" + dir.file("c.scr") + "' --save '" + dir.file("c2.scr") + "'",
                         err);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(ReadFileBytes(dir.file("c2.scr")),
              ScriptText({";first", WrittenLine("00:00", "Cut", "/cd/a.dyv"), ";second",
                          WrittenLine("00:10", "Off", ""), ";last", ""}));

    WriteFileBytes(dir.file("bad.scr"), ScriptText({"00:05 Cut", "00:01 Cut"}));
    run = RunQuorvaneCli("script '" + dir.file("bad.scr") + "'", err);
    EXPECT_EQ(run.status, 1);
    // The records read before the failure are printed even so, including the one whose earlier
    // start was the cause, and lines counts them. result=-1 is what tells that the load failed.
    EXPECT_EQ(run.out, "00:05\t\tCut\t\t\t\t\n00:01\t\t\t\t\t\t\ncompressed=0 result=-1 lines=2\n");

    run = RunQuorvaneCli("script '" + dir.file("none.scr") + "'", err);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "compressed=0 result=-1 lines=0\n");
    // Two messages for one failure: the library's warning, which goes to the error stream here,
    // and the tool's own line with the file and the system's reason.
    EXPECT_EQ(run.err, "Warning: Unable to open script\nquorvane-cli: " + dir.file("none.scr") +
                           ": No such file or directory\n");

    // A load that failed saves nothing: not over the file itself, not over
    // another.
    const std::string badtext = ReadFileBytes(dir.file("bad.scr"));
    run = RunQuorvaneCli(
        "script '" + dir.file("bad.scr") + "' --save '" + dir.file("bad.scr") + "'", err);
    EXPECT_EQ(run.status, 1);
    // Input and output are the same file, the case in which saving after a failed load would
    // destroy the only copy.
    EXPECT_EQ(ReadFileBytes(dir.file("bad.scr")), badtext);
    const std::string outtext = ReadFileBytes(dir.file("out.scr"));
    run = RunQuorvaneCli(
        "script '" + dir.file("none.scr") + "' --save '" + dir.file("out.scr") + "'", err);
    EXPECT_EQ(run.status, 1);
    // The output already exists from the first run and must keep its text when the input cannot be
    // opened.
    EXPECT_EQ(ReadFileBytes(dir.file("out.scr")), outtext);

    run = RunQuorvaneCli(
        "script '" + dir.file("in.scr") + "' --save '" + dir.file("no/dir/x.scr") + "'", err);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "Warning: Error Saving script!\nquorvane-cli: " + dir.file("no/dir/x.scr") +
                           ": No such file or directory\n");

    // A partial read is a failure that says why, and saves nothing: the
    // save would cut the file to the lines read.
    struct {
        const char* what;
        std::string text;
        const char* why;
    } partial[] = {
        {"no timecode", "00:00\tCut\t/cd/A.cl8\r00:10\tOff\r0O:20\tCut\t/cd/B.cl8\r00:30\tOff\r",
         "line 3 does not begin with a timecode"},
        {"LF", "00:00\tCut\t/cd/A.cl8\n00:10\tOff\n", "its lines end with LF, not CR"},
        {"garbage", "garbage\r", "its first line is no script line"},
        {"a path of 300 characters",
         "00:00\tCut\t/cd/" + std::string(300, 'p') + "/a.dyv\r00:10\tOff\r",
         "line 1: field too long"},
        {"a NUL in a name", "00:00\tOff\r00:10\tCut\t/cd/a\0b.dyv\r"s, "line 2: NUL byte"},
    };
    for (const auto& c : partial) {
        SCOPED_TRACE(c.what);
        std::string a = dir.file("a.scr");
        WriteFileBytes(a, c.text);
        run = RunQuorvaneCli("script '" + a + "' --save '" + a + "'", err);
        EXPECT_EQ(run.status, 1);
        EXPECT_NE(run.err.find(c.why), std::string::npos) << run.err;
        EXPECT_NE(run.err.find(a + ": read in part; " + a + " is not written"), std::string::npos);
        EXPECT_EQ(ReadFileBytes(a), c.text);
    }

    // Names are the bytes given, not text of the locale; several spellings of
    // one name are not guessed between, and a save writes the name given.
    const std::string latin = dir.file("caf\xe9.scr");
    // The byte E9 on its own is not valid UTF-8, so a program that took names for text in that
    // encoding would fail to open this file or would write another name.
    WriteFileBytes(latin, "00:00 Cut\r");
    run = RunQuorvaneCli("script '" + latin + "' --save '" + dir.file("out\xe9.scr") + "'", err);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "00:00\t\tCut\t\t\t\t\ncompressed=0 result=0 lines=1\n");
    EXPECT_TRUE(FileExistsExact(dir.file("out\xe9.scr")));
    WriteFileBytes(dir.file("Twin.scr"), "00:00 Cut\r");
    WriteFileBytes(dir.file("twin.SCR"), "00:00 Off\r");
    // The name asked for is spelled like neither of the two files, and without regard to case both
    // fit. The load fails instead of taking whichever the directory lists first.
    run = RunQuorvaneCli("script '" + dir.file("twin.scr") + "'", err);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "Warning: Several files match " + dir.file("twin.scr") +
                           "\nWarning: Unable to open script\nquorvane-cli: " +
                           dir.file("twin.scr") + ": several files match the name\n");
    run = RunQuorvaneCli(
        "script '" + dir.file("Twin.scr") + "' --save '" + dir.file("TWIN.scr") + "'", err);
    EXPECT_EQ(run.status, 0);
    // An exact spelling is taken at once, even with another match beside it, so this run could
    // read Twin.scr. The save then made a third file, TWIN.scr, and did not write to the one that
    // differs from it in case.
    EXPECT_EQ(ReadFileBytes(dir.file("twin.SCR")), "00:00 Off\r");
    EXPECT_NE(ReadFileBytes(dir.file("TWIN.scr")).find("Cut"), std::string::npos);
    // A pipe named as the output is written in place.
    run = RunQuorvaneCli("script '" + dir.file("Twin.scr") + "' --save /dev/stdout", err);
    EXPECT_EQ(run.status, 0);
    // The listing and the script share one stream here, and the listing comes first because the
    // records are printed before the save begins. A rename in place of the write could not put the
    // text into the pipe.
    EXPECT_EQ(run.out, "00:00\t\tCut\t\t\t\t\ncompressed=0 result=0 lines=1\n" +
                           ReadFileBytes(dir.file("TWIN.scr")));

    // Wrong usage ends with 2 and a script that cannot be read or saved with 1, so a calling
    // program can tell them apart.
    for (const char* usage : {"script", "script a b", "script --nosuch a"})
        EXPECT_EQ(RunQuorvaneCli(usage, err).status, 2) << usage;
    EXPECT_EQ(RunQuorvaneCli("script --help", err).status, 0);
}

// The keyword table's twins: a DV_ keyword plays as a plain keyword of its
// own kind and is checked alike; every other keyword plays as itself.
TEST(ScriptKeywords, TwinsAreConsistent) {
    for (int kw = 0; kw < KW_COUNT; ++kw) {
        const std::string text = ScriptKeyword(kw);
        SCOPED_TRACE(text);
        // Looking up a keyword's text must give back its own index, which also means that no two
        // entries of the table can share a text.
        EXPECT_EQ(FindScriptKeyword(text.c_str()), kw);
        const int twin = ScriptKeywordTwin(kw);
        // rfind with position 0 tests whether the text begins with the prefix. A DV_ keyword
        // without a plain counterpart is its own twin and goes to the other branch.
        if (text.rfind("DV_", 0) == 0 && twin != kw) {
            EXPECT_NE(std::string(ScriptKeyword(twin)).rfind("DV_", 0), 0u);
            // Twins are one step deep: the twin of a twin is itself, so code that replaces a
            // keyword by its twin needs to do it once and not in a loop.
            EXPECT_EQ(ScriptKeywordTwin(twin), twin);
            EXPECT_EQ(ScriptKeywordPlayKind(twin), ScriptKeywordPlayKind(kw));
            EXPECT_EQ(ScriptKeywordCheck(twin), ScriptKeywordCheck(kw));
        } else {
            EXPECT_EQ(twin, kw);
        }
    }
    EXPECT_EQ(ScriptKeywordPlayKind(FindScriptKeyword("cut")), PK_NONE);
}

} // namespace
