// SPDX-License-Identifier: GPL-3.0-or-later
// What each of quorvane-cli's two programs supplies to the shared dispatch
// (cli/registry.cpp).
#pragma once

// 1 in the small program without Qt, 0 in the engine.
#ifndef QUORVANE_CLI_FRONT
#define QUORVANE_CLI_FRONT 0
#endif

// Runs the subcommand named by argv[1] with the rest of argv.
int CliMain(int argc, char** argv);

// Before a subcommand runs; a status other than 0 ends the program with it.
int CliProgramStart();
// After it ran.
void CliProgramEnd();
#if QUORVANE_CLI_FRONT
// The engine with the whole command line, through exec; returns only on
// failure, with the status to exit with.
int CliRunEngine(char** argv);
#endif
// quorvane-cli --version.
int CliVersion(char** argv);
