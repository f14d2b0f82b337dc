// The frame loop.
//
// Owns: frame_dt.
// Depends on: the sound module, the window module, SDL events and key state,
// the free camera, the pass sequence, the base clock.
// Threads: main thread, with the GL context current.
#include "shell/frame.h"

#include "base/system.h"
#include "scene/scene.h"
#include "shell/camera.h"
#include "shell/passes.h"
#include "snd.h"
#include "sys.h"

float frame_dt = 0.0f;

void event_apply(const event_action *action, bool *running)
{
    switch (action->kind) {
    case EVENT_NOTHING: break;
    case EVENT_QUIT: *running = false; break;
    case EVENT_SEEK: snd_seek(action->seek_seconds); break;
    case EVENT_CAMERA_TOGGLE: camera_toggle(); break;
    case EVENT_CAMERA_LOG: camera_log(); break;
    case EVENT_TOOL_LOG: tool_log(); break;
    case EVENT_GRAB_ON: SDL_WM_GrabInput(SDL_GRAB_ON); break;
    case EVENT_GRAB_OFF: SDL_WM_GrabInput(SDL_GRAB_OFF); break;
    case EVENT_MOUSE_LOOK: camera_mouse_look(action->xrel, action->yrel); break;
    }
}

bool frame_step(int32_t scene_only_mode)
{
    int64_t start = clock_now_us();
    demo_time = clock_take_over(demo_time, snd_time());
    bool running = true;

    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        bool grabbed = event.type == SDL_MOUSEMOTION &&
                       SDL_WM_GrabInput(SDL_GRAB_QUERY) == SDL_GRAB_ON;
        event_action action = event_decide(&event, grabbed);
        event_apply(&action, &running);
    }

    camera_update(SDL_GetKeyState(nullptr), frame_dt);
    frame_run_passes(scene_only_mode);
    gfx_swap();

    int64_t end = clock_now_us();
    frame_dt = (float)(end - start) / (float)clock_ticks_per_second();
    return running;
}

void frame_loop(int32_t scene_only_mode)
{
    while (frame_step(scene_only_mode)) {
    }
}
