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

// Renders every part of the score for the given number of frames: each part
// on its channel with its program or drum kit and its controller settings,
// each note from the frame nearest its exact time. False with a reason when
// the soundfont cannot be used or two parts want one channel differently.
bool music_render(const score &s, const std::string &soundfont, int64_t frames, music_audio &out,
                  std::string &error);
