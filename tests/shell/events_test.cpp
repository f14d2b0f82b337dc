/*
 * Checks the shell's event rules. clock_take_over decides whether a new clock reading replaces the
 * demo time. event_decide maps one SDL event, together with whether the mouse is grabbed, to an
 * event_action with a kind and, for seeks and mouse look, the values that go with it. Each helper
 * builds a zeroed SDL_Event of one type and fills in only the fields under test.
 */
#include "shell/events.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

SDL_Event key_down(int sym, int modifiers = KMOD_NONE)
{
    SDL_Event event = {};
    event.type = SDL_KEYDOWN;
    event.key.keysym.sym = (SDLKey)sym;
    event.key.keysym.mod = (SDLMod)modifiers;
    return event;
}

SDL_Event of_type(int type)
{
    SDL_Event event = {};
    event.type = (Uint8)type;
    return event;
}

SDL_Event button(int type, int which)
{
    SDL_Event event = of_type(type);
    event.button.button = (Uint8)which;
    return event;
}

SDL_Event motion(int16_t xrel, int16_t yrel)
{
    SDL_Event event = of_type(SDL_MOUSEMOTION);
    event.motion.xrel = xrel;
    event.motion.yrel = yrel;
    return event;
}

}  // namespace

TEST(ClockTakeOver, AheadAlwaysBehindOnlyByMoreThanThreeSeconds)
{
    struct take_case {
        float demo, clock, taken;
    };
    const float nan_value = std::numeric_limits<float>::quiet_NaN();
    // A clock ahead of the demo is always taken, and one behind by more than 3 s is taken. Within
    // 3 s behind, the demo time is held. For example, 12 against 8.5 is 3.5 s behind, so 8.5 is
    // taken.
    const take_case cases[] = {
        {0.0f, 0.016f, 0.016f},
        {10.0f, 1000.0f, 1000.0f},      // ahead, however far
        {12.0f, 11.5f, 12.0f},          // 0.5 s behind: held
        {12.0f, 9.0f, 12.0f},           // exactly 3 s behind: held
        {12.0f, 8.5f, 8.5f},            // 3.5 s behind: taken
        {45.0f, 10.0f, 10.0f},          // seek back by key 2
        {0.0f, -2.0f, 0.0f},            // delay of -2 s: held at 0
        {0.0f, -5.0f, -5.0f},           // delay of -5 s: taken, negative
        {3.0f, nan_value, 3.0f},        // a NaN clock is never taken
        {12.0f, 12.0f, 12.0f},
    };
    for (const take_case &c : cases)
        EXPECT_EQ(clock_take_over(c.demo, c.clock), c.taken) << c.demo << " <- " << c.clock;
}

TEST(EventTable, KeysDoOneThingEach)
{
    struct key_case {
        int sym;
        event_action_kind kind;
        float seek;
    };
    // The digit keys 1 to 9 seek to 10 * (n - 1) seconds, and 0 seeks to 90.
    const key_case cases[] = {
        {SDLK_ESCAPE, EVENT_QUIT, 0},
        {SDLK_1, EVENT_SEEK, 0},
        {SDLK_2, EVENT_SEEK, 10},
        {SDLK_5, EVENT_SEEK, 40},
        {SDLK_9, EVENT_SEEK, 80},
        {SDLK_0, EVENT_SEEK, 90},
        {SDLK_c, EVENT_CAMERA_TOGGLE, 0},
        {SDLK_p, EVENT_CAMERA_LOG, 0},
        {SDLK_o, EVENT_TOOL_LOG, 0},
        {SDLK_KP1, EVENT_NOTHING, 0},   // the keypad's digits have symbols of their own
        {SDLK_KP0, EVENT_NOTHING, 0},
        {SDLK_w, EVENT_NOTHING, 0},     // held keys act in the update, not here
        {SDLK_RETURN, EVENT_NOTHING, 0},
        {SDLK_LSHIFT, EVENT_NOTHING, 0},
        {SDLK_SLASH, EVENT_NOTHING, 0},
        {SDLK_COLON, EVENT_NOTHING, 0},
    };
    for (const key_case &c : cases) {
        // Each key is tried with no modifier, left Shift, and Ctrl with Alt: the action never
        // depends on the modifiers.
        for (int modifiers : {(int)KMOD_NONE, (int)KMOD_LSHIFT, KMOD_CTRL | KMOD_ALT}) {
            SDL_Event event = key_down(c.sym, modifiers);
            event_action action = event_decide(&event, true);
            EXPECT_EQ(action.kind, c.kind) << c.sym << " mod " << modifiers;
            EXPECT_EQ(action.seek_seconds, c.seek) << c.sym;
        }
    }
}

TEST(EventTable, MouseButtonsGrabAndMotionTurnsOnlyWhileGrabbed)
{
    SDL_Event left_down = button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT);
    SDL_Event left_up = button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT);
    // The left button alone grabs on press and releases on release. The middle and right buttons
    // and the wheel do nothing.
    EXPECT_EQ(event_decide(&left_down, false).kind, EVENT_GRAB_ON);
    EXPECT_EQ(event_decide(&left_up, true).kind, EVENT_GRAB_OFF);
    for (int which : {SDL_BUTTON_MIDDLE, SDL_BUTTON_RIGHT, SDL_BUTTON_WHEELUP, SDL_BUTTON_WHEELDOWN}) {
        for (int type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
            SDL_Event event = button(type, which);
            EXPECT_EQ(event_decide(&event, false).kind, EVENT_NOTHING) << which;
        }
    }

    // xrel at the int16 minimum passes through unchanged. Motion turns the view only while
    // grabbed.
    SDL_Event move = motion(-32768, 7);
    EXPECT_EQ(event_decide(&move, false).kind, EVENT_NOTHING);
    event_action look = event_decide(&move, true);
    EXPECT_EQ(look.kind, EVENT_MOUSE_LOOK);
    EXPECT_EQ(look.xrel, -32768);
    EXPECT_EQ(look.yrel, 7);
}

TEST(EventTable, QuitEndsAndOtherTypesDoNothing)
{
    SDL_Event quit = of_type(SDL_QUIT);
    EXPECT_EQ(event_decide(&quit, false).kind, EVENT_QUIT);

    SDL_Event release = key_down(SDLK_ESCAPE);
    // Key releases do nothing, even for Escape.
    release.type = SDL_KEYUP;
    EXPECT_EQ(event_decide(&release, false).kind, EVENT_NOTHING);
    for (int type : {SDL_ACTIVEEVENT, SDL_JOYAXISMOTION, SDL_SYSWMEVENT, SDL_VIDEORESIZE,
                     SDL_VIDEOEXPOSE, SDL_USEREVENT}) {
        SDL_Event event = of_type(type);
        EXPECT_EQ(event_decide(&event, true).kind, EVENT_NOTHING) << type;
    }
}
