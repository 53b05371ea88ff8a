// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/testutil.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/wait.h>

// Gives tests scratch directories, whole-file access, shell runs and WAV files. RunQuorvaneCli
// goes through RunShell, which collects standard error with ReadFileBytes, and WriteWavFile builds
// its bytes in memory for WriteFileBytes. Command texts reach the shell as given, so callers do
// the quoting. When mkdtemp fails, path_ falls back to /tmp/ itself.
TempDir::TempDir() {
    std::string tmpl = std::filesystem::temp_directory_path().string() + "/quorvane-test-XXXXXX";
    std::vector<char> buf(tmpl.begin(), tmpl.end());
    buf.push_back('\0');
    char* made = mkdtemp(buf.data());
    path_ = made ? std::string(made) + "/" : std::string("/tmp/");
}

TempDir::~TempDir() {
    std::error_code ec;
    // The shared fallback directory must not be deleted. The error code keeps a failed removal
    // from throwing out of the destructor.
    if (path_ != "/tmp/") std::filesystem::remove_all(path_, ec);
}

void WriteFileBytes(const std::string& path, const std::string& bytes) {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string ReadFileBytes(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::ostringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

bool FileExistsExact(const std::string& path) {
    return std::filesystem::exists(path);
}

CliResult RunQuorvaneCli(const std::string& args, const std::string& errfile) {
    return RunShell(std::string(QUORVANE_BINARY_DIR) + "/cli/quorvane-cli " + args, errfile);
}

CliResult RunShell(const std::string& line, const std::string& errfile) {
    // The redirection joins the end of the line, so in a pipeline or list it covers just the last
    // command.
    const std::string cmd = line + " 2>'" + errfile + "'";
    CliResult run{-1, "", ""};
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return run;
    char buf[512];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0)
        run.out.append(buf, n);
    // pclose waits for the shell to end, so errfile is read below only after that.
    int st = pclose(p);
    // An exit code of 2 comes back as 2; a shell ended by a signal gives -1, as a failed popen
    // does.
    run.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    run.err = ReadFileBytes(errfile);
    return run;
}

std::string CaptureCommand(const std::string& cmd) {
    std::string out;
    if (FILE* p = popen(cmd.c_str(), "r")) {
        char buf[4096];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, p)) > 0)
            out.append(buf, n);
        pclose(p);
    }
    return out;
}

bool ToolRuns(const std::string& cmd) {
    return std::system((cmd + " >/dev/null 2>&1").c_str()) == 0;
}

void WriteWavFile(const std::string& path, int rate, int channels,
                  const std::vector<int16_t>& samples) {
    std::string b = "RIFF";
    // Low byte first, as RIFF needs: 44100 is 0xAC44 and goes out in four bytes as 44 AC 00 00.
    auto le = [&](uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i)
            b += static_cast<char>((v >> (8 * i)) & 0xff);
    };
    const uint32_t data = static_cast<uint32_t>(samples.size() * 2);
    // The RIFF size leaves out its own first 8 bytes: 4 for WAVE, 24 for the format chunk and 8
    // for the data header make 36, so two samples give 40.
    le(36 + data, 4);
    b += "WAVEfmt ";
    le(16, 4);
    le(1, 2); // PCM
    le(static_cast<uint32_t>(channels), 2);
    le(static_cast<uint32_t>(rate), 4);
    le(static_cast<uint32_t>(rate * channels * 2), 4);
    le(static_cast<uint32_t>(channels * 2), 2);
    le(16, 2);
    b += "data";
    le(data, 4);
    for (int16_t v : samples)
        le(static_cast<uint16_t>(v), 2);
    WriteFileBytes(path, b);
}
