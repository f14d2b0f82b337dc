// Start-up and shutdown.
//
// Owns: nothing beyond the run's option record.
// Depends on: the base library (log sink, sleep), the window module, the
// scene's resources, the sound module, the calibration screen, the frame loop,
// the guard of the standard streams and SIGPIPE.
// Threads: main thread; from snd_init on, SDL's audio thread runs beside it.
#include "shell/startup.h"

#include "base/system.h"
#include "scene/scene.h"
#include "shell/avsync.h"
#include "shell/frame.h"
#include "shell/stdio_sigpipe.h"
#include "snd.h"
#include "sys.h"

#include <GL/gl.h>

#include <cstdio>

void options_apply(const shell_options *options)
{
    screen_width = options->width;
    screen_height = options->height;
    screen_fsaa = options->fsaa;
    screen_fullscreen = options->fullscreen;
    screen_vsync = options->vsync;
    skip_avsync_mode = options->skip_avsync;
}

// One black frame, left on screen for half a second while the beep plays on.
static void black_pause()
{
    gfx_reset_state();
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    gfx_swap();
    sleep_ms(500);
}

int shell_start(int argc, char **argv, shell_options *options)
{
    log_add_stdout_sink();

    *options = options_defaults();
    if (options_parse(argc, argv, options, snd_set_avsync, stdout) != 0)
        return SHELL_FAILED;
    if (options_check_window(options->width, options->height, stdout) != 0)
        return SHELL_FAILED;
    options_apply(options);
    aspect_ratio = (float)screen_width / (float)screen_height;

    if (gfx_open() != 0)
        return SHELL_FAILED;
    scene_load_resources();
    snd_load("data/music.wv");
    snd_init();

    if (skip_avsync_mode == 0) {
        if (avsync_screen() == 0)
            return SHELL_QUIT;
        black_pause();
    }

    snd_start();
    demo_time = 0.0f;
    return SHELL_READY;
}

int shell_main(int argc, char **argv)
{
    stdio_sigpipe_guard();
    shell_options options;
    int started = shell_start(argc, argv, &options);
    if (started == SHELL_FAILED)
        return -1;
    if (started == SHELL_READY)
        frame_loop(options.scene_only);
    snd_shutdown();
    return 0;
}
