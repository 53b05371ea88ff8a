// SPDX-License-Identifier: GPL-3.0-or-later
// Clips and the sound worker (clip.h).
#include "sound/clip.h"

#include "sound/decoder.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

namespace {

// Frames of a piece the worker reads at a time and keeps.
constexpr long CHUNK = 8192;

// In seconds; LeadChunks reads it afresh at each step of work, so a change through SoundSetLead
// applies to clips already open.
std::atomic<double> lead{2.0};
// Counted in frames of two floats. Clips made by FromSamples never add to it.
std::atomic<long> kept{0};
std::atomic<bool> nowaiting{false};
// Counts rounds of waiting of up to 50 ms each, not calls that waited.
thread_local long waitshere = 0;

// Rounds up, then adds one chunk because a player's place is usually part way into its first. At 2
// seconds and a rate of 44100, 88200 / 8192 rounds up to 11, so 12 chunks are wanted.
long LeadChunks(int rate) {
    return static_cast<long>(std::ceil(lead.load() * rate / CHUNK)) + 1;
}

} // namespace

// One thread for every clip of a file: it opens them, and reads each ahead
// of its players, one chunk at a time round the clips, so a clip that is
// needed now never waits long behind one being read far ahead.
class SoundWorker {
  public:
    static SoundWorker& Get() {
        // Never destroyed: the thread may still be reading when the program
        // ends.
        static SoundWorker* w = new SoundWorker;
        return *w;
    }
    // The list holds weak pointers, so being on it never keeps a clip alive.
    void add(const std::shared_ptr<SoundClip>& c) {
        std::lock_guard<std::mutex> l(m);
        clips.push_back(c);
        kicked = true;
        wake.notify_one();
    }
    void kick() {
        std::lock_guard<std::mutex> l(m);
        kicked = true;
        wake.notify_one();
    }

  private:
    // The members declared below are all initialised before this body runs, so the thread may use
    // them at once.
    SoundWorker() {
        std::thread([this] { run(); }).detach();
    }
    void run() {
        for (;;) {
            // Strong references taken under the lock and used after it is released: add and kick
            // never wait for a decode, and no clip can be destroyed in the middle of its step.
            std::vector<std::shared_ptr<SoundClip>> now;
            {
                std::lock_guard<std::mutex> l(m);
                clips.erase(
                    std::remove_if(clips.begin(), clips.end(),
                                   [](const std::weak_ptr<SoundClip>& w) { return w.expired(); }),
                    clips.end());
                for (const auto& w : clips)
                    if (auto c = w.lock()) now.push_back(c);
            }
            bool did = false;
            // The call comes first in the expression; with did in front, the first clip that had
            // work would keep the rest from getting a turn.
            for (const auto& c : now)
                did = work(*c) || did;
            // Let go before sleeping, or these references would keep dropped clips alive and make
            // idle ones look in use to the cache's use_count test.
            now.clear();
            if (did) continue;
            // The predicate sees a kick that came while the thread was reading, when nobody was
            // waiting for the notification.
            std::unique_lock<std::mutex> l(m);
            // Players move on without telling: a look every few frames.
            wake.wait_for(l, std::chrono::milliseconds(20), [this] { return kicked; });
            kicked = false;
        }
    }

    // The chunks a clip's players want: the lead from each place.
    static bool Wanted(const std::vector<std::pair<long, long>>& ranges, long k) {
        for (const auto& [from, to] : ranges)
            if (k >= from && k < to) return true;
        return false;
    }

    // One step of work on a clip; false when it has none.
    bool work(SoundClip& c) {
        // The decoder is touched by the worker's thread alone, so it is used without the clip's
        // lock.
        if (!c.decoder) {
            {
                std::lock_guard<std::mutex> l(c.m);
                // A clip with no decoder that is no longer opening has failed, and it is not tried
                // again.
                if (c.st != SoundClip::Opening) return false;
            }
            // Open, and the first chunk read: a file whose header is fine
            // but which decodes to nothing has no sound to play.
            auto d = std::make_unique<SoundDecoder>();
            std::string why;
            bool ok = d->open(c.path, c.rate, &why);
            auto first = std::make_shared<std::vector<float>>();
            if (ok) {
                first->resize(static_cast<size_t>(CHUNK) * 2);
                const long n = d->read(first->data(), CHUNK);
                first->resize(static_cast<size_t>(n) * 2);
                ok = n > 0;
                if (!ok) why = "has no sound";
            }
            std::lock_guard<std::mutex> l(c.m);
            // Everything is published under one lock, so a thread that sees Playable also finds
            // the decoder's rate, and a length if the first read came up short.
            if (ok) {
                const long n = static_cast<long>(first->size() / 2);
                if (n < CHUNK) c.total = n;
                kept += n;
                c.chunks[0] = std::move(first);
                c.decoder = std::move(d);
                c.filerate = c.decoder->sourceRate();
                c.st = SoundClip::Playable;
            } else {
                c.st = SoundClip::Failed;
                c.why = why;
            }
            c.changed.notify_all();
            return true;
        }
        std::vector<std::pair<long, long>> ranges;
        long missing = -1;
        {
            std::lock_guard<std::mutex> l(c.m);
            if (c.st != SoundClip::Playable) return false;
            const long ahead = LeadChunks(c.rate);
            c.cursors.erase(std::remove_if(c.cursors.begin(), c.cursors.end(),
                                           [](const std::weak_ptr<SoundClip::Cursor>& w) {
                                               return w.expired();
                                           }),
                            c.cursors.end());
            for (const auto& w : c.cursors) {
                auto cur = w.lock();
                if (!cur) continue;
                // A cursor's own lead is in frames and replaces the general one unless negative:
                // 20000 gives 20000 / 8192 + 1 = 3 chunks, and 0 still gives the chunk the player
                // is in.
                const long own = cur->ahead.load();
                const long chunks = own < 0 ? ahead : own / CHUNK + 1;
                const long p = std::max(0L, cur->pos.load()) / CHUNK;
                ranges.emplace_back(p, p + chunks);
                // A pin of zero or more keeps a second stretch loaded, as long as the one at the
                // player's place.
                const long pin = cur->pin.load();
                if (pin >= 0) ranges.emplace_back(pin / CHUNK, pin / CHUNK + chunks);
            }
            // The number of chunks in the file, rounded up, or -1 while its end is unknown: 20000
            // frames make 3.
            const long last = c.total >= 0 ? (c.total + CHUNK - 1) / CHUNK : -1;
            for (auto it = c.chunks.begin(); it != c.chunks.end();) {
                if (Wanted(ranges, it->first)) {
                    ++it;
                } else {
                    // Only the map's reference goes. A player that still holds the chunk through a
                    // Piece keeps its samples valid.
                    kept -= static_cast<long>(it->second->size() / 2);
                    it = c.chunks.erase(it);
                }
            }
            // Finds the lowest missing chunk over all ranges; the break leaves only the current
            // range. The decoder runs forward, so taking a later chunk first would force a rewind
            // for the earlier one.
            for (const auto& [from, to] : ranges)
                for (long k = from; k < to && (last < 0 || k < last); ++k)
                    if (!c.chunks.count(k) && (missing < 0 || k < missing)) {
                        missing = k;
                        break;
                    }
        }
        if (missing < 0) return false;
        SoundDecoder& d = *c.decoder;
        // Always read from the file's start on, never seeking, so that a
        // chunk is the same samples however it was come to.
        if (d.position() > static_cast<long long>(missing) * CHUNK && !d.rewind()) {
            std::lock_guard<std::mutex> l(c.m);
            c.total = static_cast<long>(d.position());
            c.changed.notify_all();
            return true;
        }
        // This may lie before the missing chunk, as each step reads just one. With the decoder at
        // 0 and chunk 5 missing, five steps pass over chunks 0 to 4, keeping only those wanted,
        // before the sixth reads it.
        const long k = static_cast<long>(d.position() / CHUNK);
        auto buf = std::make_shared<std::vector<float>>(static_cast<size_t>(CHUNK) * 2);
        const long n = d.read(buf->data(), CHUNK);
        buf->resize(static_cast<size_t>(n) * 2);
        std::lock_guard<std::mutex> l(c.m);
        // A short read marks the end: 1000 frames at chunk 3 give 24576 + 1000 = 25576.
        if (n < CHUNK) c.total = k * CHUNK + n;
        if (n > 0 && (k == missing || Wanted(ranges, k))) {
            kept += n;
            c.chunks[k] = std::move(buf);
        }
        c.changed.notify_all();
        return true;
    }

    // Guards clips and kicked. It is never held together with a clip's own lock.
    std::mutex m;
    std::condition_variable wake;
    bool kicked = false;
    std::vector<std::weak_ptr<SoundClip>> clips;
};

// Such a clip never goes to the worker. Its samples are set before anyone shares it and not
// changed after, which lets follow and fetch read them without the lock.
std::shared_ptr<SoundClip> SoundClip::FromSamples(std::vector<float> stereo, int sourcerate) {
    std::shared_ptr<SoundClip> c(new SoundClip);
    c->total = static_cast<long>(stereo.size() / 2);
    c->whole = std::make_shared<const std::vector<float>>(std::move(stereo));
    c->filerate = sourcerate;
    c->st = Playable;
    return c;
}

SoundClip::~SoundClip() {
    for (const auto& [k, chunk] : chunks)
        kept -= static_cast<long>(chunk->size() / 2);
}

SoundClip::State SoundClip::state(std::string* reason) const {
    std::lock_guard<std::mutex> l(m);
    if (reason) *reason = why;
    return st;
}

// Can return with the clip still opening once SoundStopWaiting has been called, so the state must
// be checked afterwards.
void SoundClip::waitOpen() const {
    std::unique_lock<std::mutex> l(m);
    while (st == Opening && !nowaiting) {
        ++waitshere;
        changed.wait_for(l, std::chrono::milliseconds(50));
    }
}

int SoundClip::sourceRate() const {
    std::lock_guard<std::mutex> l(m);
    return filerate;
}

long SoundClip::length() const {
    std::lock_guard<std::mutex> l(m);
    return total;
}

// The clip keeps only a weak pointer: the caller must hold the cursor for as long as it wants
// chunks read and kept.
std::shared_ptr<SoundClip::Cursor> SoundClip::follow() const {
    auto cur = std::make_shared<Cursor>();
    if (whole) return cur;
    std::lock_guard<std::mutex> l(m);
    cursors.push_back(cur);
    return cur;
}

// Gives the frames from pos to the end of its chunk, so callers must loop: pos 20000 is frame 3616
// of chunk 2 and yields at most 4576. A piece with neither samples nor end set means not loaded
// yet.
SoundClip::Piece SoundClip::fetch(long pos, bool wait, Cursor* cursor) const {
    Piece p;
    if (pos < 0) pos = 0;
    if (whole) {
        const long n = static_cast<long>(whole->size() / 2);
        if (pos >= n) {
            p.end = true;
            return p;
        }
        p.chunk = whole;
        p.at = whole->data() + 2 * pos;
        p.count = n - pos;
        return p;
    }
    std::unique_lock<std::mutex> l(m);
    for (;;) {
        if (st == Failed || (total >= 0 && pos >= total)) {
            p.end = true;
            return p;
        }
        auto it = chunks.find(pos / CHUNK);
        if (it != chunks.end()) {
            const long off = pos % CHUNK;
            const long n = static_cast<long>(it->second->size() / 2);
            if (off < n) {
                p.chunk = it->second;
                p.at = it->second->data() + 2 * off;
                p.count = n - off;
                return p;
            }
        }
        if (!wait || nowaiting) return p;
        ++waitshere;
        // The worker reads only around cursors, so the cursor must be moved here before the kick
        // for this chunk to be wanted.
        if (cursor) cursor->pos = pos;
        l.unlock();
        SoundWorker::Get().kick();
        l.lock();
        // The timeout also covers a notification sent while the lock was released for the kick.
        changed.wait_for(l, std::chrono::milliseconds(50));
    }
}

namespace {

struct Cached {
    std::shared_ptr<SoundClip> clip;
    long long mtimens = 0, size = 0;
    unsigned long used = 0;
};

// Clips kept for reuse while nothing plays them: each holds its file open
// and no samples.
constexpr size_t CACHEMAX = 64;

std::mutex cachelock;

std::map<std::string, Cached>& Cache() {
    static auto* cache = new std::map<std::string, Cached>;
    return *cache;
}

} // namespace

std::shared_ptr<SoundClip> SoundClipOfFile(const std::string& path, int rate, long long mtimens,
                                           long long size) {
    std::lock_guard<std::mutex> l(cachelock);
    static unsigned long uses = 0;
    auto& cache = Cache();
    // The rate is part of the key because a clip is decoded to one rate; the same file at two
    // rates is two clips.
    const std::string key = std::to_string(rate) + ":" + path;
    auto found = cache.find(key);
    // A changed time or size falls through to a new clip that replaces the entry, while players of
    // the old one keep it alive.
    if (found != cache.end() && found->second.mtimens == mtimens && found->second.size == size) {
        found->second.used = ++uses;
        return found->second.clip;
    }
    std::shared_ptr<SoundClip> c(new SoundClip);
    c->path = path;
    c->rate = rate;
    cache[key] = Cached{c, mtimens, size, ++uses};
    if (cache.size() > CACHEMAX) {
        auto oldest = cache.end();
        // A count of 1 means that only the cache holds the clip. The new one is also held by c, so
        // it cannot be chosen, and when all are in use the cache grows past its limit.
        for (auto it = cache.begin(); it != cache.end(); ++it)
            if (it->second.clip.use_count() == 1 &&
                (oldest == cache.end() || it->second.used < oldest->second.used))
                oldest = it;
        if (oldest != cache.end()) cache.erase(oldest);
    }
    SoundWorker::Get().add(c);
    return c;
}

void SoundSetLead(double seconds) {
    lead = std::clamp(seconds, 0.1, 600.0);
    SoundWorker::Get().kick();
}

double SoundLead() {
    return lead.load();
}

long SoundFramesKept() {
    return kept.load();
}

long SoundWaitsOnThisThread() {
    return waitshere;
}

// Wakes nobody: threads already waiting see the flag when their 50 ms run out.
void SoundStopWaiting() {
    nowaiting = true;
}
