// SPDX-License-Identifier: GPL-3.0-or-later
// Reload on change: a picture or a script of the running title changed on
// disk plays the title again to the frame it was at, with the new file;
// with the setting off nothing happens.
#include "app/reload.h"
#include "app/shell.h"
#include "picture/display.h"
#include "playback/playbk.h"
#include "resources/app_res.h"
#include "shellstate/appstate.h"
#include "support/picfile.h"
#include "support/shell_fixture.h"

#include <string>
#include <sys/stat.h>
#include <utime.h>

namespace {

uint32_t Pixel(const unsigned char* plane, int x, int y) {
    const unsigned char* p = plane + y * PLANEROWBYTES + x * 3;
    return (uint32_t(p[2]) << 16) | (uint32_t(p[1]) << 8) | p[0];
}

class Reload : public ShellFixture {
  protected:
    void SetUp() override {
        ShellFixture::SetUp();
        Picture("R.CL8", 200, 0, 0);
        script = ScriptFile("A.SCR", {"00:00\tCut\t/h0/R.CL8", "05:00\tOff"});
        driver.files = {script};
        Command(IDM_OPEN);
        Command(IDM_PLAYBACK);
        HeadlessSetTickCount(tick);
        Command(IDB_PLAYPAUSE);
        ASSERT_EQ(playingstate, PBSTATE_PLAYING);
        Steps(20);
        ASSERT_EQ(Pixel(ActualPlane, 9, 9), 0xC80000u);
    }
    void TearDown() override {
        PlaybkStop();
        if (!ShellReloadOn()) ShellReloadToggle(hwndmain);
        ShellFixture::TearDown();
    }
    // A file written anew, its time moved on so no clock's grain hides it.
    void Picture(const std::string& name, uint8_t r, uint8_t g, uint8_t b) {
        WritePicFile(dir.file(name), PicSolid(384, 280, r, g, b));
        Touch(dir.file(name));
    }
    void Touch(const std::string& path) {
        static long later = 10;
        struct utimbuf t {
            time(nullptr) + later, time(nullptr) + later
        };
        later += 10;
        utime(path.c_str(), &t);
    }
    void Steps(int n) {
        for (int i = 0; i < n; ++i) {
            tick += 33;
            HeadlessSetTickCount(tick);
            HeadlessFireTimer(hwndmain, 1);
        }
    }
    std::string script;
    uint32_t tick = 200000;
};

TEST_F(Reload, AChangedPictureOrScriptReplaysToTheSameFrame) {
    Picture("R.CL8", 0, 200, 0);
    const int before = playedframestotal;
    Steps(RELOADSTEPS);
    EXPECT_EQ(Pixel(ActualPlane, 9, 9), 0x00C800u) << "the new picture";
    EXPECT_EQ(playingback, 1);
    EXPECT_EQ(playingstate, PBSTATE_PLAYING);
    EXPECT_GE(playedframestotal, before);
    EXPECT_LE(playedframestotal, before + RELOADSTEPS);
    const int at = playedframestotal;

    // The script itself: its first line now cuts to blue.
    Picture("B.CL8", 0, 0, 200);
    WriteFileBytes(script, "00:00\tCut\t/h0/B.CL8\r05:00\tOff\r");
    Touch(script);
    Steps(RELOADSTEPS);
    EXPECT_EQ(Pixel(ActualPlane, 9, 9), 0x0000C8u);
    EXPECT_GE(playedframestotal, at);
    EXPECT_LE(playedframestotal, at + RELOADSTEPS);
    EXPECT_TRUE(TakeBoxes().empty());
}

TEST_F(Reload, NothingWithTheSettingOff) {
    Command(IDM_RELOADONCHANGE);
    EXPECT_FALSE(ShellReloadOn());
    EXPECT_FALSE(PlatIsMenuItemChecked(hwndmain, IDM_RELOADONCHANGE));
    Picture("R.CL8", 0, 200, 0);
    Steps(RELOADSTEPS * 2);
    EXPECT_EQ(Pixel(ActualPlane, 9, 9), 0xC80000u);
    EXPECT_FALSE(ShellReloadCheck());
}

} // namespace
