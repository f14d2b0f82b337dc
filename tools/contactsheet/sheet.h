// The review tool's shared helpers: its window, lighting, scene colours and
// the sheet the pictures are laid out in.
#pragma once

#include "mesh.h"
#include "png_write.h"

#include <vector>

struct colour {
    unsigned char r, g, b;
};
// The colours the scene draws the meshes in.
extern const colour white, pink, trim, shell, ochre, stone, ground, key_black, ball, grey;

// Opens the window (width x height) with a depth buffer; 0 on success.
int open_window(int width, int height);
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
