// screenshot: renders the 3D scene at chosen demo times into PNG files.
//
//   screenshot [-ssao | -show | -review] [-w W] [-h H] [-repeat N] [-free EX EY EZ CX CY CZ] OUT_DIR TIME...
//
// Writes OUT_DIR/scene_TIME.png (TIME as given) for each time, 1280 x 720
// unless -w and -h give the window's width and height, as the show's own
// options do. An OUT_DIR that is missing or not writable is refused before the
// window opens, and so is a TIME that is no plain decimal number (digits, a
// point, a leading minus): it gets a line, and the other times are drawn;
// with none left, no window opens and it ends with status 1. A number of
// -free's that is none gets a line naming it and the usage. With -ssao
// the ambient-occlusion post-process runs over each frame as in the show;
// -show adds the paper and the fade-in after it, the frame as the show
// presents it. -review draws each frame without and with the
// post-process, writes both (scene_TIME.png and scene_TIME_ssao.png) and prints
// a line for each with the figures of review.h: how much darker the
// post-process leaves the two outer rows or columns at each edge than the
// inside of the frame, on average, in 8-bit levels (what lies beyond the edge
// is unknown to it, so it eases off there: a figure a little over 0 comes
// from scenery along that edge shaded more than the frame's mean); the
// largest brightening of any channel (it should only darken); the share of the
// frame that is sky (nothing drawn); the share of the lit pixels it leaves
// near-black (below a quarter of their luma: ink, not shading); and its grain,
// how far its darkening strays from the 3 x 3 mean around each darkened pixel.
// A last line gives the worst of each, and the means of the last two.
// -repeat draws each frame once to warm up, then N times, and prints the
// mean wall and CPU time a frame takes; -free looks from the eye point E at
// the centre C instead of through the keyframed camera. Run from the
// repository root (it reads data/) with a display; under Xvfb: source
// scripts/display.sh first.
// SIGINT or SIGTERM stops it after the frame it is drawing (a file being
// written is left whole or as it was): the files written stay, and it ends
// by the signal after a line saying so.
//
// Depends on: sys, scene, ssao, the shell's window-size bound and standard
// streams' guard, base (log), the tools' PNG writer, folder check, window
// read-back and stop on a signal.
#include "base/system.h"
#include "file_out.h"
#include "png_write.h"
#include "review.h"
#include "scene/scene.h"
#include "shell/options.h"
#include "shell/stdio_sigpipe.h"
#include "ssao.h"
#include "stop_signal.h"
#include "sys.h"
#include "window_read.h"

#include <GL/gl.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

static int usage()
{
    fprintf(stderr, "usage: screenshot [-ssao | -show | -review] [-w W] [-h H] [-repeat N] [-free EX EY EZ CX CY CZ] OUT_DIR TIME...\n");
    return 2;
}

// A whole word of decimal digits that fits in 32 bits: "1e5", "640abc",
// " 640" and the empty word are no numbers.
static bool parse_count(const char *text, int32_t *value)
{
    if (!isdigit((unsigned char)text[0]))
        return false;
    char *end;
    errno = 0;
    long long number = strtoll(text, &end, 10);
    if (*end != 0 || errno == ERANGE || number > INT32_MAX)
        return false;
    *value = (int32_t)number;
    return true;
}

static const char *skip_digits(const char *c)
{
    while (isdigit((unsigned char)*c))
        c++;
    return c;
}

// A whole word that is a plain decimal number, finite as a float: an
// optional minus, digits, and maybe a point with digits after it. A time
// names its file as typed, so "nan", "inf", "1e39", "0x10", "+1", "1.",
// " 5" and a word holding a newline are none.
static bool parse_float(const char *text, float *value)
{
    const char *whole = text + (text[0] == '-');
    const char *end = skip_digits(whole);
    if (end == whole)
        return false;
    if (*end == '.') {
        const char *fraction = end + 1;
        end = skip_digits(fraction);
        if (end == fraction)
            return false;
    }
    if (*end != 0)
        return false;
    *value = strtof(text, nullptr);
    return std::isfinite(*value);
}

// The word as one line of its own: a newline in it shows as \n.
static std::string one_line(const char *word)
{
    std::string line;
    for (const char *c = word; *c; c++)
        line += *c == '\n' ? std::string("\\n") : std::string(1, *c);
    return line;
}

// The window's back buffer, top row first, as RGBA.
static std::vector<unsigned char> read_frame()
{
    std::vector<unsigned char> rgba = window_read_rows(screen_width, screen_height, 4);
    for (size_t i = 3; i < rgba.size(); i += 4)
        rgba[i] = 255;  // the frame as shown, not its alpha channel
    return rgba;
}

// How much of the show's pass sequence a frame runs.
enum post_process { SCENE_ONLY, WITH_SSAO, AS_SHOWN };

// One frame of the show's scene at demo time t: the scene pass, and the
// passes after it that `post` asks for.
static void draw_frame(float t, post_process post)
{
    demo_time = t;
    gfx_reset_state();
    gfx_standard_2d();
    pass_scene();
    if (post == SCENE_ONLY)
        return;
    gfx_standard_2d();
    ssao_render();
    if (post == AS_SHOWN) {
        gfx_standard_2d();
        pass_paper();
        gfx_standard_2d();
        pass_fade_in();
    }
}

// The frames that -repeat measures, apart from the warm-up frame, so that an
// instruction counter can be pointed at them alone:
//   LP_NUM_THREADS=0 valgrind --tool=callgrind --toggle-collect=timed_frames ...
// (without worker threads the software renderer does all its work here).
__attribute__((noinline)) static void timed_frames(float t, post_process post, int repeat)
{
    for (int n = 0; n < repeat && !stop_signal_caught(); n++) {
        draw_frame(t, post);
        glFinish();
    }
}

static double cpu_seconds()
{
    timespec now;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// Draws the frame once to build whatever the driver caches, then `repeat`
// times to the end of GL's work, and prints the mean wall time and the mean
// CPU time of all the process's threads (the renderer's workers included).
// False, with nothing printed, when a stop signal cut the frames short.
static bool time_frames(float t, post_process post, int repeat)
{
    draw_frame(t, post);
    glFinish();
    int64_t start = clock_now_us();
    double cpu_start = cpu_seconds();
    timed_frames(t, post, repeat);
    if (stop_signal_caught())
        return false;
    double ms = double(clock_now_us() - start) / 1000.0 / repeat;
    double cpu_ms = (cpu_seconds() - cpu_start) * 1000.0 / repeat;
    printf("t = %g: %.2f ms a frame, %.2f ms CPU (%d frames)\n", double(t), ms, cpu_ms, repeat);
    return true;
}

static bool write_frame(const std::vector<unsigned char> &frame, const std::string &path)
{
    if (!png_write_rows("screenshot", path, frame.data(), screen_width, screen_height, 4))
        return false;
    printf("wrote %s\n", path.c_str());
    return true;
}

// The worst of the review's figures over the frames so far, and the sums
// for their means.
struct review_totals {
    double edge = -1e9;
    int brightening = 0;
    double near_black = 0, near_black_sum = 0;
    double grain = 0, grain_sum = 0;
    int frames = 0;
};

// Draws the frame at `t` without and with the post-process, writes both and
// prints the figures, adding them to `totals`.
static bool review(float t, const std::string &stem, review_totals *totals)
{
    draw_frame(t, SCENE_ONLY);
    std::vector<unsigned char> plain = read_frame();
    std::vector<float> depth((size_t)screen_width * screen_height);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, screen_width, screen_height, GL_DEPTH_COMPONENT, GL_FLOAT, depth.data());
    draw_frame(t, WITH_SSAO);
    std::vector<unsigned char> shaded = read_frame();
    review_frame_figures f = review_frame(plain, shaded, depth, screen_width, screen_height);
    printf("t = %g: edges darker than the inside by %.2f (top) %.2f (bottom) %.2f (left) %.2f (right) levels; "
           "largest brightening %d levels; sky %.1f %%; near-black %.3f %%; grain %.2f levels\n",
           double(t), f.edge[0], f.edge[1], f.edge[2], f.edge[3], f.brightening, 100.0 * f.sky,
           100.0 * f.near_black, f.grain);
    for (double e : f.edge)
        totals->edge = std::max(totals->edge, e);
    totals->brightening = std::max(totals->brightening, f.brightening);
    totals->near_black = std::max(totals->near_black, f.near_black);
    totals->grain = std::max(totals->grain, f.grain);
    totals->near_black_sum += f.near_black;
    totals->grain_sum += f.grain;
    totals->frames++;
    return write_frame(plain, stem + ".png") && write_frame(shaded, stem + "_ssao.png");
}

int main(int argc, char **argv)
{
    stdio_hold_open();
    post_process post = SCENE_ONLY;
    bool reviewing = false;
    int32_t repeat = 0;
    int i = 1;
    for (; i < argc && argv[i][0] == '-'; i++) {
        if (strcmp(argv[i], "-ssao") == 0) {
            post = WITH_SSAO;
        } else if (strcmp(argv[i], "-show") == 0) {
            post = AS_SHOWN;
        } else if (strcmp(argv[i], "-review") == 0) {
            reviewing = true;
        } else if ((strcmp(argv[i], "-w") == 0 || strcmp(argv[i], "-h") == 0) && i + 1 < argc) {
            if (!parse_count(argv[i + 1], argv[i][1] == 'w' ? &screen_width : &screen_height))
                return usage();
            i++;
        } else if (strcmp(argv[i], "-repeat") == 0 && i + 1 < argc) {
            if (!parse_count(argv[++i], &repeat) || repeat < 1)
                return usage();
        } else if (strcmp(argv[i], "-free") == 0 && i + 6 < argc) {
            float v[6];
            for (int k = 0; k < 6; k++)
                if (!parse_float(argv[i + 1 + k], &v[k])) {
                    fprintf(stderr, "screenshot: -free: not a number: %s\n", one_line(argv[i + 1 + k]).c_str());
                    return usage();
                }
            free_camera.eye = vec3(v[0], v[1], v[2]);
            free_camera.centre = vec3(v[3], v[4], v[5]);
            free_camera.enabled = true;
            i += 6;
        } else {
            return usage();
        }
    }
    if (argc - i < 2)
        return usage();
    if (options_check_window(screen_width, screen_height, stderr) != 0)
        return 2;
    std::string out_dir = argv[i++];
    if (!file_out_folder_writable("screenshot", out_dir))
        return 1;
    if (out_dir.back() != '/')
        out_dir += '/';
    // Every time is read before the window opens, which takes seconds.
    struct shot {
        float t;
        const char *word;  // names its file as typed
    };
    std::vector<shot> shots;
    int failures = 0;
    for (; i < argc; i++) {
        float t;
        if (parse_float(argv[i], &t)) {
            shots.push_back({t, argv[i]});
        } else {
            fprintf(stderr, "screenshot: not a time: %s\n", one_line(argv[i]).c_str());
            failures++;
        }
    }
    if (shots.empty())
        return 1;

    log_add_stdout_sink();
    aspect_ratio = (float)screen_width / (float)screen_height;
    // Before SDL starts, so that it leaves the two signals to this handler.
    stop_signal_catch();
    gfx_with_audio = 0;
    if (gfx_open() != 0)
        return 1;
    // The free camera's start vectors come with the resources: keep ours.
    free_camera_record chosen = free_camera;
    scene_load_resources();
    if (chosen.enabled)
        free_camera = chosen;

    review_totals totals;
    // A stop signal ends the run between frames (a frame in the middle of
    // -repeat is one too); what was written stays.
    for (size_t n = 0; n < shots.size() && !stop_signal_caught(); n++) {
        float t = shots[n].t;
        if (repeat && !time_frames(t, post, repeat))
            break;
        std::string stem = out_dir + "scene_" + shots[n].word;
        if (reviewing) {
            failures += !review(t, stem, &totals);
            continue;
        }
        draw_frame(t, post);
        failures += !write_frame(read_frame(), stem + ".png");
    }
    if (reviewing && totals.frames && !stop_signal_caught())
        printf("worst: edges darker than the inside by %.2f levels; largest brightening %d levels; "
               "near-black %.3f %% (mean %.3f %%); grain %.2f levels (mean %.2f)\n",
               totals.edge, totals.brightening, 100.0 * totals.near_black,
               100.0 * totals.near_black_sum / totals.frames, totals.grain, totals.grain_sum / totals.frames);
    stop_signal_end("screenshot");
    return failures ? 1 : 0;
}
