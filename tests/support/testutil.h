// SPDX-License-Identifier: GPL-3.0-or-later
// Small helpers shared by the test suites: a scratch directory per test and
// whole-file reads and writes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A fresh directory under the build tree, removed when the object goes.
class TempDir {
  public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return path_; } // with a trailing '/'
    std::string file(const std::string& name) const { return path_ + name; }

  private:
    std::string path_;
};

void WriteFileBytes(const std::string& path, const std::string& bytes);
std::string ReadFileBytes(const std::string& path); // "" when missing
// A 16-bit PCM WAV file of interleaved samples.
void WriteWavFile(const std::string& path, int rate, int channels,
                  const std::vector<int16_t>& samples);
bool FileExistsExact(const std::string& path);

// Runs the built quorvane-cli with a shell-quoted argument text; standard
// error goes to errfile and comes back in err.
struct CliResult {
    int status;
    std::string out, err;
};
CliResult RunQuorvaneCli(const std::string& args, const std::string& errfile);
// The same for any shell command line.
CliResult RunShell(const std::string& cmd, const std::string& errfile);

// Standard output of a shell command (for the FFmpeg and poppler tools).
std::string CaptureCommand(const std::string& cmd);
// Whether a shell command of an installed tool runs (its output discarded).
bool ToolRuns(const std::string& cmd);
