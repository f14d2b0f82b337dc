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

// The whole run. 0 after Esc or closing the window, -1 (exit status 255) on
// an option error, a refused window size, or a window that cannot open.
int shell_main(int argc, char **argv);
