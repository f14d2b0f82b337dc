// Plays the show once through, as the program does, and times it: start-up
// to the first frame, and each section's frame times beside a bare reference
// renderer that draws, in the same window and run, the same number of
// triangles in one indexed draw and the same full-screen passes.
//
// Usage: bench_show [program options]  (run it on a display; scripts/bench.sh
// starts a virtual one). Depends on: the whole demo library.
#include "base/system.h"
#include "scene/scene.h"
#include "shell/frame.h"
#include "shell/passes.h"
#include "shell/startup.h"
#include "sys.h"

#include <GL/gl.h>
#include <GL/glext.h>
#include <GL/glu.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

struct section {
    const char *name;
    float start, end;  // demo time
    bool scene;        // the 3D scene and its post-process run
};

const float show_end = 88.0f;  // two seconds into the second title picture

const section sections[] = {
    {"fade-in", 0.0f, 0.5f, true},       {"0.5-10 s", 0.5f, 10.0f, true},
    {"10-20 s", 10.0f, 20.0f, true},     {"20-30 s", 20.0f, 30.0f, true},
    {"30-40 s", 30.0f, 40.0f, true},     {"40-50 s", 40.0f, 50.0f, true},
    {"50-60 s", 50.0f, 60.0f, true},     {"60-70 s", 60.0f, 70.0f, true},
    {"70-80 s", 70.0f, 80.0f, true},     {"80-84.8 s", 80.0f, show_title_1_start, true},
    {"title 1", show_title_1_start, show_title_2_start, false},
    {"title 2", show_title_2_start, show_end, false},
};
const int section_count = sizeof sections / sizeof sections[0];

struct frame_sample {
    float demo_time;
    float ms;
    long primitives;  // -1 when not counted
};

struct frame_stats {
    int frames;
    double p50, p99, max;
};

frame_stats stats_of(std::vector<float> ms)
{
    frame_stats stats = {(int)ms.size(), 0, 0, 0};
    if (ms.empty())
        return stats;
    std::sort(ms.begin(), ms.end());
    stats.p50 = ms[ms.size() / 2];
    stats.p99 = ms[std::min(ms.size() - 1, (size_t)(ms.size() * 0.99))];
    stats.max = ms.back();
    return stats;
}

GLuint primitive_query = 0;

// The show in real time through the frame loop's own step; every eighth
// frame also counts the primitives it drew.
std::vector<frame_sample> play_show(int32_t scene_only_mode, int64_t *first_frame_end)
{
    std::vector<frame_sample> samples;
    for (long n = 0; demo_time < show_end; n++) {
        bool counted = n % 8 == 0;
        if (counted)
            glBeginQuery(GL_PRIMITIVES_GENERATED, primitive_query);
        if (!frame_step(scene_only_mode))
            break;
        GLuint primitives = 0;
        if (counted) {
            glEndQuery(GL_PRIMITIVES_GENERATED);
            glGetQueryObjectuiv(primitive_query, GL_QUERY_RESULT, &primitives);
        }
        samples.push_back({demo_time, frame_dt * 1000.0f, counted ? (long)primitives : -1});
        if (n == 0)
            *first_frame_end = clock_now_us();
    }
    return samples;
}

// A grid of at least `triangles` triangles that fills the view at z = -5.
struct reference_grid {
    std::vector<vec3> positions, normals;
    std::vector<uint32_t> indices;
};

reference_grid grid_for(long triangles)
{
    reference_grid grid;
    const float half_height = 5.0f * tanf(22.5f * (float)M_PI / 180.0f);
    const float half_width = half_height * aspect_ratio;
    long cells = std::max(1L, (triangles + 1) / 2);
    int columns = std::max(1, (int)std::ceil(std::sqrt((double)cells * aspect_ratio)));
    int rows = std::max(1, (int)((cells + columns - 1) / columns));
    for (int r = 0; r <= rows; r++)
        for (int c = 0; c <= columns; c++) {
            grid.positions.push_back(vec3(-half_width + 2 * half_width * c / columns,
                                          -half_height + 2 * half_height * r / rows, -5.0f));
            grid.normals.push_back(vec3(0.0f, 0.0f, 1.0f));
        }
    for (int r = 0; r < rows; r++)
        for (int c = 0; c < columns; c++) {
            uint32_t a = r * (columns + 1) + c, b = a + 1, d = a + columns + 1, e = d + 1;
            uint32_t quad[6] = {a, b, e, a, e, d};
            grid.indices.insert(grid.indices.end(), quad, quad + 6);
        }
    return grid;
}

// One reference frame: the triangles in one indexed draw with the scene's
// program, lit and depth-tested, then the show's own full-screen passes.
void reference_frame(const reference_grid &grid, long triangles)
{
    gfx_reset_state();
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(45.0, aspect_ratio, 0.1, 100.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glUseProgram(scene_program);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_NORMAL_ARRAY);
    glVertexPointer(3, GL_FLOAT, sizeof(vec3), grid.positions.data());
    glNormalPointer(GL_FLOAT, sizeof(vec3), grid.normals.data());
    glDrawElements(GL_TRIANGLES, (GLsizei)(triangles * 3), GL_UNSIGNED_INT, grid.indices.data());
    glDisableClientState(GL_NORMAL_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
    glUseProgram(0);

    for (pass_fn pass : {pass_ssao, pass_paper, pass_fade_in}) {
        gfx_standard_2d();
        pass();
    }
    gfx_standard_2d();
    gfx_swap();
}

// The reference's own primitives beside the grid: its full-screen passes.
long reference_overhead()
{
    reference_grid none = grid_for(0);
    glBeginQuery(GL_PRIMITIVES_GENERATED, primitive_query);
    reference_frame(none, 0);
    glEndQuery(GL_PRIMITIVES_GENERATED);
    GLuint primitives = 0;
    glGetQueryObjectuiv(primitive_query, GL_QUERY_RESULT, &primitives);
    return (long)primitives;
}

std::vector<float> time_reference(long triangles, float at, int frames)
{
    reference_grid grid = grid_for(triangles);
    demo_time = at;  // the fade-in pass reads it
    std::vector<float> ms;
    for (int i = 0; i < frames; i++) {
        int64_t start = clock_now_us();
        reference_frame(grid, triangles);
        ms.push_back((float)(clock_now_us() - start) / 1000.0f);
    }
    return ms;
}

}  // namespace

int main(int argc, char **argv)
{
    int64_t entry = clock_now_us();
    shell_options options;
    if (shell_start(argc, argv, &options) != SHELL_READY)
        return 1;
    int64_t ready = clock_now_us();
    glGenQueries(1, &primitive_query);
    int64_t first_frame_end = ready;
    std::vector<frame_sample> samples = play_show(options.scene_only, &first_frame_end);
    long overhead = reference_overhead();

    printf("\nwindow %d x %d, %zu frames\n", screen_width, screen_height, samples.size());
    printf("start-up to the first frame: %.0f ms (loading %.0f ms; target under 1000 ms)\n\n",
           (first_frame_end - entry) / 1000.0, (ready - entry) / 1000.0);
    printf("%-10s %6s %8s | %8s %8s %8s %7s | %8s %8s | %9s\n", "section", "frames", "prims",
           "show p50", "p99", "max", "p99/p50", "ref p50", "ref p99", "show/ref");
    for (const section &part : sections) {
        std::vector<float> ms;
        double primitives = 0;
        int counted = 0;
        for (const frame_sample &sample : samples) {
            if (sample.demo_time < part.start || sample.demo_time >= part.end)
                continue;
            ms.push_back(sample.ms);
            if (sample.primitives >= 0) {
                primitives += sample.primitives;
                counted++;
            }
        }
        frame_stats show = stats_of(ms);
        if (show.frames == 0)
            continue;
        long mean_primitives = counted ? (long)(primitives / counted) : 0;
        printf("%-10s %6d %8ld | %8.2f %8.2f %8.2f %7.2f |", part.name, show.frames,
               mean_primitives, show.p50, show.p99, show.max, show.p99 / show.p50);
        if (part.scene) {
            long triangles = std::max(0L, mean_primitives - overhead);
            frame_stats reference =
                stats_of(time_reference(triangles, (part.start + part.end) / 2, 90));
            printf(" %8.2f %8.2f | %9.2f\n", reference.p50, reference.p99,
                   show.p50 / reference.p50);
        } else {
            printf(" %8s %8s | %9s\n", "-", "-", "-");
        }
    }
    printf("\ntargets: show/ref within 1.25, p99/p50 within 2\n");
    return 0;
}
