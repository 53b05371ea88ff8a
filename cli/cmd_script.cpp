// SPDX-License-Identifier: GPL-3.0-or-later
// quorvane-cli script: reads a script file the way the Script Creator does
// and prints its records, one line each, with unprintable bytes escaped.
#include "cli/commands.h"
#include "platform/files.h"

#include "platform/headless/headless.h"
#include "script/script.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

// Loads a script into one flat buffer of fixed-size records and lists them as tab-separated text,
// or writes them out again for --save. Control runs from loading through counting and listing to
// saving, and the save relies on the line count and the comments gathered before it. A failed or
// partial load is still listed, but it is never saved and gives exit status 1. Field bytes that
// could be taken for a separator or a line end are escaped, so each record stays on one line.
static void PrintField(const char* slot, size_t size) {
    for (size_t i = 0; i < size && slot[i]; ++i) {
        // Where char is signed, a byte such as 0xE9 would be negative: it would pass for a control
        // character and print as \xFFFFFFE9 instead of \xE9.
        unsigned char c = static_cast<unsigned char>(slot[i]);
        switch (c) {
        case '\\':
            std::fputs("\\\\", stdout);
            break;
        case '\t':
            std::fputs("\\t", stdout);
            break;
        case '\r':
            std::fputs("\\r", stdout);
            break;
        case '\n':
            std::fputs("\\n", stdout);
            break;
        default:
            // Printable ASCII, 32 to 126, goes out as it is; 127 becomes \x7F.
            if (c < 32 || c > 126)
                std::printf("\\x%02X", c);
            else
                std::fputc(c, stdout);
        }
    }
}

static const char SCRIPTHELP[] =
    "usage: quorvane-cli script FILE [--save OUT] [--ignore-interrupted-save]\n"
    "\n"
    "Loads the script FILE and prints one line per record, its seven fields\n"
    "(start, duration, command, filepath, filename, param1, param2) separated\n"
    "by tabs, then 'compressed=N result=R lines=L'. With --save, writes the\n"
    "records to OUT afterwards, when the whole file was read. FILE - reads\n"
    "standard input; --save - writes the script to standard output in place of\n"
    "the listing. Exit status 0 when loading (and saving) worked; 1, with the\n"
    "reason on standard error, also when only a part of the file was read.\n"
    "\n"
    "A file whose last save was interrupted (its backup .NAME.qvsave lies beside\n"
    "it) is refused with exit status 1, saying where the earlier text is, unless\n"
    "--ignore-interrupted-save is given.\n";

int CliScript(const CliArgv& args) {
    CliArgs cli("script", SCRIPTHELP);
    if (int rc = CliParse(cli, args, {{"save", 0, true}, CLIIGNOREINTERRUPTED}, 1, 1,
                          "one FILE expected");
        rc >= 0)
        return rc;
    if (cli.IsSet("save") && cli.Value("save").empty()) return CliUsage(cli, "--save is empty");
    const std::string file = cli.Positional(0);
    if (int rc = CliRefuseInterrupted(cli, file); rc >= 0) return rc;
    CliTempFile input, output;
    std::string path, why;
    if (!CliInputPath(file, &input, &path)) return 1;
    const bool savetostdout = cli.IsSet("save") && CliIsStdio(cli.Value("save"));
    // Zeroed, because the count below takes a record with an empty start as the end of the script;
    // records the loader does not fill must read as empty.
    char* buffer = static_cast<char*>(std::calloc(1, SCRIPTBUFSIZE));
    if (!buffer) {
        CliFail("", "out of memory");
        return 1;
    }
    SCRIPTREAD read{};
    ScriptComments comments; // written back with the lines by --save
    const ScriptedDriver* driver = CliInstallDriver(CliBoxStream::Stderr);
    const size_t shown = driver->boxes.size();
    int result = LoadScriptKeep(path.c_str(), buffer, SCRIPTBUFSIZE, &read, &comments);
    // The loader's box names neither the program nor the file.
    if (result != 0) CliFail(file, CliLoadProblem(path, driver, shown, "not a script file"));
    const SCRIPTLINE* recs = reinterpret_cast<const SCRIPTLINE*>(buffer);
    int lines = 0;
    // The count is needed even when nothing is listed, since the save below writes that many
    // records. The limit is tested before the record is looked at, so a full buffer is not read
    // past its last line.
    for (; lines < SCRIPTMAXLINES && recs[lines].start[0]; ++lines) {
        if (savetostdout) continue;
        const SCRIPTLINE& r = recs[lines];
        // This array and sizes run in parallel: a field added or moved in one must be in the
        // other, and in the count of the loop. A field has its size passed along because
        // PrintField stops there when the slot holds no zero byte.
        const char* fields[] = {r.start,    r.duration, r.command, r.filepath,
                                r.filename, r.param1,   r.param2};
        const size_t sizes[] = {sizeof r.start,    sizeof r.duration, sizeof r.command,
                                sizeof r.filepath, sizeof r.filename, sizeof r.param1,
                                sizeof r.param2};
        for (int f = 0; f < 7; ++f) {
            if (f) std::fputc('\t', stdout);
            PrintField(fields[f], sizes[f]);
        }
        std::fputc('\n', stdout);
    }
    if (!savetostdout) {
        std::printf("compressed=%d result=%d lines=%d\n", iscompressed, result, lines);
        // Flushed before the messages below go to standard error, so that they follow the listing
        // when both streams end in the same place.
        std::fflush(stdout);
    }
    // A cut at 200 lines is told as it always was; any other partial read
    // with its reason.
    bool partial = result == 0 && read.stop != SCRIPTREAD_WHOLE;
    // partial is set only when the load itself succeeded, so a failed load, reported above, is not
    // reported a second time here.
    if (partial && read.stop == SCRIPTREAD_TOOMANY) {
        std::fprintf(stderr, "Script cut at 200 lines\n");
    } else if (partial) {
        char note[1024];
        ScriptReadNote(&read, file.c_str(), note, sizeof note);
        CliFail("", note);
    }
    int status = result == 0 && !partial ? 0 : 1;
    if (cli.IsSet("save")) {
        const std::string out = cli.Value("save");
        std::string target = out;
        // The saver takes a path, so for standard output the script is first written to a
        // temporary file and copied from there once the save has worked.
        if (savetostdout && !output.Create(&why)) {
            CliFail("", why);
            // The buffer comes from calloc and has no owner to free it, so each return after the
            // allocation has to.
            std::free(buffer);
            return 1;
        }
        if (savetostdout) target = output.path();
        PlatAllowDirectOutput(target.c_str());
        // What a failed or partial load left is a part of the script at
        // most; written out it would cut OUT, which may well be FILE itself.
        if (result != 0)
            CliFail(file, "did not load; " + out + " is not written");
        else if (partial)
            CliFail(file, "read in part; " + out + " is not written");
        else if (SaveScriptKept(target.c_str(), buffer, lines, &comments) != 0) {
            CliFailWrite(out, CliWriteProblem(out));
            status = 1;
        } else if (savetostdout && !output.CopyToStdout(&why)) {
            CliFailWrite("-", why);
            status = 1;
        }
    }
    std::free(buffer);
    return status;
}
