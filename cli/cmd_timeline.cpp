// SPDX-License-Identifier: GPL-3.0-or-later
// quorvane-cli timeline: a script as time, drawn as the desktop's Timeline
// window draws it, to SVG (for scripts and style sheets) or PNG.
#include "cli/commands.h"
#include "cli/guiapp.h"
#include "cli/png.h"

#include "platform/files.h"
#include "script/script.h"
#include "timeline/timeline.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

// Turns a script into timeline bars and draws them as SVG text or as a PNG, chosen by the ending
// of the output name. The options fill the layout first, then the script is loaded and its records
// become bars, whose total length may still lower the zoom of a PNG. The SVG path returns before a
// Qt application is made; only the PNG path needs one.
static const char TIMELINEHELP[] =
    "usage: quorvane-cli timeline SCRIPT -o OUT.svg|OUT.png [--project FILE] [--home DIR]\n"
    "                                [--frame-width PX]\n"
    "\n"
    "Draws the script SCRIPT (a PC path or a target path) as a timeline: each\n"
    "line a bar from its start for its duration, in one of four lanes\n"
    "(pictures and transitions, text and rectangles, sound, control: branches,\n"
    "menus, waits, variables), a small picture at each picture change, and\n"
    "the Analysis's warnings (picture changes too close together, missing\n"
    "files) marked in red. OUT ending in .svg gets SVG: one <g> per line with\n"
    "the classes \"bar LANE\" (pictures, text, sound, control) and\n"
    "\"warn-tooclose\" or \"warn-missing\", and data-line (from 1), data-start\n"
    "and data-duration in frames; any other OUT gets PNG (\"-\": standard\n"
    "output).\n"
    "\n"
    "  -o, --output OUT    the file to write\n"
    "  --frame-width PX    pixels a frame (default 2; smaller for long scripts)\n"
    "  --project FILE      the path table (default DIR/PROJECTS/DEFAULT.PRJ)\n"
    "  --home DIR          the program directory\n"
    "\n"
    "Exit status 0, 1 when the script could not be read or OUT not written, 2\n"
    "on wrong usage.\n";

int CliTimeline(const CliArgv& args) {
    CliArgs cli("timeline", TIMELINEHELP);
    if (int rc = CliParse(cli, args,
                          {{"output", 'o', true},
                           {"project", 0, true},
                           {"home", 0, true},
                           {"frame-width", 0, true}},
                          1, 1, "one SCRIPT expected");
        rc >= 0)
        return rc;
    const std::string out = cli.Value("output");
    if (out.empty()) return CliUsage(cli, "-o OUT.svg or OUT.png wanted");
    TimelineLayout lay;
    if (cli.IsSet("frame-width")) {
        // Kept: end points into it.
        const std::string text = cli.Value("frame-width");
        char* end = nullptr;
        const double w = std::strtod(text.c_str(), &end);
        // Text left over, as in 12px, stops end at the p and is refused. Empty text gives 0 and
        // fails the range. The range is negated as a whole so that nan, for which both comparisons
        // are false, is refused as well.
        if (!end || *end || !(w >= 0.01 && w <= 100))
            return CliUsage(cli, "--frame-width wants pixels from 0.01 to 100");
        lay.framewidth = w;
    }
    std::string script;
    if (!CliOpenTitle(cli, &script)) return 1;

    // make_unique zeroes the array, so records the loader does not reach are empty.
    auto buffer = std::make_unique<char[]>(SCRIPTBUFSIZE);
    SCRIPTREAD read{};
    // iscompressed is a global that outlives this load; it is put back before the result is
    // tested, so a failed load leaves it as it was too.
    const int keep = iscompressed;
    const int loaded = LoadScriptRead(script.c_str(), buffer.get(), SCRIPTBUFSIZE, &read);
    iscompressed = keep;
    if (loaded != 0) {
        CliFail(cli.Positional(0), CliReadProblem(script));
        return 1;
    }
    const auto* recs = reinterpret_cast<const SCRIPTLINE*>(buffer.get());
    const std::vector<TimelineBar> bars = TimelineBars(recs, read.lines, read.cut);
    // A picture wider than a PNG can usefully be is drawn at a smaller zoom.
    const long length = TimelineLength(bars);
    // The ending is compared as written: OUT.SVG gets a PNG, and so does a name that is just .svg,
    // having no more than 4 characters.
    const bool svg = out.size() > 4 && out.compare(out.size() - 4, 4, ".svg") == 0;
    // This overrides --frame-width as well. A length of 20000 frames, once too wide, is drawn at
    // 29000 / 20000 = 1.45 pixels a frame. SVG keeps the width asked for.
    if (!svg && lay.Width(length) > 30000) lay.framewidth = 29000.0 / static_cast<double>(length);
    TimelineThumbs thumbs;
    PlatAllowDirectOutput(out.c_str());
    if (svg) {
        const std::string text = TimelineSvg(bars, lay, &thumbs);
        if (PlatExportFile(out.c_str(), text.data(), static_cast<long>(text.size())) != 0) {
            std::fprintf(stderr, "quorvane-cli timeline: cannot write %s\n", out.c_str());
            return 1;
        }
        return 0;
    }
    // Held until the function returns, because drawing text with Qt needs a living
    // QGuiApplication. The test looks at the running instance rather than at app.
    std::unique_ptr<QGuiApplication> app = CliMakeGuiApplication();
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        std::fprintf(stderr, "quorvane-cli timeline: no fonts to draw with\n");
        return 1;
    }
    // BGR888 stores three bytes a pixel in the order blue, green, red, with no alpha.
    const QImage img = TimelineDraw(bars, lay, &thumbs).convertToFormat(QImage::Format_BGR888);
    std::string why;
    // QImage pads its rows to a multiple of 4 bytes, so the stride must come from the image: 101
    // pixels take 303 bytes but a row is 304.
    if (!CliWritePng(out.c_str(), img.constBits(), img.width(), img.height(),
                     static_cast<long>(img.bytesPerLine()), &why)) {
        std::fprintf(stderr, "quorvane-cli timeline: %s\n", why.c_str());
        return 1;
    }
    return 0;
}
