// SPDX-License-Identifier: GPL-3.0-or-later
// What a picture file holds: the chunks walked the way the loader walks them,
// the header fields, and warnings for what other readers of the format will
// refuse or show differently from this program.
#include "picture/picinfo.h"

#include "picture/display.h"
#include "picture/encode.h"

#include <cstdio>
#include <cstring>

namespace {

// Turns a four-byte chunk ID into text fit for a message by putting a question mark in place of
// each byte outside printable ASCII. The IDs ReadPictureInfo looks for hold no question mark, so a
// replaced byte can't make a damaged ID match one of them.
std::string Printable(const unsigned char* p) {
    std::string id;
    for (int i = 0; i < 4; ++i)
        id += p[i] >= 0x20 && p[i] < 0x7F ? static_cast<char>(p[i]) : '?';
    return id;
}

// Builds a warning in a fixed buffer, so a text longer than 255 characters is cut short instead of
// overrunning it. The arguments go straight to a C variadic call: strings must be passed as C
// strings, and each number's type must match its format letter.
template <typename... Args> std::string Format(const char* fmt, Args... args) {
    char buf[256];
    std::snprintf(buf, sizeof buf, fmt, args...);
    return buf;
}

// Depths the format's files give each coding (see BitsPerPixel in the
// encoder); only those other readers are known to insist on are checked.
int ExpectedDepth(unsigned model) {
    // The case numbers are the coding values IhdrType writes in the encoder. A result of -1 means
    // the depth is not checked, which ReadPictureInfo tests for before comparing.
    switch (model) {
    case 3:
    case 4:
    case 8:
        return 8;
    case 6:
        return 4;
    default:
        return -1;
    }
}

// Run-length rows read as the loader reads them (a row is line-size pixels);
// counts the rows whose last run is not the zero-length end-of-line mark,
// and the runs of length 1.
void CheckRuns(const unsigned char* p, long len, const PicIhdrInfo& h, bool rl3,
               std::vector<std::string>& warnings) {
    const char* name = rl3 ? "RL3" : "RL7";
    // pos runs through the whole IDAT, while the pixel count starts again at 0 for each row. With
    // a line size of 10 in RL7, byte 05 draws 1 pixel, 85 04 brings the row to 5, and 85 00 takes
    // it to 10 and closes it.
    long pos = 0, unclosed = 0, ones = 0, rows = 0;
    bool cut = false;
    for (unsigned r = 0; r < h.height && !cut; ++r) {
        long drawn = 0;
        bool closed = false;
        // The row ends as soon as it is full, so a row filled exactly by single pixels or counted
        // runs stays unclosed, and a zero-length run after it is read as part of the next row.
        while (drawn < static_cast<long>(h.linesize)) {
            if (pos >= len) {
                cut = true;
                break;
            }
            const unsigned b = p[pos++];
            closed = false;
            if (!(b & 0x80)) {
                ++drawn;
                continue;
            }
            unsigned n;
            // An RL3 run keeps its length in the low nibble of the same byte: B4 is colour 3 drawn
            // 4 times. An RL7 run takes its length from the next byte, which may be missing at the
            // end of the data.
            if (rl3) {
                n = b & 0x0F;
            } else {
                if (pos >= len) {
                    cut = true;
                    break;
                }
                n = p[pos++];
            }
            if (n == 0) {
                closed = true;
                drawn = h.linesize;
            } else {
                ones += n == 1;
                // A run may carry the count past the line size. The excess is dropped, since the
                // next row starts counting from 0.
                drawn += n;
            }
        }
        // A row cut off by the end of the data is left out of both counts, so the warnings below
        // speak of complete rows.
        if (cut) break;
        ++rows;
        unclosed += !closed;
    }
    if (unclosed)
        warnings.push_back(Format("%s: %ld of %ld rows end without a zero-length run (the "
                                  "end-of-line mark other readers look for)",
                                  name, unclosed, rows));
    if (ones)
        warnings.push_back(Format("%s: %ld runs of length 1, which the format does not allow (a "
                                  "single pixel is one byte with bit 7 clear)",
                                  name, ones));
    if (cut)
        warnings.push_back(
            Format("%s: the IDAT data ends after %ld of %u rows", name, rows, h.height));
}

// Whether RL3 data reads cleanly in the format's layout: pixel pairs, runs
// with their length (in pairs) in the next byte, every row closed by a run
// of length 0 and the data used up exactly.
bool PairRunsFit(const unsigned char* p, long len, const PicIhdrInfo& h) {
    // An odd width still needs a whole last pair: 5 pixels make 3 pairs.
    const long pairs = (static_cast<long>(h.width) + 1) / 2;
    long pos = 0;
    for (unsigned r = 0; r < h.height; ++r) {
        // The loop has no end condition because only a run of length 0 may finish a row. Reaching
        // the full number of pairs is not enough; the closing run must still follow.
        for (long drawn = 0;;) {
            if (pos >= len) return false;
            const unsigned b = p[pos++];
            if (b & 0x80) {
                if (pos >= len) return false;
                const unsigned n = p[pos++];
                if (n == 0) break;
                drawn += n;
            } else {
                ++drawn;
            }
            if (drawn > pairs) return false;
        }
    }
    // Bytes left over mean the data was not laid out this way, even if each row closed properly.
    return pos == len;
}

// Replays the running Y, U and V bytes as EncodeDyuv builds them and counts the pixels that
// DyuvPixelTravels rejects. Only rows wholly present in the data are judged, so the total in the
// warning can be smaller than the picture.
void CheckDyuv(const unsigned char* p, long len, const PicIhdrInfo& h,
               std::vector<std::string>& warnings) {
    long bad = 0, pixels = 0, pos = 0;
    for (unsigned r = 0; r < h.height && pos + static_cast<long>(h.linesize) <= len; ++r) {
        uint8_t Y = static_cast<uint8_t>(h.ystart);
        // The header stores the chroma start values offset by 128. Adding 128 again in eight bits
        // undoes that: a stored 128 becomes 0, and a stored 100 becomes 228, which stands for -28.
        uint8_t U = static_cast<uint8_t>(h.ustart + 128);
        uint8_t V = static_cast<uint8_t>(h.vstart + 128);
        for (unsigned c = 0; c < h.linesize; ++c) {
            const unsigned b = p[pos++];
            // The low nibble changes Y at each pixel, while the high nibble changes U at even
            // columns and V at odd ones, so one chroma byte carries over from the pixel before.
            // The casts keep the sums to eight bits, as the running values wrap.
            Y = static_cast<uint8_t>(Y + dyuvytable[b & 0x0F]);
            if (c & 1)
                V = static_cast<uint8_t>(V + dyuvytable[b >> 4]);
            else
                U = static_cast<uint8_t>(U + dyuvytable[b >> 4]);
            ++pixels;
            bad += !DyuvPixelTravels(Y, U, V);
        }
    }
    if (bad)
        warnings.push_back(Format("DYUV: %ld of %ld pixels have colours outside 0..255 before "
                                  "wrapping (or changed by this program's wrap repair); a "
                                  "clamping decoder, as players use, shows them differently",
                                  bad, pixels));
}

void CheckIdat(const unsigned char* p, long len, const PicIhdrInfo& h, PicInfo* out) {
    std::vector<std::string>& warnings = out->warnings;
    // The codings of fixed line size can be checked by length alone, and only data that is too
    // short is reported. Run-length data has no fixed size and must be walked.
    switch (h.model) {
    case 3:
    case 4:
    case 5:
    case 6:
        // Both factors can reach 65535, and their product does not fit a 32-bit long, hence the
        // wider type.
        if (static_cast<long long>(h.linesize) * h.height > len)
            warnings.push_back(Format("IDAT: %ld bytes, but %u rows of %u bytes need %lld", len,
                                      h.height, h.linesize,
                                      static_cast<long long>(h.linesize) * h.height));
        if (h.model == 3) CheckDyuv(p, len, h, warnings);
        break;
    case 8:
        CheckRuns(p, len, h, false, warnings);
        break;
    case 9:
        // The encoder writes the same IHDR for both RL3 layouts, so the data itself has to tell
        // them apart. The strict pair reading is tried first, and only when it fails is the data
        // checked as one pixel per byte.
        if (PairRunsFit(p, len, h))
            out->notes.push_back("RL3 in the format's layout (pixel pairs, a run's length in "
                                 "the next byte), as players read it; this program draws RL3 "
                                 "one pixel a byte and shows this picture differently");
        else
            CheckRuns(p, len, h, true, warnings);
        break;
    default:
        warnings.push_back(
            Format("IDAT: coding %u is not one this program decodes; nothing is drawn", h.model));
        break;
    }
}

} // namespace

// The position in the table is the IHDR coding number, so the order must not change: 5 gives CLUT7
// and 8 gives RL7. Numbers past the table give "unknown".
const char* PicModelName(unsigned model) {
    static const char* const names[] = {"none",  "RGB888", "RGB555", "DYUV", "CLUT8", "CLUT7",
                                        "CLUT4", "CLUT3",  "RL7",    "RL3",  "PLTE"};
    return model < sizeof names / sizeof names[0] ? names[model] : "unknown";
}

// Fails only when the container is not recognised. Damage further in becomes warnings and the
// result is still true, so a caller must look at the headers and chunks to learn what was found.
bool ReadPictureInfo(const unsigned char* data, long size, PicInfo* out, std::string* error) {
    *out = PicInfo();
    // The size test has to come first, because the comparisons after it read up to byte 11.
    if (!data || size < 12 ||
        (std::memcmp(data, "FORM", 4) != 0 && std::memcmp(data, "CAT ", 4) != 0) ||
        std::memcmp(data + 8, "IMAG", 4) != 0) {
        *error = "not a CD-i picture file (no FORM or CAT container of type IMAG)";
        return false;
    }
    out->container = std::memcmp(data, "FORM", 4) == 0 ? "FORM" : "CAT ";
    // In a CAT the first chunk is sought 12 bytes further on, past the header of the FORM nested
    // inside it.
    long pos = out->container == "FORM" ? 12 : 24;
    std::vector<std::string>& warn = out->warnings;
    bool haveihdr = false;
    PicIhdrInfo hdr;
    // A chunk header takes 8 bytes, so a shorter tail, such as the pad byte after the last chunk,
    // ends the walk without a warning.
    while (pos < size && size - pos >= 8) {
        const unsigned char* chunk = data + pos;
        PicChunkInfo info;
        info.id = Printable(chunk);
        info.offset = pos;
        info.size = byteswaplp(chunk + 4);
        out->chunks.push_back(info);
        const long start = pos + 8;
        long avail = size - start;
        // The bytes left are never negative here, as the loop condition leaves room for the
        // header, so the comparison can be made unsigned. That keeps a claimed size too large for
        // a 32-bit long from turning negative.
        const bool past = static_cast<unsigned long>(avail) < info.size;
        if (past) {
            warn.push_back(Format("%s at %ld: %lu bytes claimed, the file holds %ld",
                                  info.id.c_str(), pos, static_cast<unsigned long>(info.size),
                                  avail));
        } else {
            // From here on this is the part of the chunk that is really present, the smaller of
            // the claimed size and the rest of the file. The body must be read by it, not by the
            // claimed size.
            avail = static_cast<long>(info.size);
        }
        const unsigned char* body = data + start;
        if (info.id == "PLTE") {
            out->haveplte = true;
            out->pltefirst = avail >= 2 ? byteswapsp(body) : 0;
            out->pltecount = avail >= 4 ? byteswapsp(body + 2) : 0;
            // Two 16-bit fields come before the colours, which take 3 bytes each: a chunk of 388
            // bytes leaves 384, or 128 entries.
            out->pltebytes = avail > 4 ? avail - 4 : 0;
            const long entries = out->pltebytes / 3;
            if (out->pltecount == 0 && entries > 0)
                warn.push_back(Format("PLTE: its count of entries is 0 though it holds %ld; "
                                      "readers that honour the count load no palette",
                                      entries));
            else if (static_cast<long>(out->pltecount) != entries)
                warn.push_back(Format("PLTE: its count of entries is %u but it holds %ld",
                                      out->pltecount, entries));
            if (out->pltefirst != 0)
                warn.push_back(Format("PLTE: other readers load it from entry %u, this "
                                      "program from entry 0",
                                      out->pltefirst));
        } else if (info.id == "IHDR") {
            // The zeroed copy lets a short IHDR be read like a full one, with its missing fields
            // as 0.
            unsigned char h[14] = {};
            std::memcpy(h, body, static_cast<size_t>(avail < 14 ? avail : 14));
            // A later IHDR replaces this one for the IDAT chunks that follow it, while the list of
            // headers keeps them all.
            hdr = PicIhdrInfo();
            hdr.width = byteswapsp(h);
            hdr.linesize = byteswapsp(h + 2);
            hdr.height = byteswapsp(h + 4);
            hdr.model = byteswapsp(h + 6);
            hdr.depth = byteswapsp(h + 8);
            hdr.dyuvkind = h[10];
            hdr.ystart = h[11];
            hdr.ustart = h[12];
            hdr.vstart = h[13];
            out->headers.push_back(hdr);
            haveihdr = true;
            if (avail < 14) warn.push_back(Format("IHDR: %ld bytes, fewer than 14", avail));
            const int want = ExpectedDepth(hdr.model);
            if (want >= 0 && static_cast<int>(hdr.depth) != want)
                warn.push_back(Format("IHDR: %s with depth %u; the format's %s pictures say %d "
                                      "and other readers refuse others",
                                      PicModelName(hdr.model), hdr.depth, PicModelName(hdr.model),
                                      want));
            if (hdr.model == 3 && hdr.dyuvkind != 0)
                warn.push_back("IHDR: DYUV start values per row (a YUVS chunk) are not read by "
                               "this program; every row starts from the IHDR's");
        } else if (info.id == "IDAT") {
            if (haveihdr)
                CheckIdat(body, avail, hdr, out);
            else
                warn.push_back("IDAT: no IHDR before it; nothing is drawn");
        }
        // A chunk that runs past the end leaves no place to look for the next. Stopping here also
        // means the size converted below fits in a long.
        if (past) break;
        const long next = start + static_cast<long>(info.size);
        // IFF pads a chunk of odd size with one byte, which the loader does
        // not skip: only harmless after the last chunk.
        if ((info.size & 1) && next < size - 1)
            warn.push_back(Format("%s at %ld has an odd size: other readers skip a pad byte "
                                  "after it, this program does not",
                                  info.id.c_str(), pos));
        pos = next;
    }
    return true;
}

// Needs only the headers, so the data may be just the front of a file, as the Qt handler's size
// query passes it. On failure width and height are left untouched.
bool PictureDrawnSize(const unsigned char* data, long size, int* width, int* height) {
    PicInfo info;
    std::string error;
    if (!ReadPictureInfo(data, size, &info, &error)) return false;
    unsigned w = 0, h = 0;
    for (const PicIhdrInfo& hdr : info.headers) {
        // The line size counts, not the width field, because the loader draws line-size pixels in
        // a row. The two maxima are taken separately: headers of 300 by 100 and 200 by 250 give
        // 300 by 250.
        if (hdr.linesize > w) w = hdr.linesize;
        if (hdr.height > h) h = hdr.height;
    }
    // Reached with 0 when there is no IHDR, or when none gives a line size or none a height.
    if (w == 0 || h == 0) return false;
    *width = static_cast<int>(w < static_cast<unsigned>(PLANEWIDTH) ? w : PLANEWIDTH);
    *height = static_cast<int>(h < static_cast<unsigned>(PLANEHEIGHT) ? h : PLANEHEIGHT);
    return true;
}
