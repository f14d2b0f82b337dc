// Plays the show once through, as the program does, and times it: start-up
// to the first frame, and each section's frame times beside a bare reference
// renderer. The reference does, in the same window and run, the work the
// section's frames did, counted by GL's pipeline statistics: as many
// triangles submitted, as many left after clipping, as many fragments
// shaded with the scene's program, all in one indexed draw, followed by
// the show's own full-screen passes.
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
#include <cstdlib>
#include <cmath>
#include <cstdio>
#include <unistd.h>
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

// What GL counted for one frame (or the mean of several).
struct frame_work {
    double submitted;  // primitives handed to GL
    double clipped;    // primitives left after clipping
    double fragments;  // fragment shader runs
};

struct frame_sample {
    float demo_time;
    float ms;
    bool counted;
    frame_work work;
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

const GLenum work_targets[3] = {GL_PRIMITIVES_SUBMITTED_ARB, GL_CLIPPING_OUTPUT_PRIMITIVES_ARB,
                                GL_FRAGMENT_SHADER_INVOCATIONS_ARB};
GLuint work_queries[3];

void work_begin()
{
    for (int i = 0; i < 3; i++)
        glBeginQuery(work_targets[i], work_queries[i]);
}

frame_work work_end()
{
    GLuint64 counts[3] = {};
    for (int i = 0; i < 3; i++) {
        glEndQuery(work_targets[i]);
        glGetQueryObjectui64v(work_queries[i], GL_QUERY_RESULT, &counts[i]);
    }
    return {(double)counts[0], (double)counts[1], (double)counts[2]};
}

// The show in real time through the frame loop's own step; every eighth
// frame also counts its work.
std::vector<frame_sample> play_show(int32_t scene_only_mode, int64_t *first_frame_end)
{
    std::vector<frame_sample> samples;
    for (long n = 0; demo_time < show_end; n++) {
        bool counted = n % 8 == 0;
        if (counted)
            work_begin();
        if (!frame_step(scene_only_mode))
            break;
        frame_work work = {0, 0, 0};
        if (counted)
            work = work_end();
        samples.push_back({demo_time, frame_dt * 1000.0f, counted, work});
        if (n == 0)
            *first_frame_end = clock_now_us();
    }
    return samples;
}

struct reference_geometry {
    std::vector<vec3> positions, normals;
    std::vector<uint32_t> indices;
};

// A grid of `cells` x 2 triangles facing the camera over the rectangle
// (x0, y0)..(x1, y1) of window pixels, at view depth z.
void add_grid(reference_geometry *g, long triangles, double x0, double y0, double x1, double y1,
              float z)
{
    long cells = std::max(1L, (triangles + 1) / 2);
    double aspect = (x1 - x0) / std::max(1.0, y1 - y0);
    int columns = std::max(1, (int)std::ceil(std::sqrt((double)cells * aspect)));
    int rows = std::max(1, (int)((cells + columns - 1) / columns));
    // Window pixels to view space at depth -z under the 45 degree projection.
    const double half_height = -z * std::tan(22.5 * M_PI / 180.0);
    const double half_width = half_height * aspect_ratio;
    uint32_t base = (uint32_t)g->positions.size();
    for (int r = 0; r <= rows; r++)
        for (int c = 0; c <= columns; c++) {
            double px = x0 + (x1 - x0) * c / columns, py = y0 + (y1 - y0) * r / rows;
            g->positions.push_back(vec3((float)((px / screen_width * 2 - 1) * half_width),
                                        (float)((1 - py / screen_height * 2) * half_height), z));
            g->normals.push_back(vec3(0.0f, 0.0f, 1.0f));
        }
    long made = 0;
    for (int r = 0; r < rows && made < triangles; r++)
        for (int c = 0; c < columns && made < triangles; c++) {
            uint32_t a = base + r * (columns + 1) + c, b = a + 1, d = a + columns + 1, e = d + 1;
            uint32_t quad[6] = {a, b, e, a, e, d};
            g->indices.insert(g->indices.end(), quad, quad + (triangles - made >= 2 ? 6 : 3));
            made += 2;
        }
}

// The section's work as one draw: the triangles that survive clipping in
// stacked layers that together cover `cover` pixels, drawn far to near so
// every fragment is shaded; the triangles that were clipped away lie behind
// the camera.
reference_geometry geometry_for(const frame_work &scene, double cover)
{
    reference_geometry g;
    const double pixels = (double)screen_width * screen_height;
    int layers = std::max(1, (int)std::ceil(cover / pixels));
    double area = std::min(pixels, cover / layers);
    double h = std::sqrt(area / aspect_ratio), w = h * aspect_ratio;
    double x0 = (screen_width - w) / 2, y0 = (screen_height - h) / 2;
    long visible = std::lround(scene.clipped);
    for (int layer = 0; layer < layers; layer++)
        add_grid(&g, visible / layers, x0, y0, x0 + w, y0 + h, -5.0f - 0.01f * (layers - layer));
    long hidden = std::max(0L, std::lround(scene.submitted) - visible);
    if (hidden > 0)
        add_grid(&g, hidden, 0, 0, screen_width, screen_height, 5.0f);
    return g;
}

// One reference frame: the geometry in one indexed draw with the scene's
// program, lit and depth-tested, then the show's own full-screen passes.
void reference_frame(const reference_geometry &g)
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
    if (!g.indices.empty()) {
        glEnableClientState(GL_VERTEX_ARRAY);
        glEnableClientState(GL_NORMAL_ARRAY);
        glVertexPointer(3, GL_FLOAT, sizeof(vec3), g.positions.data());
        glNormalPointer(GL_FLOAT, sizeof(vec3), g.normals.data());
        glDrawElements(GL_TRIANGLES, (GLsizei)g.indices.size(), GL_UNSIGNED_INT, g.indices.data());
        glDisableClientState(GL_NORMAL_ARRAY);
        glDisableClientState(GL_VERTEX_ARRAY);
    }
    glUseProgram(0);

    for (pass_fn pass : {pass_ssao, pass_paper, pass_fade_in}) {
        gfx_standard_2d();
        pass();
    }
    gfx_standard_2d();
    gfx_swap();
}

// What the reference's full-screen passes alone cost in GL's counts, at a
// demo time: the show's frames did the same besides their scene.
frame_work passes_work(float at)
{
    demo_time = at;  // the fade-in pass reads it
    reference_geometry none;
    work_begin();
    reference_frame(none);
    return work_end();
}

// The fragments one reference frame shades besides its full-screen passes.
double reference_fragments(const reference_geometry &g, const frame_work &passes)
{
    work_begin();
    reference_frame(g);
    return work_end().fragments - passes.fragments;
}

// Geometry whose frame shades the scene's fragments: GL shades whole pixel
// blocks along triangle edges, so the covered area is corrected from what a
// frame of it really shades.
reference_geometry calibrated_geometry(const frame_work &scene, const frame_work &passes)
{
    double cover = scene.fragments;
    reference_geometry g = geometry_for(scene, cover);
    for (int round = 0; round < 4; round++) {
        double shaded = reference_fragments(g, passes);
        if (shaded <= 0 || std::fabs(shaded - scene.fragments) < 0.02 * scene.fragments)
            break;
        cover *= scene.fragments / shaded;
        g = geometry_for(scene, cover);
    }
    return g;
}

float time_ms(int64_t start) { return (float)(clock_now_us() - start) / 1000.0f; }

// Show frames replayed at the section's sampled demo times, each followed by
// a reference frame, so that both meet the same load of the machine.
void time_side_by_side(const std::vector<float> &times, int32_t scene_only_mode,
                       const reference_geometry &g, float reference_time,
                       std::vector<float> *show_ms, std::vector<float> *reference_ms)
{
    for (float t : times) {
        demo_time = t;
        int64_t start = clock_now_us();
        frame_run_passes(scene_only_mode);
        gfx_swap();
        show_ms->push_back(time_ms(start));

        demo_time = reference_time;
        start = clock_now_us();
        reference_frame(g);
        reference_ms->push_back(time_ms(start));
    }
}

// Up to `count` demo times spread over the section's played frames.
std::vector<float> replay_times(const std::vector<float> &played, size_t count)
{
    std::vector<float> times;
    for (size_t i = 0; i < count && !played.empty(); i++)
        times.push_back(played[i * played.size() / count]);
    return times;
}

}  // namespace

int main(int argc, char **argv)
{
    int64_t entry = clock_now_us();
    shell_options options;
    if (shell_start(argc, argv, &options) != SHELL_READY)
        return 1;
    int64_t ready = clock_now_us();
    glGenQueries(3, work_queries);
    int64_t first_frame_end = ready;
    std::vector<frame_sample> samples = play_show(options.scene_only, &first_frame_end);

    double load[3] = {0, 0, 0};
    getloadavg(load, 3);
    printf("\nwindow %d x %d, %zu frames; machine load %.1f (1 min) on %ld cores\n",
           screen_width, screen_height, samples.size(), load[0], sysconf(_SC_NPROCESSORS_ONLN));
    printf("start-up to the first frame: %.0f ms (loading %.0f ms; target under 1000 ms)\n\n",
           (first_frame_end - entry) / 1000.0, (ready - entry) / 1000.0);
    printf("%-10s %6s %7s %7s %6s | %7s %7s %7s %7s | %7s %7s | %8s\n", "section", "frames",
           "tris", "visible", "frags", "play p50", "p99", "max", "p99/p50", "show", "ref",
           "show/ref");
    for (const section &part : sections) {
        std::vector<float> ms, times;
        frame_work mean = {0, 0, 0};
        int counted = 0;
        for (const frame_sample &sample : samples) {
            if (sample.demo_time < part.start || sample.demo_time >= part.end)
                continue;
            ms.push_back(sample.ms);
            times.push_back(sample.demo_time);
            if (sample.counted) {
                mean.submitted += sample.work.submitted;
                mean.clipped += sample.work.clipped;
                mean.fragments += sample.work.fragments;
                counted++;
            }
        }
        frame_stats play = stats_of(ms);
        if (play.frames == 0 || counted == 0)
            continue;
        float at = (part.start + part.end) / 2;
        frame_work passes = part.scene ? passes_work(at) : frame_work{0, 0, 0};
        frame_work scene = {std::max(0.0, mean.submitted / counted - passes.submitted),
                            std::max(0.0, mean.clipped / counted - passes.clipped),
                            std::max(0.0, mean.fragments / counted - passes.fragments)};
        printf("%-10s %6d %7.0f %7.0f %5.2fM | %8.2f %7.2f %7.2f %7.2f |", part.name,
               play.frames, scene.submitted, scene.clipped, scene.fragments / 1e6, play.p50,
               play.p99, play.max, play.p99 / play.p50);
        if (!part.scene) {
            printf(" %7s %7s | %8s\n", "-", "-", "-");
            continue;
        }
        std::vector<float> show_ms, reference_ms;
        time_side_by_side(replay_times(times, 60), options.scene_only,
                          calibrated_geometry(scene, passes), at, &show_ms, &reference_ms);
        frame_stats show = stats_of(show_ms), reference = stats_of(reference_ms);
        printf(" %7.2f %7.2f | %8.2f\n", show.p50, reference.p50, show.p50 / reference.p50);
    }
    printf("\ntris: primitives submitted by the scene, visible: left after clipping, frags:\n"
           "fragments shaded (each a mean over the section's counted frames, without the\n"
           "full-screen passes). play: frame times of the real-time run. show and ref: median\n"
           "frame times of the section's frames replayed side by side with the reference's.\n"
           "Times in ms. Targets: show/ref within 1.25, p99/p50 within 2.\n");
    return 0;
}
