// SPDX-License-Identifier: GPL-3.0-or-later
// The subcommands of quorvane-cli: one row each, read by both of its
// programs. quorvane-cli as started runs the rows marked FRONT itself,
// linked without any Qt library, so decoding a picture starts in about 2 ms
// instead of the 12 ms that loading Qt costs; every other row runs in
// quorvane-cli-engine, which the front becomes through exec with the same
// arguments, so scripts see one tool.
//
// X(name, function, where, summary); a name's '_' is spelled '-'.
#pragma once

#include "cli/cli.h"

#define QUORVANE_CLI_COMMANDS(X)                                                                   \
    X(analyse, CliAnalyse, ENGINE, "check a title for missing files and close picture changes")    \
    X(check, CliCheck, ENGINE, "look for the traps of a title that the preview does not show")     \
    X(decode, CliDecode, FRONT, "decode CD-i pictures into a plane (raw or PNG)")                  \
    X(encode, CliEncode, ENGINE, "write CD-i picture files from PNG pictures")                     \
    X(encode_sound, CliEncodeSound, ENGINE,                                                        \
      "write CD-i ADPCM sound files from WAV, AIFF, FLAC...")                                      \
    X(info, CliInfo, FRONT, "list a CD-i picture file's chunks and interop problems")              \
    X(menu, CliMenu, ENGINE, "load a menu file, print its hotspots, optionally save it")           \
    X(new_title, CliNewTitle, ENGINE, "make a title to start from: its tree, project and card")    \
    X(path, CliPath, ENGINE, "convert a path between target and PC form")                          \
    X(play, CliPlay, ENGINE, "plays a script headless and reports what it did")                    \
    X(print, CliPrint, ENGINE, "print a script or a menu file to PDF")                             \
    X(project, CliProject, ENGINE, "load a project file and print its settings")                   \
    X(script, CliScript, ENGINE, "load a script file and print its records")                       \
    X(thumbnail, CliThumbnail, FRONT, "a small PNG of a CD-i picture or a menu")                   \
    X(timeline, CliTimeline, ENGINE, "draw a script as a timeline, to SVG or PNG")

#define QUORVANE_CLI_DECLARE(name, function, where, summary) int function(const CliArgv& args);
QUORVANE_CLI_COMMANDS(QUORVANE_CLI_DECLARE)
#undef QUORVANE_CLI_DECLARE
