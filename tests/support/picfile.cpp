// SPDX-License-Identifier: GPL-3.0-or-later
// Picture file builder for test fixtures.
#include "support/picfile.h"

#include "support/testutil.h"

// Builds picture files in memory from chunks, each a four-character id, a length and data.
// PicFileBytes joins an optional PLTE, the IHDR and the IDAT, and PicContainer wraps them in a
// FORM and, if asked, an outer CAT. Numbers go in high byte first whatever the machine's own
// order. The data is not compared with the width and height, so a PicSpec can also describe a file
// whose parts disagree.
static void Put32(std::string& s, uint32_t v) {
    s += static_cast<char>((v >> 24) & 0xFF);
    s += static_cast<char>((v >> 16) & 0xFF);
    s += static_cast<char>((v >> 8) & 0xFF);
    s += static_cast<char>(v & 0xFF);
}

static void Put16(std::string& s, unsigned v) {
    s += static_cast<char>((v >> 8) & 0xFF);
    s += static_cast<char>(v & 0xFF);
}

std::string PicChunk(const std::string& id, const std::string& data) {
    // A long id is cut to four characters and a short one is filled with spaces.
    std::string s = id.substr(0, 4);
    s.resize(4, ' ');
    Put32(s, static_cast<uint32_t>(data.size()));
    return s + data;
}

std::string PicIhdr(int width, int height, int coding, uint8_t ystrt, uint8_t ustrt,
                    uint8_t vstrt) {
    std::string s;
    Put16(s, static_cast<unsigned>(width));
    Put16(s, static_cast<unsigned>(width));
    Put16(s, static_cast<unsigned>(height));
    Put16(s, static_cast<unsigned>(coding));
    Put16(s, coding == PIC_CLUT4 ? 4u : 8u);
    s += '\0';
    s += static_cast<char>(ystrt);
    s += static_cast<char>(ustrt);
    s += static_cast<char>(vstrt);
    return s;
}

std::string PicPlte(const std::vector<uint8_t>& rgb) {
    // Four zero bytes precede the colours, so a palette of one colour takes 7 bytes.
    std::string s(4, '\0');
    s.append(rgb.begin(), rgb.end());
    return s;
}

std::string PicContainer(const std::string& chunks, bool cat) {
    std::string form = "FORM";
    // The length counts "IMAG" but not the id and the length itself: 100 bytes of chunks give 104.
    Put32(form, static_cast<uint32_t>(4 + chunks.size()));
    form += "IMAG";
    if (!cat) return form + chunks;
    std::string s = "CAT ";
    // form is 12 bytes here, so 100 bytes of chunks give 4 + 12 + 100 = 116.
    Put32(s, static_cast<uint32_t>(4 + form.size() + chunks.size()));
    s += "IMAG";
    return s + form + chunks;
}

std::string PicFileBytes(const PicSpec& spec) {
    std::string chunks;
    if (!spec.palette.empty()) chunks += PicChunk("PLTE", PicPlte(spec.palette));
    chunks += PicChunk(
        "IHDR", PicIhdr(spec.width, spec.height, spec.coding, spec.ystrt, spec.ustrt, spec.vstrt));
    chunks += PicChunk("IDAT", std::string(spec.data.begin(), spec.data.end()));
    return PicContainer(chunks, spec.cat);
}

void WritePicFile(const std::string& path, const PicSpec& spec) {
    WriteFileBytes(path, PicFileBytes(spec));
}

PicSpec PicSolid(int width, int height, uint8_t r, uint8_t g, uint8_t b) {
    PicSpec p;
    p.coding = PIC_CLUT8;
    p.width = width;
    p.height = height;
    p.palette = {r, g, b};
    // Every pixel is index 0, the only colour. A negative size counts as 0 here, which avoids a
    // huge allocation.
    p.data.assign(static_cast<size_t>(width > 0 ? width : 0) *
                      static_cast<size_t>(height > 0 ? height : 0),
                  0);
    return p;
}

uint32_t PlanePixel(const unsigned char* plane, int x, int y) {
    // Pixel (1, 2) starts at byte 2 * 1152 + 3 = 2307, blue first.
    const unsigned char* px = plane + (static_cast<long>(y) * 1152 + static_cast<long>(x) * 3);
    return (static_cast<uint32_t>(px[2]) << 16) | (static_cast<uint32_t>(px[1]) << 8) | px[0];
}
