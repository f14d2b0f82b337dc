// BS.1770 loudness and true peak of 16-bit stereo with libebur128.
//
// Owns: nothing. Depends on: libebur128. Threads: any.
#pragma once

#include <cstdint>
#include <vector>

struct loudness_figures {
    double integrated;                // LUFS
    double true_peak_db;              // dBTP, the louder channel; -inf for digital silence
    std::vector<double> short_term;   // LUFS of the 3 s ending every 100 ms
};

const int loudness_step = 4800;  // frames between short-term values at 48 kHz

// Interleaved stereo frames at 48 kHz; samples as floats in -1..1 or as
// 16-bit integers.
loudness_figures loudness_measure(const std::vector<float> &interleaved, bool short_term);
loudness_figures loudness_measure(const std::vector<int16_t> &interleaved, bool short_term);

// The momentary loudness (BS.1770 over 400 ms) of the 400 ms ending at a
// frame, LUFS.
double loudness_momentary(const std::vector<int16_t> &interleaved, int64_t end_frame);
