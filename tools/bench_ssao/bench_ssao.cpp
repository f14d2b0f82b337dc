// How long one frame of the ambient-occlusion post-process takes at 1280 x 720
// on the GL at hand, and how much of it the project's shaders cost: the same
// pass with shaders that only pass their inputs through does the copies and
// draws the two quads just the same.
//
// Wall time depends on how many cores the renderer finds free; the CPU column
// (all of the process's threads) is the work itself, steadier on a busy machine.
//
// The frame under the pass is the occlusion tests' stand-in scene, with its
// crease and contact points. Needs DISPLAY; reads the shaders from data/.
// Depends on: sys (window), the post-process, the tests' stand-in scene,
// Google Benchmark.
#include "support/stand_in_scene.h"

#include "ssao.h"
#include "sys.h"

#include <GL/gl.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

static void run_pass(benchmark::State &state)
{
    stand_in_scene_draw();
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

// The same pass with shaders that read one texel of each input. They use
// every uniform the pass sets, to no effect (the texel's z and w are 0,
// the width at least 1): one left unused is compiled out, and the pass would
// print that it could not find it.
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
           "void main() { gl_FragColor = vec4(texture2D(depthTex, uv + ScreenInv.zw + dUV.zw).a"
           " * min(ScreenRes.x, 1.0), 0.0, 0.0, 1.0); }\n";
    std::ofstream(data + "/ssaoblur.f.glsl")
        << "uniform vec4 dUV; uniform sampler2D depthTex, aoTex, srcTex; varying vec2 uv;\n"
           "void main() { gl_FragColor = vec4(texture2D(srcTex, uv + dUV.zw).rgb * texture2D(aoTex, uv).r"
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
    gfx_with_audio = 0;
    if (gfx_open() != 0)
        return 1;
    ssao_init();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
