// SPDX-License-Identifier: GPL-3.0-or-later
// FLAC files for the sound tests: a true one, and the same with a header
// that lies about its rate, channels and length, as a damaged file does.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Mono, 16 bits. False when libsndfile could not write it.
bool WriteFlacFile(const std::string& path, int rate, const std::vector<int16_t>& samples);
// The bytes of a FLAC file with its STREAMINFO block (right after "fLaC"
// and the block's own header) saying rate, channels and frames instead.
std::string LyingFlac(const std::string& flac, uint64_t rate, uint64_t channels, uint64_t frames);
