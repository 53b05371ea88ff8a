// SPDX-License-Identifier: GPL-3.0-or-later
// Tests of the picture loader (DisplayLoad and its decoding of each coding)
// and of the picture encoder that quorvane-cli encode uses.
#include "picture/display.h"
#include "picture/encode.h"
#include "platform/fault.h"
#include "support/picfile.h"
#include "support/testutil.h"

#include <algorithm>
#include <array>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QImage>
#include <sys/wait.h>

#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace {

// A byte that happens to be drawn with this same value looks untouched, so tests that count
// changed bytes use colours without it.
constexpr unsigned char kFill = 0x5A;
// Guard bytes on each side of the plane, more than three rows' worth, so that a write running a
// little over an edge lands in memory the test can check.
constexpr size_t kGuard = 4096;

// A plane with guard bytes on both sides, all filled with kFill.
struct Plane {
    // Held by value and filled on construction, so each Plane starts untouched and two of them can
    // be compared whole, guards included.
    std::vector<unsigned char> mem = std::vector<unsigned char>(PLANESIZE + 2 * kGuard, kFill);
    // The start of the plane proper, just past the front guard. The pointer stays valid as long as
    // mem is not resized.
    unsigned char* p() { return mem.data() + kGuard; }
    // Returns the pixel as 0xRRGGBB. The coordinates are not checked here.
    uint32_t at(int x, int y) { return PlanePixel(p(), x, y); }
    // Walks both guards at once, the one before the plane and the one after it.
    bool GuardsIntact() const {
        for (size_t i = 0; i < kGuard; ++i)
            if (mem[i] != kFill || mem[kGuard + PLANESIZE + i] != kFill) return false;
        return true;
    }
    // Counts bytes, not pixels: a pixel drawn in a colour without 0x5A adds three.
    long Changed() const {
        long n = 0;
        for (long i = 0; i < PLANESIZE; ++i)
            n += mem[kGuard + i] != kFill;
        return n;
    }
};

// What Plane::at returns for a pixel nothing has drawn on, which tells it apart from one drawn
// black.
constexpr uint32_t kUntouched = 0x5A5A5A;

// Runs the decoder straight on bytes in memory, without the name rules and file reading of
// DisplayLoad, and hands back its return code.
int Decode(const std::string& bytes, Plane& plane, int x = 0, int y = 0) {
    return DisplayDecode(reinterpret_cast<const unsigned char*>(bytes.data()),
                         static_cast<long>(bytes.size()), plane.p(), x, y);
}

// Palette where entry i is (i, 255 - i, i ^ 0x55), so every index shows.
std::vector<uint8_t> RampPalette(int entries) {
    std::vector<uint8_t> pal;
    for (int i = 0; i < entries; ++i) {
        pal.push_back(static_cast<uint8_t>(i));
        pal.push_back(static_cast<uint8_t>(255 - i));
        pal.push_back(static_cast<uint8_t>(i ^ 0x55));
    }
    return pal;
}

// The colour of entry i of RampPalette as Plane::at reports it, so the two must change together.
// Entry 3 is (3, 252, 0x56), that is 0x03FC56.
uint32_t RampColour(int i) {
    return (static_cast<uint32_t>(i) << 16) | (static_cast<uint32_t>(255 - i) << 8) |
           static_cast<uint32_t>(i ^ 0x55);
}

// Fills in a picture with a ramp palette. Giving fewer entries than the data uses is how tests
// reach indexes outside the palette.
PicSpec Spec(int coding, int width, int height, std::vector<uint8_t> data, int entries = 256) {
    PicSpec s;
    s.coding = coding;
    s.width = width;
    s.height = height;
    s.palette = RampPalette(entries);
    s.data = std::move(data);
    return s;
}

// Changes into a scratch directory so that names can be given without a
// directory, which the '.' rule is about.
class PictureFiles : public ::testing::Test {
  protected:
    void SetUp() override {
        // The working directory belongs to the whole process, so it is remembered here and put
        // back in TearDown.
        old_ = std::filesystem::current_path();
        std::filesystem::current_path(dir_.path());
    }
    void TearDown() override {
        // A test that stops at a fatal assertion may leave a fault armed; clearing it here keeps
        // it from hitting the next test.
        PlatClearFaults();
        // Members are destroyed after TearDown, so the process has left the scratch directory
        // before dir_ goes away.
        std::filesystem::current_path(old_);
    }
    TempDir dir_;
    std::filesystem::path old_;
};

} // namespace

TEST(PictureBytes, ByteSwapReadsBigEndian) {
    // Bytes with the top bit set come first in both halves, so sign extension in either function
    // would show in the result.
    const unsigned char b[4] = {0x81, 0x02, 0xF3, 0x04};
    EXPECT_EQ(byteswaplp(b), 0x8102F304u);
    EXPECT_EQ(byteswapsp(b), 0x8102u);
    EXPECT_EQ(byteswapsp(b + 2), 0xF304u);
}

TEST_F(PictureFiles, NameRulesAndSubstitutions) {
    // Each file on disk holds a picture of its own colour, so the colour
    // drawn tells which file was opened.
    const struct {
        const char* file;
        uint8_t red;
    } files[] = {{"a.cl8", 1},   {"ab.cl8", 2},  {"menu.d", 3},   {"menu.Mmm", 4},
                 {"pic.cl4", 5}, {"xy.d", 6},    {"ab", 7},       {"menu.mmm", 8},
                 {"pic.rl3", 9}, {"xy.qhy", 10}, {"pic.Rl3", 11}, {"..x", 12}};
    // The files a.cl8, ab and ..x exist too, so when those names fail below it is the rule about
    // the dot that refuses them and not a missing file.
    for (const auto& f : files)
        WritePicFile(dir_.file(f.file), PicSolid(2, 1, f.red, 0, 0));

    const struct {
        const char* name;
        int rc;
        uint8_t red; // of the file opened
    } cases[] = {
        {"a.cl8", -1, 0}, // the only '.' at index 1 does not count
        {"ab.cl8", 0, 2}, // at index 2 it does
        {"ab", -1, 0},    // no extension
        {"..x", -1, 0},   // dots at 0 and 1 only
        {"menu.MMM", 0, 3},     {"menu.mmm", 0, 3}, {"xy.qhy", 0, 6},
        {"xy.QHY", 0, 6},       {"menu.Mmm", 0, 4}, // substitution is case-sensitive
        {"pic.RL3", 0, 5},      {"pic.rl3", 0, 5},  {"pic.Rl3", 0, 11},
        {"AB.CL8", 0, 2}, // opening ignores case on disk
        {"nothere.cl8", -1, 0},
    };
    // The red value tells substitution from plain opening. menu.mmm draws 3, the colour of menu.d,
    // although a file of that very name holds 8; pic.rl3 draws 5, from pic.cl4; the mixed-case Mmm
    // and Rl3 open their own files, 4 and 11.
    for (const auto& c : cases) {
        Plane plane;
        EXPECT_EQ(DisplayLoad(c.name, plane.p(), 0, 0), c.rc) << c.name;
        // The solid pictures have green and blue 0, so only the red byte is expected. A refused
        // name must leave the plane as it was.
        EXPECT_EQ(plane.at(0, 0), c.rc == 0 ? static_cast<uint32_t>(c.red) << 16 : kUntouched)
            << c.name;
    }
}

TEST_F(PictureFiles, NameIsNotChangedAndOverlongNamesFail) {
    WritePicFile(dir_.file("menu.d"), PicSolid(1, 1, 9, 9, 9));
    // A writable array, so that a loader replacing the extension in place would be caught by the
    // comparison below.
    char name[] = "menu.mmm";
    Plane plane;
    EXPECT_EQ(DisplayLoad(name, plane.p(), 0, 0), 0);
    EXPECT_STREQ(name, "menu.mmm");

    // Cutting a long name would open some other file; it fails instead.
    std::string longname(300, 'x');
    // Overwrites the last four characters, so the length stays 300.
    longname.replace(longname.size() - 4, 4, ".cl8");
    EXPECT_EQ(DisplayLoad(longname.c_str(), plane.p(), 0, 0), -1);

    // At the limit: a name of 255 characters opens, one of 256 does not,
    // though both files exist (a directory keeps each component legal).
    std::filesystem::create_directory("d");
    for (size_t total : {size_t{255}, size_t{256}}) {
        // The directory prefix and the extension take six characters together. For a total of 255
        // that leaves 249 letters and a last component of 253 characters, which common file
        // systems accept.
        std::string atlimit = "d/" + std::string(total - 6, 'y') + ".cl8";
        ASSERT_EQ(atlimit.size(), total);
        WritePicFile(dir_.file(atlimit), PicSolid(1, 1, 4, 5, 6));
        Plane p;
        EXPECT_EQ(DisplayLoad(atlimit.c_str(), p.p(), 0, 0), total == 255 ? 0 : -1) << total;
        // A fresh plane for each length, so the pixel of the 255-character file cannot stand in
        // for the other one.
        EXPECT_EQ(p.at(0, 0), total == 255 ? 0x040506u : kUntouched) << total;
    }
}

TEST_F(PictureFiles, FilesUpTo64MiBAreRead) {
    // A picture padded with a large unknown chunk to exactly 64 MiB still
    // draws; one byte more and the file is refused unread.
    const long limit = 64L * 1024 * 1024;
    std::string pic = PicFileBytes(PicSolid(1, 1, 7, 8, 9));
    for (long size : {limit, limit + 1}) {
        std::string bytes = pic + "JUNK";
        // The chunk size covers all that follows its own four size bytes, so the padding chunk
        // ends exactly where the file does. The loop below writes it with the highest byte first.
        const uint32_t s = static_cast<uint32_t>(size - static_cast<long>(bytes.size()) - 4);
        for (int shift = 24; shift >= 0; shift -= 8)
            bytes += static_cast<char>((s >> shift) & 0xFF);
        WriteFileBytes(dir_.file("big.cl8"), bytes);
        // Extending the file fills the rest with zeros, so the test need not build or write a
        // string of 64 MiB.
        std::filesystem::resize_file(dir_.file("big.cl8"), static_cast<uintmax_t>(size));
        Plane plane;
        EXPECT_EQ(DisplayLoad("big.cl8", plane.p(), 0, 0), size == limit ? 0 : -1) << size;
        EXPECT_EQ(plane.at(0, 0), size == limit ? 0x070809u : kUntouched) << size;
    }
}

TEST_F(PictureFiles, FailuresLeaveThePlaneUnchanged) {
    // A valid file from which the bad ones are made, each with one thing wrong. The first cut
    // leaves 11 bytes, one less than the 12 of the container header.
    std::string good = PicFileBytes(PicSolid(4, 4, 1, 2, 3));
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"shorter than the header", good.substr(0, 11)},
        {"RIFF container", "RIFF" + good.substr(4)},
        {"wrong form type", good.substr(0, 8) + "ILBM" + good.substr(12)},
        {"lower-case form", "form" + good.substr(4)},
    };
    for (const auto& c : cases) {
        WriteFileBytes(dir_.file("bad.cl8"), c.bytes);
        Plane plane;
        EXPECT_EQ(DisplayLoad("bad.cl8", plane.p(), 0, 0), -1) << c.what;
        EXPECT_EQ(plane.Changed(), 0) << c.what;
    }

    WriteFileBytes(dir_.file("good.cl8"), good);
    Plane plane;
    // Each fault is armed for a single call. The same file is loaded with success at the end, so
    // the failures come from the faults and not from its contents.
    PlatInjectFault(PlatFault::Read, 1, false);
    EXPECT_EQ(DisplayLoad("good.cl8", plane.p(), 0, 0), -1);
    PlatInjectFault(PlatFault::Open, 1, false);
    EXPECT_EQ(DisplayLoad("good.cl8", plane.p(), 0, 0), -1);
    EXPECT_EQ(plane.Changed(), 0);
    PlatClearFaults();
    // A pipe under a picture's name fails at once rather than wait for data.
    ASSERT_EQ(mkfifo(dir_.file("pipe.cl8").c_str(), 0644), 0);
    EXPECT_EQ(DisplayLoad("pipe.cl8", plane.p(), 0, 0), -1);
    EXPECT_EQ(plane.Changed(), 0);
    // Loaded again on the same plane: the earlier failures have left nothing behind that stops a
    // good file.
    EXPECT_EQ(DisplayLoad("good.cl8", plane.p(), 0, 0), 0);
    EXPECT_EQ(plane.at(3, 3), 0x010203u);
}

TEST(PictureDecode, AcceptedHeadersWithNothingToDraw) {
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"header only", PicContainer("")},
        {"CAT shorter than its nested header", std::string("CAT \0\0\0\0IMAG", 12)},
        {"no IDAT", PicContainer(PicChunk("IHDR", PicIhdr(4, 4, PIC_CLUT8)))},
        {"coding 7", PicFileBytes(Spec(7, 4, 4, std::vector<uint8_t>(16, 1)))},
        {"coding 0", PicFileBytes(Spec(0, 4, 4, std::vector<uint8_t>(16, 1)))},
        {"IDAT before IHDR", PicContainer(PicChunk("IDAT", std::string(16, '\1')) +
                                          PicChunk("IHDR", PicIhdr(4, 4, PIC_CLUT8)))},
        {"chunk header cut short", PicContainer("IHD")},
        {"huge chunk size", PicContainer(std::string("JUNK\xFF\xFF\xFF\xFF", 8) + "xx")},
    };
    // Return code 0 and an unchanged plane must hold together: these inputs are accepted as
    // containers and yield no pixels. A size of FFFFFFFF tests the step to the next chunk, where a
    // 32-bit sum would wrap round. Strings with zero bytes in them are built with an explicit
    // length, as they would otherwise end at the first zero.
    for (const auto& c : cases) {
        Plane plane;
        EXPECT_EQ(Decode(c.bytes, plane), 0) << c.what;
        EXPECT_EQ(plane.Changed(), 0) << c.what;
    }
}

TEST(PictureDecode, CatDrawsTheFirstFormAndSkipsLaterForms) {
    // Two pixels of entry 0, which is (10, 20, 30) or 0x0A141E.
    std::string first = PicChunk("IHDR", PicIhdr(2, 1, PIC_CLUT8)) +
                        PicChunk("PLTE", PicPlte({10, 20, 30})) +
                        PicChunk("IDAT", std::string(2, '\0'));
    // Larger and of another colour than the first picture, so it would show at columns 2 and 3 and
    // in row 1 if it were drawn.
    std::string second = PicChunk("PLTE", PicPlte({99, 99, 99})) +
                         PicChunk("IHDR", PicIhdr(4, 2, PIC_CLUT8)) +
                         PicChunk("IDAT", std::string(8, '\0'));
    // Wrapped as a chunk of its own. The walk steps over it as a whole, so neither its palette nor
    // its header takes effect.
    std::string nested = PicChunk("FORM", "IMAG" + second);
    Plane plane;
    ASSERT_EQ(Decode(PicContainer(first + nested, true), plane), 0);
    EXPECT_EQ(plane.at(0, 0), 0x0A141Eu);
    EXPECT_EQ(plane.at(1, 0), 0x0A141Eu);
    EXPECT_EQ(plane.at(2, 0), kUntouched);
    EXPECT_EQ(plane.at(0, 1), kUntouched);

    // The walk goes to the end of the file, past the container's own size.
    std::string bytes = PicContainer(PicChunk("IHDR", PicIhdr(1, 1, PIC_CLUT8)));
    bytes += PicChunk("PLTE", PicPlte({1, 2, 3})) + PicChunk("IDAT", std::string(1, '\0'));
    ASSERT_EQ(Decode(bytes, plane, 10, 10), 0);
    EXPECT_EQ(plane.at(10, 10), 0x010203u);
}

TEST(PictureDecode, PaletteRules) {
    // One pixel for each index from 0 to 255, so a single row shows the whole palette.
    std::vector<uint8_t> row(256);
    for (int i = 0; i < 256; ++i)
        row[static_cast<size_t>(i)] = static_cast<uint8_t>(i);

    { // Sixteen entries: every index above 15 is black.
        Plane plane;
        ASSERT_EQ(Decode(PicFileBytes(Spec(PIC_CLUT8, 256, 1, row, 16)), plane), 0);
        for (int i = 0; i < 256; ++i)
            EXPECT_EQ(plane.at(i, 0), i < 16 ? RampColour(i) : 0u) << i;
    }
    { // A second PLTE clears the first before it fills; an IDAT before any
        // PLTE is drawn black; a palette stays for later IDATs.
        std::string c = PicChunk("IHDR", PicIhdr(4, 2, PIC_CLUT8)) +
                        PicChunk("IDAT", std::string("\0\1\2\3\0\1\2\3", 8)) +
                        PicChunk("PLTE", PicPlte(RampPalette(256))) +
                        PicChunk("PLTE", PicPlte(RampPalette(2))) +
                        PicChunk("IHDR", PicIhdr(4, 1, PIC_CLUT8)) + PicChunk("JUNK", "abc") +
                        PicChunk("IDAT", std::string("\0\1\2\3", 4));
        // The second IDAT has one row and repaints only row 0 of the 4 x 2 picture. Row 1 still
        // shows the first IDAT, drawn black for want of a palette; in row 0, entries 2 and 3 are
        // black because the second PLTE held two colours.
        Plane plane;
        ASSERT_EQ(Decode(PicContainer(c), plane), 0);
        EXPECT_EQ(plane.at(0, 0), RampColour(0));
        EXPECT_EQ(plane.at(1, 0), RampColour(1));
        EXPECT_EQ(plane.at(2, 0), 0u);
        EXPECT_EQ(plane.at(3, 0), 0u);
        EXPECT_EQ(plane.at(1, 1), 0u);
    }
    { // Bytes past 256 entries are ignored; a PLTE too short to hold its
        // four leading bytes still clears the palette.
        std::vector<uint8_t> big = RampPalette(256);
        // 256 entries take 768 bytes, so the last 132 bytes have no entry to go to. If they
        // spilled over, 0xEE would show in some colour.
        big.resize(900, 0xEE);
        std::string c =
            PicChunk("PLTE", PicPlte(big)) + PicChunk("IHDR", PicIhdr(256, 1, PIC_CLUT8)) +
            PicChunk("IDAT", std::string(row.begin(), row.end())) + PicChunk("PLTE", "ab") +
            PicChunk("IHDR", PicIhdr(1, 1, PIC_CLUT8)) + PicChunk("IDAT", std::string(1, '\x07'));
        Plane plane;
        ASSERT_EQ(Decode(PicContainer(c), plane, 0, 0), 0);
        // The first row was drawn with the full palette; only pixel 0 was painted again after the
        // two-byte PLTE.
        EXPECT_EQ(plane.at(255, 0), RampColour(255));
        EXPECT_EQ(plane.at(0, 0), 0u); // redrawn from the cleared palette
    }
}

TEST(PictureDecode, ClutCodings) {
    // CLUT7 takes the whole byte, no mask; CLUT4 the high nibble, one pixel
    // per byte, so a line size of 192 bytes is 192 pixels.
    std::vector<uint8_t> clut7 = {0, 127, 128, 200};
    // With the top bit masked off, 128 would draw entry 0 and 200 entry 72.
    Plane p7;
    ASSERT_EQ(Decode(PicFileBytes(Spec(PIC_CLUT7, 4, 1, clut7)), p7), 0);
    EXPECT_EQ(p7.at(2, 0), RampColour(128));
    EXPECT_EQ(p7.at(3, 0), RampColour(200));

    // The low nibble is 15 throughout. A decoder taking it for a second pixel would draw entry 15
    // between the others and run on past column 191.
    std::vector<uint8_t> clut4;
    for (int r = 0; r < 2; ++r)
        for (int i = 0; i < 192; ++i)
            clut4.push_back(static_cast<uint8_t>(((i + r) % 16) << 4 | 0x0F));
    Plane p4;
    ASSERT_EQ(Decode(PicFileBytes(Spec(PIC_CLUT4, 192, 2, clut4, 16)), p4, 0, 0), 0);
    for (int r = 0; r < 2; ++r)
        for (int i = 0; i < 192; ++i)
            ASSERT_EQ(p4.at(i, r), RampColour((i + r) % 16)) << i << "," << r;
    EXPECT_EQ(p4.at(192, 0), kUntouched);
    EXPECT_EQ(p4.at(192, 1), kUntouched);
}

TEST(PictureDecode, RunLengthCodings) {
    const uint32_t U = kUntouched;
    const struct {
        const char* what;
        int coding;
        int width;
        std::vector<uint8_t> data;
        std::vector<int> row0; // palette entry per plane column 0..9, -1 untouched
        std::vector<int> row1;
    } cases[] = {
        {"RL7 run 0 to the row end",
         PIC_RL7,
         6,
         {0x01, 0x85, 0x00, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07},
         {1, 5, 5, 5, 5, 5, -1, -1, -1, -1},
         {2, 3, 4, 5, 6, 7, -1, -1, -1, -1}},
        {"RL7 run of exactly three",
         PIC_RL7,
         6,
         {0x85, 0x03, 0x7F, 0x01, 0x02, 0x90, 0x00},
         {5, 5, 5, 127, 1, 2, -1, -1, -1, -1},
         {16, 16, 16, 16, 16, 16, -1, -1, -1, -1}},
        {"RL7 run past the line size is drawn on",
         PIC_RL7,
         4,
         {0x01, 0x89, 0x06, 0x82, 0x00},
         {1, 9, 9, 9, 9, 9, 9, -1, -1, -1},
         {2, 2, 2, 2, -1, -1, -1, -1, -1, -1}},
        {"RL7 run of 255 after a short line",
         PIC_RL7,
         2,
         {0x83, 0xFF, 0x04, 0x05},
         {3, 3, 3, 3, 3, 3, 3, 3, 3, 3},
         {4, 5, -1, -1, -1, -1, -1, -1, -1, -1}},
        {"RL3 singles, runs and run to the end",
         PIC_RL3,
         6,
         {0x1F, 0xA3, 0xF0, 0x70, 0xB0},
         {1, 2, 2, 2, 7, 7, -1, -1, -1, -1},
         {7, 3, 3, 3, 3, 3, -1, -1, -1, -1}},
        {"RL3 run past the line size",
         PIC_RL3,
         3,
         {0xC5, 0xE0},
         {4, 4, 4, 4, 4, -1, -1, -1, -1, -1},
         {6, 6, 6, -1, -1, -1, -1, -1, -1, -1}},
        {"RL7 data ends inside a run",
         PIC_RL7,
         3,
         {0x01, 0x02, 0x03, 0x84},
         {1, 2, 3, -1, -1, -1, -1, -1, -1, -1},
         {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1}},
    };
    // In RL7 the top bit marks a run and the next byte is its length; in RL3 the entry is in bits
    // 4 to 6 and the length in the low nibble, as in A3, three pixels of entry 2. Length 0 fills
    // up to the line size. A row ends once it has reached the line size: with size 4, 01 89 06
    // draws 1 + 6 = 7 pixels, and the next byte starts the next row.
    for (const auto& c : cases) {
        Plane plane;
        // Two rows and 128 palette entries, enough for any seven-bit index.
        ASSERT_EQ(Decode(PicFileBytes(Spec(c.coding, c.width, 2, c.data, 128)), plane), 0)
            << c.what;
        for (int x = 0; x < 10; ++x) {
            EXPECT_EQ(plane.at(x, 0), c.row0[static_cast<size_t>(x)] < 0
                                          ? U
                                          : RampColour(c.row0[static_cast<size_t>(x)]))
                << c.what << " row 0 column " << x;
            EXPECT_EQ(plane.at(x, 1), c.row1[static_cast<size_t>(x)] < 0
                                          ? U
                                          : RampColour(c.row1[static_cast<size_t>(x)]))
                << c.what << " row 1 column " << x;
        }
        // No case may go on to a third row, not even one whose first row ran far past its line
        // size.
        EXPECT_EQ(plane.at(0, 2), U) << c.what;
    }
}

namespace {

// Components in the order the plane stores them, blue first. The defaulted comparison and the
// output operator let the test macros compare colours and print them.
struct Bgr {
    int b, g, r;
    bool operator==(const Bgr&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Bgr& c) {
    return os << c.b << "," << c.g << "," << c.r;
}

Bgr At(Plane& plane, int x, int y) {
    uint32_t c = plane.at(x, y);
    return {static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF),
            static_cast<int>(c >> 16)};
}

// A one-pixel DYUV picture whose only pixel shows the start values: Y, and
// U' and V' (the start values plus 128).
Bgr DyuvOne(unsigned char y, unsigned char u1, unsigned char v1, int style) {
    // The single data byte is 0, whose two deltas are both 0, so the pixel is the start value
    // converted.
    PicSpec s;
    s.coding = PIC_DYUV;
    s.width = 1;
    s.height = 1;
    s.data = {0};
    s.ystrt = y;
    // Adding 128 and keeping eight bits undoes the offset the decoder applies: U' 250 is stored as
    // 122, and 122 + 128 is 250 again.
    s.ustrt = static_cast<uint8_t>(u1 + 128);
    s.vstrt = static_cast<uint8_t>(v1 + 128);
    Plane plane;
    // The style is a global of the decoder. It is put back before the return code is checked, so a
    // failure here does not change later tests.
    int old = dyuvstyle;
    dyuvstyle = style;
    int rc = Decode(PicFileBytes(s), plane);
    dyuvstyle = old;
    EXPECT_EQ(rc, 0);
    return At(plane, 0, 0);
}

} // namespace

TEST(PictureDyuv, Settings) {
    EXPECT_EQ(dyuvstyle, 0);
    EXPECT_EQ(dyuverrc, 236);
    // The table is compared as signed bytes. The running sums keep only eight bits, so adding 177
    // is the same as taking away 79.
    const int deltas[16] = {0, 1, 4, 9, 16, 27, 44, 79, -128, -79, -44, -27, -16, -9, -4, -1};
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(static_cast<int8_t>(dyuvytable[i]), deltas[i]) << i;
}

TEST(PictureDyuv, ConversionStylesAndWrapRepair) {
    // Y, U', V' are the running bytes; the comment gives the converted
    // colour before any style shift and repair.
    const struct {
        const char* what;
        unsigned char y, u, v;
        int style;
        Bgr want;
    } cases[] = {
        {"flat grey", 16, 0, 0, 0, {16, 16, 16}},
        {"signed Y, truncation toward zero", 200, 0, 1, 0, {200, 200, 202}}, // red -54.598
        {"U alone", 100, 1, 0, 0, {101, 99, 100}},
        {"U and V", 100, 1, 1, 0, {101, 98, 101}},
        {"repair step 1", 4, 250, 1, 0, {0, 5, 5}},              // 250, 5, 5
        {"repair step 1 threshold", 106, 63, 111, 0, {0, 5, 5}}, // 217, 5, 5
        {"repair step 1 strict", 0, 233, 4, 0, {216, 5, 5}},     // 216, 5, 5
        {"repair step 2", 104, 89, 112, 0, {5, 0, 5}},           // 5, 250, 5
        {"repair step 3", 2, 2, 250, 0, {5, 5, 0}},              // 5, 5, 250
        {"repair step 4", 1, 252, 251, 0, {0, 5, 0}},            // 250, 5, 250
        {"no repair", 100, 68, 100, 0, {220, 5, 240}},           // 220, 5, 240
        {"normal repairs", 6, 246, 2, 0, {0, 8, 8}},             // 245, 8, 8
        {"dark adds 20 before the repair", 6, 246, 2, 3, {9, 28, 28}},
        {"light subtracts 20", 6, 246, 2, 2, {225, 244, 244}},
        {"light wraps grey", 16, 0, 0, 2, {252, 252, 252}},
        {"dark grey", 16, 0, 0, 3, {36, 36, 36}},
        {"greyscale is Y", 200, 1, 77, 1, {200, 200, 200}},
    };
    // Y counts as a signed byte. For 200, 0, 1 it is -56 and red is -54.598, which truncates to
    // -54 and wraps to 202. A style shift of 20 comes before the repair: blue 245 becomes 9 in the
    // dark style and 225 in the light one, and neither is then set to 0.
    for (const auto& c : cases)
        EXPECT_EQ(DyuvOne(c.y, c.u, c.v, c.style), c.want) << c.what;
}

// The low nibble of a byte is the index of the Y delta and the high nibble that of the chroma
// delta.
TEST(PictureDyuv, RowsRestartAndChromaAlternates) {
    // Row 0 and row 1 carry the same bytes: both start again from the IHDR
    // values. Pixel 0 updates U, pixel 1 V, pixel 2 U again.
    std::vector<uint8_t> row = {0x11, 0x12, 0x10, 0x0F, 0x00};
    PicSpec s;
    s.coding = PIC_DYUV;
    s.width = 5;
    s.height = 2;
    s.data.resize(2 * row.size());
    // Without the restart, row 1 would begin from Y 104 instead of 100 and differ from row 0 in
    // its first pixel.
    std::copy(row.begin(), row.end(), s.data.begin());
    std::copy(row.begin(), row.end(), s.data.begin() + static_cast<long>(row.size()));
    // Start values of 128 make U' and V' 0, so the first pixel shows its deltas alone.
    s.ystrt = 100;
    s.ustrt = 128;
    s.vstrt = 128;
    for (int style = 0; style < 4; ++style) {
        Plane plane;
        dyuvstyle = style;
        ASSERT_EQ(Decode(PicFileBytes(s), plane), 0);
        dyuvstyle = 0;
        // Y, U' and V' after each pixel. Byte 11 gives Y 101 and U' 1; 12 adds 4 to Y and 1 to V';
        // 10 leaves Y and raises U' to 2; 0F takes 1 from Y; 00 changes nothing.
        const unsigned char run[5][3] = {
            {101, 1, 0}, {105, 1, 1}, {105, 2, 1}, {104, 2, 1}, {104, 2, 1}};
        for (int x = 0; x < 5; ++x) {
            unsigned char want[3];
            // The expected colour comes from the converter itself, so this test covers only the
            // running sums. The conversion has tests of its own.
            DyuvPixel(run[x][0], run[x][1], run[x][2], style, want);
            Bgr w{want[0], want[1], want[2]};
            EXPECT_EQ(At(plane, x, 0), w) << "style " << style << " pixel " << x;
            EXPECT_EQ(At(plane, x, 1), w) << "style " << style << " pixel " << x;
        }
        EXPECT_EQ(plane.at(5, 0), kUntouched);
    }
    // The greyscale values are the running Y itself.
    unsigned char g[3];
    DyuvPixel(104, 2, 1, 1, g);
    EXPECT_EQ(g[0], 104);
    EXPECT_EQ(g[2], 104);
}

TEST(PictureDyuv, FlatGreyFillsThePicture) {
    PicSpec s;
    s.coding = PIC_DYUV;
    // The size of the whole plane. The start values are left at their defaults, and zero data must
    // keep Y at 16 to the last pixel.
    s.width = 384;
    s.height = 280;
    s.data.assign(384 * 280, 0);
    Plane plane;
    ASSERT_EQ(Decode(PicFileBytes(s), plane), 0);
    for (long i = 0; i < PLANESIZE; ++i)
        ASSERT_EQ(plane.p()[i], 16) << i;
}

TEST(PictureDyuv, PixelMatchesTheDoubleFormulaEverywhere) {
    // Every (Y, U', V'): the stored normal-style pixel equals the formula in
    // double precision, truncated and wrapped, then repaired.
    auto s8 = [](int b) { return b < 128 ? b : b - 256; };
    // Mismatches are counted and checked once at the end, as an assertion for each of the 16.7
    // million combinations would be slow and could flood the output.
    long mismatches = 0;
    for (int Y = 0; Y < 256; ++Y)
        for (int U = 0; U < 256; ++U)
            for (int V = 0; V < 256; ++V) {
                double y = s8(Y), u = s8(U), v = s8(V);
                // The cast drops the fraction toward zero before the mask keeps the low eight
                // bits; the order matters for negative values. -56.714 becomes -56 and then 200,
                // where rounding down would give 199.
                int b = static_cast<int>(1.0 * y + 0.0 * v + 1.772 * u) & 0xFF;
                int g = static_cast<int>(1.0 * y - 0.34414 * u - 0.71414 * v) & 0xFF;
                int r = static_cast<int>(1.0 * y + 1.402 * v + 0.0 * u) & 0xFF;
                // At most one of these four lines acts on a pixel. Each needs a different set of
                // high components, and the one that acts leaves all three below 19. The first
                // limit is 216, not 236 as in the others.
                if (b > 216 && g < 19 && r < 19) b = 0;
                if (g > 236 && r < 19 && b < 19) g = 0;
                if (r > 236 && b < 19 && g < 19) r = 0;
                if (b > 236 && r > 236 && g < 19) b = r = 0;
                unsigned char px[3];
                DyuvPixel(static_cast<unsigned char>(Y), static_cast<unsigned char>(U),
                          static_cast<unsigned char>(V), 0, px);
                mismatches += px[0] != b || px[1] != g || px[2] != r;
            }
    EXPECT_EQ(mismatches, 0);
}

TEST(PictureDecode, ClippingAtThePlaneEdges) {
    // A 8 x 3 CLUT8 picture, pixel (c, r) palette entry 10 * r + c.
    std::vector<uint8_t> data;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 8; ++c)
            data.push_back(static_cast<uint8_t>(10 * r + c));
    const std::string clut = PicFileBytes(Spec(PIC_CLUT8, 8, 3, data));
    // Byte 11 adds 1 to Y in each pixel and 1 to U' or V' in turn, so neighbouring columns differ
    // and a skipped delta shows.
    std::vector<uint8_t> dy(24, 0x11);
    PicSpec dyspec = Spec(PIC_DYUV, 8, 3, dy);
    const std::string dyuv = PicFileBytes(dyspec);
    // Three rows, each a single run to the row end, in entries 1, 2 and 3. Runs are clipped as a
    // whole, so they get a plane of their own.
    const std::string rl7 = PicFileBytes(Spec(PIC_RL7, 8, 3, {0x81, 0x00, 0x82, 0x00, 0x83, 0x00}));

    const struct {
        int x, y;
    } offsets[] = {{380, 0},           {-3, 0},      {0, 278},          {0, -2}, {-5, -1},
                   {381, 278},         {384, 0},     {0, 280},          {-8, 0}, {INT_MAX, 0},
                   {INT_MIN, INT_MIN}, {0, INT_MAX}, {INT_MAX, INT_MAX}};
    for (const auto& o : offsets) {
        // The CLUT8 and DYUV pictures share this plane, which is used only to check the guards.
        Plane plane;
        ASSERT_EQ(Decode(clut, plane, o.x, o.y), 0);
        ASSERT_EQ(Decode(dyuv, plane, o.x, o.y), 0);
        Plane rplane;
        ASSERT_EQ(Decode(rl7, rplane, o.x, o.y), 0);
        EXPECT_TRUE(plane.GuardsIntact()) << o.x << "," << o.y;
        EXPECT_TRUE(rplane.GuardsIntact()) << o.x << "," << o.y;
        // Exactly the covered pixels that lie on the plane changed.
        long onplane = 0;
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 8; ++c) {
                // Worked out in 64 bits, because INT_MAX plus a column would overflow an int.
                long long px = static_cast<long long>(o.x) + c,
                          py = static_cast<long long>(o.y) + r;
                if (px >= 0 && px < 384 && py >= 0 && py < 280) ++onplane;
            }
        // Three bytes for each visible pixel; entries 1 to 3 have no component equal to the fill
        // byte, so none goes uncounted. At 380, 0 there are 4 columns by 3 rows, 12 pixels and 36
        // bytes.
        EXPECT_EQ(rplane.Changed(), onplane * 3) << o.x << "," << o.y;
    }
    // Nothing wraps into the next row: at column 380 the last four pixels of
    // each row are dropped.
    Plane plane;
    // Columns 380 to 383 take entries 0 to 3 of the first row. If entry 4 wrapped, it would land
    // on column 0 of row 6.
    ASSERT_EQ(Decode(clut, plane, 380, 5), 0);
    EXPECT_EQ(plane.at(383, 5), RampColour(3));
    EXPECT_EQ(plane.at(0, 6), kUntouched);
    EXPECT_EQ(plane.at(383, 7), RampColour(23));
    // Three columns fall off the left edge, so column 0 shows entry 3, and column 4 of the next
    // row shows 10 + 7 = 17.
    ASSERT_EQ(Decode(clut, plane, -3, 100), 0);
    EXPECT_EQ(plane.at(0, 100), RampColour(3));
    EXPECT_EQ(plane.at(4, 101), RampColour(17));
    EXPECT_EQ(plane.at(383, 99), kUntouched);

    // DYUV columns left of the plane still run the deltas.
    Plane left, whole;
    ASSERT_EQ(Decode(dyuv, whole, 0, 0), 0);
    ASSERT_EQ(Decode(dyuv, left, -3, 0), 0);
    // The three hidden columns still move the running Y, U' and V'. If they were skipped, column 0
    // would look like the first pixel of the picture instead of the fourth.
    EXPECT_EQ(left.at(0, 0), whole.at(3, 0));
    EXPECT_EQ(left.at(4, 2), whole.at(7, 2));
}

TEST(PictureDecode, ShortDataDrawsWhatThereIs) {
    // The IDAT claims 4 x 3 pixels but the file ends after 6 of them.
    std::string bytes =
        PicFileBytes(Spec(PIC_CLUT8, 4, 3, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
    // Cuts six of the twelve data bytes, which leaves row 0 whole and two pixels of row 1.
    bytes.resize(bytes.size() - 6);
    Plane plane;
    ASSERT_EQ(Decode(bytes, plane), 0);
    EXPECT_EQ(plane.at(3, 0), RampColour(4));
    EXPECT_EQ(plane.at(1, 1), RampColour(6));
    EXPECT_EQ(plane.at(2, 1), kUntouched);
    EXPECT_EQ(plane.at(0, 2), kUntouched);

    // An IDAT with fewer bytes than the header asks for, followed by more
    // chunks: the short rows stay undrawn and the next chunk is still read.
    std::string c =
        PicChunk("PLTE", PicPlte(RampPalette(16))) + PicChunk("IHDR", PicIhdr(4, 3, PIC_DYUV)) +
        PicChunk("IDAT", std::string(5, '\0')) + PicChunk("IHDR", PicIhdr(1, 1, PIC_CLUT8)) +
        PicChunk("IDAT", std::string(1, '\x09'));
    Plane p2;
    ASSERT_EQ(Decode(PicContainer(c), p2, 0, 0), 0);
    // The 1 x 1 picture that follows covers only the corner. The other four of the five DYUV bytes
    // show grey 16, and the row with data for one pixel has that pixel drawn.
    EXPECT_EQ(p2.at(0, 0), RampColour(9));
    EXPECT_EQ(p2.at(3, 0), 0x101010u);
    EXPECT_EQ(p2.at(0, 1), 0x101010u);
    EXPECT_EQ(p2.at(1, 1), kUntouched);
}

// A header of 65535 rows of line size 0 followed by a great many empty IDAT
// chunks draws nothing and must not cost a pass over the rows for each one:
// otherwise this file takes minutes. A picture after them still draws.
TEST(PictureDecode, RowsThatDrawNothingCostNothing) {
    struct {
        int coding;
        // At -100000 all 65535 rows lie above the plane; at 0 the first 280 lie on it, so both
        // ways of having nothing to draw are timed.
        int yoff;
    } cases[] = {{PIC_RL7, -100000},   {PIC_RL7, 0},        {PIC_RL3, -100000},
                 {PIC_CLUT8, -100000}, {PIC_DYUV, -100000}, {PIC_DYUV, 0}};
    const std::string empty = PicChunk("IDAT", "");
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "coding " << c.coding << " at y " << c.yoff);
        std::string chunks = PicChunk("PLTE", PicPlte(RampPalette(16))) +
                             PicChunk("IHDR", PicIhdr(0, 65535, c.coding));
        // An empty chunk is its eight-byte header, so half a million of them make about 4 MB.
        // Reserving the room avoids repeated copying.
        chunks.reserve(chunks.size() + 500000 * empty.size() + 64);
        for (int i = 0; i < 500000; ++i)
            chunks += empty;
        chunks += PicChunk("IHDR", PicIhdr(1, 1, PIC_CLUT8)) + PicChunk("IDAT", "\x09");
        Plane plane;
        ASSERT_EQ(Decode(PicContainer(chunks), plane, 0, c.yoff), 0);
        // The closing 1 x 1 picture is drawn at the same offset, so with y -100000 it is off the
        // plane too and nothing changes.
        if (c.yoff == 0) {
            EXPECT_EQ(plane.at(0, 0), RampColour(9));
            EXPECT_EQ(plane.Changed(), 3);
        } else {
            EXPECT_EQ(plane.Changed(), 0);
        }
    }
}

// Later chunks paint over earlier ones. A file of several pictures decodes
// exactly as its pictures decoded one after the other onto the same plane,
// whatever their codings, sizes and overlaps, and wherever it is drawn.
TEST(PictureDecode, ManyChunksPaintAsTheirPicturesOneAfterAnother) {
    std::mt19937 rng(25);
    auto bytes = [&rng](size_t n, bool runs) {
        std::vector<uint8_t> d(n);
        for (auto& b : d) {
            b = static_cast<uint8_t>(rng());
            // Many runs, a few of them to the row end.
            if (runs && rng() % 3 == 0) b = static_cast<uint8_t>(0x80 | (b & 0x70) | (rng() % 4));
        }
        return d;
    };
    const struct {
        const char* what;
        std::vector<std::array<int, 3>> pictures; // coding, line size, rows
        int x, y;
    } cases[] = {
        {"runs over a full CLUT8 picture", {{PIC_CLUT8, 384, 280}, {PIC_RL3, 384, 280}}, 0, 0},
        {"a DYUV strip over runs over DYUV",
         {{PIC_DYUV, 384, 280}, {PIC_RL7, 300, 200}, {PIC_DYUV, 100, 30}},
         0,
         0},
        {"short runs under long ones, off the edges",
         {{PIC_RL7, 384, 280}, {PIC_RL3, 200, 100}, {PIC_RL3, 390, 280}, {PIC_CLUT4, 50, 50}},
         -20,
         -15},
        {"many small pictures",
         {{PIC_CLUT8, 30, 20},
          {PIC_RL3, 40, 10},
          {PIC_CLUT7, 10, 40},
          {PIC_RL7, 50, 5},
          {PIC_DYUV, 33, 7},
          {PIC_RL3, 5, 60}},
         350,
         260},
    };
    // The accurate style takes chroma from neighbouring pixels, so DYUV is checked both with and
    // without it.
    for (int style : {DYUVSTYLE_NORMAL, DYUVSTYLE_ACCURATE}) {
        dyuvstyle = style;
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << c.what << ", DYUV style " << style);
            std::string all;
            Plane oneafteranother;
            for (const auto& pic : c.pictures) {
                const bool runs = pic[0] == PIC_RL3 || pic[0] == PIC_RL7;
                // One data byte for each pixel is at least what any of these codings needs, since
                // a run covers more than one pixel with its bytes or fills up the row. The palette
                // has 1 to 256 entries, so some indexes are drawn black.
                PicSpec spec =
                    Spec(pic[0], pic[1], pic[2], bytes(static_cast<size_t>(pic[1] * pic[2]), runs),
                         static_cast<int>(rng() % 256) + 1);
                const std::string file = PicFileBytes(spec);
                // Drops the 12 bytes of the container header, leaving the chunks to be joined into
                // one file.
                all += file.substr(12);
                ASSERT_EQ(Decode(file, oneafteranother, c.x, c.y), 0);
            }
            Plane together;
            ASSERT_EQ(Decode(PicContainer(all), together, c.x, c.y), 0);
            // Compares whole buffers, so a difference in the guards counts as well.
            EXPECT_TRUE(together.mem == oneafteranother.mem);
        }
    }
    dyuvstyle = DYUVSTYLE_NORMAL;
}

// Up to the size limit of chunks whose few bytes each cover the plane with
// runs to the row end: each must not repaint the plane, or this takes most
// of a minute. The last chunk's colours are what shows.
TEST(PictureDecode, ChunksOfRunsCostTheFileNotThePlaneEach) {
    const struct {
        const char* what;
        int coding;
        // B0 is an RL3 run of entry 3 with length 0; 83 00 is the same in RL7.
        std::string row; // the bytes of one row: a run to the row end
        int rowsdrawn;   // rows of the last chunk
    } cases[] = {
        {"RL3", PIC_RL3, "\xB0", 280},
        {"RL7", PIC_RL7, std::string("\x83\x00", 2), 280},
        {"RL3, the last chunk covering half the plane", PIC_RL3, "\xB0", 140},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string chunks = PicChunk("PLTE", PicPlte(RampPalette(8))) +
                             PicChunk("IHDR", PicIhdr(PLANEWIDTH, PLANEHEIGHT, c.coding));
        // Chunks alternate between two colours, so none repeats the one before.
        std::string body[2];
        for (int k = 0; k < 2; ++k) {
            std::string row = c.row;
            // Moves the run of the second body from entry 3 to entry 4. The entry sits in the high
            // nibble in RL3, so 16 is added there (B0 becomes C0), and in the low bits in RL7, so
            // 1 is added (83 becomes 84).
            row[0] = static_cast<char>(row[0] + (k << (c.coding == PIC_RL3 ? 4 : 0)));
            for (int r = 0; r < PLANEHEIGHT; ++r)
                body[k] += row;
        }
        const std::string idat[2] = {PicChunk("IDAT", body[0]), PicChunk("IDAT", body[1])};
        // A little under 64 MiB, which keeps the input within the size the loader accepts.
        const size_t limit = 64u * 1024 * 1024 - 64;
        chunks.reserve(limit);
        long n = 0;
        // Stops while two more chunks would fit, which leaves room for the last header and data.
        // An RL3 chunk is 288 bytes, so the loop adds about 233,000 of them.
        while (chunks.size() + 2 * idat[0].size() < limit)
            chunks += idat[n++ % 2];
        // The colour of the last chunk the loop added; n counts the chunks, so that one was number
        // n - 1.
        const int last = static_cast<int>((n - 1) % 2);
        chunks += PicChunk("IHDR", PicIhdr(PLANEWIDTH, c.rowsdrawn, c.coding));
        // The other colour, cut to the rows the new header asks for, so the final chunk can be
        // told from the one under it.
        chunks += PicChunk("IDAT", body[1 - last].substr(0, c.rowsdrawn * c.row.size()));
        Plane plane;
        ASSERT_EQ(Decode(PicContainer(chunks), plane), 0);
        // Below the rows of the last chunk the colour of the chunk before must still show. A
        // decoder that drew only the last chunk would fail the case that covers half the plane.
        const int lastentry = 3 + (1 - last), before = 3 + last;
        // Looks at the first and last rows on both sides of the boundary. When the last chunk
        // covers the whole plane, the row after it is 280, which the condition below leaves out.
        for (int y : {0, c.rowsdrawn - 1, c.rowsdrawn, PLANEHEIGHT - 1})
            for (int x : {0, 200, PLANEWIDTH - 1})
                if (y < PLANEHEIGHT) {
                    EXPECT_EQ(plane.at(x, y), RampColour(y < c.rowsdrawn ? lastentry : before))
                        << x << "," << y;
                }
    }
}

TEST(PictureDecode, SmallPictureLeavesTheRestOfThePlane) {
    Plane plane;
    ASSERT_EQ(Decode(PicFileBytes(PicSolid(10, 5, 1, 2, 3)), plane, 0, 0), 0);
    EXPECT_EQ(plane.Changed(), 10 * 5 * 3);
    EXPECT_EQ(plane.at(9, 4), 0x010203u);
    EXPECT_EQ(plane.at(10, 4), kUntouched);
    EXPECT_EQ(plane.at(9, 5), kUntouched);
}

TEST(PicturePlanes, AllocatedZeroedAndFreed) {
    ASSERT_EQ(AllocPlanes(), 0);
    ASSERT_NE(FrontPlane, nullptr);
    ASSERT_NE(BackPlane, nullptr);
    ASSERT_NE(ActualPlane, nullptr);
    for (long i = 0; i < PLANESIZE; ++i)
        ASSERT_EQ(FrontPlane[i] | BackPlane[i] | ActualPlane[i], 0);
    // Writes to the last byte, so a memory checker would report a plane allocated too short.
    FrontPlane[PLANESIZE - 1] = 1;
    FreePlanes();
    EXPECT_EQ(FrontPlane, nullptr);
    EXPECT_EQ(ActualPlane, nullptr);
}

namespace {

// The caller gives the size, since the decoder reports none. Pixels the file does not draw come
// out in the fill colour and fail a comparison. The checks here are non-fatal because the fatal
// macros cannot be used in a function that returns a value.
RgbImage DecodeToImage(const std::vector<uint8_t>& file, int width, int height) {
    Plane plane;
    EXPECT_EQ(DisplayDecode(file.data(), static_cast<long>(file.size()), plane.p(), 0, 0), 0);
    RgbImage out;
    out.width = width;
    out.height = height;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            uint32_t c = plane.at(x, y);
            out.rgb.push_back(static_cast<uint8_t>(c >> 16));
            out.rgb.push_back(static_cast<uint8_t>(c >> 8));
            out.rgb.push_back(static_cast<uint8_t>(c));
        }
    EXPECT_TRUE(plane.GuardsIntact());
    return out;
}

// Peak signal-to-noise ratio in decibels over all colour bytes of two pictures of the same size;
// higher is closer. 30 dB is a root mean square error of about 8 steps and 35 dB one of about 4.5.
double Psnr(const RgbImage& a, const RgbImage& b) {
    double se = 0;
    for (size_t i = 0; i < a.rgb.size(); ++i) {
        double d = static_cast<double>(a.rgb[i]) - static_cast<double>(b.rgb[i]);
        se += d * d;
    }
    // Equal pictures have no error to divide by, so a value above any limit used here stands for
    // them.
    if (se == 0) return 99;
    return 10 * std::log10(255.0 * 255.0 / (se / static_cast<double>(a.rgb.size())));
}

// A picture of `colours` random colours laid out in runs of random length.
RgbImage RandomRuns(int width, int height, int colours, unsigned seed) {
    std::mt19937 rng(seed);
    std::vector<std::array<uint8_t, 3>> pal(static_cast<size_t>(colours));
    for (auto& e : pal)
        for (auto& v : e)
            v = static_cast<uint8_t>(rng());
    RgbImage img;
    img.width = width;
    img.height = height;
    size_t n = static_cast<size_t>(width) * static_cast<size_t>(height);
    size_t k = 0;
    while (k < n) {
        // k is the pixel position, not the number of the run. A run starting at a multiple of 3 is
        // a single pixel, and any other has 1 to 40, which mixes singles with runs.
        size_t run = 1 + rng() % (k % 3 == 0 ? 1 : 40);
        // Near the start the position itself picks the colour, later ones are random. The picture
        // can hold fewer colours than asked for, but not more.
        const auto& e =
            pal[k < static_cast<size_t>(colours) ? k : rng() % static_cast<unsigned>(colours)];
        // Runs carry on over row ends, so an encoder has to split them there.
        for (size_t i = 0; i < run && k < n; ++i, ++k)
            img.rgb.insert(img.rgb.end(), e.begin(), e.end());
    }
    return img;
}

RgbImage Gradient(int width, int height) {
    RgbImage img;
    img.width = width;
    img.height = height;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Red runs from 20 to 235 across and green the same way down, while blue falls from
            // 200 to 40 along the diagonal. Width and height must be at least 2 because of the
            // divisions.
            img.rgb.push_back(static_cast<uint8_t>(20 + x * 215 / (width - 1)));
            img.rgb.push_back(static_cast<uint8_t>(20 + y * 215 / (height - 1)));
            img.rgb.push_back(static_cast<uint8_t>(200 - (x + y) * 160 / (width + height - 2)));
        }
    return img;
}

} // namespace

TEST(PictureEncode, PaletteCodingsRoundTripExactly) {
    const struct {
        PicEncoding coding;
        int colours;
    } cases[] = {{PicEncoding::Clut8, 256},
                 {PicEncoding::Clut7, 128},
                 {PicEncoding::Clut4, 16},
                 {PicEncoding::Rl7, 128},
                 {PicEncoding::Rl3, 8}};
    for (const auto& c : cases) {
        for (auto [w, h] : {std::pair{384, 280}, std::pair{7, 3}, std::pair{1, 1}}) {
            // A picture cannot show more colours than it has pixels. Keeping to the palette size
            // of the coding is what makes an exact comparison possible.
            RgbImage img =
                RandomRuns(w, h, std::min(c.colours, w * h), static_cast<unsigned>(c.colours + w));
            std::vector<uint8_t> file;
            std::string err;
            ASSERT_TRUE(EncodePicture(img, c.coding, &file, &err)) << err;
            EXPECT_EQ(DecodeToImage(file, w, h).rgb, img.rgb)
                << c.colours << " colours, " << w << "x" << h;
        }
    }
}

TEST(PictureEncode, RunLengthCodingsUseRuns) {
    // Every row: 300 pixels of one colour, then 84 single-pixel stripes.
    RgbImage img;
    img.width = 384;
    img.height = 280;
    for (int y = 0; y < 280; ++y)
        for (int x = 0; x < 384; ++x) {
            // Three colours in all, which fits even the eight entries of RL3, so the picture
            // itself must also come back exactly.
            uint8_t v = x < 300 ? 10 : static_cast<uint8_t>(x % 2 ? 200 : 100);
            img.rgb.insert(img.rgb.end(), {v, v, v});
        }
    for (PicEncoding coding : {PicEncoding::Rl7, PicEncoding::Rl3}) {
        std::vector<uint8_t> file;
        std::string err;
        ASSERT_TRUE(EncodePicture(img, coding, &file, &err));
        EXPECT_EQ(DecodeToImage(file, 384, 280).rgb, img.rgb);
        // RL7: runs of 255 + 45 (4 bytes), 83 singles and the closing run of
        // the last pixel (2 bytes); RL3: 20 runs of 15, 83 singles, 1 closing.
        size_t perrow = coding == PicEncoding::Rl7 ? 4 + 83 + 2 : 20 + 84;
        // That is 89 bytes a row for RL7 and 104 for RL3, against 384 pixels. The extra 100 bytes
        // are for the container, the header and the palette.
        EXPECT_LE(file.size(), 280 * perrow + 100);
    }
}

TEST(PictureEncode, QuantiserFollowsThePicturesColours) {
    // Sixteen clusters of near colours, far from any fixed palette's grid:
    // CLUT4 must put an entry on each cluster.
    std::mt19937 rng(7);
    std::vector<std::array<int, 3>> centres(16);
    for (auto& c : centres)
        for (auto& v : c)
            v = 8 + static_cast<int>(rng() % 240);
    RgbImage img;
    img.width = 64;
    img.height = 64;
    for (int i = 0; i < 64 * 64; ++i) {
        const auto& c = centres[static_cast<size_t>(i % 16)];
        for (int a = 0; a < 3; ++a)
            img.rgb.push_back(
                static_cast<uint8_t>(c[static_cast<size_t>(a)] + static_cast<int>(rng() % 7) - 3));
    }
    std::vector<uint8_t> file;
    std::string err;
    ASSERT_TRUE(EncodePicture(img, PicEncoding::Clut4, &file, &err));
    RgbImage back = DecodeToImage(file, 64, 64);
    int worst = 0;
    for (size_t i = 0; i < img.rgb.size(); ++i)
        worst = std::max(worst, std::abs(img.rgb[i] - back.rgb[i]));
    // Two pixels of one cluster differ by at most 6 in a component, so an entry anywhere inside
    // its cluster passes. One entry shared by two distant clusters would not.
    EXPECT_LE(worst, 6);

    // A gradient of far more than 256 colours still comes back close.
    RgbImage grad = Gradient(384, 280);
    ASSERT_TRUE(EncodePicture(grad, PicEncoding::Clut8, &file, &err));
    EXPECT_GE(Psnr(grad, DecodeToImage(file, 384, 280)), 35.0);
    // With more colours than entries to spend, the whole palette has to be used.
    EXPECT_EQ(ChoosePalette(grad, 256).size(), 256u);
}

TEST(PictureEncode, DyuvGradientComesBackClose) {
    RgbImage grad = Gradient(384, 280);
    std::vector<uint8_t> file;
    std::string err;
    ASSERT_TRUE(EncodePicture(grad, PicEncoding::Dyuv, &file, &err));
    // DYUV keeps only sixteen step sizes for each component, so the picture is compared by
    // closeness and not byte for byte.
    EXPECT_GE(Psnr(grad, DecodeToImage(file, 384, 280)), 30.0);
}

TEST(PictureEncode, RefusesPicturesThatDoNotFit) {
    std::vector<uint8_t> file;
    std::string err;
    for (auto [w, h] : {std::pair{385, 10}, std::pair{10, 281}, std::pair{0, 0}}) {
        RgbImage img;
        img.width = w;
        img.height = h;
        // The buffer matches the stated size, so a refusal is due to the size alone. The first two
        // pictures are one pixel too wide and one too tall, and the last is empty.
        img.rgb.assign(static_cast<size_t>(w) * static_cast<size_t>(h) * 3, 0);
        EXPECT_FALSE(EncodePicture(img, PicEncoding::Clut8, &file, &err)) << w << "x" << h;
        EXPECT_FALSE(err.empty());
    }
}

// quorvane-cli decode and encode, run as the program itself.
namespace {

// Returns the exit status, or -1 when the command did not exit normally, for example after a
// signal. The arguments pass through a shell unquoted, so paths given here must hold no spaces or
// special characters.
int RunCli(const std::string& args) {
    std::string cmd =
        std::string(QUORVANE_BINARY_DIR) + "/cli/quorvane-cli " + args + " >/dev/null 2>&1";
    int rc = std::system(cmd.c_str());
    return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
}

} // namespace

TEST(PictureCli, DecodeWritesThePlane) {
    TempDir dir;
    PicSpec grey;
    grey.coding = PIC_DYUV;
    grey.width = 3;
    grey.height = 2;
    // Byte 01 adds 1 to Y and nothing to the chroma. Each row starts again from 50, so its third
    // pixel is 53, or 0x35.
    grey.data = {0x01, 0x01, 0x01, 0x01, 0x01, 0x01};
    grey.ystrt = 50;
    WritePicFile(dir.file("grey.dyuv"), grey);
    WritePicFile(dir.file("solid.cl8"), PicSolid(2, 2, 200, 100, 50));
    std::string base(PLANESIZE, '\x07');
    WriteFileBytes(dir.file("base.raw"), base);

    // At -1, 279 only the upper right pixel of the 2 x 2 picture is on the plane, at column 0 of
    // the last row. The rest keeps the 07 bytes of the base file.
    ASSERT_EQ(RunCli("decode " + dir.file("solid.cl8") + " --at -1,279 --onto " +
                     dir.file("base.raw") + " --raw " + dir.file("out.raw") + " --png " +
                     dir.file("out.png")),
              0);
    std::string raw = ReadFileBytes(dir.file("out.raw"));
    ASSERT_EQ(raw.size(), static_cast<size_t>(PLANESIZE));
    const unsigned char* plane = reinterpret_cast<const unsigned char*>(raw.data());
    EXPECT_EQ(PlanePixel(plane, 0, 279), 0xC86432u);
    EXPECT_EQ(PlanePixel(plane, 1, 279), 0x070707u);
    EXPECT_EQ(PlanePixel(plane, 0, 278), 0x070707u);
    QImage png(QString::fromStdString(dir.file("out.png")));
    ASSERT_EQ(png.size(), QSize(384, 280));
    // The mask removes the alpha byte that Qt puts above the colour.
    EXPECT_EQ(png.pixel(0, 279) & 0xFFFFFF, 0xC86432u);
    EXPECT_EQ(png.pixel(5, 5) & 0xFFFFFF, 0x070707u);

    // Greyscale stores the running Y; the default plane is all zero.
    ASSERT_EQ(
        RunCli("decode " + dir.file("grey.dyuv") + " --style greyscale --raw " + dir.file("g.raw")),
        0);
    // Nothing was given with --onto here, so pixels outside the picture come out as 0.
    raw = ReadFileBytes(dir.file("g.raw"));
    ASSERT_EQ(raw.size(), static_cast<size_t>(PLANESIZE));
    plane = reinterpret_cast<const unsigned char*>(raw.data());
    EXPECT_EQ(PlanePixel(plane, 2, 1), 0x353535u); // 50 + 1 + 1 + 1
    EXPECT_EQ(PlanePixel(plane, 3, 1), 0u);
}

// The PNG holds every pixel of the plane, as Qt and ImageMagick read it.
TEST(PictureCli, DecodePngReadsBackAsThePlane) {
    TempDir dir;
    std::string base(PLANESIZE, '\0');
    uint32_t seed = 7;
    for (char& c : base) {
        // A small generator gives the plane varied bytes, so swapped channels or shifted rows show
        // up. The sum wraps in unsigned arithmetic, and the byte is taken from the high bits
        // because the low bits of such a generator repeat quickly.
        seed = seed * 1103515245u + 12345u;
        c = static_cast<char>(seed >> 23);
    }
    WriteFileBytes(dir.file("base.raw"), base);
    WritePicFile(dir.file("solid.cl8"), PicSolid(40, 30, 200, 100, 50));
    ASSERT_EQ(RunCli("decode " + dir.file("solid.cl8") + " --at 100,100 --onto " +
                     dir.file("base.raw") + " --raw " + dir.file("out.raw") + " --png " +
                     dir.file("out.png")),
              0);
    const std::string raw = ReadFileBytes(dir.file("out.raw"));
    ASSERT_EQ(raw.size(), static_cast<size_t>(PLANESIZE));
    std::string rgb(raw);
    // The raw file stores blue, green, red; both readers below give red, green, blue.
    for (size_t i = 0; i < rgb.size(); i += 3)
        std::swap(rgb[i], rgb[i + 2]);

    QImage png(QString::fromStdString(dir.file("out.png")));
    ASSERT_EQ(png.size(), QSize(PLANEWIDTH, PLANEHEIGHT));
    // This format lays out each scan line as red, green, blue bytes, the order prepared above.
    png = png.convertToFormat(QImage::Format_RGB888);
    std::string fromqt;
    // Taken row by row because Qt may pad its scan lines, and the comparison wants pixels only.
    for (int y = 0; y < PLANEHEIGHT; ++y)
        fromqt.append(reinterpret_cast<const char*>(png.constScanLine(y)), PLANEROWBYTES);
    EXPECT_TRUE(fromqt == rgb) << "Qt reads other pixels";

    const std::string cmd = "convert " + dir.file("out.png") +
                            " -depth 8 rgb:" + dir.file("magick.rgb") + " >/dev/null 2>&1";
    if (std::system("command -v convert >/dev/null 2>&1") != 0) {
        // A missing tool counts as a failure, so the second reader is not left out unnoticed.
        ADD_FAILURE() << "ImageMagick's convert is missing (tools/install-deps installs it)";
        return;
    }
    // The output is forced to bare 8-bit samples without a header, which is why it can be compared
    // directly with the string.
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    EXPECT_TRUE(ReadFileBytes(dir.file("magick.rgb")) == rgb) << "ImageMagick reads other pixels";
}

// What is at an output path decides how decode writes it: a pipe named on
// the command line (here its own standard output) is written in place, a
// link keeps pointing at the file it names, a read-only file is refused.
TEST(PictureCli, DecodeWritesOutputsAsTheyAre) {
    TempDir dir;
    WritePicFile(dir.file("solid.cl8"), PicSolid(2, 2, 200, 100, 50));
    CliResult run =
        RunQuorvaneCli("decode '" + dir.file("solid.cl8") + "' --raw /dev/stdout", dir.file("err"));
    EXPECT_EQ(run.status, 0);
    // Standard output must hold the plane and nothing else; a progress message among the bytes
    // would change the size.
    ASSERT_EQ(run.out.size(), static_cast<size_t>(PLANESIZE));
    EXPECT_EQ(PlanePixel(reinterpret_cast<const unsigned char*>(run.out.data()), 1, 1), 0xC86432u);

    WriteFileBytes(dir.file("real.raw"), "old");
    // The target is relative, so it is looked up in the directory that holds the link.
    ASSERT_EQ(symlink("real.raw", dir.file("link.raw").c_str()), 0);
    WriteFileBytes(dir.file("ro.raw"), "keep");
    chmod(dir.file("ro.raw").c_str(), 0444);
    run = RunQuorvaneCli("decode '" + dir.file("solid.cl8") + "' --raw '" + dir.file("link.raw") +
                             "'",
                         dir.file("err"));
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(ReadFileBytes(dir.file("real.raw")).size(), static_cast<size_t>(PLANESIZE));
    struct stat st;
    // lstat looks at the link itself, where stat would follow it and miss that it had been
    // replaced by a plain file.
    ASSERT_EQ(lstat(dir.file("link.raw").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    run =
        RunQuorvaneCli("decode '" + dir.file("solid.cl8") + "' --raw '" + dir.file("ro.raw") + "'",
                       dir.file("err"));
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "Warning: " + dir.file("ro.raw") +
                           " is read-only; it was not replaced\n"
                           "quorvane-cli: " +
                           dir.file("ro.raw") + ": it is read-only\n");
    // The refusal has to come before anything is written, so the old contents are still whole.
    EXPECT_EQ(ReadFileBytes(dir.file("ro.raw")), "keep");

    // A path past 255 characters is read whole, never cut: its first 255
    // characters name another picture, which is not the one drawn.
    std::string name = dir.path();
    // Pads the name so that it is exactly 255 characters with its extension. The second file has
    // one X more and another colour.
    name += std::string(255 - name.size() - 4, 'p') + ".cl8";
    WritePicFile(name, PicSolid(2, 2, 1, 2, 3));
    WritePicFile(name + "X", PicSolid(2, 2, 200, 100, 50));
    run =
        RunQuorvaneCli("decode '" + name + "X' --raw '" + dir.file("x.raw") + "'", dir.file("err"));
    EXPECT_EQ(run.status, 0) << run.err;
    const std::string raw = ReadFileBytes(dir.file("x.raw"));
    ASSERT_EQ(raw.size(), size_t(PLANESIZE));
    // Byte 2 is the red of the first pixel, as blue and green come before it. The shorter name
    // would give 1.
    EXPECT_EQ(static_cast<unsigned char>(raw[2]), 200); // red, of the longer name's picture
}

TEST(PictureCli, DecodeFailuresAndUsage) {
    TempDir dir;
    WritePicFile(dir.file("solid.cl8"), PicSolid(2, 2, 1, 2, 3));
    WriteFileBytes(dir.file("bad.cl8"), "RIFF0000IMAG");
    WriteFileBytes(dir.file("short.raw"), "abc");
    const struct {
        std::string args;
        int rc;
    } cases[] = {
        {"decode " + dir.file("bad.cl8") + " --raw " + dir.file("o.raw") + " --png " +
             dir.file("o.png"),
         1},
        {"decode " + dir.file("none.cl8") + " --raw " + dir.file("o.raw"), 1},
        {"decode " + dir.file("solid.cl8") + " --onto " + dir.file("short.raw") + " --raw " +
             dir.file("o.raw"),
         1},
        {"decode " + dir.file("solid.cl8") + " --style sepia --raw " + dir.file("o.raw"), 2},
        {"decode " + dir.file("solid.cl8") + " --at 5 --raw " + dir.file("o.raw"), 2},
        {"decode --raw " + dir.file("o.raw"), 2},
        {"decode " + dir.file("solid.cl8") + " --frobnicate", 2},
    };
    // Status 1 is for files that cannot be read or used, and 2 for a command line that is wrong in
    // itself. In both cases no output may appear, not even an empty one.
    for (const auto& c : cases) {
        EXPECT_EQ(RunCli(c.args), c.rc) << c.args;
        EXPECT_FALSE(FileExistsExact(dir.file("o.raw"))) << c.args;
        EXPECT_FALSE(FileExistsExact(dir.file("o.png"))) << c.args;
    }
    EXPECT_EQ(RunCli("decode --help"), 0);
}

TEST(PictureCli, EncodeRoundTripsThroughDecode) {
    TempDir dir;
    // Three values of red and two of blue make six colours, so the picture fits the eight entries
    // of RL3 and each coding can return it exactly.
    QImage img(20, 6, QImage::Format_RGB888);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 20; ++x)
            img.setPixel(x, y, qRgb(x < 10 ? 10 * (y % 2) : 200, 50, x % 2 ? 90 : 30));
    ASSERT_TRUE(img.save(QString::fromStdString(dir.file("in.png"))));
    for (const char* coding : {"clut8", "clut7", "clut4", "rl7", "rl3"}) {
        // The names end in .img because the loader would look for a .cl4 file when given the
        // extension .rl3.
        const std::string out = dir.file(std::string("pic_") + coding + ".img");
        ASSERT_EQ(RunCli("encode " + dir.file("in.png") + " --coding " + coding + " -o " + out), 0)
            << coding;
        Plane plane;
        ASSERT_EQ(DisplayLoad(out.c_str(), plane.p(), 0, 0), 0) << coding;
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 20; ++x)
                ASSERT_EQ(plane.at(x, y), img.pixel(x, y) & 0xFFFFFF)
                    << coding << " " << x << "," << y;
        EXPECT_EQ(plane.at(20, 0), kUntouched);
    }
    // One pixel wider than the plane.
    QImage big(385, 2, QImage::Format_RGB888);
    big.fill(Qt::black);
    ASSERT_TRUE(big.save(QString::fromStdString(dir.file("big.png"))));
    EXPECT_EQ(RunCli("encode " + dir.file("big.png") + " --coding clut8 -o " + dir.file("big.img")),
              1);
    EXPECT_EQ(RunCli("encode " + dir.file("none.png") + " --coding clut8 -o " + dir.file("x.img")),
              1);
    EXPECT_EQ(RunCli("encode " + dir.file("in.png") + " --coding clut9 -o " + dir.file("x.img")),
              2);
    EXPECT_EQ(RunCli("encode " + dir.file("in.png") + " --coding clut8"), 2);
    // Neither the failed runs nor the wrong command lines may leave a file behind.
    EXPECT_FALSE(FileExistsExact(dir.file("big.img")));
    EXPECT_FALSE(FileExistsExact(dir.file("x.img")));
}

// PNGs of every layout read as Qt reads them: palette, grey, alpha (dropped)
// and 16 bits per sample (the high byte, as Qt rounds it for these values).
TEST(PictureCli, EncodeReadsEveryKindOfPng) {
    TempDir dir;
    // At most 60 colours, so a palette of 256 holds them all and the comparison below can be
    // exact.
    QImage rgb(12, 5, QImage::Format_RGB888);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 12; ++x)
            rgb.setPixel(x, y, qRgb(20 * x, 40 * y, x % 3 ? 255 : 0));
    // Row 2 gets alpha from 0 to 220. Its colours must come through as they are, not blended and
    // not blackened where they are transparent.
    QImage argb = rgb.convertToFormat(QImage::Format_ARGB32);
    for (int x = 0; x < 12; ++x)
        argb.setPixel(x, 2, qRgba(20 * x, 80, 10, x * 20));
    const struct {
        const char* name;
        QImage img;
    } cases[] = {
        {"palette", rgb.convertToFormat(QImage::Format_Indexed8)},
        {"grey", rgb.convertToFormat(QImage::Format_Grayscale8)},
        {"alpha", argb},
        {"deep", rgb.convertToFormat(QImage::Format_RGBX64)},
    };
    for (const auto& c : cases) {
        const std::string in = dir.file(std::string(c.name) + ".png");
        const std::string out = dir.file(std::string(c.name) + ".img");
        ASSERT_TRUE(c.img.save(QString::fromStdString(in))) << c.name;
        ASSERT_EQ(RunCli("encode " + in + " --coding clut8 -o " + out), 0) << c.name;
        // The expected picture is read back from the PNG and not taken from the image in memory,
        // so whatever Qt changed in converting and saving is the same on both sides.
        const QImage want =
            QImage(QString::fromStdString(in)).convertToFormat(QImage::Format_RGB888);
        Plane plane;
        ASSERT_EQ(DisplayLoad(out.c_str(), plane.p(), 0, 0), 0) << c.name;
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 12; ++x)
                ASSERT_EQ(plane.at(x, y), want.pixel(x, y) & 0xFFFFFF)
                    << c.name << " " << x << "," << y;
    }
}

// Files other readers read as we do: every coding the encoder writes is read
// back by a reader that follows the format's rules rather than our loader's.
namespace {

struct StandardPicture {
    unsigned width = 0, linesize = 0, height = 0, model = 0, depth = 0, dyuvkind = 0;
    uint8_t start[3] = {};
    // Both stay at -1 when the file has no PLTE, which is what a DYUV file is expected to show.
    int pltefirst = -1, pltecount = -1;
    std::vector<uint8_t> idat;
    std::vector<uint8_t> rgb; // width x height: red, green, blue
    std::string fault;        // the first rule the file breaks
};

// Reads two bytes, the high one first. The range is not checked, so the caller must know that both
// bytes are there.
unsigned Be16(const std::vector<uint8_t>& f, size_t at) {
    return static_cast<unsigned>(f[at] << 8 | f[at + 1]);
}

size_t Be32(const std::vector<uint8_t>& f, size_t at) {
    return static_cast<size_t>(Be16(f, at)) << 16 | Be16(f, at + 2);
}

// A DYUV pixel as a clamping decoder with our conversion shows it: the colour
// before the low eight bits are kept (a Y byte of 128 or more read as itself),
// clamped to 0..255. No wrap, no repair.
void ClampingDyuv(uint8_t Y, uint8_t U, uint8_t V, uint8_t* rgb) {
    auto s8 = [](int b) { return b < 128 ? b : b - 256; };
    const double y = s8(Y), u = s8(U), v = s8(V);
    const int off = Y >= 128 ? 256 : 0;
    // The offset is added after the cast, so the fraction is dropped from the same signed value as
    // in the loader. For Y 200 and V' 1, green is -56.714, then -56, then 200; adding 256 first
    // would give 199.
    const int r = static_cast<int>(1.0 * y + 1.402 * v) + off;
    const int g = static_cast<int>(1.0 * y - 0.34414 * u - 0.71414 * v) + off;
    const int b = static_cast<int>(1.0 * y + 1.772 * u) + off;
    rgb[0] = static_cast<uint8_t>(std::clamp(r, 0, 255));
    rgb[1] = static_cast<uint8_t>(std::clamp(g, 0, 255));
    rgb[2] = static_cast<uint8_t>(std::clamp(b, 0, 255));
}

// rl3pairs: RL3 as the format has it (pixel pairs, two-byte runs); false
// reads RL3 in our loader's byte layout, still by the format's row rules.
StandardPicture ReadStandard(const std::vector<uint8_t>& f, bool rl3pairs = true) {
    StandardPicture p;
    // Keeps only the first fault, since later ones are often just its consequence.
    auto fail = [&p](const std::string& why) {
        if (p.fault.empty()) p.fault = why;
    };
    if (f.size() < 12 || std::memcmp(f.data(), "FORM", 4) != 0 ||
        std::memcmp(f.data() + 8, "IMAG", 4) != 0) {
        fail("not FORM IMAG");
        return p;
    }
    // The size field does not count the four letters and the size itself, hence the 8.
    if (Be32(f, 4) != f.size() - 8) fail("FORM size is not the rest of the file");
    uint8_t pal[256][3] = {};
    size_t pos = 12;
    while (pos + 8 <= f.size()) {
        const std::string id(f.begin() + static_cast<long>(pos),
                             f.begin() + static_cast<long>(pos) + 4);
        const size_t size = Be32(f, pos + 4), body = pos + 8;
        // Reported and left before the chunk is used, as its bytes are not all there.
        if (body + size > f.size()) {
            fail(id + " runs past the end");
            break;
        }
        if (id == "PLTE") {
            p.pltefirst = static_cast<int>(Be16(f, body));
            p.pltecount = static_cast<int>(Be16(f, body + 2));
            // Four bytes of first entry and count, then three for each colour.
            if (size != 4 + 3 * static_cast<size_t>(p.pltecount))
                fail("PLTE count is not its size");
            for (int i = 0; i < p.pltecount && p.pltefirst + i < 256; ++i)
                std::memcpy(pal[p.pltefirst + i], &f[body + 4 + 3 * static_cast<size_t>(i)], 3);
        } else if (id == "IHDR") {
            // The header is 14 bytes: five 16-bit numbers, one byte for the DYUV kind and three
            // start values for Y, U and V.
            p.width = Be16(f, body);
            p.linesize = Be16(f, body + 2);
            p.height = Be16(f, body + 4);
            p.model = Be16(f, body + 6);
            p.depth = Be16(f, body + 8);
            p.dyuvkind = f[body + 10];
            std::memcpy(p.start, &f[body + 11], 3);
        } else if (id == "IDAT") {
            p.idat.assign(f.begin() + static_cast<long>(body),
                          f.begin() + static_cast<long>(body + size));
        }
        pos = body + size + (size & 1); // IFF's pad byte after an odd size
    }
    if (pos != f.size()) fail("bytes after the last chunk");

    // Bits per pixel that each coding must state. The 4-bit codings are CLUT4 and RL3, numbers 6
    // and 9.
    const std::map<unsigned, unsigned> depth = {{3, 8}, {4, 8}, {5, 8}, {6, 4}, {8, 8}, {9, 4}};
    if (!depth.count(p.model) || depth.at(p.model) != p.depth) fail("depth");
    const bool runs = p.model == 8 || p.model == 9;
    // CLUT4 packs two pixels into a byte, so an odd width rounds up: 9 pixels take 5 bytes. The
    // run-length codings have no fixed length of row and are not checked for it.
    const unsigned wantline = p.model == 6 ? (p.width + 1) / 2 : p.width;
    if (!runs && p.linesize != wantline) fail("line size");
    const std::vector<uint8_t>& d = p.idat;
    size_t at = 0;
    // Hands out the next data byte, or -1 with a fault once the data is used up. The fault also
    // ends the loop over the rows.
    auto next = [&]() -> int {
        if (at >= d.size()) {
            fail("IDAT too short");
            return -1;
        }
        return d[at++];
    };
    for (unsigned r = 0; r < p.height && p.fault.empty(); ++r) {
        std::vector<int> idx;
        // Set inside the loop, so each DYUV row begins again from the header's start values.
        uint8_t Y = p.start[0], U = static_cast<uint8_t>(p.start[1] + 128),
                V = static_cast<uint8_t>(p.start[2] + 128);
        if (runs) {
            // A row ends at its zero-length run and nowhere else.
            const bool pairs = p.model == 9 && rl3pairs, twobyte = p.model == 8 || pairs;
            // In the format's own RL3 a unit is a pair of pixels, so runs and row lengths are
            // counted in pairs.
            const size_t units = pairs ? (p.width + 1) / 2 : p.width;
            std::vector<int> values;
            for (bool closed = false; !closed && p.fault.empty();) {
                const int b = next();
                if (b < 0) break;
                // A pair keeps two entries of three bits, in bits 4 to 6 and 0 to 2, and both are
                // still in value here. In the loader's layout a byte holds a single entry above
                // its run length.
                const int value = twobyte ? (b & 0x7F) : (b >> 4) & 7;
                int n = 1;
                if (b & 0x80) n = twobyte ? next() : b & 0x0F;
                if (n == 1 && (b & 0x80)) fail("run of length 1");
                if (n == 0) {
                    closed = true;
                    // The closing run covers what the row still lacks and must cover something.
                    // With 8 units and 5 already read it stands for 3; with all 8 read it is a
                    // fault.
                    n = static_cast<int>(units) - static_cast<int>(values.size());
                    if (n < 1) fail("end mark after a full row");
                }
                // The length can be -1 when the data ended in the middle of a run, and that must
                // not turn into a huge count.
                values.insert(values.end(), static_cast<size_t>(std::max(n, 0)), value);
                if (values.size() > units) fail("row overruns its width");
            }
            for (int v : values) {
                if (pairs) {
                    idx.push_back(v >> 4 & 7);
                    idx.push_back(v & 7);
                } else {
                    idx.push_back(v);
                }
            }
            // Seven pixels are stored as four pairs, which gives eight values.
            idx.resize(std::min<size_t>(idx.size(), p.width)); // an odd row's doubled pixel
        } else {
            const size_t rowstart = at;
            for (unsigned c = 0; c < p.width; ++c) {
                if (p.model == 6) {
                    if (c % 2 == 0) next();
                    // The even pixel is the high nibble and the odd one the low nibble of the byte
                    // just read.
                    idx.push_back(c % 2 ? d[at - 1] & 0x0F : d[at - 1] >> 4);
                    continue;
                }
                const int b = next();
                if (b < 0) break;
                if (p.model == 3) {
                    Y = static_cast<uint8_t>(Y + dyuvytable[b & 0x0F]);
                    // Even pixels carry the change for U and odd pixels that for V, while Y
                    // changes in each. The casts keep the sums to eight bits, as in the loader.
                    if (c & 1)
                        V = static_cast<uint8_t>(V + dyuvytable[b >> 4]);
                    else
                        U = static_cast<uint8_t>(U + dyuvytable[b >> 4]);
                    uint8_t px[3];
                    ClampingDyuv(Y, U, V, px);
                    p.rgb.insert(p.rgb.end(), px, px + 3);
                    continue;
                }
                if (p.model == 5 && b >= 128) fail("CLUT7 index of 128 or more");
                idx.push_back(b);
            }
            // Rows are found by the line size in the header, not by the number of bytes read.
            at = rowstart + p.linesize;
        }
        // Turns entries into colours. For DYUV the list is empty, because its pixels were added
        // directly above.
        for (int i : idx)
            p.rgb.insert(p.rgb.end(), pal[i], pal[i] + 3);
    }
    if (p.fault.empty() && at != d.size()) fail("IDAT bytes after the last row");
    return p;
}

// Soft shapes over gradients with a little noise, as a scanned photograph.
RgbImage PhotoLike() {
    RgbImage img;
    img.width = 384;
    img.height = 280;
    std::mt19937 rng(11);
    // The standard does not fix the numbers this distribution draws from a given seed, so another
    // library may give a slightly different picture. Tests on it need limits, not stored bytes.
    std::normal_distribution<double> noise(0.0, 4.0);
    for (int y = 0; y < 280; ++y)
        for (int x = 0; x < 384; ++x) {
            double d = std::hypot(x - 250.0, y - 110.0);
            double e = std::hypot(x - 90.0, y - 200.0);
            // A bright spot of 90 steps around 250, 110 and, below, a dark one of 70 around 90,
            // 200. Both fade smoothly, which keeps most neighbouring pixels close.
            double blob = 90.0 * std::exp(-d * d / (2 * 45.0 * 45.0));
            double dark = 70.0 * std::exp(-e * e / (2 * 30.0 * 30.0));
            double c[3] = {60 + 0.4 * x + blob - dark, 40 + 0.5 * y + 0.3 * blob,
                           200 - 0.3 * x - 0.2 * y + dark};
            for (double v : c)
                img.rgb.push_back(static_cast<uint8_t>(std::clamp(v + noise(rng), 0.0, 255.0)));
        }
    return img;
}

// Puts the global style back afterwards, so the caller can go on with the default.
RgbImage DecodeStyled(const std::vector<uint8_t>& file, int style, int width, int height) {
    const int old = dyuvstyle;
    dyuvstyle = style;
    RgbImage out = DecodeToImage(file, width, height);
    dyuvstyle = old;
    return out;
}

// A DYUV file as a CD-i player shows it, written from the player's rules
// pixel by pixel: the even pixel of a pair has the pair's U and V, the odd
// one the chroma halfway to the next pair's, the row's last pair holds.
RgbImage PlayerDecode(const std::vector<uint8_t>& file) {
    // Only the header and the data are used from here. The colours in it come from the other,
    // clamping conversion.
    const StandardPicture p = ReadStandard(file);
    EXPECT_EQ(p.model, 3u);
    RgbImage out;
    out.width = static_cast<int>(p.width);
    out.height = static_cast<int>(p.height);
    const size_t w = p.width;
    for (size_t r = 0; r < p.height; ++r) {
        // The whole row is summed up first, because an odd pixel needs the chroma of the pair
        // after it.
        std::vector<int> Y(w), U(w), V(w);
        int y = p.start[0], u = p.start[1], v = p.start[2];
        for (size_t c = 0; c < w; ++c) {
            const uint8_t b = p.idat[r * w + c];
            y = (y + dyuvytable[b & 0x0F]) % 256;
            (c % 2 ? v : u) = ((c % 2 ? v : u) + dyuvytable[b >> 4]) % 256;
            Y[c] = y;
            U[c] = u;
            V[c] = v;
        }
        for (size_t c = 0; c < w; ++c) {
            const size_t e = c & ~size_t{1};
            // U is taken from the even pixel of the pair and V from the odd one. In a row of odd
            // length the last pair has no second pixel, so the V reached so far is used.
            int cu = U[e], cv = V[std::min(e + 1, w - 1)];
            // Halfway is the plain average: U 144 and 148 give 146, and V 137 and 133 give 135.
            if (c % 2 && e + 2 < w) {
                cu = (cu + U[e + 2]) / 2;
                cv = (cv + V[std::min(e + 3, w - 1)]) / 2;
            }
            const double red = Y[c] + 1.371 * (cv - 128), blue = Y[c] + 1.733 * (cu - 128);
            // Solves Y = 0.299 R + 0.587 G + 0.114 B for green, using red and blue before they are
            // clamped. For Y 101, U 144, V 137, red is 113.3, blue 128.7 and green 89.3.
            const double green = (Y[c] - 0.299 * red - 0.114 * blue) / 0.587;
            for (double comp : {red, green, blue})
                out.rgb.push_back(static_cast<uint8_t>(std::clamp(std::lround(comp), 0L, 255L)));
        }
    }
    return out;
}

int MaxDifference(const RgbImage& a, const RgbImage& b) {
    EXPECT_EQ(a.rgb.size(), b.rgb.size());
    int worst = 0;
    // A difference in size is reported above; the loop then stays within the shorter picture.
    for (size_t i = 0; i < a.rgb.size() && i < b.rgb.size(); ++i)
        worst = std::max(worst, std::abs(a.rgb[i] - b.rgb[i]));
    return worst;
}

} // namespace

TEST(PictureInterop, EveryCodingReadsBackByTheFormatsRules) {
    // Standard layout throughout, and RL3 in our loader's layout too, whose
    // rows must follow the same rules.
    const struct {
        PicEncoding coding;
        int colours;
        unsigned model;
        PicLayout layout;
    } cases[] = {{PicEncoding::Clut8, 256, 4, PicLayout::Standard},
                 {PicEncoding::Clut7, 128, 5, PicLayout::Standard},
                 {PicEncoding::Clut4, 16, 6, PicLayout::Standard},
                 {PicEncoding::Rl7, 128, 8, PicLayout::Standard},
                 {PicEncoding::Rl3, 8, 9, PicLayout::Standard},
                 {PicEncoding::Rl3, 8, 9, PicLayout::Loader},
                 {PicEncoding::Dyuv, 0, 3, PicLayout::Standard}};
    for (const auto& c : cases) {
        for (auto [w, h] : {std::pair{384, 280}, std::pair{7, 3}, std::pair{1, 1}}) {
            // An odd number of colours, so the palette needs its even padding.
            const int colours = std::max(1, std::min(c.colours - 1, w * h));
            // The gradient divides by width - 1 and height - 1, so it is made at least 2 x 2. The
            // lines after this set the wanted size and drop the surplus bytes.
            RgbImage img = c.coding == PicEncoding::Dyuv
                               ? Gradient(std::max(w, 2), std::max(h, 2))
                               : RandomRuns(w, h, colours, static_cast<unsigned>(c.colours + w));
            img.width = w;
            img.height = h;
            img.rgb.resize(static_cast<size_t>(w * h * 3));
            std::vector<uint8_t> file;
            std::string err;
            ASSERT_TRUE(EncodePicture(img, c.coding, &file, &err, c.layout)) << err;
            // The reader has to be told which RL3 layout to expect, as the file itself is read
            // with the same rules otherwise.
            const StandardPicture p = ReadStandard(file, c.layout == PicLayout::Standard);
            const std::string what = std::to_string(c.model) + " " + std::to_string(w) + "x" +
                                     std::to_string(h) +
                                     (c.layout == PicLayout::Loader ? " loader" : "");
            EXPECT_EQ(p.fault, "") << what;
            EXPECT_EQ(p.model, c.model) << what;
            EXPECT_EQ(p.width, static_cast<unsigned>(w)) << what;
            EXPECT_EQ(p.height, static_cast<unsigned>(h)) << what;
            EXPECT_EQ(p.dyuvkind, 0u) << what;
            if (c.coding == PicEncoding::Dyuv) {
                EXPECT_EQ(p.pltecount, -1) << what;
                // A clamping decoder and ours give the same bytes.
                EXPECT_EQ(p.rgb, DecodeToImage(file, w, h).rgb) << what;
            } else {
                EXPECT_EQ(p.pltefirst, 0) << what;
                // Counted from the picture and not taken from the number asked for, since random
                // colours may coincide or go unused.
                std::set<std::vector<uint8_t>> distinct;
                for (size_t i = 0; i < img.rgb.size(); i += 3)
                    distinct.insert({img.rgb[i], img.rgb[i + 1], img.rgb[i + 2]});
                const int n = static_cast<int>(distinct.size());
                // An odd count is rounded up, so 127 colours make a PLTE of 128 entries.
                EXPECT_EQ(p.pltecount, n + n % 2) << what;
                EXPECT_EQ(p.rgb, img.rgb) << what;
            }
        }
    }
}

TEST(PictureInterop, LayoutOnlyChangesClut4AndRl3) {
    RgbImage img = RandomRuns(9, 4, 8, 3);
    std::vector<uint8_t> ours, standard;
    std::string err;
    // These codings hold the same bytes in both layouts, so the files must be equal to the last
    // byte.
    for (PicEncoding coding : {PicEncoding::Clut8, PicEncoding::Rl7, PicEncoding::Dyuv}) {
        ASSERT_TRUE(EncodePicture(img, coding, &ours, &err, PicLayout::Loader));
        ASSERT_TRUE(EncodePicture(img, coding, &standard, &err, PicLayout::Standard));
        EXPECT_EQ(ours, standard);
    }
    // For this program one pixel a byte, drawn back exactly by the loader;
    // the standard files pack two pixels a byte.
    for (PicEncoding coding : {PicEncoding::Rl3, PicEncoding::Clut4}) {
        ASSERT_TRUE(EncodePicture(img, coding, &ours, &err, PicLayout::Loader));
        ASSERT_TRUE(EncodePicture(img, coding, &standard, &err, PicLayout::Standard));
        EXPECT_NE(ours, standard);
        EXPECT_EQ(DecodeToImage(ours, 9, 4).rgb, img.rgb);
        EXPECT_EQ(ReadStandard(standard).rgb, img.rgb);
    }
    // CLUT4: five bytes a row.
    EXPECT_EQ(ReadStandard(standard).linesize, 5u);
    // Nine pixels take five bytes with the last nibble spare, and four rows of that make 20.
    EXPECT_EQ(ReadStandard(standard).idat.size(), 20u);
}

TEST(PictureInterop, PhotoLikeDyuvDecodesTheSameEverywhere) {
    const RgbImage photo = PhotoLike();
    std::vector<uint8_t> file;
    std::string err;
    ASSERT_TRUE(EncodePicture(photo, PicEncoding::Dyuv, &file, &err));
    const RgbImage ours = DecodeToImage(file, 384, 280);
    const StandardPicture clamped = ReadStandard(file);
    EXPECT_EQ(clamped.fault, "");
    // Equal results mean that no pixel relied on the wrap or on the repair, since the clamping
    // reader does neither.
    EXPECT_EQ(clamped.rgb, ours.rgb);
    EXPECT_GE(Psnr(photo, ours), 34.0);
    // Through the player's matrix and chroma interpolation.
    const RgbImage accurate = DecodeStyled(file, DYUVSTYLE_ACCURATE, 384, 280);
    EXPECT_GE(Psnr(photo, accurate), 30.0);
    // One step is allowed because the two conversions may round a component differently.
    EXPECT_LE(MaxDifference(accurate, PlayerDecode(file)), 1);
}

TEST(PictureDyuv, AccurateStyleIsThePlayersView) {
    // Start Y 100, U 128, V 128; pixel 0 adds 1 to Y and 16 to U, pixel 1
    // adds 4 to Y and 9 to V, pixel 2 adds 4 to U, pixel 3 takes 4 from V.
    PicSpec s;
    s.coding = PIC_DYUV;
    s.width = 4;
    s.height = 2;
    // The low nibble picks the Y step and the high nibble the chroma step: 41 is Y + 1 and U + 16,
    // 32 is Y + 4 and V + 9, 20 is U + 4, and E0 is V - 4. The second row repeats the first.
    s.data = {0x41, 0x32, 0x20, 0xE0, 0x41, 0x32, 0x20, 0xE0};
    s.ystrt = 100;
    Plane plane;
    dyuvstyle = DYUVSTYLE_ACCURATE;
    ASSERT_EQ(Decode(PicFileBytes(s), plane), 0);
    dyuvstyle = DYUVSTYLE_NORMAL;
    const Bgr want[4] = {
        {129, 89, 113}, // Y 101 with the pair's U 144 and V 137
        {136, 94, 115}, // Y 105, chroma halfway to the next pair's: U 146, V 135
        {140, 95, 112}, // Y 105, U 148, V 133
        {140, 95, 112}, // the last pair holds its chroma
    };
    for (int x = 0; x < 4; ++x) {
        EXPECT_EQ(At(plane, x, 0), want[x]) << x;
        EXPECT_EQ(At(plane, x, 1), want[x]) << x;
    }
    EXPECT_EQ(plane.at(4, 0), kUntouched);
    // Components clamp rather than wrap: Y 250 with U 200 gives blue 374.
    EXPECT_EQ(DyuvOne(250, 200 - 128, 0, DYUVSTYLE_ACCURATE), (Bgr{255, 226, 250}));
    EXPECT_EQ(DyuvOne(0, 0, 0, DYUVSTYLE_ACCURATE), (Bgr{0, 0, 0}));
}

namespace {

std::vector<uint8_t> AsBytes(const std::string& s) {
    return std::vector<uint8_t>(s.begin(), s.end());
}

std::string AsString(const std::vector<uint8_t>& v) {
    return std::string(v.begin(), v.end());
}

} // namespace

TEST(PictureCli, InfoListsChunksAndWarnsOfWhatOthersRefuse) {
    TempDir dir;
    std::vector<uint8_t> good;
    std::string err;
    RgbImage three; // three colours in pairs: a palette padded to four entries
    three.width = 6;
    three.height = 2;
    for (int i = 0; i < 12; ++i)
        three.rgb.insert(three.rgb.end(), {static_cast<uint8_t>(i % 6 / 2 * 100), 7, 7});
    ASSERT_TRUE(EncodePicture(three, PicEncoding::Clut8, &good, &err));
    WriteFileBytes(dir.file("good.cl8"), AsString(good));
    CliResult r = RunQuorvaneCli("info " + dir.file("good.cl8"), dir.file("err.txt"));
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    // The positions follow from the sizes. The container header takes 12 bytes, IHDR 8 + 14, which
    // puts PLTE at 34, and PLTE 8 + 16, which puts IDAT at 58. PLTE has 16 bytes because of its
    // fourth, padding entry.
    EXPECT_NE(r.out.find("chunk IHDR at 12, 14 bytes\nchunk PLTE at 34, 16 bytes\n"
                         "chunk IDAT at 58, 12 bytes\n"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("IHDR: width 6, line size 6, height 2, coding 4 (CLUT8), depth 8\n"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("palette: 4 entries (PLTE first entry 0, count 4)\n"), std::string::npos)
        << r.out;
    EXPECT_EQ(r.out.find("warning"), std::string::npos) << r.out;
    // RL3 packed as players read it is told apart from ours, not warned of.
    ASSERT_TRUE(EncodePicture(three, PicEncoding::Rl3, &good, &err, PicLayout::Standard));
    WriteFileBytes(dir.file("std.rl3"), AsString(good));
    r = RunQuorvaneCli("info " + dir.file("std.rl3"), dir.file("err.txt"));
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("note: RL3 in the format's layout"), std::string::npos) << r.out;

    // Files as other tools (and our earlier encoder) wrote them.
    PicSpec dyuv;
    dyuv.coding = PIC_DYUV;
    dyuv.width = 2;
    dyuv.height = 1;
    dyuv.data = {0x07, 0x80}; // Y 16 + 79, then U' down by 128
    // Row 0 is one run of four that fills the row without an end mark. Row 1 has a run of length
    // 1, a single pixel and a closing run, so the same bytes serve for two of the warnings below.
    std::string rl7rows = PicChunk("IHDR", PicIhdr(4, 2, PIC_RL7)) +
                          PicChunk("IDAT", std::string("\x81\x04\x82\x01\x02\x83\x00", 7));
    std::string depth7 = PicIhdr(4, 1, PIC_RL7);
    // Byte 9 is the low byte of the header's depth field.
    depth7[9] = 7;
    const struct {
        const char* what;
        std::string bytes;
        const char* warning;
    } cases[] = {
        {"zero PLTE count", PicFileBytes(PicSolid(2, 2, 9, 9, 9)),
         "PLTE: its count of entries is 0 though it holds 1"},
        {"RL7 of depth 7",
         PicContainer(PicChunk("IHDR", depth7) + PicChunk("IDAT", std::string("\x81\x00", 2))),
         "IHDR: RL7 with depth 7"},
        {"rows without end mark", PicContainer(rl7rows),
         "RL7: 1 of 2 rows end without a zero-length run"},
        {"run of length 1", PicContainer(rl7rows), "RL7: 1 runs of length 1"},
        {"DYUV out of range", PicFileBytes(dyuv), "DYUV: 1 of 2 pixels have colours outside"},
    };
    for (const auto& c : cases) {
        WriteFileBytes(dir.file("pic.img"), c.bytes);
        r = RunQuorvaneCli("info " + dir.file("pic.img"), dir.file("err.txt"));
        // A warning alone makes the status 1, although the chunks are still listed on standard
        // output.
        EXPECT_EQ(r.status, 1) << c.what;
        EXPECT_NE(r.out.find(std::string("warning: ") + c.warning), std::string::npos)
            << c.what << "\n"
            << r.out;
    }

    WriteFileBytes(dir.file("bad.img"), "RIFF0000IMAG");
    r = RunQuorvaneCli("info " + dir.file("bad.img"), dir.file("err.txt"));
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("not a CD-i picture file"), std::string::npos) << r.err;
    EXPECT_EQ(RunCli("info " + dir.file("none.img")), 1);
    // No file named is a usage error, unlike a named file that does not exist.
    EXPECT_EQ(RunCli("info"), 2);
    EXPECT_EQ(RunCli("info --help"), 0);
}

TEST(PictureCli, EncodeLayoutAndAccurateDecode) {
    TempDir dir;
    QImage img(10, 3, QImage::Format_RGB888);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 10; ++x)
            img.setPixel(x, y, qRgb((x % 5) * 50, 100 + y * 40, 60));
    ASSERT_TRUE(img.save(QString::fromStdString(dir.file("in.png"))));
    ASSERT_EQ(RunCli("encode " + dir.file("in.png") + " --coding clut4 --layout standard -o " +
                     dir.file("std.cl4")),
              0);
    const StandardPicture p = ReadStandard(AsBytes(ReadFileBytes(dir.file("std.cl4"))));
    EXPECT_EQ(p.fault, "");
    // Ten pixels in five bytes: the packed layout was written and not the loader's one pixel a
    // byte.
    EXPECT_EQ(p.linesize, 5u);
    for (int x = 0; x < 10; ++x)
        EXPECT_EQ(qRgb(p.rgb[static_cast<size_t>(x) * 3], p.rgb[static_cast<size_t>(x) * 3 + 1],
                       p.rgb[static_cast<size_t>(x) * 3 + 2]),
                  img.pixel(x, 0))
            << x;
    EXPECT_EQ(RunCli("encode " + dir.file("in.png") + " --coding clut4 --layout packed -o " +
                     dir.file("x.cl4")),
              2);
    EXPECT_FALSE(FileExistsExact(dir.file("x.cl4")));

    // decode --style accurate is the player's view of the picture.
    ASSERT_EQ(RunCli("encode " + dir.file("in.png") + " --coding dyuv -o " + dir.file("p.dyv")), 0);
    ASSERT_EQ(
        RunCli("decode " + dir.file("p.dyv") + " --style accurate --raw " + dir.file("p.raw")), 0);
    const std::string raw = ReadFileBytes(dir.file("p.raw"));
    ASSERT_EQ(raw.size(), static_cast<size_t>(PLANESIZE));
    // The same file goes through the test's own player conversion, so what is compared are two
    // decoders and not the loss of the encoder.
    const RgbImage player = PlayerDecode(AsBytes(ReadFileBytes(dir.file("p.dyv"))));
    int worst = 0;
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 10; ++x) {
            const uint32_t c = PlanePixel(reinterpret_cast<const unsigned char*>(raw.data()), x, y);
            // The player's picture is only 10 pixels wide, unlike the plane, so the same pixel has
            // another index there.
            const size_t i = static_cast<size_t>(y * 10 + x) * 3;
            worst = std::max({worst, std::abs(static_cast<int>(c >> 16) - player.rgb[i]),
                              std::abs(static_cast<int>((c >> 8) & 0xFF) - player.rgb[i + 1]),
                              std::abs(static_cast<int>(c & 0xFF) - player.rgb[i + 2])});
        }
    EXPECT_LE(worst, 1);
}
