// The calibration screen's loop and drawing.
//
// Owns: nothing beyond one call.
// Depends on: the sound module (snd_time, the delay), the window module
// (reset, standard 2D state, swap), font text, SDL events, the base clock.
// Threads: main thread; the audio callback plays the beep loop meanwhile.
#include "shell/avsync.h"

#include "base/system.h"
#include "shell/font.h"
#include "snd.h"
#include "sys.h"

#include <GL/gl.h>

namespace {

void delay_step(int32_t step) { snd_set_avsync(avsync_step(snd_get_avsync(), step)); }

// The bar and the marker, in a fixed 1280 x 720 projection whatever the window.
void draw_bar_and_marker()
{
    gfx_reset_state();
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    gfx_ortho_2d(1280, 720);

    glBegin(GL_QUADS);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    float x = avsync_bar_x(snd_time());
    float y = 360.0f;
    glVertex2f(x - 2.0f, y - 50.0f);
    glVertex2f(x + 2.0f, y - 50.0f);
    glVertex2f(x + 2.0f, y + 50.0f);
    glVertex2f(x - 2.0f, y + 50.0f);
    float f = avsync_marker_fade(snd_time());
    glColor4f(1.0f, f, f, 1.0f);
    glVertex2f(638.0f, 285.0f);
    glVertex2f(642.0f, 285.0f);
    glVertex2f(642.0f, 435.0f);
    glVertex2f(638.0f, 435.0f);
    glEnd();
}

void draw_texts(bool counting, float remaining)
{
    char text[512];
    gfx_standard_2d();
    font_draw_text("Use arrows keys to adjust A/V delay", 370.0f, 110.0f);
    text_format(text, sizeof text, "%d ms", snd_get_avsync());
    font_draw_text(text, 600.0f, 210.0f);
    if (counting) {
        text_format(text, sizeof text, "Demo will start automatically in %d", (int)remaining);
        font_draw_text(text, 380.0f, 520.0f);
    }
}

}  // namespace

int avsync_screen()
{
    int64_t start = clock_now_us();
    bool counting = true;
    for (;;) {
        float remaining = avsync_remaining(clock_now_us(), start);
        if (counting && remaining < 0.0f)
            return 1;

        SDL_Event event;
        while (SDL_PollEvent(&event)) {
            switch (avsync_event(&event)) {
            case AVSYNC_QUIT: return 0;
            case AVSYNC_CONTINUE: return 1;
            case AVSYNC_LATER:
                delay_step(5);
                counting = false;
                break;
            case AVSYNC_EARLIER:
                delay_step(-5);
                counting = false;
                break;
            case AVSYNC_NOTHING: break;
            }
        }

        draw_bar_and_marker();
        draw_texts(counting, remaining);
        gfx_swap();
    }
}
