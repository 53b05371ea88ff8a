// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/args.h"

static const CliOptionSpec* FindLong(const std::string& name, const CliOptionSpec* specs,
                                     size_t n) {
    for (size_t i = 0; i < n; ++i)
        if (name == specs[i].name) return &specs[i];
    return nullptr;
}

bool CliParsePlain(const std::vector<std::string>& args, const CliOptionSpec* specs, size_t nspecs,
                   CliPlainArgs* out, std::string* error) {
    *out = CliPlainArgs();
    bool options = true;
    for (size_t i = 1; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (!options || a.size() < 2 || a[0] != '-') {
            out->positional.push_back(a);
            continue;
        }
        if (a == "--") {
            options = false;
            continue;
        }
        if (a[1] == '-') {
            const size_t eq = a.find('=');
            const std::string name =
                a.substr(2, eq == std::string::npos ? std::string::npos : eq - 2);
            const CliOptionSpec* spec = FindLong(name, specs, nspecs);
            if (!spec) {
                *error = "Unknown option '" + name + "'.";
                return false;
            }
            if (!spec->takesvalue) {
                if (eq != std::string::npos) {
                    *error = "Unexpected value after '--" + name + "'.";
                    return false;
                }
                out->values[spec->name] = std::string();
            } else if (eq != std::string::npos) {
                out->values[spec->name] = a.substr(eq + 1);
            } else if (i + 1 < args.size()) {
                out->values[spec->name] = args[++i];
            } else {
                *error = "Missing value after '" + a + "'.";
                return false;
            }
            continue;
        }
        // Short options, possibly several in one word.
        for (size_t k = 1; k < a.size(); ++k) {
            const CliOptionSpec* spec = nullptr;
            for (size_t s = 0; s < nspecs; ++s)
                if (specs[s].shortname && specs[s].shortname == a[k]) spec = &specs[s];
            if (!spec) {
                *error = std::string("Unknown option '") + a[k] + "'.";
                return false;
            }
            if (!spec->takesvalue) {
                out->values[spec->name] = std::string();
                continue;
            }
            if (k + 1 < a.size()) {
                out->values[spec->name] = a.substr(k + 1);
            } else if (i + 1 < args.size()) {
                out->values[spec->name] = args[++i];
            } else {
                *error = std::string("Missing value after '-") + a[k] + "'.";
                return false;
            }
            break;
        }
    }
    return true;
}
