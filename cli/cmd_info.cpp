// SPDX-License-Identifier: GPL-3.0-or-later
// quorvane-cli info: what a CD-i picture file holds, and what in it other
// readers of the format would refuse or show differently.
#include "cli/commands.h"

#include "picture/picinfo.h"

#include <cstdio>

// Loads a whole picture file into memory, has ReadPictureInfo fill a PicInfo from the bytes, and
// prints that structure as text: a summary line, the chunks, the headers, the palette, then notes
// and warnings. The checks behind the warnings are made while PicInfo is filled; CliInfo only
// prints them and turns them into the exit status. Input that cannot be read or parsed returns 1
// before the first line of the listing.
static const char INFOHELP[] =
    "usage: quorvane-cli info PICTURE\n"
    "\n"
    "Prints every chunk of the CD-i picture file PICTURE (its ID, offset and\n"
    "size), the fields of each IHDR, the palette's size, and a line starting\n"
    "'warning:' for each thing other CD-i readers will refuse or show differently\n"
    "(a PLTE whose count is 0, RL7 of depth 7, run-length rows without their\n"
    "end-of-line mark, DYUV colours outside 0..255, ...). Exit status 0 when\n"
    "there is no warning, 1 when there is one or the file is not a picture,\n"
    "2 on wrong usage.\n";

// Larger than any picture the loader reads.
static constexpr long MAXPICTURE = 64L * 1024 * 1024;

int CliInfo(const CliArgv& args) {
    CliArgs cli("info", INFOHELP);
    // A result of 0 or more is the status to exit with and a negative one means carry on, hence rc
    // >= 0 rather than rc != 0.
    if (int rc = CliParse(cli, args, {}, 1, 1, "one PICTURE expected"); rc >= 0) return rc;
    const std::string path = cli.Positional(0);
    std::string bytes, why;
    if (!CliReadInput(path, MAXPICTURE, &bytes, &why)) {
        CliFail(path, why);
        return 1;
    }
    // Points into bytes without copying, so bytes must stay alive and unchanged until
    // ReadPictureInfo is done.
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    const long size = static_cast<long>(bytes.size());
    PicInfo info;
    std::string error;
    const bool ok = ReadPictureInfo(data, size, &info, &error);
    if (!ok) {
        CliFail(path, "not a picture file: " + error);
        return 1;
    }

    std::printf("%s: %s IMAG, %ld bytes\n", path.c_str(), info.container.c_str(), size);
    for (const PicChunkInfo& c : info.chunks)
        std::printf("chunk %s at %ld, %lu bytes\n", c.id.c_str(), c.offset,
                    static_cast<unsigned long>(c.size));
    for (const PicIhdrInfo& h : info.headers) {
        std::printf("IHDR: width %u, line size %u, height %u, coding %u (%s), depth %u", h.width,
                    h.linesize, h.height, h.model, PicModelName(h.model), h.depth);
        if (h.model == 3)
            std::printf(", DYUV kind %u, start Y %u U %u V %u", h.dyuvkind, h.ystart, h.ustart,
                        h.vstart);
        // Ends the header line whether or not the DYUV part was added. For coding 6, a width of
        // 384 with a line size of 192 then gets the note, saying 192 wide; equal sizes get none.
        std::printf("\n");
        // The one layout question a valid file leaves open.
        if (h.model == 6 && h.width > 1 && h.linesize < h.width)
            std::printf("note: CLUT4 packed two pixels a byte, as players read it; this program "
                        "draws one pixel a byte, %u wide\n",
                        h.linesize);
    }
    // Three bytes make an entry, so 768 bytes print as 256 entries. The count beside it is the
    // file's own field and may disagree, which is why both are shown.
    if (info.haveplte)
        std::printf("palette: %ld entries (PLTE first entry %u, count %u)\n", info.pltebytes / 3,
                    info.pltefirst, info.pltecount);
    else
        std::printf("palette: none\n");
    for (const std::string& n : info.notes)
        std::printf("note: %s\n", n.c_str());
    for (const std::string& w : info.warnings)
        std::printf("warning: %s\n", w.c_str());
    // Notes leave the status at 0; a single warning makes it 1.
    return info.warnings.empty() ? 0 : 1;
}
