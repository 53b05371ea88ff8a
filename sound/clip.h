// SPDX-License-Identifier: GPL-3.0-or-later
// A sound for the mixer: stereo float samples at the mixer's rate (left,
// right, -1 .. 1, a 16-bit sample / 32768). A clip of a file is read by the
// sound worker, a thread of its own, ahead of whoever plays it: a couple of
// seconds past each player's place (the lead) are kept ready, and little
// else, so memory goes with the lead and not with the file's length, and
// whoever plays never decodes. The same clip serves every engine while its
// file is unchanged.
#pragma once

#include <atomic>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class SoundDecoder;

class SoundClip {
  public:
    // Samples already in memory (tests, sound made by the program).
    static std::shared_ptr<SoundClip> FromSamples(std::vector<float> stereo, int sourcerate);
    ~SoundClip();
    SoundClip(const SoundClip&) = delete;
    SoundClip& operator=(const SoundClip&) = delete;

    enum State { Opening, Playable, Failed };
    // Failed with *why set when the file cannot be played.
    State state(std::string* why = nullptr) const;
    // Until the file is open (or has failed).
    void waitOpen() const;
    int sourceRate() const;
    // Frames, once known (the file was read to its end); -1 before.
    long length() const;

    // Where a player is in the clip: the worker keeps the lead ready from
    // pos on and from pin on (a loop's start; -1 for none).
    struct Cursor {
        std::atomic<long> pos{0};
        std::atomic<long> pin{-1};
        std::atomic<long> ahead{-1}; // frames kept ready; -1 for the lead
    };
    std::shared_ptr<Cursor> follow() const;

    // The frames from pos on that are ready, in one piece.
    struct Piece {
        std::shared_ptr<const std::vector<float>> chunk; // keeps at alive
        const float* at = nullptr;                       // null: not ready yet, or the end
        long count = 0;                                  // frames from at
        bool end = false;                                // pos is at or past the end
    };
    // With wait, until the piece is ready (a recording, which must be
    // exact); without, at once (the desktop's output, which plays silence
    // rather than hold the frame clock). cursor, if given, is moved to pos
    // before waiting, so that the worker reads there.
    Piece fetch(long pos, bool wait, Cursor* cursor = nullptr) const;

  private:
    friend class SoundWorker;
    friend std::shared_ptr<SoundClip> SoundClipOfFile(const std::string&, int, long long,
                                                      long long);
    SoundClip() = default;
    std::shared_ptr<const std::vector<float>> whole; // in memory

    std::string path;
    int rate = 0;
    mutable std::mutex m;
    mutable std::condition_variable changed;
    State st = Opening;
    std::string why;
    int filerate = 0;
    long total = -1;
    std::map<long, std::shared_ptr<const std::vector<float>>> chunks; // by chunk number
    mutable std::vector<std::weak_ptr<Cursor>> cursors;
    std::unique_ptr<SoundDecoder> decoder; // the worker's alone
};

// The clip of a file (a PC path, resolved), shared: the same one again
// while the file's modification time and size are those given. Opening and
// reading are the worker's; this returns at once.
std::shared_ptr<SoundClip> SoundClipOfFile(const std::string& path, int rate, long long mtimens,
                                           long long size);
// Seconds kept ready ahead of each player (2 unless asked for more).
void SoundSetLead(double seconds);
double SoundLead();
// Frames of sound kept ready over all clips, for tests and benchmarks.
long SoundFramesKept();
// Times the calling thread waited for sound not read yet.
long SoundWaitsOnThisThread();
// From now on nothing waits for sound (it is silence): a program that is
// ending on a signal is never held by a file.
void SoundStopWaiting();
