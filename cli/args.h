// SPDX-License-Identifier: GPL-3.0-or-later
// Option parsing without Qt, for the subcommands quorvane-cli runs before
// any Qt library is loaded. It follows QCommandLineParser's rules, so every
// subcommand reads its options alike: --name VALUE or --name=VALUE, short
// flags that may be compacted (-h), "--" ends the options, the last value of
// a repeated option counts, and the error texts are the same.
#pragma once

#include <map>
#include <string>
#include <vector>

struct CliOptionSpec {
    const char* name; // long name, without the dashes
    char shortname;   // 0 for none
    bool takesvalue;
};

struct CliPlainArgs {
    std::map<std::string, std::string> values; // by long name; "" for a flag
    std::vector<std::string> positional;
    bool IsSet(const char* name) const { return values.count(name) != 0; }
    std::string Value(const char* name) const {
        auto it = values.find(name);
        return it == values.end() ? std::string() : it->second;
    }
};

// args[0] is the program's name and is skipped. False with *error set
// ("Unknown option 'x'.", "Missing value after '--x'.") on bad usage.
bool CliParsePlain(const std::vector<std::string>& args, const CliOptionSpec* specs, size_t nspecs,
                   CliPlainArgs* out, std::string* error);
