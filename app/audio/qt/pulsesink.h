// SPDX-License-Identifier: GPL-3.0-or-later
// The audio output on the sound server's own library (pulsesink.cpp): where
// there is a server, the output the module makes; Qt Multimedia's where
// there is none.
#pragma once

#include "app/sound.h"

#include <memory>

class ServerSink : public SoundSink {
  public:
    // A server took the connection and has not answered yet: there is a
    // server, so no other output is tried (Qt's would wait for it too).
    virtual bool connecting() const = 0;
};
std::unique_ptr<ServerSink> NewPulseSink();
