// The watch on the post-process's fragment shader files: which modification
// times rebuild the programs, and what a rebuild prints and replaces.
#include "support/ssao_fixture.h"
#include "support/support.h"

#include "ssao.h"

#include <cstdio>
#include <string>

namespace {

class SsaoReload : public SsaoGl {
protected:
    void SetUp() override
    {
        SsaoGl::SetUp();
        // Whole seconds well in the past; the nanoseconds are the test's.
        set_stamps(111, 222);
        set_mtime("data/ssao.v.glsl", base, 333);
    }
    static constexpr long long base = 1600000000;

    static void set_stamps(long shader, long blur, long long seconds = base)
    {
        set_mtime("data/ssao.f.glsl", seconds, shader);
        set_mtime("data/ssaoblur.f.glsl", seconds, blur);
    }

    // Runs the check; returns what it printed.
    static std::string check() { return stdout_flushed_by(ssao_check_reload); }
};

const char *const REBUILD_LINES = "loading: data/ssao.f.glsl, data/ssao.v.glsl\n"
                                  "loading: data/ssaoblur.f.glsl, data/ssao.v.glsl\n";

std::string rebuild(int count) { return std::to_string(count) + " recomp\n" + REBUILD_LINES; }

}  // namespace

TEST_F(SsaoReload, FirstCheckRebuildsOnceThenNothingWhileUnchanged)
{
    ssao_init();
    uint32_t start_program = ssao_program, start_blur = ssao_blur_program;

    EXPECT_EQ(check(), rebuild(0));
    EXPECT_EQ(ssao_shader_stamp, 111);
    EXPECT_EQ(ssao_blur_shader_stamp, 222);
    EXPECT_EQ(ssao_recompile_count, 1);
    EXPECT_NE(ssao_program, start_program);
    EXPECT_NE(ssao_blur_program, start_blur);

    uint32_t program = ssao_program;
    for (int frame = 0; frame < 3; frame++)
        EXPECT_EQ(check(), "");
    EXPECT_EQ(ssao_program, program);
    EXPECT_EQ(ssao_recompile_count, 1);
}

TEST_F(SsaoReload, WhichChangesRebuild)
{
    EXPECT_EQ(check(), rebuild(0));
    struct step {
        const char *what;
        long shader, blur;        // nanoseconds of the two fragment shaders
        long long seconds;        // their whole seconds
        bool rebuilds;
    };
    const step steps[] = {
        {"one fragment shader changed", 444, 222, base, true},
        {"the other one changed", 444, 555, base, true},
        {"both changed between two checks", 666, 777, base, true},
        {"whole seconds changed only", 666, 777, base + 5, false},
        {"an older time put back (smaller nanoseconds)", 1, 777, base, true},
        {"a touch that sets the same nanoseconds", 1, 777, base + 60, false},
    };
    int rebuilds = 1;
    for (const step &s : steps) {
        SCOPED_TRACE(s.what);
        set_stamps(s.shader, s.blur, s.seconds);
        uint32_t program = ssao_program;
        EXPECT_EQ(check(), s.rebuilds ? rebuild(rebuilds) : "");
        rebuilds += s.rebuilds;
        EXPECT_EQ(ssao_recompile_count, rebuilds);
        EXPECT_EQ(ssao_program != program, s.rebuilds);
        // Both stamps follow the files at each rebuild, the unchanged one too.
        EXPECT_EQ(ssao_shader_stamp, s.shader);
        EXPECT_EQ(ssao_blur_shader_stamp, s.blur);
    }
}

TEST_F(SsaoReload, VertexShaderAloneIsNotWatchedButTheNextRebuildReadsIt)
{
    EXPECT_EQ(check(), rebuild(0));
    write_shader("ssao.v.glsl", "this does not compile");
    set_mtime("data/ssao.v.glsl", base, 999);
    EXPECT_EQ(check(), "");

    set_stamps(112, 222);
    std::string out = check();
    EXPECT_EQ(out.rfind("1 recomp\n", 0), 0u);
    EXPECT_NE(out.find("could not find uniform ScreenRes"), std::string::npos)
        << "the broken vertex shader was read in the rebuild";
}

TEST_F(SsaoReload, WholeSecondTimesNeverRebuild)
{
    set_stamps(0, 0);
    EXPECT_EQ(check(), "");
    set_stamps(0, 0, base + 1);
    EXPECT_EQ(check(), "");
    EXPECT_EQ(ssao_recompile_count, 0);
}

TEST_F(SsaoReload, FileWhoseStatusCannotBeReadCountsAsUnchanged)
{
    EXPECT_EQ(check(), rebuild(0));
    uint32_t program = ssao_program;
    ASSERT_EQ(rename("data/ssaoblur.f.glsl", "data/elsewhere.glsl"), 0);

    for (int frame = 0; frame < 3; frame++)
        EXPECT_EQ(check(), "") << "a missing file must not rebuild every frame";
    EXPECT_EQ(ssao_program, program);
    EXPECT_EQ(ssao_blur_shader_stamp, 222);

    // The other file still rebuilds, and the missing one keeps its stamp.
    set_mtime("data/ssao.f.glsl", base, 123);
    std::string out = check();
    EXPECT_EQ(out.rfind("1 recomp\nloading: data/ssao.f.glsl", 0), 0u) << out;
    EXPECT_EQ(ssao_shader_stamp, 123);
    EXPECT_EQ(ssao_blur_shader_stamp, 222);

    // Put back as it was: nothing to do; put back changed: rebuilt.
    ASSERT_EQ(rename("data/elsewhere.glsl", "data/ssaoblur.f.glsl"), 0);
    EXPECT_EQ(check(), "");
    set_mtime("data/ssaoblur.f.glsl", base, 223);
    EXPECT_EQ(check(), rebuild(2));
}
