// The mesh generator: one builder per compiled-in mesh, and the writer of the
// generated source files.
//
// Depends on: build.h, finish.h.
// Threads: single-threaded tool.
#pragma once

#include "finish.h"

#include <string>
#include <vector>

// Meshes given by exact rules.
finished_mesh make_note_ball();
finished_mesh make_cymbal();
// The five key variants in catalogue order of their names: white a, b, c, black a, b.
std::vector<finished_mesh> make_keys();

// Modelled meshes.
finished_mesh make_drum();
finished_mesh make_figure_shell();
finished_mesh make_figure_trim();
finished_mesh make_figure_pulse_left();
finished_mesh make_figure_pulse_centre();
finished_mesh make_figure_pulse_right();
finished_mesh make_jumper_pink();
finished_mesh make_jumper_white();
finished_mesh make_unused();
finished_mesh make_scenery_main();
finished_mesh make_scenery_ground();
finished_mesh make_scenery_high();
finished_mesh make_scenery_tall();

// One generated source file: its name under src/ and its text.
struct generated_file {
    std::string name, text;
};
std::vector<generated_file> generate_all();
std::string mesh_source(const std::vector<finished_mesh> &meshes, const std::string &about);
