// SPDX-License-Identifier: GPL-3.0-or-later
// Transition advance and plane composition: float positions, dissolve
// weights, and which plane every pixel of a wipe or curtain comes from.
#include "picture/display.h"
#include "playback/compose.h"
#include "playback/playbk.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr unsigned char STALEBYTE = 0xFA;

// Different in every position and never equal to each other (front bytes
// lie in 0..119, back bytes in 128..247), so a pixel copied from the wrong
// place or the wrong plane shows.
unsigned char FrontByte(int x, int y) {
    return static_cast<unsigned char>((x * 7 + y * 3) % 120);
}
unsigned char BackByte(int x, int y) {
    return static_cast<unsigned char>(128 + (x * 5 + y * 11) % 120);
}

// 'F' or 'B' when pixel (x, y) of ActualPlane is the same pixel of
// FrontPlane or BackPlane, else '?'.
char Source(int x, int y) {
    const unsigned char* p = ActualPlane + y * PLANEROWBYTES + x * 3;
    if (p[0] != p[1] || p[1] != p[2]) return '?';
    if (p[0] == FrontByte(x, y)) return 'F';
    if (p[0] == BackByte(x, y)) return 'B';
    return '?';
}

class ComposeTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(AllocPlanes(), 0);
        pbdislookup = static_cast<unsigned char*>(std::malloc(PBDISLOOKUPSIZE));
        ASSERT_NE(pbdislookup, nullptr);
        PlaybkFillDisLookup(pbdislookup);
        for (int y = 0; y < PLANEHEIGHT; ++y)
            for (int x = 0; x < PLANEWIDTH; ++x)
                for (int c = 0; c < 3; ++c) {
                    FrontPlane[y * PLANEROWBYTES + x * 3 + c] = FrontByte(x, y);
                    BackPlane[y * PLANEROWBYTES + x * 3 + c] = BackByte(x, y);
                }
        std::memset(ActualPlane, STALEBYTE, PLANESIZE);
        PlaybkResetEffect();
    }
    void TearDown() override {
        std::free(pbdislookup);
        pbdislookup = nullptr;
        FreePlanes();
        pbfplane = pbbplane = nullptr;
    }

    static void Compose(int type, float effect, float amount) {
        pbeffecttype = type;
        pbeffect = effect;
        pbeffectamount = amount;
        PlaybkComposeActual();
    }
};

TEST_F(ComposeTest, DissolveTableHoldsProductsRoundedDown) {
    struct {
        int v, w, want;
    } cases[] = {{0, 99, 0}, {255, 0, 0},  {255, 99, 252}, {100, 50, 50},
                 {1, 99, 0}, {99, 99, 98}, {201, 33, 66}};
    for (const auto& c : cases)
        EXPECT_EQ(pbdislookup[c.v * 100 + c.w], c.want) << c.v << " x " << c.w;
}

TEST_F(ComposeTest, AdvanceReachesTheEndValueAndEndsOnTheFollowingFrame) {
    // 4 frames add up to 100 exactly: one frame sits at 100, the fifth ends it.
    pbeffectamount = 25.0f;
    const float want[] = {25.0f, 50.0f, 75.0f, 100.0f};
    for (float w : want) {
        EXPECT_EQ(PlaybkAdvanceEffect(), 0);
        EXPECT_EQ(pbeffect, w);
        EXPECT_EQ(pbfplane, FrontPlane);
    }
    EXPECT_EQ(PlaybkAdvanceEffect(), 1);
    EXPECT_EQ(pbeffect, 100.0f);
    EXPECT_EQ(pbeffectamount, 0.0f);
    EXPECT_EQ(pbfplane, BackPlane);
    EXPECT_EQ(pbbplane, FrontPlane);

    // The same three-frame rate the interpreter stores, downward from 100.
    pbeffectamount = -static_cast<float>(100.0L / 3);
    EXPECT_EQ(PlaybkAdvanceEffect(), 0);
    EXPECT_EQ(pbeffect, 66.666668f);
    EXPECT_EQ(PlaybkAdvanceEffect(), 0);
    EXPECT_EQ(PlaybkAdvanceEffect(), 0);
    // Downward the float sums miss 0 by a hair: a fourth frame still mixes.
    EXPECT_EQ(pbeffect, 7.6293945e-06f);
    EXPECT_EQ(PlaybkAdvanceEffect(), 1);
    EXPECT_EQ(pbfplane, FrontPlane);
    EXPECT_EQ(pbbplane, BackPlane);
}

TEST_F(ComposeTest, ThreeFrameRateRoundsToExactlyOneHundred) {
    pbeffectamount = static_cast<float>(100.0L / 3);
    EXPECT_EQ(pbeffectamount, 33.333332f);
    PlaybkAdvanceEffect();
    EXPECT_EQ(pbeffect, 33.333332f);
    PlaybkAdvanceEffect();
    EXPECT_EQ(pbeffect, 66.666664f);
    EXPECT_EQ(PlaybkAdvanceEffect(), 0);
    EXPECT_EQ(pbeffect, 100.0f);
    EXPECT_EQ(PlaybkAdvanceEffect(), 1);
}

TEST_F(ComposeTest, RestingPositionsCopyThePlanesThemselves) {
    // After Overlay_bg the position is 100 while pbfplane still names
    // FrontPlane: composition goes by the position alone.
    pbfplane = FrontPlane;
    Compose(PBFX_WIPELR, 100.0f, 0.0f);
    EXPECT_EQ(std::memcmp(ActualPlane, BackPlane, PLANESIZE), 0);
    Compose(PBFX_NONE, 0.0f, 5.0f);
    EXPECT_EQ(std::memcmp(ActualPlane, FrontPlane, PLANESIZE), 0);
}

TEST_F(ComposeTest, NoRateOrUnknownTypeLeavesActualPlaneAlone) {
    const std::vector<unsigned char> stale(PLANESIZE, STALEBYTE);
    struct {
        int type;
        float effect, amount;
    } cases[] = {{PBFX_DISSOLVE, 50.0f, 0.0f},
                 {PBFX_WIPETB, 20.0f, 0.0f},
                 {PBFX_NONE, 50.0f, 10.0f},
                 {8, 50.0f, 10.0f},
                 {-1, 50.0f, -10.0f}};
    for (const auto& c : cases) {
        std::memset(ActualPlane, STALEBYTE, PLANESIZE);
        Compose(c.type, c.effect, c.amount);
        EXPECT_EQ(std::memcmp(ActualPlane, stale.data(), PLANESIZE), 0) << "type " << c.type;
    }
}

TEST_F(ComposeTest, DissolveMixesEveryByteWithTruncatedWeights) {
    // A ramp of all byte values in both planes, offset so front and back differ.
    for (long i = 0; i < PLANESIZE; ++i) {
        FrontPlane[i] = static_cast<unsigned char>(i % 256);
        BackPlane[i] = static_cast<unsigned char>((i * 7 + 3) % 256);
    }
    struct {
        float effect;
        int wf, wb;
    } cases[] = {
        {0.05f, 99, 0},       // the front plane scaled by 0.99
        {50.0f, 49, 49},      // darker than either plane halfway
        {33.333332f, 66, 33}, // 99.9 - 33.333332 = 66.566...
        {99.95f, 0, 99},      // 99.9 - 99.95 is negative: raised to 0
        {0.1f, 99, 0},        // 0.1f - 0.1 is a hair above 0 in double
        {0.09f, 99, 0},       // below 0.1: raised to 0
    };
    for (const auto& c : cases) {
        Compose(PBFX_DISSOLVE, c.effect, 1.0f);
        long bad = 0;
        for (long i = 0; i < PLANESIZE; ++i) {
            const int want =
                pbdislookup[FrontPlane[i] * 100 + c.wf] + pbdislookup[BackPlane[i] * 100 + c.wb];
            if (ActualPlane[i] != want && bad++ == 0)
                ADD_FAILURE() << "effect " << c.effect << " byte " << i << ": "
                              << int(ActualPlane[i]) << " != " << want;
        }
        EXPECT_EQ(bad, 0) << "effect " << c.effect;
    }
}

// Where the back plane shows for one type and position: indices [lo, hi) of
// columns (or rows, for the vertical wipes) show `inside`, the rest `outside`.
struct SplitCase {
    int type;
    float effect;
    bool rows;
    int lo, hi;
    char inside, outside;
};

TEST_F(ComposeTest, WipesAndCurtainsSplitByColumnOrRowWithStrictBounds) {
    const SplitCase cases[] = {
        // Curtain open: back where 192 - k < x < 192 + k.
        {PBFX_CURTAINOPEN, 50.0f, false, 97, 288, 'B', 'F'}, // k = 96
        {PBFX_CURTAINOPEN, 99.5f, false, 2, 383, 'B', 'F'},  // k = 191: columns 0, 1, 383 front
        {PBFX_CURTAINOPEN, 0.5f, false, 0, 0, 'B', 'F'},     // k = 0: nothing yet
        {PBFX_CURTAINOPEN, 1.0f, false, 192, 193, 'B', 'F'}, // k = 1: column 192 only
        // Curtain close: front where 192 - d < x < 192 + d.
        {PBFX_CURTAINCLOSE, 50.0f, false, 97, 288, 'F', 'B'},  // d = 96
        {PBFX_CURTAINCLOSE, 0.1f, false, 1, 384, 'F', 'B'},    // d = 192: column 0 is already back
        {PBFX_CURTAINCLOSE, 99.9f, false, 192, 193, 'F', 'B'}, // d = 1
        // Wipes: products in double, so 384 x 33.333332 x 0.01 is 127, not 128.
        {PBFX_WIPELR, 33.333332f, false, 0, 127, 'B', 'F'},
        {PBFX_WIPELR, 50.0f, false, 0, 192, 'B', 'F'},
        {PBFX_WIPERL, 25.0f, false, 0, 288, 'F', 'B'},
        {PBFX_WIPERL, 0.1f, false, 0, 384, 'F', 'B'},
        {PBFX_WIPETB, 50.0f, true, 0, 140, 'B', 'F'},
        {PBFX_WIPETB, 99.9f, true, 0, 279, 'B', 'F'},
        {PBFX_WIPEBT, 25.0f, true, 0, 210, 'F', 'B'},
        {PBFX_WIPEBT, 50.0f, true, 0, 140, 'F', 'B'},
    };
    for (const auto& c : cases) {
        std::memset(ActualPlane, STALEBYTE, PLANESIZE);
        Compose(c.type, c.effect, c.effect > 50.0f ? -1.0f : 1.0f);
        long bad = 0;
        for (int y = 0; y < PLANEHEIGHT; ++y)
            for (int x = 0; x < PLANEWIDTH; ++x) {
                const int i = c.rows ? y : x;
                const char want = (i >= c.lo && i < c.hi) ? c.inside : c.outside;
                const char got = Source(x, y);
                if (got != want && bad++ == 0)
                    ADD_FAILURE() << "type " << c.type << " at " << c.effect << ": pixel " << x
                                  << "," << y << " is " << got << ", want " << want;
            }
        EXPECT_EQ(bad, 0) << "type " << c.type << " at " << c.effect;
    }
}

// Runs a whole transition of `frames` frames and records, after each
// advance, the edge position: how many columns (or rows) from the left or
// top (from the right or bottom with `fromend`) show the plane `enter`.
static std::vector<int> EdgeTrack(int type, int frames, bool downward, bool rows, bool fromend,
                                  char enter) {
    const float rate = static_cast<float>(100.0L / frames);
    pbeffect = downward ? 100.0f : 0.0f;
    pbeffectamount = downward ? -rate : rate;
    pbeffecttype = type;
    std::vector<int> track;
    while (pbeffectamount != 0.0f) {
        PlaybkAdvanceEffect();
        PlaybkComposeActual();
        const int n = rows ? PLANEHEIGHT : PLANEWIDTH;
        int edge = 0;
        for (int i = 0; i < n; ++i) {
            const int at = fromend ? n - 1 - i : i;
            if ((rows ? Source(0, at) : Source(at, 0)) != enter) break;
            ++edge;
        }
        track.push_back(edge);
        if (track.size() > static_cast<size_t>(frames) + 2) break;
    }
    return track;
}

TEST_F(ComposeTest, FullLengthWipesMoveOneLineAFrameBorderToBorderInBothDirections) {
    struct {
        int type, frames;
        bool downward, rows, fromend;
        char enter; // the plane the viewer sees coming in
    } cases[] = {
        {PBFX_WIPELR, 384, false, false, false, 'B'},
        {PBFX_WIPERL, 384, true, false, false, 'F'}, // from the left
        {PBFX_WIPERL, 384, false, false, true, 'B'},
        {PBFX_WIPELR, 384, true, false, true, 'F'}, // from the right
        {PBFX_WIPETB, 280, false, true, false, 'B'},
        {PBFX_WIPEBT, 280, true, true, false, 'F'}, // from the top
        {PBFX_WIPEBT, 280, false, true, true, 'B'},
        {PBFX_WIPETB, 280, true, true, true, 'F'}, // from the bottom
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "type " << c.type << (c.downward ? " down" : " up"));
        const std::vector<int> track =
            EdgeTrack(c.type, c.frames, c.downward, c.rows, c.fromend, c.enter);
        // The float sum stops a hair short of the end, so the plain copy
        // comes with the advance after the last regular frame.
        ASSERT_EQ(track.size(), static_cast<size_t>(c.frames) + 1);
        const int full = c.rows ? PLANEHEIGHT : PLANEWIDTH;
        int prev = 0;
        for (size_t n = 0; n < track.size(); ++n) {
            const int frame = static_cast<int>(n) + 1;
            EXPECT_GE(track[n], prev) << "frame " << frame;
            EXPECT_LE(track[n], frame) << "frame " << frame;
            EXPECT_GE(track[n], frame - 1) << "frame " << frame;
            prev = track[n];
        }
        EXPECT_LT(track.front(), 2);
        EXPECT_EQ(track.back(), full);
    }
}

// Every mixing level this processor runs, the plain loop first.
std::vector<int> MixLevels() {
    std::vector<int> levels;
    for (int level = PBMIX_SCALAR; level <= PBMIX_AVX2; ++level)
        if (PlaybkMixLevelSupported(level)) levels.push_back(level);
    return levels;
}

class MixLevelTest : public ComposeTest {
  protected:
    void TearDown() override {
        PlaybkSetMixLevel(-1);
        ComposeTest::TearDown();
    }
};

TEST_F(MixLevelTest, EveryLevelGivesTheTableForEveryByteAndWeight) {
    // Each byte value at many offsets, so every lane of every vector width
    // meets every value.
    for (long i = 0; i < PLANESIZE; ++i) {
        FrontPlane[i] = static_cast<unsigned char>(i % 256);
        BackPlane[i] = static_cast<unsigned char>((i / 256 + i) % 256);
    }
    std::vector<unsigned char> zero(PLANESIZE, 0);
    for (int level : MixLevels()) {
        ASSERT_EQ(PlaybkSetMixLevel(level), 0);
        ASSERT_EQ(PlaybkGetMixLevel(), level);
        for (int w = 0; w <= 100; ++w) {
            // One side at a time: the other contributes nothing at weight 0.
            PlaybkDissolve(ActualPlane, FrontPlane, zero.data(), PLANESIZE, w, 0);
            std::vector<unsigned char> fromfront(ActualPlane, ActualPlane + PLANESIZE);
            PlaybkDissolve(ActualPlane, zero.data(), BackPlane, PLANESIZE, 0, w);
            long bad = 0;
            for (long i = 0; i < PLANESIZE; ++i) {
                const int f = FrontPlane[i], b = BackPlane[i];
                const int wantf = w < 100 ? pbdislookup[f * 100 + w] : f;
                const int wantb = w < 100 ? pbdislookup[b * 100 + w] : b;
                if ((fromfront[i] != wantf || ActualPlane[i] != wantb) && bad++ == 0)
                    ADD_FAILURE() << PlaybkMixLevelName(level) << " weight " << w << " byte " << i
                                  << ": " << f << " -> " << int(fromfront[i]) << ", " << b << " -> "
                                  << int(ActualPlane[i]);
            }
            EXPECT_EQ(bad, 0) << PlaybkMixLevelName(level) << " weight " << w;
        }
    }
}

TEST_F(MixLevelTest, VectorDissolveEqualsThePlainLoopOnRandomPlanes) {
    std::srand(20261225);
    for (long i = 0; i < PLANESIZE; ++i) {
        FrontPlane[i] = static_cast<unsigned char>(std::rand());
        BackPlane[i] = static_cast<unsigned char>(std::rand());
    }
    ASSERT_EQ(PlaybkSetMixLevel(PBMIX_SCALAR), 0);
    for (int round = 0; round < 40; ++round) {
        // Lengths and offsets off every vector width, so the tails and the
        // unaligned loads are checked too.
        const long at = std::rand() % 97, n = PLANESIZE - at - std::rand() % 131;
        const int wf = std::rand() % 100, wb = std::rand() % (100 - wf);
        std::vector<unsigned char> want(static_cast<size_t>(n));
        ASSERT_EQ(PlaybkSetMixLevel(PBMIX_SCALAR), 0);
        PlaybkDissolve(want.data(), FrontPlane + at, BackPlane + at, n, wf, wb);
        for (int level : MixLevels()) {
            ASSERT_EQ(PlaybkSetMixLevel(level), 0);
            std::vector<unsigned char> got(static_cast<size_t>(n), STALEBYTE);
            PlaybkDissolve(got.data(), FrontPlane + at, BackPlane + at, n, wf, wb);
            EXPECT_EQ(got, want) << PlaybkMixLevelName(level) << " weights " << wf << ", " << wb
                                 << " at " << at << " for " << n;
        }
    }
    // And whole compositions along a dissolve, vector forced on and off.
    for (float effect = 0.05f; effect < 100.0f; effect += 7.3f) {
        ASSERT_EQ(PlaybkSetMixLevel(PBMIX_SCALAR), 0);
        Compose(PBFX_DISSOLVE, effect, 1.0f);
        const std::vector<unsigned char> want(ActualPlane, ActualPlane + PLANESIZE);
        for (int level : MixLevels()) {
            ASSERT_EQ(PlaybkSetMixLevel(level), 0);
            std::memset(ActualPlane, STALEBYTE, PLANESIZE);
            Compose(PBFX_DISSOLVE, effect, 1.0f);
            EXPECT_EQ(std::memcmp(ActualPlane, want.data(), PLANESIZE), 0)
                << PlaybkMixLevelName(level) << " at " << effect;
        }
    }
}

TEST_F(MixLevelTest, ColumnSplitsAgreeOnEveryLevelAtEveryEdge) {
    for (int type : {PBFX_WIPELR, PBFX_WIPERL, PBFX_CURTAINOPEN, PBFX_CURTAINCLOSE}) {
        // One composition per column the edge can stand at.
        for (int step = 1; step < 384; ++step) {
            const float effect = static_cast<float>(step * 100.0 / 384.0);
            ASSERT_EQ(PlaybkSetMixLevel(PBMIX_SCALAR), 0);
            Compose(type, effect, 1.0f);
            const std::vector<unsigned char> want(ActualPlane, ActualPlane + PLANESIZE);
            for (int level : MixLevels()) {
                ASSERT_EQ(PlaybkSetMixLevel(level), 0);
                std::memset(ActualPlane, STALEBYTE, PLANESIZE);
                Compose(type, effect, 1.0f);
                ASSERT_EQ(std::memcmp(ActualPlane, want.data(), PLANESIZE), 0)
                    << PlaybkMixLevelName(level) << " type " << type << " at " << effect;
            }
        }
    }
}

TEST_F(MixLevelTest, ALevelTheProcessorLacksIsRefused) {
    const int before = PlaybkGetMixLevel();
    EXPECT_EQ(PlaybkSetMixLevel(PBMIX_AVX2 + 1), -1);
    EXPECT_EQ(PlaybkGetMixLevel(), before);
    EXPECT_EQ(PlaybkMixLevelSupported(PBMIX_SCALAR), 1);
}

} // namespace
