// A small scene with the show's projection, drawn in flat colours: a floor, a
// wall standing on it, a box resting on the floor (a contact all round its
// base) and a box floating eight units in front of the wall. The occlusion
// tests and the post-process benchmark draw it under the post-process.
#pragma once

// Clears and draws the scene into the window (colour and depth), then puts
// back the default and standard 2D state.
void stand_in_scene_draw();
// The window pixel (x, y counted from the bottom) of a point of the scene.
void stand_in_scene_project(double x, double y, double z, int *px, int *py);
