// The timeline state that the passes read.
//
// Owns: demo_time, aspect_ratio, free_camera and the texture and program slots.
// Threads: main thread only.
#include "scene/scene.h"

float demo_time = 0.0f;
float aspect_ratio = 0.0f;  // set before the entry point by the scene tables' start-up
free_camera_record free_camera = {};

int32_t title_texture = -1;
int32_t title_texture_1 = -1;
int32_t title_texture_2 = -1;
int32_t font_texture = -1;
int32_t paper_texture = -1;
int32_t overlay_texture = -1;
uint32_t scene_program = 0;
