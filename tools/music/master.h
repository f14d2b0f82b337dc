// Mastering the rendered mix into the 16-bit music: sub-sonic cut, loudness,
// a true-peak limiter, the closing fade.
//
// Owns: nothing. Depends on: libebur128, the filter sections.
// Threads: any.
#pragma once

#include "render.h"

#include <cstdint>
#include <vector>

struct master_result {
    std::vector<int16_t> samples;  // interleaved, left first
    double gain_db;                // the gain before the limiter
    double loudness;               // integrated, LUFS
    double true_peak_db;           // dBTP (4x oversampled)
};

const double master_loudness = -16.0;   // LUFS, integrated
const double master_peak_db = -1.0;     // dBTP ceiling
const double master_fade_seconds = 1.0;

// Cuts everything below 20 Hz (DC included), brings the mix to the target
// integrated loudness, limits its 4x-oversampled peaks under the ceiling,
// fades the last second out and rounds to 16 bits. The same mix always gives
// the same samples. A mix with no integrated loudness (no 400 ms block over
// the -70 LUFS absolute gate: digital silence, or too quiet) has no gain that
// reaches the target: it gives no samples, and NaN figures.
master_result master_mix(const music_audio &mix);
