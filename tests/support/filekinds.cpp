// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/filekinds.h"
#include "support/faultsweep.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

// Builds the different things a file name can stand for and checks what a save did to them.
// MakeKind creates the name in a scratch directory, the writer under test runs, and ExpectWritten
// compares the outcome with what that kind allows. For a pipe, a PipeReader started between the
// two drains it, and its Finish supplies the piped text.
const KindCase kinds[8] = {
    {"a regular file", Kind::Regular},
    {"a read-only file", Kind::ReadOnly},
    {"a symbolic link", Kind::Symlink},
    {"a dangling link", Kind::Dangling},
    {"a pipe", Kind::Fifo},
    {"a device (a link to /dev/null)", Kind::Device},
    {"a directory", Kind::Directory},
    {"a file of two hard links", Kind::HardLink},
};

void MakeKind(const TempDir& t, const std::string& name, Kind k) {
    const std::string p = t.file(name);
    switch (k) {
    case Kind::Regular:
        WriteFileBytes(p, "old");
        // chmod sets the mode whatever the umask is; ExpectWritten requires the same 0640 after
        // the save.
        chmod(p.c_str(), 0640);
        break;
    case Kind::ReadOnly:
        WriteFileBytes(p, "old");
        chmod(p.c_str(), 0444);
        break;
    case Kind::Symlink:
        WriteFileBytes(t.file("real"), "old");
        // A relative target is resolved from the link's own directory, not from the current one.
        ASSERT_EQ(symlink("real", p.c_str()), 0);
        break;
    case Kind::Dangling:
        ASSERT_EQ(symlink("real", p.c_str()), 0);
        break;
    case Kind::Fifo:
        ASSERT_EQ(mkfifo(p.c_str(), 0644), 0);
        break;
    case Kind::Device:
        ASSERT_EQ(symlink("/dev/null", p.c_str()), 0);
        break;
    case Kind::Directory:
        ASSERT_EQ(mkdir(p.c_str(), 0755), 0);
        break;
    case Kind::HardLink:
        WriteFileBytes(t.file("other"), "old");
        ASSERT_EQ(link(t.file("other").c_str(), p.c_str()), 0);
        break;
    }
}

// O_NONBLOCK lets the open return before a writer exists. The thread is the last member declared,
// so fd, stop and got are ready when Run starts.
PipeReader::PipeReader(const std::string& fifo)
    : fd(open(fifo.c_str(), O_RDONLY | O_NONBLOCK)), thread([this] { Run(); }) {}

PipeReader::~PipeReader() {
    // The thread has to end before its descriptor is closed.
    Finish();
    if (fd >= 0) close(fd);
}

std::string PipeReader::Finish() {
    // Call this once the writer is done. Run looks at stop only after a read that brought nothing,
    // so waiting data is still collected. got is read after the join and needs no lock, and a
    // second call finds nothing to join.
    stop = true;
    if (thread.joinable()) thread.join();
    return got;
}

void PipeReader::Run() {
    char buf[65536];
    for (;;) {
        pollfd p{fd, POLLIN, 0};
        // The 20 ms limit lets stop be noticed when no data comes. A read of 0 (no writer) or -1
        // (empty pipe) means nothing yet, not the end.
        poll(&p, 1, 20);
        ssize_t n = read(fd, buf, sizeof buf);
        if (n > 0) {
            got.append(buf, static_cast<size_t>(n));
            continue;
        }
        if (stop) return;
    }
}

void ExpectWritten(const TempDir& t, const std::string& name, Kind k, bool ok,
                   const ContentCheck& good, bool direct, const std::string& piped) {
    const std::string p = t.file(name);
    struct stat st {};
    const bool written = k != Kind::ReadOnly && k != Kind::Directory &&
                         (direct || (k != Kind::Fifo && k != Kind::Device));
    EXPECT_EQ(ok, written);
    // lstat looks at the link itself, so a link replaced by a regular file shows up below.
    ASSERT_EQ(lstat(p.c_str(), &st), 0) << "the name is gone";
    switch (k) {
    case Kind::Regular:
        EXPECT_TRUE(good(ReadFileBytes(p)));
        EXPECT_TRUE(S_ISREG(st.st_mode));
        EXPECT_EQ(st.st_mode & 07777, 0640u);
        break;
    case Kind::ReadOnly:
        EXPECT_EQ(ReadFileBytes(p), "old");
        break;
    case Kind::Symlink:
    case Kind::Dangling:
        EXPECT_TRUE(S_ISLNK(st.st_mode));
        EXPECT_TRUE(good(ReadFileBytes(t.file("real"))));
        break;
    case Kind::Fifo:
        EXPECT_TRUE(S_ISFIFO(st.st_mode));
        EXPECT_TRUE(direct ? good(piped) : piped.empty());
        break;
    case Kind::Device: {
        EXPECT_TRUE(S_ISLNK(st.st_mode));
        struct stat dev {};
        ASSERT_EQ(stat("/dev/null", &dev), 0);
        EXPECT_TRUE(S_ISCHR(dev.st_mode)) << "/dev/null was replaced";
        break;
    }
    case Kind::Directory:
        EXPECT_TRUE(S_ISDIR(st.st_mode));
        break;
    case Kind::HardLink: {
        EXPECT_TRUE(good(ReadFileBytes(p)));
        EXPECT_TRUE(good(ReadFileBytes(t.file("other"))));
        struct stat other {};
        ASSERT_EQ(stat(t.file("other").c_str(), &other), 0);
        // A save that renamed a new file over the name would give it another inode and leave "old"
        // under the second name.
        EXPECT_EQ(other.st_ino, st.st_ino);
        break;
    }
    }
    EXPECT_EQ(StrayFiles(t.path(), {name.c_str(), "real", "other"}), "");
}
