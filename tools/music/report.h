// The figures a listener's complaints come down to, measured on the music
// file: loudness over the form (the sections the score names), the
// arrangement's balance and ring-out, peaks, mono fold-down, DC and
// sub-sonic energy, whether the piano's notes are heard, and where the table
// rows' attacks land; on the parts rendered alone: which is loudest in each
// section, each melody's margin on its own partials; and every row's attack
// in the excerpt the renderer places it by.
//
// Owns: nothing. Depends on: the score and its tables, the renderer's audio
// record, libebur128, WavPack, the filter sections, the base library's
// file_open_regular. Threads: any.
#pragma once

#include "render.h"
#include "score.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// A row the report names: where it is and what was measured there.
struct report_row {
    size_t row;
    std::string where;  // bar and beat
    int note, velocity;
    double value;       // dB of rise (NaN: the mid is digital silence about 200 ms either side of
                        // it), or ms of onset offset
};

struct report_section {
    std::string name;
    int first_bar = 0, last_bar = 0;
    std::string melody;              // the part carrying its tune, or empty
    double start = 0, end = 0;       // seconds
    bool measured = false;           // the music holds it whole, a whole short-term window lies in it,
                                     // and it is not silent; else the figures below are NaN
    bool silent = false;             // 3 s of digital silence end in it that would be its low, or the
                                     // end of an endless fall
    double mean = NAN, low = NAN, high = NAN;  // short-term LUFS: power mean, lowest, highest
    double fall = NAN;               // LU: the largest fall within 3 s into a value in it
    // From the parts alone, at the mix's gain (NaN or empty unmeasured):
    std::string loudest;     // the part loudest alone
    double loudest_lufs = NAN, melody_lufs = NAN;
    bool melody_rests = false;  // the score gives the melody no note that sounds in it, started or held
                                // there (its level NaN)
};

// A melody against the rest of the mix on its own partials.
struct report_margin {
    std::string section, part;
    int started = 0;          // its notes that start in the section, those it measures
    int notes = 0;
    int silent = 0;           // notes long enough, digital silence alone (music_measure_parts)
    double median_db = NAN;   // over its notes; +inf where the rest is digital silence under the median's
    double rest_louder = NAN; // share of its partials where the rest is louder
};

// Where a table's rows attack in the excerpts the renderer places them by
// (music_row_attacks): at a tenth and a half of its peak, in ms from their
// times (lowest, 10 %, median, 90 %, highest).
struct report_attacks {
    std::string table;
    int rows = 0, sounding = 0, within_1ms = 0;
    double tenth[5] = {}, half[5] = {};
    std::vector<report_row> off;  // rows more than 1 ms off, the worst first
};

struct report_onsets {
    std::string table;
    int rows = 0, measured = 0, within_1ms = 0;
    int outside = 0;  // rows too near the music's ends (or past them) to measure
    double worst_ms = 0, mean_ms = 0;
    std::vector<report_row> late;  // measured more than 1 ms off
};

// On the mix an onset is read against whatever else sounds there: a tom
// struck over the last one's ring (bar 37, beat 2+360) reads 50 frames
// (1.04 ms) late, its low body hidden under the ring, though it is placed by
// the same rule as the rest. So on the mix every measured row lands within
// 1 ms but one, and that one within this.
const double report_onset_worst_ms = 1.25;

// Whether a table's rows land on time on the mix, by the rule above; false
// when none could be measured. The report's verdict and the figures test.
bool music_onsets_hold(const report_onsets &o);

// A figure the music or the score does not allow to measure (a section the
// score does not name, or the music ends before, or a stretch it spans that
// is empty or runs backwards, or digital silence where it reads) is NaN, and
// the report prints it as not measured. The peaks of digital silence are
// -inf, printed "silent".
struct music_figures {
    double seconds;
    double integrated;                 // LUFS
    std::vector<report_section> sections;  // as the score names them
    double ring_out;                   // seconds: the score's last attack
    double late_from;                  // seconds: the return's start
    double late_peak, early_peak;      // the loudest whole 3 s (short-term LUFS) from there to the end,
                                       // and of those that end by it (-inf: silent)
    double intro_low_mids_db;          // the intro's 200-500 Hz over its 0.5-2 kHz, per octave
    double presence_db, hook_presence_db;  // 2-5 kHz over 0.5-2 kHz per octave: theme and cascade, hook
    double ending_fall;                // LU the momentary loudness falls over the 2 s before the fade;
                                       // +inf into digital silence ("falls to digital silence", and
                                       // meets its target), NaN out of it (a rise from silence, or
                                       // silence at both ends: not measured)
    double low_drop_db, low_drop_at;   // the steepest 0.25 s fall below 150 Hz after the last attack, and when
    bool alone = false;                // the parts alone were measured
    std::vector<report_margin> margins;
    std::vector<report_attacks> attacks;
    double quiet_seconds;              // longest short-term stretch below -24 LUFS before the ring-out
    double sample_peak_db, true_peak_db;
    int clipped;                       // samples at full scale
    double worst_mono_loss_db;         // over 1 s windows, those under -70 dB of full scale left out;
                                       // +inf where the fold-down is digital silence
    int worst_mono_second;
    int mono_seconds_over_3db;
    double dc;                         // the larger channel's mean, full scale 1
    double sub_20hz_share;             // of the energy (NaN: none, digital silence)
    int piano_notes, piano_heard;      // rows measured; of them, heard
    int piano_outside;                 // rows too near the music's ends, not measured
    std::vector<report_row> piano_unheard;
    std::vector<int> mono_seconds;     // the seconds over 3 dB
    std::vector<report_onsets> onsets;
};

// A rendering's mid channel, (left + right) / 2, in sample units; of
// interleaved 16-bit stereo, full scale 1.
std::vector<double> music_mid(const music_audio &a);
std::vector<double> music_mid(const std::vector<int16_t> &interleaved);

// A note's partials (its harmonics under 8 kHz within 30 dB of the
// strongest in `own`, or with a band within 30 dB and half the band) over
// frames [from, from + len) of two mono sounds: the power of each on them,
// how many there are, and on how many `rest` is louder. Given a band (dB), a
// partial within half of it of the cut counts by a weight rising smoothly
// from 0 to 1 across it, so that one crossing the cut moves the powers a
// little at a time: with a band of 8 dB a partial counts down to 34 dB under
// the strongest.
struct partials_power {
    double own = 0, others = 0;
    int partials = 0, louder = 0;
};
partials_power partials_of(const std::vector<double> &own, const std::vector<double> &rest, int note, int64_t from,
                           int64_t len, double band_db = 0);

// Interleaved 16-bit stereo at 48 kHz, the score it was rendered from.
music_figures music_measure(const std::vector<int16_t> &interleaved, const score &s);

// The figures of the parts rendered alone, and of the table rows' attacks
// as the renderer measures them, into f. A part alone is digital silence
// where the music would hold it so: where its samples, at the mix's gain,
// round to zero in 16 bits (a part at rest holds a float's residue, never
// zeros). Its short-term loudness there is -inf, so its level over a
// section of it reads "silent"; a melody's note over which its mid channel
// is so is digital silence alone, and one over which the rest's is so has
// an endless margin, printed "rest silent".
void music_measure_parts(const std::vector<music_audio> &parts, const std::vector<music_row_attack> &rows,
                         const score &s, music_figures &f);

// The figures as text, each with its target.
void music_print(const music_figures &f, FILE *out);

// Reads a WavPack file's 16-bit stereo samples; false with a reason.
bool music_read(const std::string &path, std::vector<int16_t> &interleaved, std::string &error);
