// How long one frame of the ambient-occlusion post-process takes at 1280 x 720
// on the GL at hand, and how much of it the project's shaders cost: the same
// pass with shaders that only pass their inputs through does the copies and
// draws the two quads just the same.
//
// Wall time depends on how many cores the renderer finds free; the CPU column
// (all of the process's threads) is the work itself, steadier on a busy machine.
//
// The frame under the pass is a stand-in scene (a floor, a wall, boxes and
// balls resting on the floor) with creases and contact points everywhere, as
// the show has them. Needs DISPLAY; reads the shaders from data/.
// Depends on: sys (window), the post-process, GLU, Google Benchmark.
#include "ssao.h"
#include "sys.h"

#include <GL/glu.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

static void draw_box(float x, float y, float z, float sx, float sy, float sz)
{
    glPushMatrix();
    glTranslatef(x, y, z);
    glScalef(sx, sy, sz);
    static const float faces[6][3][3] = {
        // normal, then the two axes across the face
        {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},  {{0, 0, -1}, {0, 1, 0}, {1, 0, 0}},
        {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}},  {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
        {{0, 1, 0}, {0, 0, 1}, {1, 0, 0}},  {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}},
    };
    static const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    glBegin(GL_QUADS);
    for (const auto &f : faces) {
        glNormal3fv(f[0]);
        for (const auto &c : corners)
            glVertex3f(0.5f * (f[0][0] + c[0] * f[1][0] + c[1] * f[2][0]),
                       0.5f * (f[0][1] + c[0] * f[1][1] + c[1] * f[2][1]),
                       0.5f * (f[0][2] + c[0] * f[1][2] + c[1] * f[2][2]));
    }
    glEnd();
    glPopMatrix();
}

// The stand-in scene, under the show's projection (80 degrees, near 1, far 1000).
static void draw_stand_in_scene()
{
    glClearColor(144 / 255.0f, 235 / 255.0f, 246 / 255.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(80.0, (double)screen_width / screen_height, 1.0, 1000.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    gluLookAt(1.8, 5.0, 11.5, 0.0, 1.5, 0.0, 0.0, 1.0, 0.0);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    glEnable(GL_COLOR_MATERIAL);
    glEnable(GL_NORMALIZE);
    const float light[4] = {0.4f, 1.0f, 0.6f, 0.0f};
    glLightfv(GL_LIGHT0, GL_POSITION, light);
    glColor3f(0.9f, 0.85f, 0.8f);
    draw_box(0, -0.5f, 0, 40, 1, 40);
    draw_box(0, 5, -8, 40, 10, 1);
    glColor3f(0.9f, 0.6f, 0.5f);
    draw_box(-4, 1, -5, 3, 2, 3);
    draw_box(3, 2, -2, 1, 4, 1);
    GLUquadric *quadric = gluNewQuadric();
    for (int i = 0; i < 5; i++) {
        glPushMatrix();
        glColor3f(0.5f + 0.1f * i, 0.6f, 0.9f - 0.1f * i);
        glTranslatef(-6.0f + 3.0f * i, 0.8f, 3.0f);
        gluSphere(quadric, 0.8, 32, 24);
        glPopMatrix();
    }
    gluDeleteQuadric(quadric);
    glDisable(GL_LIGHTING);
    glDisable(GL_COLOR_MATERIAL);
    gfx_reset_state();
    gfx_standard_2d();
}

static void run_pass(benchmark::State &state)
{
    draw_stand_in_scene();
    ssao_render();  // the first frame builds and settles whatever the driver caches
    glFinish();
    for (auto _ : state) {
        ssao_render();
        glFinish();
    }
    state.counters["fps"] = benchmark::Counter((double)state.iterations(), benchmark::Counter::kIsRate);
}

static void BM_post_process(benchmark::State &state)
{
    ssao_load_shaders();
    run_pass(state);
}
BENCHMARK(BM_post_process)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime()->MinTime(2.0);

// The same pass with shaders that read one texel of each input.
static void BM_post_process_pass_through(benchmark::State &state)
{
    char directory[] = "/tmp/bench-ssao-XXXXXX";
    char here[4096];
    if (!mkdtemp(directory) || !getcwd(here, sizeof here)) {
        state.SkipWithError("no scratch directory");
        return;
    }
    std::string data = std::string(directory) + "/data";
    mkdir(data.c_str(), 0755);
    std::ofstream(data + "/ssao.v.glsl")
        << "varying vec2 uv;\nvoid main() { uv = gl_MultiTexCoord0.xy; gl_Position = ftransform(); }\n";
    std::ofstream(data + "/ssao.f.glsl")
        << "uniform vec4 ScreenRes, ScreenInv, dUV; uniform sampler2D depthTex; varying vec2 uv;\n"
           "void main() { gl_FragColor = vec4(texture2D(depthTex, uv).a, 0.0, 0.0, 1.0); }\n";
    std::ofstream(data + "/ssaoblur.f.glsl")
        << "uniform vec4 dUV; uniform sampler2D depthTex, aoTex, srcTex; varying vec2 uv;\n"
           "void main() { gl_FragColor = vec4(texture2D(srcTex, uv).rgb * texture2D(aoTex, uv).r"
           " * texture2D(depthTex, uv).a, 1.0); }\n";
    if (chdir(directory) == 0) {
        ssao_load_shaders();
        if (chdir(here) != 0)
            state.SkipWithError("cannot return to the working directory");
    }
    std::string remove = std::string("rm -r ") + directory;
    if (system(remove.c_str()) != 0)
        fprintf(stderr, "could not remove %s\n", directory);
    run_pass(state);
}
BENCHMARK(BM_post_process_pass_through)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime()->MinTime(2.0);

int main(int argc, char **argv)
{
    if (!getenv("DISPLAY")) {
        fprintf(stderr, "bench_ssao needs an X server (DISPLAY)\n");
        return 1;
    }
    if (gfx_open() != 0)
        return 1;
    ssao_init();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
