// SPDX-License-Identifier: GPL-3.0-or-later
// The audio output on the sound server's own library (pulsesink.cpp): where
// there is a server, the output the module makes; Qt Multimedia's where
// there is none.
#pragma once

#include "app/sound.h"

#include <memory>

std::unique_ptr<SoundSink> NewPulseSink();
