// screenshot: renders the 3D scene at chosen demo times into PNG files.
//
//   screenshot [-ssao | -show | -review] [-repeat N] [-free EX EY EZ CX CY CZ] OUT_DIR TIME...
//
// Writes OUT_DIR/scene_TIME.png (TIME as given) for each time, 1280 x 720.
// With -ssao the ambient-occlusion post-process runs over each frame as in
// the show; -show adds the paper and the fade-in after it, the frame as the
// show presents it. -review draws each frame without and with the
// post-process, writes both (scene_TIME.png and scene_TIME_ssao.png) and
// prints a line for each: how much darker the post-process leaves the two
// outer rows or columns at each edge than the inside of the frame, on
// average, in 8-bit levels (what lies beyond the edge is unknown to it, so
// an edge should be no darker than the inside); the largest brightening of
// any channel (it should only darken); and the share of the frame that is
// sky (nothing drawn). A last line gives the worst of each.
// -repeat draws each frame once to warm up, then N times, and prints the
// mean wall and CPU time a frame takes; -free looks from the eye point E at
// the centre C instead of through the keyframed camera. Run from the
// repository root (it reads data/) with a display; under Xvfb: source
// scripts/display.sh first.
//
// Depends on: sys, scene, ssao, base (log), the tools' PNG writer and window
// read-back.
#include "base/system.h"
#include "png_write.h"
#include "scene/scene.h"
#include "ssao.h"
#include "sys.h"
#include "window_read.h"

#include <GL/gl.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

static int usage()
{
    fprintf(stderr, "usage: screenshot [-ssao | -show | -review] [-repeat N] [-free EX EY EZ CX CY CZ] OUT_DIR TIME...\n");
    return 2;
}

static bool parse_float(const char *text, float *value)
{
    char *end;
    *value = strtof(text, &end);
    return end != text && *end == 0;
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
    for (int n = 0; n < repeat; n++) {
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
static void time_frames(float t, post_process post, int repeat)
{
    draw_frame(t, post);
    glFinish();
    int64_t start = clock_now_us();
    double cpu_start = cpu_seconds();
    timed_frames(t, post, repeat);
    double ms = double(clock_now_us() - start) / 1000.0 / repeat;
    double cpu_ms = (cpu_seconds() - cpu_start) * 1000.0 / repeat;
    printf("t = %g: %.2f ms a frame, %.2f ms CPU (%d frames)\n", double(t), ms, cpu_ms, repeat);
}

static bool write_frame(const std::vector<unsigned char> &frame, const std::string &path)
{
    if (!png_write_rows("screenshot", path, frame.data(), screen_width, screen_height, 4))
        return false;
    printf("wrote %s\n", path.c_str());
    return true;
}

// What the post-process did to a frame (see the top of this file).
struct review_figures {
    double edge[4];  // top, bottom, left, right: darker than the inside, in levels
    int brightening;
    double sky;
};

// Mean loss of brightness, in levels over all three channels, of the pixels
// [x0, x1) x [y0, y1) (rows top first).
static double mean_loss(const std::vector<unsigned char> &plain, const std::vector<unsigned char> &shaded,
                        int x0, int y0, int x1, int y1)
{
    double sum = 0;
    for (int y = y0; y < y1; y++)
        for (int x = x0; x < x1; x++)
            for (int c = 0; c < 3; c++) {
                size_t i = ((size_t)y * screen_width + x) * 4 + c;
                sum += plain[i] - shaded[i];
            }
    return sum / (3.0 * (x1 - x0) * (y1 - y0));
}

static review_figures review_frame(const std::vector<unsigned char> &plain, const std::vector<unsigned char> &shaded,
                                   const std::vector<float> &depth)
{
    const int w = screen_width, h = screen_height, rim = 2;
    review_figures f;
    double inside = mean_loss(plain, shaded, rim, rim, w - rim, h - rim);
    f.edge[0] = mean_loss(plain, shaded, 0, 0, w, rim) - inside;
    f.edge[1] = mean_loss(plain, shaded, 0, h - rim, w, h) - inside;
    f.edge[2] = mean_loss(plain, shaded, 0, 0, rim, h) - inside;
    f.edge[3] = mean_loss(plain, shaded, w - rim, 0, w, h) - inside;
    f.brightening = 0;
    for (size_t i = 0; i < plain.size(); i++)
        if (i % 4 != 3)
            f.brightening = std::max(f.brightening, shaded[i] - plain[i]);
    size_t sky = 0;
    for (float d : depth)
        sky += d >= 1.0f;
    f.sky = double(sky) / depth.size();
    return f;
}

// Draws the frame at `t` without and with the post-process, writes both and
// prints the figures; the worst edge and brightening so far are kept.
static bool review(float t, const std::string &stem, double *worst_edge, int *worst_brightening)
{
    draw_frame(t, SCENE_ONLY);
    std::vector<unsigned char> plain = read_frame();
    std::vector<float> depth((size_t)screen_width * screen_height);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, screen_width, screen_height, GL_DEPTH_COMPONENT, GL_FLOAT, depth.data());
    draw_frame(t, WITH_SSAO);
    std::vector<unsigned char> shaded = read_frame();
    review_figures f = review_frame(plain, shaded, depth);
    printf("t = %g: edges darker than the inside by %.2f (top) %.2f (bottom) %.2f (left) %.2f (right) levels; "
           "largest brightening %d levels; sky %.1f %%\n",
           double(t), f.edge[0], f.edge[1], f.edge[2], f.edge[3], f.brightening, 100.0 * f.sky);
    for (double e : f.edge)
        *worst_edge = std::max(*worst_edge, e);
    *worst_brightening = std::max(*worst_brightening, f.brightening);
    return write_frame(plain, stem + ".png") && write_frame(shaded, stem + "_ssao.png");
}

int main(int argc, char **argv)
{
    post_process post = SCENE_ONLY;
    bool reviewing = false;
    int repeat = 0;
    int i = 1;
    for (; i < argc && argv[i][0] == '-'; i++) {
        if (strcmp(argv[i], "-ssao") == 0) {
            post = WITH_SSAO;
        } else if (strcmp(argv[i], "-show") == 0) {
            post = AS_SHOWN;
        } else if (strcmp(argv[i], "-review") == 0) {
            reviewing = true;
        } else if (strcmp(argv[i], "-repeat") == 0 && i + 1 < argc) {
            repeat = atoi(argv[++i]);
            if (repeat < 1)
                return usage();
        } else if (strcmp(argv[i], "-free") == 0 && i + 6 < argc) {
            float v[6];
            for (int k = 0; k < 6; k++)
                if (!parse_float(argv[i + 1 + k], &v[k]))
                    return usage();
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
    const char *out_dir = argv[i++];

    log_add_stdout_sink();
    if (gfx_open() != 0)
        return 1;
    // The free camera's start vectors come with the resources: keep ours.
    free_camera_record chosen = free_camera;
    scene_load_resources();
    if (chosen.enabled)
        free_camera = chosen;

    int failures = 0;
    double worst_edge = -1e9;
    int worst_brightening = 0;
    for (; i < argc; i++) {
        float t;
        if (!parse_float(argv[i], &t)) {
            fprintf(stderr, "screenshot: not a time: %s\n", argv[i]);
            failures++;
            continue;
        }
        if (repeat)
            time_frames(t, post, repeat);
        std::string stem = std::string(out_dir) + "/scene_" + argv[i];
        if (reviewing) {
            failures += !review(t, stem, &worst_edge, &worst_brightening);
            continue;
        }
        draw_frame(t, post);
        failures += !write_frame(read_frame(), stem + ".png");
    }
    if (reviewing)
        printf("worst: edges darker than the inside by %.2f levels; largest brightening %d levels\n", worst_edge,
               worst_brightening);
    return failures ? 1 : 0;
}
