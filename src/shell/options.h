// Command-line options and the usage text.
//
// Owns: skip_avsync_mode (the switch that makes start-up run the calibration
// screen) and the option record the entry point keeps for the whole run.
// Depends on: the C library only. The entry point copies the record into the
// window settings and hands -setavsync to the sound module through a setter.
// Threads: main thread, before SDL starts.
#pragma once

#include <cstdint>
#include <cstdio>

// 1 at start; -avsync sets it to 0 and start-up then runs the calibration screen.
extern int32_t skip_avsync_mode;

struct shell_options {
    int32_t width;        // -w, 1280
    int32_t height;       // -h, 720
    int32_t fsaa;         // -fsaa, 0 = no multisampling
    int32_t fullscreen;   // -fs sets 1, -win sets 0
    int32_t vsync;        // -v, non-zero asks for swap control
    int32_t skip_avsync;  // -avsync sets 0
    int32_t scene_only;   // -e, -1; exactly 1 runs the 3D scene alone
};

// Called at once for every -setavsync, so its log line comes before any
// later error.
typedef void (*avsync_setter)(int32_t ms);

shell_options options_defaults();

// Reads argv[1..argc-1] into options. Returns 0, or -1 after writing
// "unknown option: %s\n" and the usage text, or "expected argument for %s\n",
// to out. An argument count of 0 or less means no options.
int options_parse(int argc, const char *const *argv, shell_options *options,
                  avsync_setter set_avsync, FILE *out);

// The longest window side taken. X carries a side in 16 bits (positions up
// to 32767), and GL stops lower: every GL 4 context holds textures of 16384
// texels a side, Mesa's software renderer no more. The post-process makes
// textures of the window's size, so a larger side would fail there. SDL 1.2
// also keeps a row's bytes in 16 bits: on a display of 4 bytes a pixel it
// refuses a width of 16384 with its own line, on one of 2 it takes it.
enum { WINDOW_SIDE_MAX = 16384 };

// A window needs a width and a height from 1 to WINDOW_SIDE_MAX: returns 0,
// or -1 after one line on out.
int options_check_window(int32_t width, int32_t height, FILE *out);

// strtol in base 10 into 64 bits (saturating, no errors), cut to the low 32 bits.
int32_t option_value(const char *word);

// The seven lines of the usage text, without the final line feed.
extern const char usage_text[];
// Writes the usage text and one line feed.
void print_usage(FILE *out);
