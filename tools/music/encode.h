// Encoding 16-bit stereo into a WavPack file image with libwavpack.
//
// Owns: nothing. Depends on: libwavpack. Threads: any.
#pragma once

#include <cstdint>
#include <vector>

// Encodes interleaved 16-bit stereo frames (left first) at the given rate,
// with the total frame count in the first block's header. False on an
// encoder failure. The same frames always give the same bytes.
bool wavpack_encode(const std::vector<int16_t> &interleaved, int rate, std::vector<uint8_t> &file);
