// SPDX-License-Identifier: GPL-3.0-or-later
// libsndfile and libsamplerate, opened the first time a sound file is read
// or resampled: the desktop program starts without them and their codecs
// (FLAC, Vorbis, Opus, MP3...), and a title without sound never loads them.
// Each call the sound code makes is a pointer here, by the library's own
// name: Sndfile(&why)->sf_close(sf).
#pragma once

#include <samplerate.h>
#include <sndfile.h>

#include <string>

// The calls taken from each library, by their names in its header.
#define QV_SNDFILE_CALLS(X)                                                                        \
    X(sf_open_fd)                                                                                  \
    X(sf_open_virtual)                                                                             \
    X(sf_close)                                                                                    \
    X(sf_strerror)                                                                                 \
    X(sf_seek)                                                                                     \
    X(sf_readf_float)
#define QV_SAMPLERATE_CALLS(X)                                                                     \
    X(src_new)                                                                                     \
    X(src_delete)                                                                                  \
    X(src_process)                                                                                 \
    X(src_reset)                                                                                   \
    X(src_is_valid_ratio)                                                                          \
    X(src_strerror)                                                                                \
    X(src_simple)

// Makes a member named as the call, of the call's own pointer type.
#define QV_SOUNDLIB_POINTER(name) decltype(&::name) name;
struct SndfileCalls {
    QV_SNDFILE_CALLS(QV_SOUNDLIB_POINTER)
};
struct SamplerateCalls {
    QV_SAMPLERATE_CALLS(QV_SOUNDLIB_POINTER)
};
#undef QV_SOUNDLIB_POINTER

// The library's calls, the library loaded for the life of the program on
// the first call from any thread; null with *why set ("libsndfile.so.1
// cannot be loaded: ...") when it or one of its calls is missing, on this
// call and every later one.
const SndfileCalls* Sndfile(std::string* why);
const SamplerateCalls* Samplerate(std::string* why);
