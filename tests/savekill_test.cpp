// SPDX-License-Identifier: GPL-3.0-or-later
// Saves killed at any moment. A script and a menu of two hard links are
// saved in place; a process doing the save is sent SIGKILL after a delay
// that grows from nothing to past the whole save, hundreds of times. After
// each kill both names hold the old text or the new one, or the backup is
// there, holds the old text byte for byte, and opening the file says so.
#include "menus/menued.h"
#include "platform/files.h"
#include "script/script.h"
#include "support/faultsweep.h"
#include "support/menus_fixture.h"
#include "support/testutil.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <string>
#include <vector>

namespace {

double Now() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

// Overwrites the file's content where it is, so both names keep sharing it.
void PutBack(const std::string& path, const std::string& text) {
    const int fd = open(path.c_str(), O_WRONLY | O_TRUNC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    close(fd);
}

struct KillFigures {
    int kills = 0;       // saves that SIGKILL ended
    int finished = 0;    // saves done before the signal came
    int old = 0;         // killed, both names with the old text, no backup
    int fresh = 0;       // killed after the new text was whole
    int interrupted = 0; // killed with the backup present
};

// Kills save() at growing delays until `kills` saves were killed. a is the
// file saved, b its second name; old and fresh its texts before and after.
void KillLoop(const std::string& dir, const std::string& a, const std::string& b,
              const std::string& old, const std::string& fresh, const std::function<int()>& save,
              int kills, KillFigures* figures) {
    auto run = [&](double delay, int* status) {
        const pid_t pid = fork();
        if (pid == 0) _exit(save() == 0 ? 0 : 3);
        if (delay >= 0) {
            const timespec ts{0, static_cast<long>(delay * 1e9)};
            nanosleep(&ts, nullptr);
            kill(pid, SIGKILL);
        }
        waitpid(pid, status, 0);
    };
    // How long a whole save takes here, from the fork on, at the quickest.
    double whole = 1;
    for (int i = 0; i < 5; ++i) {
        const double t0 = Now();
        int status = 0;
        run(-1, &status);
        whole = std::min(whole, Now() - t0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        EXPECT_EQ(ReadFileBytes(a), fresh);
        PutBack(a, old);
    }
    KillFigures& f = *figures;
    const std::string backup = PlatSaveBackupName(a.c_str());
    for (int trial = 0; f.kills < kills && trial < 10 * kills; ++trial) {
        // From nothing to the whole save, again and again.
        const double delay = whole * (trial % 100) / 100.0;
        int status = 0;
        run(delay, &status);
        const bool killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
        struct stat sa {
        }, sb{};
        ASSERT_EQ(stat(a.c_str(), &sa), 0);
        ASSERT_EQ(stat(b.c_str(), &sb), 0);
        ASSERT_EQ(sa.st_ino, sb.st_ino) << "the two names were split, trial " << trial;
        const std::string now = ReadFileBytes(a);
        std::string found;
        if (PlatInterruptedSave(a.c_str(), &found)) {
            ASSERT_TRUE(killed) << "a finished save left its backup, trial " << trial;
            ASSERT_EQ(found, backup);
            ASSERT_EQ(ReadFileBytes(backup), old) << "trial " << trial;
            ++f.interrupted;
            ASSERT_EQ(PlatRestoreInterruptedSave(a.c_str()), 0) << PlatSaveFailure();
            ASSERT_EQ(ReadFileBytes(b), old);
            ASSERT_EQ(ReadFileBytes(a + ".damaged"), now);
            unlink((a + ".damaged").c_str());
        } else {
            ASSERT_TRUE(now == old || now == fresh)
                << "trial " << trial << ": " << now.size() << " bytes of neither text";
            if (killed) ++(now == old ? f.old : f.fresh);
            if (now != old) PutBack(a, old);
        }
        if (killed)
            ++f.kills;
        else
            ++f.finished;
    }
    // What the killed saves left (their temporary files) the next run's save
    // takes away.
    int status = 0;
    run(-1, &status);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(ReadFileBytes(b), fresh);
    const std::string name = a.substr(a.rfind('/') + 1), other = b.substr(b.rfind('/') + 1);
    EXPECT_EQ(StrayFiles(dir, {name.c_str(), other.c_str()}), "");
    std::printf("%d SIGKILLs (%d saves finished first): old text %d, new text %d, interrupted "
                "and restored %d; a whole save %.2f ms\n",
                f.kills, f.finished, f.old, f.fresh, f.interrupted, whole * 1e3);
}

// Kills of each file: 300 of the script and 300 of the menu; a sanitizer's
// fork is several times slower, and half as many of each there still make
// 300 in all.
#if defined(__SANITIZE_ADDRESS__)
constexpr int KILLS = 150;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr int KILLS = 150;
#else
constexpr int KILLS = 300;
#endif
#else
constexpr int KILLS = 300;
#endif

void ExpectEveryOutcome(const KillFigures& f) {
    EXPECT_GE(f.kills, KILLS);
    // The delays reach every part of the save.
    EXPECT_GT(f.old, 0);
    EXPECT_GT(f.interrupted, 0);
}

// The saves are killed in a directory in memory where there is one: a kill
// ends a process, not the machine, so syncing to a disk adds nothing to what
// is shown but time.
class SaveKill : public MenuFixture {
  protected:
    void SetUp() override {
        MenuFixture::SetUp();
        char tmpl[] = "/dev/shm/quorvane-savekill-XXXXXX";
        const char* made = access("/dev/shm", W_OK) == 0 ? mkdtemp(tmpl) : nullptr;
        where = made ? std::string(made) + "/" : dir.path();
    }
    void TearDown() override {
        if (where != dir.path()) RunShell("rm -rf '" + where + "'", dir.file("rm.txt"));
        MenuFixture::TearDown();
    }
    std::string where;
};

TEST_F(SaveKill, KilledInPlaceSavesOfAScriptLeaveAWholeTextOrTheBackup) {
    // Seconds and frames, in order.
    auto time = [](int i) {
        char t[32]; // room for any int, which the compiler cannot rule out
        std::snprintf(t, sizeof t, "%02d:%02d", i / 10, i % 10);
        return std::string(t);
    };
    std::string old, fresh;
    for (int i = 0; i < 240; ++i)
        old += time(i) + "\tCut\t/cd/pictures/the_old_picture_" + std::to_string(i) + ".cl8\r";
    for (int i = 0; i < 199; ++i)
        fresh += time(i) + "\tFade Down\t/cd/new_" + std::to_string(i) + ".cl8\r";
    const std::string src = where + "new.scr", a = where + "a.scr", b = where + "b.scr";
    WriteFileBytes(src, fresh);
    std::vector<char> buffer(SCRIPTBUFSIZE);
    SCRIPTREAD read{};
    ScriptComments comments;
    ASSERT_EQ(LoadScriptKeep(src.c_str(), buffer.data(), SCRIPTBUFSIZE, &read, &comments), 0);
    const int lines = CountScriptLines(buffer.data());
    ASSERT_EQ(lines, 199);
    auto save = [&] { return SaveScriptKept(a.c_str(), buffer.data(), lines, &comments); };
    // The new text as the writer puts it.
    ASSERT_EQ(SaveScriptKept(src.c_str(), buffer.data(), lines, &comments), 0);
    fresh = ReadFileBytes(src);
    unlink(src.c_str());
    WriteFileBytes(a, old);
    ASSERT_GT(old.size(), 11000u);
    ASSERT_EQ(link(a.c_str(), b.c_str()), 0);
    KillFigures f;
    KillLoop(where, a, b, old, fresh, save, KILLS, &f);
    ExpectEveryOutcome(f);
}

TEST_F(SaveKill, KilledInPlaceSavesOfAMenuLeaveAWholeTextOrTheBackup) {
    std::string old = "VIDEO /\r", fresh = "VIDEO /\r";
    for (int i = 0; i < 120; ++i)
        old += "REGION /cd/SCRIPTS/old_branch_" + std::to_string(i) +
               ".scr NO_RETURN D_RECT 10 20 30 40 36\r";
    old += "TIMEOUT / NO_RETURN\r";
    for (int i = 0; i < 80; ++i)
        fresh += "REGION /cd/SCRIPTS/n" + std::to_string(i) + ".scr RETURN D_RECT 1 2 3 4 36\r";
    fresh += "TIMEOUT / NO_RETURN\r";
    const std::string src = where + "new.mnu", a = where + "a.mnu", b = where + "b.mnu";
    WriteFileBytes(src, fresh);
    ASSERT_EQ(LoadMMenu(src.c_str(), MENUFILEMAX), 0);
    ASSERT_EQ(numhotspots, 80);
    ASSERT_EQ(SaveMMenu(src.c_str()), 0);
    fresh = ReadFileBytes(src);
    unlink(src.c_str());
    WriteFileBytes(a, old);
    ASSERT_EQ(link(a.c_str(), b.c_str()), 0);
    KillFigures f;
    KillLoop(
        where, a, b, old, fresh, [&] { return SaveMMenu(a.c_str()); }, KILLS, &f);
    ExpectEveryOutcome(f);
}

} // namespace
