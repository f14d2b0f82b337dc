// Whole-file loading into tracked blocks, and GL programs built from a vertex
// and a fragment shader file.
//
// Depends on: the base library (file handles, tracked heap, log), GL 2.0.
// Threads: main thread only, with the GL context current.
#pragma once

#include <cstdint>

// Prints "loading: %s, %s\n" (fragment path first), builds and links the
// program and returns its id; 0 when a file cannot be read.
uint32_t shader_load_program(const char *vertex_path, const char *fragment_path);
