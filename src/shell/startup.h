// The entry point's run: start-up in its fixed order, the calibration screen
// when asked, the frame loop, and shutdown.
//
// Owns: nothing beyond the run's option record.
// Depends on: every other module.
// Threads: main thread.
#pragma once

#include "shell/options.h"

// Copies the parsed options into the window settings and skip_avsync_mode.
void options_apply(const shell_options *options);

enum {
    SHELL_READY = 0,    // the music has started at demo time 0: run the frames
    SHELL_QUIT = 1,     // the user left the calibration screen with Esc
    SHELL_FAILED = -1,  // an option error, a refused size, no window
};

// Start-up in its order, up to the music start. options receives the
// command line's values (scene_only among them, for the frame loop).
int shell_start(int argc, char **argv, shell_options *options);

// The whole run. 0 after Esc or closing the window, -1 (exit status 255) on
// an option error, a refused window size, or a window that cannot open.
int shell_main(int argc, char **argv);
