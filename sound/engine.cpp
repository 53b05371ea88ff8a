// SPDX-License-Identifier: GPL-3.0-or-later
// The sound engine (engine.h).
#include "sound/engine.h"

#include "platform/files.h"
#include "playback/playbk.h"
#include "playback/seek.h"
#include "project/prefs.h"
#include "script/commands.h"
#include "sound/decoder.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include <sys/stat.h>

namespace {

// The engines attached: the desktop has one for its output and one for
// a recording, each on its own clock.
std::vector<SoundEngine*> engines;

void Hear(SoundEngine* listening, int event, const SCRIPTLINE* line, long frames) {
    switch (event) {
    case PBEV_START:
        listening->start();
        if (listening->onstart) listening->onstart();
        break;
    case PBEV_STEP:
        // Paused time is no time for the sound; a wait is.
        listening->step(frames, playingstate == PBSTATE_PLAYING || playingstate == PBSTATE_WAITING,
                        playedframestotal);
        break;
    case PBEV_LINE:
        listening->line(line, playedframestotal);
        break;
    case PBEV_STOP:
        listening->stopped();
        if (listening->onstop) listening->onstop();
        break;
    }
}

void Listen(int event, const SCRIPTLINE* line, long frames) {
    for (SoundEngine* e : std::vector<SoundEngine*>(engines))
        Hear(e, event, line, frames);
}

// A field of a line as text, never past its slot.
std::string Field(const char* f, size_t size) {
    return std::string(f, strnlen(f, size));
}

// The files of a Play line's channel list, up to eight; empty channels
// leave no name.
std::vector<std::string> ChannelList(const std::string& files) {
    std::vector<std::string> names;
    size_t from = 0;
    for (int ch = 0; ch < 8 && from <= files.size(); ++ch) {
        size_t comma = files.find(',', from);
        if (comma == std::string::npos) comma = files.size();
        if (comma > from) names.push_back(files.substr(from, comma - from));
        from = comma + 1;
    }
    return names;
}

// What a Play or Loop line plays: its files, and the timecodes of its inset
// and duration. A channel list whose channel 0 is empty begins with a comma,
// which the script reader takes for a parameter rather than a path: the list
// is then the first parameter and the inset the second, and the duration,
// the third, is not kept (so the files play to their end).
struct Playing {
    std::string files;
    const char* inset;
    const char* duration;
};
Playing PlayingOf(const SCRIPTLINE* l) {
    Playing p{Field(l->filepath, sizeof l->filepath) + Field(l->filename, sizeof l->filename),
              l->param1, l->param2};
    if (p.files.empty() && l->param1[0] == ',') {
        p.files = Field(l->param1, sizeof l->param1);
        p.inset = l->param2;
        p.duration = "";
    }
    return p;
}

} // namespace

std::vector<std::string> SoundChannelList(const std::string& files) {
    return ChannelList(files);
}

SoundEngine::SoundEngine(int frame, int samplerate) : perframe(frame), mixer(samplerate) {}

SoundEngine::~SoundEngine() {
    detach();
}

void SoundEngine::attach() {
    if (std::find(engines.begin(), engines.end(), this) == engines.end()) engines.push_back(this);
    pblistener = Listen;
    PlaybkCheckpointPart part;
    part.save = [this] { return checkpoint(); };
    part.restore = [this](const std::shared_ptr<const void>& saved) {
        if (saved) restore(*static_cast<const SoundMixer::State*>(saved.get()));
    };
    part.bytes = [](const void* saved) {
        const auto* s = static_cast<const SoundMixer::State*>(saved);
        return sizeof *s + s->voices.size() * sizeof(SoundMixer::VoiceState);
    };
    PlaybkAddCheckpointPart(this, std::move(part));
}

void SoundEngine::detach() {
    PlaybkRemoveCheckpointPart(this);
    engines.erase(std::remove(engines.begin(), engines.end(), this), engines.end());
    if (engines.empty()) pblistener = nullptr;
}

void SoundEngine::start() {
    mixer.reset();
    frameclock = stepclock = 0;
    steptotal = 0;
    rendered = taken = 0;
    queue.clear();
    anyaudio = false;
    said.clear();
    opening.clear();
    loadedscript.clear();
    preload();
}

void SoundEngine::setWaiting(bool on) {
    waiting = on;
}

void SoundEngine::preload() {
    // The files of the script's Play and Loop lines are opened, and read
    // from the lines' insets on, by the worker when the script is loaded,
    // so that their sound is there when a line is reached.
    if (!pbscript || std::strncmp(loadedscript.c_str(), pbscriptname, PBNAMESIZE) == 0) return;
    loadedscript.assign(pbscriptname, strnlen(pbscriptname, PBNAMESIZE));
    pins.clear();
    const SCRIPTLINE* recs = reinterpret_cast<const SCRIPTLINE*>(pbscript);
    for (int i = 0; i < SCRIPTRECORDS && recs[i].start[0]; ++i) {
        const int kw = FindScriptKeyword(recs[i].command);
        if (kw != KW_PLAY && kw != KW_LOOP) continue;
        const Playing p = PlayingOf(&recs[i]);
        std::vector<std::string> names;
        if (kw == KW_LOOP && !p.files.empty()) names.push_back(p.files);
        if (kw == KW_PLAY) names = ChannelList(p.files);
        for (const std::string& name : names) {
            const auto clip = clipFor(name);
            if (!clip) continue;
            auto pin = clip->follow();
            pin->pos = Samples(p.inset);
            pin->ahead = PreloadAhead * mixer.rate() / 30;
            pins.push_back(std::move(pin));
        }
    }
}

void SoundEngine::sayFailures() {
    for (auto it = opening.begin(); it != opening.end();) {
        std::string why;
        const SoundClip::State st = it->second->state(&why);
        if (st == SoundClip::Opening) {
            ++it;
            continue;
        }
        if (st == SoundClip::Failed) tell(it->first, why);
        it = opening.erase(it);
    }
}

void SoundEngine::tell(const std::string& target, const std::string& why) {
    if (said.insert(target).second && onproblem) onproblem("Cannot play " + target + ": " + why);
}

void SoundEngine::step(long frames, bool advancing, int playedtotal) {
    preload(); // after a branch or a return
    sayFailures();
    stepclock = frameclock;
    steptotal = playedtotal;
    if (frames <= 0) return;
    if (!advancing) {
        // A pause is silence for as long as it lasts, and the mixer holds
        // where it was: after it, what plays is where the pictures are.
        renderTo(static_cast<long long>(frameclock) * perframe);
        const long long silence = static_cast<long long>(frames) * perframe;
        if (unheard())
            taken = rendered + silence;
        else
            queue.insert(queue.end(), static_cast<size_t>(silence) * 2, 0);
        rendered += silence;
    }
    frameclock += frames;
}

std::shared_ptr<const void> SoundEngine::checkpoint() {
    // Checkpoints come at the end of a step, when every line of it has been
    // heard: the mixer is brought up to the clock, so that the state is that
    // of the frame the checkpoint is taken at.
    renderTo(static_cast<long long>(frameclock) * perframe);
    return std::make_shared<const SoundMixer::State>(mixer.state());
}

void SoundEngine::restore(const SoundMixer::State& state) {
    // The clock goes on (whoever takes the sound hears what comes next at
    // the frames that come next); what was heard up to now stays to be
    // taken, and from now on the mixer plays as it did at the checkpoint.
    renderTo(static_cast<long long>(frameclock) * perframe);
    stepclock = frameclock;
    steptotal = playedframestotal;
    mixer.setState(state);
}

void SoundEngine::stopped() {
    // What was heard up to the stop stays to be taken; nothing after it.
    renderTo(static_cast<long long>(frameclock) * perframe);
    mixer.stop();
}

void SoundEngine::setUnheardAhead(bool on) {
    unheardahead = on;
}

bool SoundEngine::unheard() const {
    return unheardahead && pbunpainted;
}

void SoundEngine::renderTo(long long sample) {
    if (sample <= rendered) return;
    const long n = static_cast<long>(sample - rendered);
    if (unheard()) {
        // Nobody hears a run ahead: the mixer moves on without making the
        // sound, and what was queued before it goes too.
        queue.clear();
        mixer.skip(n, waiting);
        rendered = taken = sample;
        return;
    }
    const size_t at = queue.size();
    queue.resize(at + static_cast<size_t>(n) * 2);
    mixer.render(queue.data() + at, n, waiting);
    rendered = sample;
}

void SoundEngine::take(long frame, std::vector<int16_t>* out) {
    // Never past the clock: sound rendered ahead of it would carry the lines
    // of later steps late.
    const long long upto = static_cast<long long>(std::clamp(frame, 0L, frameclock)) * perframe;
    if (upto <= taken) return;
    renderTo(upto);
    if (upto <= taken) return;
    const auto n = static_cast<std::ptrdiff_t>((upto - taken) * 2);
    out->insert(out->end(), queue.begin(), queue.begin() + n);
    queue.erase(queue.begin(), queue.begin() + n);
    taken = upto;
}

void SoundEngine::preview(long frames, std::vector<int16_t>* out) {
    if (frames <= 0) return;
    // The mixer stands at the clock once it has made the sound up to it.
    renderTo(static_cast<long long>(frameclock) * perframe);
    const size_t at = out->size();
    out->resize(at + static_cast<size_t>(frames) * perframe * 2);
    mixer.preview(out->data() + at, frames * perframe);
}

long SoundEngine::Samples(const char* timecode) const {
    const long frames = ParseTime(timecode);
    if (frames <= 0) return 0;
    return static_cast<long>(std::min<long long>(static_cast<long long>(frames) * mixer.rate() / 30,
                                                 SOUNDCLIP_MAXSECONDS * 4LL * mixer.rate()));
}

std::shared_ptr<const SoundClip> SoundEngine::clipFor(const std::string& target) {
    char pc[PBNAMESIZE];
    std::string path = target;
    if (target.size() < sizeof pc &&
        ParsePathToPC(target.c_str(), pc, theprefs.quopaths, theprefs.pcpaths) == 0)
        path = pc;
    // Titles copied from discs have upper-case names that scripts write in
    // lower case.
    char real[PBNAMESIZE];
    if (PlatResolvePath(path.c_str(), real, sizeof real) == 0) path = real;
    // Only a look at the name here: a pipe, a device or a directory is
    // refused at once, and the file is opened and read by the worker.
    struct stat info {};
    if (stat(path.c_str(), &info) != 0) {
        tell(target, path + " cannot be opened");
        return nullptr;
    }
    if (!S_ISREG(info.st_mode)) {
        tell(target, path + (S_ISDIR(info.st_mode) ? " is a directory" : " is not a file"));
        return nullptr;
    }
    auto clip =
        SoundClipOfFile(path, mixer.rate(),
                        info.st_mtim.tv_sec * 1000000000LL + info.st_mtim.tv_nsec, info.st_size);
    if (waiting) clip->waitOpen();
    std::string why;
    switch (clip->state(&why)) {
    case SoundClip::Failed:
        tell(target, path + " " + why);
        return nullptr;
    case SoundClip::Opening:
        opening.emplace_back(target, clip);
        break;
    case SoundClip::Playable:
        break;
    }
    return clip;
}

void SoundEngine::line(const SCRIPTLINE* l, int playedtotal) {
    const int kw = FindScriptKeyword(l->command);
    if (kw != KW_PLAY && kw != KW_LOOP && kw != KW_STOP && kw != KW_PAUSE_AUDIO &&
        kw != KW_VOLUME && kw != KW_MASTERVOL)
        return;
    anyaudio = true;
    preload(); // a branch in this step
    // The line takes effect at the frame of this step at which it runs.
    const long at = std::min(frameclock, stepclock + std::max(0, playedtotal - steptotal));
    renderTo(static_cast<long long>(at) * perframe);
    // A channel list or a file: the line's file path and name together.
    const Playing p = PlayingOf(l);
    switch (kw) {
    case KW_PLAY: {
        std::vector<std::shared_ptr<const SoundClip>> chosen;
        for (const std::string& name : ChannelList(p.files))
            chosen.push_back(clipFor(name));
        mixer.play(chosen, Samples(p.inset), Samples(p.duration));
        break;
    }
    case KW_LOOP:
        mixer.loop(p.files.empty() ? nullptr : clipFor(p.files), Samples(p.inset),
                   Samples(p.duration));
        break;
    case KW_STOP:
        mixer.stop();
        break;
    case KW_PAUSE_AUDIO:
        mixer.pause(Samples(l->param1));
        break;
    case KW_VOLUME:
        mixer.volume(PlaybkParseNumber(l->param1), Samples(l->param2));
        break;
    case KW_MASTERVOL:
        mixer.mastervol(PlaybkParseNumber(l->param1));
        break;
    default:
        break;
    }
}
