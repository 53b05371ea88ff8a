// PNG output of quorvane-cli: a picture plane as an 8-bit RGB PNG.
#pragma once

#include <string>

// Writes the 384 x 280 plane (blue, green, red bytes, rows top to bottom)
// to path, whole or not at all (PlatExportFile). False, with the reason in *err, when the
// PNG could not be made or written.
bool CliWritePlanePng(const char* path, const unsigned char* plane, std::string* err);
