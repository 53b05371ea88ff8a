// SPDX-License-Identifier: GPL-3.0-or-later
// Playback plane composition: the transition state, its advance by one frame
// and the composition of ActualPlane from FrontPlane and BackPlane.
#pragma once

#include <cstdint>

// Transition position: 0 shows FrontPlane, 100 shows BackPlane. Both values
// are 32-bit floats on purpose: the rates and sums round the way the
// recorded pictures expect.
extern float pbeffect;
extern float pbeffectamount;    // change per frame; 0 when no transition runs
extern int pbeffecttype;        // PBFX_*
extern unsigned char* pbfplane; // the shown plane
extern unsigned char* pbbplane; // the hidden plane

constexpr int PBFX_NONE = 0;
constexpr int PBFX_DISSOLVE = 1;
constexpr int PBFX_CURTAINOPEN = 2;
constexpr int PBFX_CURTAINCLOSE = 3;
constexpr int PBFX_WIPELR = 4;
constexpr int PBFX_WIPERL = 5;
constexpr int PBFX_WIPETB = 6;
constexpr int PBFX_WIPEBT = 7;

// The state a start leaves: no transition, FrontPlane shown.
void PlaybkResetEffect();

// Fills a dissolve table of PBDISLOOKUPSIZE bytes: entry [v * 100 + w] is
// v * w / 100 rounded down (v 0..255, w 0..99). PlaybkStart calls it on
// pbdislookup.
void PlaybkFillDisLookup(unsigned char* table);

// One frame of the running transition. Returns 1 when it ended in this frame
// (the plane pointers then match pbeffect), else 0.
int PlaybkAdvanceEffect();

// Composes ActualPlane from the state (nothing while the planes are missing)
// and shows it with PlaybkRenderScreen. A dissolve mixes every byte as
// pbdislookup[front * 100 + wf] + pbdislookup[back * 100 + wb].
void PlaybkRealiseDisplay();
// The composition alone, without the copy to the screen.
void PlaybkComposeActual();
// Running ahead: compositions are held back until something could see them;
// the flush makes the one held back, the drop forgets it (the planes were
// cleared). Turning it off flushes.
void PlaybkDeferCompose(bool on);
void PlaybkComposeFlush();
void PlaybkComposeDrop();

// The dissolve's mix of n bytes: dst[i] = front[i] * wf / 100 + back[i] * wb
// / 100, each quotient rounded down (the dissolve table's entries).
// Composition calls it with weights 0..99 that add up to 99 at most; others
// are held to 0..100.
void PlaybkDissolve(unsigned char* dst, const unsigned char* front, const unsigned char* back,
                    long n, int wf, int wb);

// The instructions that mix a dissolve: the plain loop, or AVX2, which
// reaches the floor of reading two planes and writing one; SSE2 stayed 1.7
// times above it, and no wider set is on the machines this runs on. AVX2 is used where the
// processor has it unless a caller (a test holding one against the other, a benchmark) sets a
// level. Every level gives the same bytes.
constexpr int PBMIX_SCALAR = 0;
constexpr int PBMIX_AVX2 = 1;
int PlaybkMixLevelSupported(int level); // 1 when this processor can run it
// 0, or -1 (nothing changed) when the processor lacks it; a negative level
// goes back to the widest.
int PlaybkSetMixLevel(int level);
int PlaybkGetMixLevel();
const char* PlaybkMixLevelName(int level);
