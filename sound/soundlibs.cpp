// SPDX-License-Identifier: GPL-3.0-or-later
// Opening the sound file libraries on first use (soundlibs.h).
#include "sound/soundlibs.h"

#include <dlfcn.h>

namespace {

// By the file name the linker would have recorded: the library's ABI
// version is the one its header here describes.
constexpr char SNDFILE_LIB[] = "libsndfile.so.1";
constexpr char SAMPLERATE_LIB[] = "libsamplerate.so.0";

template <typename Calls> struct Loaded {
    Calls calls{};
    bool ok = false;
    std::string failure;
};

// Looks up one call; false, with the failure named, when it is missing.
template <typename Pointer>
bool Find(void* handle, const char* lib, const char* name, Pointer* out, std::string* failure) {
    *out = reinterpret_cast<Pointer>(dlsym(handle, name));
    if (*out) return true;
    *failure = std::string(lib) + " has no " + name;
    return false;
}

void* Open(const char* lib, std::string* failure) {
    void* handle = dlopen(lib, RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* e = dlerror();
        *failure = std::string(lib) + " cannot be loaded: " + (e ? e : "not found");
    }
    return handle;
}

Loaded<SndfileCalls> LoadSndfile() {
    Loaded<SndfileCalls> l;
    void* handle = Open(SNDFILE_LIB, &l.failure);
    if (!handle) return l;
    l.ok = true;
#define QV_FIND(name) l.ok = l.ok && Find(handle, SNDFILE_LIB, #name, &l.calls.name, &l.failure);
    QV_SNDFILE_CALLS(QV_FIND)
#undef QV_FIND
    return l;
}

Loaded<SamplerateCalls> LoadSamplerate() {
    Loaded<SamplerateCalls> l;
    void* handle = Open(SAMPLERATE_LIB, &l.failure);
    if (!handle) return l;
    l.ok = true;
#define QV_FIND(name) l.ok = l.ok && Find(handle, SAMPLERATE_LIB, #name, &l.calls.name, &l.failure);
    QV_SAMPLERATE_CALLS(QV_FIND)
#undef QV_FIND
    return l;
}

template <typename Calls> const Calls* Result(const Loaded<Calls>& l, std::string* why) {
    if (l.ok) return &l.calls;
    if (why) *why = l.failure;
    return nullptr;
}

} // namespace

const SndfileCalls* Sndfile(std::string* why) {
    // Once, from whichever thread asks first (the sound worker reads ahead).
    static const Loaded<SndfileCalls> loaded = LoadSndfile();
    return Result(loaded, why);
}

const SamplerateCalls* Samplerate(std::string* why) {
    static const Loaded<SamplerateCalls> loaded = LoadSamplerate();
    return Result(loaded, why);
}
