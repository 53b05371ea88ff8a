// SPDX-License-Identifier: GPL-3.0-or-later
// Playing a script without a screen: the application's main window and CD-i
// display on the headless backend, with a clock that advances a fixed step
// before each timer message. quorvane-cli play and the golden-frame tests
// both play through this.
#pragma once

#include <QImage>
#include <functional>
#include <map>
#include <string>

struct PlayAction {
    enum Kind { Play, Stop, Mouse, Click } kind;
    unsigned msg; // the mouse message of Mouse
    int x, y;     // CD-i display window coordinates
};

// "play", "stop", "move:X,Y", "down:X,Y", "up:X,Y", "rdown:X,Y", "rup:X,Y",
// "click:X,Y" (down then up). False for anything else.
bool ParsePlayAction(const std::string& text, PlayAction* act);
void RunPlayAction(const PlayAction& act);

// Creates the main window with its children and enters Playback mode;
// HeadlessPlayClose stops playback and destroys them.
int HeadlessPlayOpen();
void HeadlessPlayClose();

struct HeadlessPlayRun {
    long maxsteps = 200000;
    unsigned stepms = 33;
    std::multimap<long, PlayAction> actions;  // carried out just before their step
    std::function<void(long step)> afterstep; // after each step, if set
    // Frame of the title's clock to start at: everything before it runs
    // ahead unpaced and unpainted (a wait that halts the clock before it
    // ends the run ahead there). Steps, actions and afterstep count from it.
    long fromframe = 0;
    std::function<void()> aheadstep; // before each step run ahead, if set
    std::function<void()> started;   // after the run ahead, before step 1, if set
};
// PlaybkStart, Playbkpp, the run ahead to fromframe, then timer steps until
// playback ends or maxsteps have run. Returns the number of steps run (0
// when the start failed), not counting those run ahead.
long HeadlessPlay(const char* script, const HeadlessPlayRun& run);

// A plane (blue, green, red bytes) as an RGB image.
QImage PlaneToImage(const unsigned char* plane);
