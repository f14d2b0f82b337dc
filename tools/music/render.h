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
// whole, with the reverb and chorus or without them.
bool music_render_parts(const score &s, const std::vector<music_font> &fonts, int64_t frames, bool effects,
                        std::vector<music_audio> &parts, std::string &error);

// The same as music_render with one soundfont for every part.
bool music_render(const score &s, const std::string &soundfont, int64_t frames, music_audio &out,
                  std::string &error);
