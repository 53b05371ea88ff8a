// SPDX-License-Identifier: GPL-3.0-or-later
// The desktop's audio output module against a sound server of the test's
// own (a PulseAudio server with a null sink: nothing is heard, no device is
// used): it plays, notices the server gone, is refused while it is away for
// as long as it stays away, and plays again once a server is back; a server
// that hangs never holds the frame clock for more than a moment.
#include "app/sound.h"
#include "support/testutil.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include <dlfcn.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using Entry = SoundSink* (*)();

class AudioModule : public ::testing::Test {
  public:
    void SetUp() override {
        socketpath = dir.file("native");
        setenv("PULSE_SERVER", ("unix:" + socketpath).c_str(), 1);
        setenv("PULSE_RUNTIME_PATH", dir.path().c_str(), 1);
        module = dlopen(QUORVANE_BINARY_DIR "/app/audio/qt/quorvane-audio.so", RTLD_NOW);
        ASSERT_NE(module, nullptr) << dlerror();
        const auto entry = reinterpret_cast<Entry>(dlsym(module, QUORVANE_SOUND_ENTRY));
        ASSERT_NE(entry, nullptr);
        sink.reset(entry());
    }
    void TearDown() override {
        sink.reset();
        StopServer();
        unsetenv("PULSE_SERVER");
        unsetenv("PULSE_RUNTIME_PATH");
    }

    // A server on the test's socket, until it answers there.
    void StartServer() {
        server = fork();
        ASSERT_GE(server, 0);
        if (server == 0) {
            setenv("HOME", dir.path().c_str(), 1);
            const std::string proto =
                "module-native-protocol-unix socket=" + socketpath + " auth-anonymous=1";
            execlp("pulseaudio", "pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1",
                   "--log-level=0", "-L", proto.c_str(), "-L",
                   "module-null-sink sink_name=out rate=48000", static_cast<char*>(nullptr));
            _exit(127);
        }
        for (int i = 0; i < 500; ++i) {
            if (Answers()) return;
            int status;
            ASSERT_EQ(waitpid(server, &status, WNOHANG), 0) << "the sound server did not start";
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        FAIL() << "the sound server did not answer";
    }
    void StopServer() {
        if (server <= 0) return;
        kill(server, SIGKILL);
        waitpid(server, nullptr, 0);
        server = -1;
        unlink(socketpath.c_str());
    }
    bool Answers() const {
        const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        socketpath.copy(addr.sun_path, sizeof addr.sun_path - 1);
        const bool ok = connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
        close(fd);
        return ok;
    }
    // A frame's worth of a recording's samples, a few times over.
    bool Play(int frames) {
        const std::vector<int16_t> frame(2 * 1600, 1000);
        for (int i = 0; i < frames; ++i)
            if (!sink->write(frame.data(), 1600, 1600)) return false;
        return true;
    }

    TempDir dir;
    std::string socketpath;
    pid_t server = -1;
    void* module = nullptr;
    std::unique_ptr<SoundSink> sink;
};

TEST_F(AudioModule, AServerGoneForLongIsConnectedToAgainWhenItIsBack) {
    StartServer();
    std::string why;
    ASSERT_TRUE(sink->open(48000, &why)) << why;
    EXPECT_GT(sink->aheadFrames(), 0);
    EXPECT_TRUE(Play(5));
    StopServer();
    // The output notices within a moment, and says it has gone.
    bool gone = false;
    for (int i = 0; i < 200 && !gone; ++i) {
        gone = !Play(1);
        if (!gone) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_TRUE(gone);
    // Away for as long as it likes: every try is refused, quickly, with a
    // reason, and none gives up for good.
    for (int i = 0; i < 20; ++i) {
        const auto start = std::chrono::steady_clock::now();
        why.clear();
        ASSERT_FALSE(sink->open(48000, &why));
        EXPECT_NE(why.find("sound server"), std::string::npos) << why;
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
        EXPECT_FALSE(Play(1));
    }
    StartServer();
    ASSERT_TRUE(sink->open(48000, &why)) << why;
    EXPECT_TRUE(Play(5));
    sink->close();
    EXPECT_TRUE(Play(2));
}

TEST_F(AudioModule, AServerThatDoesNotAnswerNeverHoldsAnOpenForLong) {
    // Stopped, the server still takes the connection but never answers: the
    // first try waits a moment, the next ones not at all, and once it
    // answers again the connection made goes on and plays.
    StartServer();
    kill(server, SIGSTOP);
    std::string why;
    for (int i = 0; i < 10; ++i) {
        const auto start = std::chrono::steady_clock::now();
        why.clear();
        ASSERT_FALSE(sink->open(48000, &why));
        EXPECT_EQ(why, "the sound server does not answer");
        EXPECT_LT(std::chrono::steady_clock::now() - start,
                  std::chrono::milliseconds(i == 0 ? 400 : 50))
            << i;
    }
    kill(server, SIGCONT);
    bool back = false;
    for (int i = 0; i < 200 && !back; ++i) {
        back = sink->open(48000, &why);
        if (!back) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_TRUE(back) << why;
    EXPECT_TRUE(Play(5));
}

} // namespace
