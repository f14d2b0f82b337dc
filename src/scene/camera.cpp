// The keyframed camera, as a pure function of demo_time and the camera keys.
//
// Owns: nothing.
// Depends on: tables, tempo, scene (demo_time).
// Threads: main thread only.
#include "scene/camera.h"

#include "scene/scene.h"
#include "scene/tables.h"
#include "scene/tempo.h"

// Key 29 only closes key 28's span, so the search reads at most key 29's time.
static const int LAST_SELECTABLE_KEY = 28;

int camera_key_current(float t)
{
    for (int k = 0; k <= LAST_SELECTABLE_KEY; k++)
        if (camera_keys[k].time <= t && t < camera_keys[k + 1].time)
            return k;
    return -1;
}

// The pose a moving key heads for: its own end pose, or the next key's pose.
// False for a key that holds its pose.
static bool camera_key_destination(int k, vec3 *position, vec3 *direction)
{
    const camera_key &key = camera_keys[k];
    if (key.flags & CAMERA_KEY_TO_END) {
        *position = key.end_position;
        *direction = key.end_direction;
        return true;
    }
    if (key.flags & CAMERA_KEY_TO_NEXT) {
        *position = camera_keys[k + 1].position;
        *direction = camera_keys[k + 1].direction;
        return true;
    }
    return false;
}

camera_pose camera_keyframed()
{
    float t = demo_time;
    int k = camera_key_current(t);
    if (k < 0) {
        // No key covers t: hold the end of the show after it and its start
        // otherwise, still, with no beat to pull back on.
        const camera_key &held = t >= camera_keys[LAST_SELECTABLE_KEY].time
                                     ? camera_keys[LAST_SELECTABLE_KEY]
                                     : camera_keys[0];
        return camera_pose{-1, held.position, held.direction, held.position,
                           held.position + held.direction};
    }

    const camera_key &key = camera_keys[k];
    vec3 position = key.position;
    vec3 direction = key.direction;
    vec3 end_position, end_direction;
    if (camera_key_destination(k, &end_position, &end_direction)) {
        float u = (key.flags & CAMERA_KEY_WARPED) ? beat_warped_time() : t;
        float f = (u - key.time) / (camera_keys[k + 1].time - key.time);
        position = vec3_lerp(position, end_position, f);
        direction = vec3_normalise(vec3_lerp(direction, end_direction, f));
    }

    float pulse = beat_pulse();
    vec3 eye = position - (direction * pulse) * 0.2f;
    return camera_pose{k, position, direction, eye, eye + direction};
}
