// The free-fly camera's input and the placement tool, an authoring aid: the
// mouse and held keys fly free_camera and move a point in front of it; p and o
// log both as initialiser text for the scene's tables.
//
// Owns: placement_tool. Moves free_camera (scene state), which pass_scene
// looks through while it is enabled.
// Depends on: scene state, the base library's log, SDL key symbols.
// Threads: main thread only.
#pragma once

#include "scene/scene.h"

#include <cstdint>

struct placement_tool_record {
    placement place;       // position, yaw in degrees, uniform scale
    float focus_distance;  // how far in front of the free camera it sits
};

extern placement_tool_record placement_tool;

// Relative mouse motion while the mouse is grabbed turns the camera:
// 0.005 radians per pixel, right turns right, down looks down.
void camera_mouse_look(int16_t xrel, int16_t yrel);
// Key c: switches the free camera on or off.
void camera_toggle();
// Key p: "user camera  vec3(...), vec3(...)" with eye and forward.
void camera_log();
// Key o: "user pos\n{vec3(...), yaw, scale}, ".
void tool_log();

// Once per frame: moves the camera (w a s d, Left Shift for speed) and the tool
// (q e turn, r f scale) by the held keys, scaled by dt seconds, then clamps
// the pitch and recomputes forward, right, eye, centre and the tool's point.
// keys is indexed by SDL key symbol, non-zero while held.
void camera_update(const uint8_t *keys, float dt);
