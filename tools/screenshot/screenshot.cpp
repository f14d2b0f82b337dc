// screenshot: renders the 3D scene at chosen demo times into PNG files.
//
//   screenshot [-ssao] [-repeat N] [-free EX EY EZ CX CY CZ] OUT_DIR TIME...
//
// Writes OUT_DIR/scene_TIME.png (TIME as given) for each time, 1280 x 720.
// With -ssao the ambient-occlusion post-process runs over each frame as in
// the show; -repeat draws each frame once to warm up, then N times, and
// prints the mean wall and CPU time a frame takes; -free looks from the eye
// point E at the centre C instead of through the keyframed camera. Run from
// the repository root (it reads data/) with a display; under Xvfb: source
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

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

static int usage()
{
    fprintf(stderr, "usage: screenshot [-ssao] [-repeat N] [-free EX EY EZ CX CY CZ] OUT_DIR TIME...\n");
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

// One frame of the show's scene at demo time t: the scene pass, and the
// post-process over it when asked.
static void draw_frame(float t, bool with_ssao)
{
    demo_time = t;
    gfx_reset_state();
    gfx_standard_2d();
    pass_scene();
    if (with_ssao) {
        gfx_standard_2d();
        ssao_render();
    }
}

// The frames that -repeat measures, apart from the warm-up frame, so that an
// instruction counter can be pointed at them alone:
//   LP_NUM_THREADS=0 valgrind --tool=callgrind --toggle-collect=timed_frames ...
// (without worker threads the software renderer does all its work here).
__attribute__((noinline)) static void timed_frames(float t, bool with_ssao, int repeat)
{
    for (int n = 0; n < repeat; n++) {
        draw_frame(t, with_ssao);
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
static void time_frames(float t, bool with_ssao, int repeat)
{
    draw_frame(t, with_ssao);
    glFinish();
    int64_t start = clock_now_us();
    double cpu_start = cpu_seconds();
    timed_frames(t, with_ssao, repeat);
    double ms = double(clock_now_us() - start) / 1000.0 / repeat;
    double cpu_ms = (cpu_seconds() - cpu_start) * 1000.0 / repeat;
    printf("t = %g: %.2f ms a frame, %.2f ms CPU (%d frames)\n", double(t), ms, cpu_ms, repeat);
}

int main(int argc, char **argv)
{
    bool with_ssao = false;
    int repeat = 0;
    int i = 1;
    for (; i < argc && argv[i][0] == '-'; i++) {
        if (strcmp(argv[i], "-ssao") == 0) {
            with_ssao = true;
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
    for (; i < argc; i++) {
        float t;
        if (!parse_float(argv[i], &t)) {
            fprintf(stderr, "screenshot: not a time: %s\n", argv[i]);
            failures++;
            continue;
        }
        if (repeat)
            time_frames(t, with_ssao, repeat);
        draw_frame(t, with_ssao);
        std::vector<unsigned char> frame = read_frame();
        std::string path = std::string(out_dir) + "/scene_" + argv[i] + ".png";
        if (png_write_rows(path.c_str(), frame.data(), screen_width, screen_height, 4) == 0) {
            printf("wrote %s\n", path.c_str());
        } else {
            fprintf(stderr, "screenshot: cannot write %s\n", path.c_str());
            failures++;
        }
    }
    return failures ? 1 : 0;
}
