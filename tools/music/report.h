// The figures a listener's complaints come down to, measured on the music
// file: loudness over the form, peaks, mono fold-down, DC and sub-sonic
// energy, whether the piano's notes are heard, and where the table rows'
// attacks land.
//
// Owns: nothing. Depends on: the score and its tables, libebur128, the
// filter sections. Threads: any.
#pragma once

#include "score.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

struct report_section {
    std::string name;
    int first_bar, last_bar;
    double mean, low, high;  // short-term LUFS: power mean, lowest, highest
};

// A row the report names: where it is and what was measured there.
struct report_row {
    size_t row;
    std::string where;  // bar and beat
    int note, velocity;
    double value;       // dB of rise, or ms of onset offset
};

struct report_onsets {
    std::string table;
    int rows = 0, measured = 0, within_1ms = 0;
    int outside = 0;  // rows too near the music's ends (or past them) to measure
    double worst_ms = 0, mean_ms = 0;
    std::vector<report_row> late;  // measured more than 1 ms off
};

struct music_figures {
    double seconds;
    double integrated;                 // LUFS
    std::vector<report_section> sections;  // as the score names them
    double ring_out;                   // seconds: the score's last attack
    double quiet_seconds;              // longest short-term stretch below -24 LUFS before the ring-out
    double sample_peak_db, true_peak_db;
    int clipped;                       // samples at full scale
    double worst_mono_loss_db;         // over 1 s windows
    int worst_mono_second;
    int mono_seconds_over_3db;
    double dc;                         // the larger channel's mean, full scale 1
    double sub_20hz_share;             // of the energy
    int piano_notes, piano_heard;      // rows of velocity 40 or more; of them, heard
    int piano_outside;                 // such rows outside the music, not measured
    std::vector<report_row> piano_unheard;
    std::vector<int> mono_seconds;     // the seconds over 3 dB
    std::vector<report_onsets> onsets;
};

// Interleaved 16-bit stereo at 48 kHz, the score it was rendered from.
music_figures music_measure(const std::vector<int16_t> &interleaved, const score &s);

// The figures as text, each with its target.
void music_print(const music_figures &f, FILE *out);

// Reads a WavPack file's 16-bit stereo samples; false with a reason.
bool music_read(const std::string &path, std::vector<int16_t> &interleaved, std::string &error);
