// The post-process tests' scratch working directory and shaders (see ssao_fixture.h).
#include "support/ssao_fixture.h"

#include "support/support.h"

#include "ssao.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

// Each SetUp takes the next number, so each test gets a folder of its own (ssao0, ssao1 and so on)
// and the mkdir below never meets one an earlier test in this process left.
static int workdir_count = 0;

void SsaoGl::SetUp()
{
    GlTest::SetUp();
    char here[4096];
    ASSERT_NE(getcwd(here, sizeof here), nullptr);
    // Saved before any chdir so TearDown can go back; if getcwd fails the assertion returns first,
    // previous_directory stays empty and TearDown then leaves the working directory alone.
    previous_directory = here;
    std::string root = scratch_dir() + "/ssao" + std::to_string(workdir_count++);
    ASSERT_EQ(mkdir(root.c_str(), 0755), 0);
    ASSERT_EQ(mkdir((root + "/data").c_str(), 0755), 0);
    ASSERT_EQ(chdir(root.c_str()), 0);
    // The committed shaders are copied into the scratch data/, so a test that overwrites one with
    // write_shader changes only its own copy.
    for (const char *name : {"ssao.v.glsl", "ssao.f.glsl", "ssaoblur.f.glsl"})
        write_shader(name, project_shader(name));
    // Zeroed after the files are written, so each test starts from the module's start state rather
    // than what an earlier test's loads left behind.
    ssao_shader_stamp = 0;
    ssao_blur_shader_stamp = 0;
    ssao_recompile_count = 0;
}

void SsaoGl::TearDown()
{
    if (!previous_directory.empty()) {
        EXPECT_EQ(chdir(previous_directory.c_str()), 0);
    }
    GlTest::TearDown();
}

std::string project_shader(const char *name)
{
    return read_file(std::string(TESMIRA_SOURCE_DIR "/data/") + name);
}

void write_shader(const char *name, const std::string &text)
{
    write_file(std::string("data/") + name, text);
}

void set_mtime(const std::string &path, long long seconds, long nanoseconds)
{
    struct timespec times[2];
    times[0].tv_sec = (time_t)seconds;
    times[0].tv_nsec = nanoseconds;
    // Access and modification time get the same value; the nanoseconds let a test give two stamps
    // that differ within one second.
    times[1] = times[0];
    // Flags 0 follow a symbolic link; a failure is recorded as a non-fatal test failure and the
    // test goes on.
    if (utimensat(AT_FDCWD, path.c_str(), times, 0) != 0)
        ADD_FAILURE() << "utimensat failed on " << path;
}

const char *const PASS_VERTEX =
    "varying vec2 uv;\n"
    "void main() { uv = gl_MultiTexCoord0.xy; gl_Position = ftransform(); }\n";

const char *const PASS_OCCLUSION =
    "uniform vec4 ScreenRes; uniform vec4 ScreenInv; uniform vec4 dUV;\n"
    "uniform sampler2D depth;\n"
    "varying vec2 uv;\n"
    "void main() {\n"
    "  vec4 d = texture2D(depth, uv);\n"
    "  float unused = step(1.0e30, abs(ScreenRes.x) + abs(ScreenInv.x) + abs(dUV.x));\n"
    "  gl_FragColor = vec4(d.a + d.r + d.g + d.b + unused, 0.0, 0.0, 1.0);\n"
    "}\n";

const char *const PASS_BLUR =
    "uniform vec4 dUV; uniform sampler2D depthTex, aoTex, srcTex;\n"
    "varying vec2 uv;\n"
    "void main() {\n"
    "  vec4 d = texture2D(depthTex, uv);\n"
    "  float unused = step(1.0e30, abs(dUV.x));\n"
    "  gl_FragColor = vec4(texture2D(srcTex, uv).r, texture2D(aoTex, uv).r,\n"
    "                      d.a + d.r + d.g + d.b + unused, 1.0);\n"
    "}\n";
