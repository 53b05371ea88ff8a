// SPDX-License-Identifier: GPL-3.0-or-later
// The desktop program's audio output as the shell sees it: it loads the
// module quorvane-audio, and with it Qt Multimedia and Rubber Band, when the
// output is first opened, and hands every call to the output it makes.
#include "app/sound.h"
#include "platform/module.h"

#include <cstdio>

namespace {

using Entry = SoundSink* (*)();

class LoadedSoundSink final : public SoundSink {
  public:
    bool open(int rate, std::string* why) override {
        if (!load()) {
            *why = "the audio output is not available (" + failure + ")";
            return false;
        }
        return real->open(rate, why);
    }
    bool write(const int16_t* lr, long frames, long perframe) override {
        return real && real->write(lr, frames, perframe);
    }
    long aheadFrames() const override { return real ? real->aheadFrames() : 0; }
    void ahead(const int16_t* lr, long frames) override {
        if (real) real->ahead(lr, frames);
    }
    void close() override {
        if (real) real->close();
    }
    // Said the output's way without loading it for that alone.
    void say(const std::string& text) override {
        if (real)
            real->say(text);
        else
            std::fprintf(stderr, "quorvane: %s\n", text.c_str());
    }

  private:
    // Tried once: a module that is missing stays so for this run.
    bool load() {
        if (real || tried) return real != nullptr;
        tried = true;
        static const PlatModule module = {
            QUORVANE_AUDIO_MODULE_NAME, QUORVANE_AUDIO_MODULE_FROM_BIN, QUORVANE_AUDIO_MODULE_BUILT,
            QUORVANE_AUDIO_BUILD_DIR,   QUORVANE_SOUND_ENTRY,           "sound output"};
        const auto entry = reinterpret_cast<Entry>(PlatLoadModule(module, &failure));
        if (entry) real.reset(entry());
        if (entry && !real) failure = "out of memory";
        return real != nullptr;
    }

    std::unique_ptr<SoundSink> real;
    bool tried = false;
    std::string failure;
};

} // namespace

std::unique_ptr<SoundSink> NewQtSoundSink() {
    return std::make_unique<LoadedSoundSink>();
}
