// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/module.h"
#include "platform/files.h"

#include <dlfcn.h>
#include <unistd.h>

#include <climits>

void* PlatLoadModule(const PlatModule& module, std::string* why) {
    // Never a path relative to the working directory, and the build's own
    // module only for a program that runs from the build: code would load
    // from wherever the user happens to be, or from a directory someone
    // else may create on an installed system.
    char dir[PATH_MAX];
    PlatExecutableDir(dir, sizeof dir);
    const std::string programdir = dir[0] == '/' ? dir : "";
    const std::string builddir = module.builddir;
    const bool inbuild = programdir.compare(0, builddir.size(), builddir) == 0;
    const std::string candidates[] = {programdir.empty() ? std::string()
                                                         : programdir + module.frombin,
                                      inbuild ? std::string(module.built) : std::string()};
    std::string failure;
    for (const std::string& path : candidates) {
        if (path.empty() || path[0] != '/' || access(path.c_str(), F_OK) != 0) continue;
        void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            const char* e = dlerror();
            failure = e ? e : path;
            continue;
        }
        if (void* entry = dlsym(handle, module.entry)) return entry;
        failure = path + " is not a " + module.kind + " module";
        dlclose(handle);
    }
    *why = failure.empty() ? std::string("the module ") + module.name + " is missing" : failure;
    return nullptr;
}
