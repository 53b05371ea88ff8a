// SPDX-License-Identifier: GPL-3.0-or-later
// The program directory rule: a build tree or portable copy uses the
// executable's directory; an installed program gets a per-user directory
// seeded from its installed data, and keeps what the user changed there.
#include "project/progdir.h"
#include "quorvane_installdirs.h"
#include "support/testutil.h"

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const char TEMPLATE[] = "KZPROJECTFILE\r\nTYPE=QUOAA\r\nVERSION 0.0\r\n;c\r\n\r\nPATHLIST:\r\n"
                        "/h0/=" QUORVANE_DEMO_TOKEN "\r\n/cd/=" QUORVANE_DEMO_TOKEN "\r\nend\r\n";

class EnvVar {
  public:
    EnvVar(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~EnvVar() {
        if (old_)
            setenv(name_, old_->c_str(), 1);
        else
            unsetenv(name_);
    }

  private:
    const char* name_;
    std::optional<std::string> old_;
};

// An installation laid out as cmake --install makes it: PREFIX/bin for the
// programs and the installed data where the build says it lies from there.
struct Install {
    TempDir root;
    std::string bin = root.file("usr/bin/");
    std::string data;
    Install() {
        fs::create_directories(bin);
        data = bin + QUORVANE_BINDIR_TO_DATA + "/";
        fs::create_directories(data + PROGDEMODIR);
        WriteFileBytes(data + PROGSTARTUPPICTURE, "picture v1");
        WriteFileBytes(data + PROGPROJECTTEMPLATE, TEMPLATE);
        data = fs::canonical(data).string() + "/";
    }
};

std::string Find(const std::string& exedir, int* rc = nullptr) {
    char out[256];
    int r = FindProgramDirectory(out, sizeof out, exedir.c_str());
    if (rc) *rc = r;
    return out;
}

} // namespace

TEST(ProgramDirectory, ExecutableDirectoryWithTheStartupPictureIsUsedAsItIs) {
    Install inst;
    TempDir home;
    EnvVar xdg("XDG_DATA_HOME", home.file("data").c_str());
    WriteFileBytes(inst.bin + "quor.cl8", "portable"); // found regardless of case
    int rc = -1;
    EXPECT_EQ(Find(inst.bin.substr(0, inst.bin.size() - 1), &rc), inst.bin);
    EXPECT_EQ(rc, 0);
    EXPECT_FALSE(fs::exists(home.file("data")));
}

TEST(ProgramDirectory, WithoutInstalledDataTheExecutableDirectoryStays) {
    TempDir bare, home;
    EnvVar xdg("XDG_DATA_HOME", home.file("data").c_str());
    int rc = -1;
    EXPECT_EQ(Find(bare.path(), &rc), bare.path());
    EXPECT_EQ(rc, 0);
    EXPECT_FALSE(fs::exists(home.file("data")));
}

TEST(ProgramDirectory, InstalledProgramSeedsThePerUserDirectory) {
    Install inst;
    TempDir home;
    EnvVar xdg("XDG_DATA_HOME", home.file("data").c_str());
    WriteFileBytes(inst.data + PROGHELPTEXT, "help");
    int rc = -1;
    std::string dir = Find(inst.bin, &rc);
    ASSERT_EQ(rc, 0) << progdirerror;
    EXPECT_EQ(dir, home.file("data/quorvane/"));
    EXPECT_EQ(ReadFileBytes(dir + PROGSTARTUPPICTURE), "picture v1");
    EXPECT_EQ(ReadFileBytes(dir + PROGHELPTEXT), "help");
    std::string demo = inst.data + PROGDEMODIR;
    EXPECT_EQ(ReadFileBytes(dir + PROGDEFAULTPROJECT),
              "KZPROJECTFILE\r\nTYPE=QUOAA\r\nVERSION 0.0\r\n;c\r\n\r\nPATHLIST:\r\n/h0/=" + demo +
                  "\r\n/cd/=" + demo + "\r\nend\r\n");
    // Private to the user, as the base directory rules ask of new folders.
    EXPECT_EQ(fs::status(dir).permissions() & fs::perms::all, fs::perms::owner_all);
}

// The help's pictures are never seeded: an installed program finds them in
// the installed data, after any beside the user's help text.
TEST(ProgramDirectory, HelpPicturesAreLookedForBesideTheHelpThenInTheInstalledData) {
    Install inst;
    TempDir user, bare;
    EXPECT_EQ(HelpPictureDirs(user.path().c_str(), inst.bin.c_str()),
              (std::vector<std::string>{user.file("help/"), inst.data + "help/"}));
    EXPECT_EQ(HelpPictureDirs(bare.path().c_str(), bare.path().c_str()),
              (std::vector<std::string>{bare.file("help/")}));
    // The running test program has no installed data beside it.
    EXPECT_EQ(HelpPictureDirs(user.path().c_str(), nullptr),
              (std::vector<std::string>{user.file("help/")}));
}

TEST(ProgramDirectory, XdgDataHomeMustBeAbsoluteElseHomeIsUsed) {
    Install inst;
    TempDir home;
    EnvVar xdg("XDG_DATA_HOME", "relative/data");
    EnvVar h("HOME", home.path().c_str());
    EXPECT_EQ(Find(inst.bin), home.file(".local/share/quorvane/"));
    EnvVar unset("XDG_DATA_HOME", nullptr);
    EXPECT_EQ(Find(inst.bin), home.file(".local/share/quorvane/"));
}

TEST(ProgramDirectory, UserChangesSurviveAndUntouchedSeedsFollowTheInstallation) {
    Install inst;
    TempDir home;
    EnvVar xdg("XDG_DATA_HOME", home.file("data").c_str());
    std::string dir = Find(inst.bin);
    std::string seededproject = ReadFileBytes(dir + PROGDEFAULTPROJECT);
    WriteFileBytes(dir + PROGDEFAULTPROJECT, "the user's own project");

    // A new version of the installed data: the untouched picture follows it,
    // the changed project does not.
    WriteFileBytes(inst.data + PROGSTARTUPPICTURE, "picture v2");
    WriteFileBytes(inst.data + PROGPROJECTTEMPLATE, std::string(TEMPLATE) + "more\r\n");
    int rc = -1;
    EXPECT_EQ(Find(inst.bin, &rc), dir);
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(ReadFileBytes(dir + PROGSTARTUPPICTURE), "picture v2");
    EXPECT_EQ(ReadFileBytes(dir + PROGDEFAULTPROJECT), "the user's own project");

    // A seeded file the user deleted comes back; a file we never wrote is
    // the user's even when the seed list is gone.
    fs::remove(dir + PROGDEFAULTPROJECT);
    Find(inst.bin);
    EXPECT_NE(ReadFileBytes(dir + PROGDEFAULTPROJECT).find("more"), std::string::npos);
    fs::remove(dir + PROGSEEDLIST);
    WriteFileBytes(dir + PROGSTARTUPPICTURE, "user's picture");
    WriteFileBytes(inst.data + PROGSTARTUPPICTURE, "picture v3");
    Find(inst.bin);
    EXPECT_EQ(ReadFileBytes(dir + PROGSTARTUPPICTURE), "user's picture");
}

TEST(ProgramDirectory, FailuresAreReported) {
    Install inst;
    TempDir home;
    {
        // A file where the directory should be.
        WriteFileBytes(home.file("blocked"), "");
        EnvVar xdg("XDG_DATA_HOME", home.file("blocked").c_str());
        int rc = 0;
        Find(inst.bin, &rc);
        EXPECT_EQ(rc, -1);
        EXPECT_NE(std::string(progdirerror).find("Cannot create the program directory"),
                  std::string::npos)
            << progdirerror;
    }
    {
        // Longer than defpname holds: refused, never cut.
        std::string deep = home.path() + std::string(240, 'd');
        EnvVar xdg("XDG_DATA_HOME", deep.c_str());
        int rc = 0;
        EXPECT_EQ(Find(inst.bin, &rc), "");
        EXPECT_EQ(rc, -1);
        EXPECT_NE(std::string(progdirerror).find("longer than 255 characters"), std::string::npos)
            << progdirerror;
    }
}

// Each step of a command that looks for the directory finds the same
// failure; the user is told once. An installed quorvane-cli, run for real.
TEST(ProgramDirectory, AFailureIsToldOnce) {
    Install inst;
    TempDir home;
    fs::copy_file(std::string(QUORVANE_BINARY_DIR) + "/cli/quorvane-cli",
                  inst.bin + "quorvane-cli");
    const std::string libexec = inst.bin + QUORVANE_BINDIR_TO_ENGINE + "/";
    fs::create_directories(libexec);
    fs::copy_file(std::string(QUORVANE_BINARY_DIR) + "/cli/quorvane-cli-engine",
                  libexec + "quorvane-cli-engine");
    WriteFileBytes(home.file("blocked"), "");
    const std::string said =
        CaptureCommand("XDG_DATA_HOME='" + home.file("blocked") + "' '" + inst.bin +
                       "quorvane-cli' play '" + home.file("none.scr") + "' --steps 1 2>&1");
    const std::string line = "Cannot create the program directory " + home.file("blocked");
    const size_t first = said.find(line);
    ASSERT_NE(first, std::string::npos) << said;
    EXPECT_EQ(said.find(line, first + 1), std::string::npos) << said;
}

TEST(ProgramDirectory, DemoDirectoryTooLongForAProjectFileIsRefused) {
    // The project file holds each path in 128 bytes.
    TempDir root, home;
    std::string prefix = root.path() + std::string(100, 'p') + "/";
    std::string bin = prefix + "bin/";
    fs::create_directories(bin);
    std::string data = bin + QUORVANE_BINDIR_TO_DATA + "/";
    fs::create_directories(data);
    WriteFileBytes(data + PROGSTARTUPPICTURE, "picture");
    WriteFileBytes(data + PROGPROJECTTEMPLATE, TEMPLATE);
    EnvVar xdg("XDG_DATA_HOME", home.file("data").c_str());
    int rc = 0;
    std::string dir = Find(bin, &rc);
    EXPECT_EQ(rc, -1);
    EXPECT_NE(std::string(progdirerror).find("too long for a project file"), std::string::npos)
        << progdirerror;
    EXPECT_FALSE(fs::exists(dir + PROGDEFAULTPROJECT));
}
