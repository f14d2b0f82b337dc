// The sections of the 3D scene pass, each drawn with the scene program in use,
// the camera set and the depth test on. pass_scene calls them in its order.
//
// Sources: src/scene/piano.cpp, scenery.cpp, figures.cpp, drum_kit.cpp and
// crowd.cpp, one section each; none keeps state between frames.
// Threads: main thread only, with the GL context current.
#pragma once

void draw_keyboard();   // the 85 piano keys and the note balls, under the piano placement
void draw_scenery();
void draw_figures();    // the nine pulsing figures
void draw_drum_kit();
void draw_crowd();      // one jumper per note of the jumper table
