// The keyframed camera: which key is current at a demo time and the pose it
// gives, pulled back along the view direction on the beat.
//
// Owns: nothing; a function of demo_time and the camera keys.
// Depends on: tables (camera_keys), tempo (beat_pulse, beat_warped_time),
// scene (demo_time).
// Threads: main thread only.
#pragma once

#include "vec3.h"

struct camera_pose {
    int key;         // the current key, or -1 where no key covers the time
    vec3 position;   // the pose point on the key's path
    vec3 direction;  // unit length
    vec3 eye;        // the position pulled back on the beat
    vec3 centre;     // eye + direction
};

// The first key k of 0 to 28 with time of k <= t < time of k + 1, or -1
// (before 0, from 85.74804 s on, and for NaN).
int camera_key_current(float t);

// The keyframed camera at demo_time. Where no key is current the camera holds
// still at the nearest end of the show: key 28's pose from its time on, key
// 0's pose before the start and for a time that is no number.
camera_pose camera_keyframed();
