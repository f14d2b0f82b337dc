// Where a sound's attack lands: the frames at which it reaches a tenth and
// a half of its peak. The renderer places the table rows by it, and the
// report prints it.
//
// Owns: nothing. Depends on: the renderer's audio record. Threads: any.
#pragma once

#include "render.h"

#include <cstdint>

// The attack of a sound that starts at frame 0 (nothing sounds before it):
// the frames at which its level, |left| + |right|, reaches a tenth and a half
// of its peak over the first 100 ms.
struct attack_offsets {
    bool sounds;  // false: silent
    int64_t tenth, half;
};
attack_offsets attack_of(const music_audio &sound);
