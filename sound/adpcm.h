// SPDX-License-Identifier: GPL-3.0-or-later
// CD-i ADPCM audio: the sound groups of Mode 2 Form 2 audio sectors, in
// level A (8 bits a sample, 37.8 kHz), level B (4 bits, 37.8 kHz) and level
// C (4 bits, 18.9 kHz), mono or stereo. A sound group is 128 bytes: 16 bytes
// of sound parameters (a range and a filter for each sound unit) and 112
// bytes of sample data in 28 words of four bytes. Level A has four sound
// units of 28 samples in a group, levels B and C eight; in stereo the even
// units are the left channel and the odd ones the right.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

constexpr int CDI_SOUNDGROUP = 128;
constexpr int CDI_GROUPS_PER_SECTOR = 18;
constexpr int CDI_SECTOR_RAW = 2352;   // sync, header, subheader, data, EDC
constexpr int CDI_SECTOR_FORM2 = 2336; // from the subheader on
constexpr int CDI_UNIT_SAMPLES = 28;
// The twelve bytes a raw sector starts with.
constexpr uint8_t CDI_SECTOR_SYNC[12] = {0x00, 0xff, 0xff, 0xff, 0xff, 0xff,
                                         0xff, 0xff, 0xff, 0xff, 0xff, 0x00};
// The subheader's submode bits.
constexpr uint8_t CDI_SM_EOR = 0x01;
constexpr uint8_t CDI_SM_AUDIO = 0x04;
constexpr uint8_t CDI_SM_FORM2 = 0x20;
constexpr uint8_t CDI_SM_REALTIME = 0x40;
constexpr uint8_t CDI_SM_EOF = 0x80;

// The two coefficients of each prediction filter, in 64ths: the decoded
// sample is the unit's data scaled by its range plus K0 times the previous
// output plus K1 times the one before.
struct CdiFilter {
    int k0, k1;
};
constexpr CdiFilter cdifilters[4] = {{0, 0}, {60, 0}, {115, -52}, {98, -55}};

// The two previous outputs of each channel; zero at the start of a file.
// clipped counts the sums the decoder had to hold to 16 bits, where a
// decoder that wraps would have heard a crack.
struct CdiAdpcmState {
    int32_t s1[2] = {0, 0};
    int32_t s2[2] = {0, 0};
    long clipped = 0;
};

// Decodes one sound group. bits is 4 or 8. out receives 224 samples for 4
// bits or 112 for 8, interleaved left, right in stereo. Returns the number
// of samples written.
int CdiDecodeSoundGroup(const uint8_t* group, int bits, bool stereo, CdiAdpcmState* state,
                        int16_t* out);

// The coding byte of a sector's subheader.
struct CdiCoding {
    bool stereo = false;
    int rate = 37800;
    int bits = 4;
};
// False for a reserved value in any of the byte's fields.
bool CdiParseCoding(uint8_t coding, CdiCoding* out);

// A file of audio sectors, 2352 bytes each (with sync and header) or 2336
// (from the subheader on), told apart by their size and the sync pattern.
// Sectors that are not audio, and audio of another channel than the first
// audio sector's, are skipped, so an interleaved file plays its sound.
struct CdiLayout {
    size_t sector = 0;    // bytes a sector
    size_t subheader = 0; // where its subheader starts
};
// How far into a file of 2336-byte sectors the first audio sector is looked
// for.
constexpr size_t CDI_LAYOUT_SCAN = 64;
// From the first bytes of a file (up to CDI_LAYOUT_SCAN sectors) and its size.
bool CdiSectorLayout(const uint8_t* head, size_t headsize, size_t filesize, CdiLayout* out);

// Decoding sector by sector: the prediction state and the channel and
// coding the first audio sector set.
constexpr int CDI_SECTOR_SAMPLES = CDI_GROUPS_PER_SECTOR * 224;
struct CdiSectorReader {
    CdiAdpcmState state;
    int channel = -1;
    CdiCoding coding;
    long sector = 0; // the sector's number, for messages; the caller counts
};
// The samples of a sector given by its subheader (interleaved as the coding
// says, at most CDI_SECTOR_SAMPLES), 0 for a sector that is skipped, -1 with
// *why set for a coding that is reserved or differs from the first.
int CdiDecodeSector(const uint8_t* subheader, CdiSectorReader* reader, int16_t* out,
                    std::string* why);

// A whole file of them.
struct CdiAudio {
    int rate = 0;
    int channels = 0;
    std::vector<int16_t> samples; // interleaved
    long clipped = 0;             // as in CdiAdpcmState
};
bool CdiLooksLikeSectors(const uint8_t* data, size_t size);
bool CdiDecodeSectors(const uint8_t* data, size_t size, CdiAudio* out, std::string* why);

// Writes sectors of 2336 bytes from samples that fit filter 0 at range
// `range`: each sample becomes round(sample / 2^(12 - range)) in 4 bits
// (level B or C) or / 2^(8 - range) in 8 bits (level A). For making test and
// demo files; not a general encoder.
std::vector<uint8_t> CdiEncodeFilter0(const std::vector<int16_t>& samples, const CdiCoding& coding,
                                      int range);
