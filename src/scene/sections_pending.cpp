// Empty stand-ins for the sections of the 3D scene that come with the note
// tables: the piano, the drum kit and the crowd. Delete this file when they
// land.
#include "scene/sections.h"

void draw_keyboard() {}
void draw_drum_kit() {}
void draw_crowd() {}
