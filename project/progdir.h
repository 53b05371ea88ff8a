// SPDX-License-Identifier: GPL-3.0-or-later
// The program directory (defpname): where the start-up picture, the default
// project, PLAYBK.TXT, ANALYSIS.TXT and vars.raw live. Both programs find it
// with the same rule, so the desktop program and quorvane-cli share one log
// and one default project.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

// The start-up picture marks a program directory; the default project sits
// below it. Both names are relative to the program directory.
constexpr char PROGSTARTUPPICTURE[] = "QUOR.CL8";
constexpr char PROGDEFAULTPROJECT[] = "PROJECTS/DEFAULT.PRJ";
constexpr char PROGHELPTEXT[] = "qvhelp.hlp";
// The help's pictures: a folder beside the help text in a build tree or a
// portable copy, in the installed data directory otherwise (never seeded:
// nobody edits them).
constexpr char PROGHELPPICTURES[] = "help/";
// Names inside the installed data directory (share/quorvane/).
constexpr char PROGPROJECTTEMPLATE[] = "DEFAULT.PRJ";
constexpr char PROGDEMODIR[] = "demo/";
// Records what was seeded, so a file the user changed is told from ours.
constexpr char PROGSEEDLIST[] = ".seeded";

// Finds the program directory of an executable living in exedir (with or
// without a trailing '/'; null means the running executable's directory):
// - exedir itself when it holds the start-up picture (a build tree, an
//   unpacked portable copy);
// - otherwise, when the installed data directory belonging to exedir exists,
//   the per-user directory $XDG_DATA_HOME/quorvane/ (~/.local/share/quorvane/
//   when XDG_DATA_HOME is unset or not absolute), created and seeded from the
//   installed data: the start-up picture, the help text, and the default
//   project mapping /h0/ and /cd/ to the installed demo title;
// - otherwise exedir (a build tree whose start-up picture is not made yet).
// A seeded file is refreshed when the installed data changed and the user
// did not touch it; a seeded file the user changed is never overwritten.
// Writes the directory with a trailing '/' to out. Returns 0, or -1 with the
// reason in progdirerror; out still names the directory chosen unless that
// did not fit in size bytes (then out is empty).
int FindProgramDirectory(char* out, size_t size, const char* exedir);

// The installed data directory belonging to exedir (its share/quorvane/,
// found relative to it so a moved or staged installation still works), as an
// absolute path with a trailing '/'. Returns 0, or -1 when there is none.
int FindInstalledData(char* out, size_t size, const char* exedir);

// Where the help's pictures are looked for, first first: PROGHELPPICTURES
// in the program directory progdir, then in the installed data directory
// belonging to exedir (null: the running executable's directory) when there
// is one.
std::vector<std::string> HelpPictureDirs(const char* progdir, const char* exedir);

extern char progdirerror[512];

// Tells the user on standard error, as "PROGRAM: REASON", why the last
// FindProgramDirectory failed; a reason already told in this process is not
// repeated, however many steps look for the directory.
void ReportProgramDirectoryError(const char* program);
