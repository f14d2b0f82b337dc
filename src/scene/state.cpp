// The timeline state that the passes read.
//
// Owns: demo_time, aspect_ratio, free_camera and the texture and program slots.
// Depends on: tables (scene_tables_init, which sets the start values below).
// Threads: main thread only.
#include "scene/scene.h"
#include "scene/tables.h"

float demo_time = 0.0f;
float aspect_ratio = 0.0f;  // the default window's, from scene_tables_init
free_camera_record free_camera = {};

int32_t title_texture = -1;
int32_t title_texture_1 = -1;
int32_t title_texture_2 = -1;
int32_t font_texture = -1;
int32_t paper_texture = -1;
int32_t overlay_texture = -1;
uint32_t scene_program = 0;

// The start-up step runs here, beside the state it sets, so that every
// program that links the timeline state also gets its start values. It reads
// only the window size's initialised data.
static const bool tables_initialised = (scene_tables_init(), true);
