// The contact sheet's own window: SDL 1.2 with an OpenGL context, opened as
// that tool opens it (its own way, not the program's), so that a test can
// open the same one.
//
// Owns: SDL, quit at exit. Depends on: SDL 1.2, the window module's choice
// of video driver. Threads: main only.
#pragma once

// Opens the window (width x height) with a depth buffer; 0 on success, or
// -1 after a "contactsheet:" line with SDL's reason.
int contactsheet_window_open(int width, int height);
