// Reading the GL window back for the review tools' pictures.
//
// Owns: nothing.
// Depends on: OpenGL (a current context).
// Threads: the thread that holds the GL context.
#pragma once

#include <vector>

// The bottom-left width x height pixels of the buffer GL reads from, as rows
// top first (GL's rows run bottom-up), each pixel `channels` bytes: 3 (RGB)
// or 4 (RGBA, with the buffer's own alpha).
std::vector<unsigned char> window_read_rows(int width, int height, int channels);
