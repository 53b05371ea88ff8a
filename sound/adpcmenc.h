// SPDX-License-Identifier: GPL-3.0-or-later
// CD-i ADPCM encoding: 16-bit samples at a level's rate into the sound
// groups and audio sectors that adpcm.h decodes. Each sound unit gets the
// filter and range whose decoded result lies nearest the input, found by
// trying them all in a model of the decoder that is the decoder's own
// arithmetic; the nibbles (or bytes) are then chosen with a look-ahead over
// the unit rather than one sample at a time. A sample is never coded so
// that the decoder's sum leaves 16 bits, so no decoder, clipping or
// wrapping, hears anything but what the model heard.
#pragma once

#include "sound/adpcm.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// The levels of CD-i sound: X(letter, bits a sample, rate).
#define QV_CDI_LEVELS(X)                                                                           \
    X('A', 8, 37800)                                                                               \
    X('B', 4, 37800)                                                                               \
    X('C', 4, 18900)

// The coding of a level by its letter (either case); false for another.
bool CdiLevelCoding(char letter, bool stereo, CdiCoding* out);
// The letter of a coding's level.
char CdiLevelOf(const CdiCoding& coding);

// How hard the encoder looks for each sound unit's coding.
enum class CdiSearch {
    // Every filter and every range, each sample to its nearest step: the
    // best that a choice of filter and range alone can do.
    Exhaustive,
    // The same, and then the most promising filters and ranges again with a
    // look-ahead over the unit's samples, and with noise shaping, keeping
    // whichever decodes nearer the input.
    Lookahead,
};

struct CdiEncodeSettings {
    CdiCoding coding;
    int sectorsize = CDI_SECTOR_RAW; // or CDI_SECTOR_FORM2
    CdiSearch search = CdiSearch::Lookahead;
    uint8_t file = 1; // the subheader's file and channel numbers
    uint8_t channel = 0;
};

// Samples of all channels that one sector holds: 4032 at 4 bits, 2016 at 8.
size_t CdiSamplesPerSector(const CdiCoding& coding);

// A whole file of audio sectors from interleaved samples at the coding's
// rate, the last sector filled out with silence. Every sector is a real-time
// Form 2 audio sector; the last one ends the record and the file. Sectors of
// 2352 bytes carry the sync, a header counting from 00:02:00, and the error
// detection code; those of 2336 bytes start at the subheader.
std::vector<uint8_t> CdiEncodeSectors(const int16_t* samples, size_t count,
                                      const CdiEncodeSettings& settings);

// The error detection code of a CD sector over size bytes.
uint32_t CdiSectorEdc(const uint8_t* data, size_t size);

// The signal-to-noise ratio in dB of got against ref over n samples; 200
// when they are the same, and for silence against silence.
double CdiSnr(const int16_t* ref, const int16_t* got, size_t n);
