// SPDX-License-Identifier: GPL-3.0-or-later
// New Title: a title to start from in one step. Makes the directory tree a
// title lives in, its project file and a start script that shows a title
// card drawn for it, so that the first thing an author sees plays.
#pragma once

#include "project/prefs.h"

struct NEWTITLE {
    char project[PATHBUFSIZE]; // the project file made, a PC path
    char script[PATHBUFSIZE];  // the start script, a PC path
    char card[PATHBUFSIZE];    // the title card picture, a PC path
};

// The tree under dir (made when missing; refused when it holds anything):
// h0/SCRIPTS, h0/MENUS, cd/PICS and cd/AUDIO; a project mapping /h0/ and
// /cd/ to them with the default directories of the default project;
// cd/PICS/TITLE.CL8, a card showing name (dir's last name when name is null
// or empty); and h0/SCRIPTS/START.SCR, which cuts to the card, waits for
// the viewer and ends. Returns 0, or -1 after a box that says why; nothing
// of a refused or failed title is left behind but the directories made.
int NewTitleMake(const char* dir, const char* name, NEWTITLE* made);

// The title's name as New Title takes it by default: the last name of dir.
void NewTitleDefaultName(const char* dir, char* out, size_t outsize);

// The card New Title draws: 384 x 280 pixels, 3 bytes a pixel in the order
// red, green, blue, rows from the top.
void NewTitleDrawCard(const char* name, unsigned char* rgb);
