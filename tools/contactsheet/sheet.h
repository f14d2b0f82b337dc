// The review tool's shared helpers: its own window (contactsheet_window.h),
// lighting, scene colours and the sheet the pictures are laid out in.
#pragma once

#include "contactsheet_window.h"
#include "mesh.h"
#include "png_write.h"
#include "vec3.h"

#include <vector>

// Red, green and blue in 0..1, opaque.
typedef vec3 colour;
// The colours the scene draws the meshes in (its colour table and the black
// keys' grey), and two of the review's own: the ball and the unused mesh.
extern const colour white, pink, trim, shell, ochre, stone, ground, key_black, ball, grey;
// Clears colour to the scene's sky and clears depth.
void clear_to_sky();

// Normals for all 20 meshes (the drum kit too, for the review).
void compute_all_normals();
// Lighting by one directional light over a soft ambient, both sides lit.
void set_lighting();
void set_light_direction(float x, float y, float z);
void set_colour(colour c);
// Copies the window's bottom-left width x height pixels into cell (col, row)
// of an RGB sheet `sheet_width` pixels wide.
void copy_into_sheet(std::vector<unsigned char> &sheet, int sheet_width, int col, int row, int width, int height);

// The two pictures the tool makes; 0 on success.
int render_meshes(const char *path, int tile);
int render_views(const char *path);
int render_map(const char *path);
