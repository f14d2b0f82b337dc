// Rendering the score with a General MIDI synthesiser, every note starting
// at its exact sample frame.
//
// Owns: nothing between calls.
// Depends on: the score, FluidSynth and a General MIDI soundfont.
// Threads: any; one call at a time uses its own synthesisers.
#pragma once

#include "score.h"

#include <string>
#include <vector>

struct music_audio {
    std::vector<float> left, right;  // frames at music_rate
};

const int music_rate = 48000;

// A soundfont and the name parts choose it by ("font=NAME").
struct music_font {
    std::string name, path;
};

// Renders every part of the score for the given number of frames: each part
// on its channel with its program or drum kit from its soundfont (a part
// naming none plays from the first), its controller settings, and its own
// gain, stereo width and high-pass on its dry sound; each note from the frame
// nearest its exact time. False with a reason when a soundfont cannot be used
// or two parts want one channel differently.
bool music_render(const score &s, const std::vector<music_font> &fonts, int64_t frames,
                  music_audio &out, std::string &error);

// Each part of the score alone (its own notes), placed and shaped as in the
// whole.
bool music_render_parts(const score &s, const std::vector<music_font> &fonts, int64_t frames,
                        std::vector<music_audio> &parts, std::string &error);

// Where a table row's attack lands in the excerpt the renderer places it by:
// the frames at which what the row adds to its part (its own dry sound,
// shaped as the part's, less what it cuts short, from the part's notes
// around it on one synthesiser) reaches a tenth and a half of its peak over
// 100 ms, in ms from the row's time. The reverb and chorus build up after
// the attack and are left out. The whole part as the music renders it sounds
// a note a little otherwise than the excerpt, so there a row's attack can
// land a little apart from this. A row that adds nothing audible is not
// `sounds`.
struct music_row_attack {
    size_t note;  // index into score::notes
    bool sounds;
    double tenth_ms, half_ms;
};
bool music_row_attacks(const score &s, const std::vector<music_font> &fonts, int64_t frames,
                       std::vector<music_row_attack> &rows, std::string &error);

