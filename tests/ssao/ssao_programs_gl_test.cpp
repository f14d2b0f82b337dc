// The post-process programs: what a load builds, prints and looks up, and
// the uniform lookup and setters, with real shaders in this binary's window.
#include "support/ssao_fixture.h"
#include "support/support.h"

#include "ssao.h"

#include <GL/glext.h>

#include <cstdio>
#include <string>

namespace {

class SsaoPrograms : public SsaoGl {
protected:
    void SetUp() override
    {
        SsaoGl::SetUp();
        // Installed after the base setup and cleared at once, so log_capture_lines() in each test
        // holds only what that test's own loads log, such as the compile and link status lines.
        log_capture_install();
        log_capture_clear();
    }
};

// Each load prints these two lines: the occlusion program first, then the blur program, both built
// with the shared vertex shader. The tests compare whole output against them, or append the
// expected "could not find uniform" lines after them.
const char *const LOAD_LINES = "loading: data/ssao.f.glsl, data/ssao.v.glsl\n"
                               "loading: data/ssaoblur.f.glsl, data/ssao.v.glsl\n";

// One field per global location the load stores: three from the occlusion program (res, inv, duv),
// then four from the blur program.
struct locations {
    int32_t res, inv, duv, blur_duv, depth, ao, src;
};

locations stored_locations()
{
    // Copies the globals at the moment of the call, so the values compared later are the ones this
    // load left.
    return {ssao_screen_res_loc, ssao_screen_inv_loc, ssao_duv_loc, blur_duv_loc,
            blur_depth_tex_loc, blur_ao_tex_loc, blur_src_tex_loc};
}

bool linked(uint32_t program)
{
    // Starts at 0, so if the query writes nothing, for example for program 0, the program reads as
    // not linked.
    GLint status = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &status);
    return status == GL_TRUE;
}

}  // namespace

TEST_F(SsaoPrograms, ProjectShadersLinkAndUseEveryUniform)
{
    std::string out = stdout_flushed_by(ssao_load_shaders);

    EXPECT_EQ(out, LOAD_LINES) << "no uniform may be missing from the project's shaders";
    // Gtest evaluates the streamed message only when the check fails, so front() is read only when
    // the list is not empty.
    EXPECT_TRUE(log_capture_lines().empty()) << log_capture_lines().front();
    // ASSERT rather than EXPECT: the link and location checks below would query program 0 and give
    // misleading failures.
    ASSERT_NE(ssao_program, 0u);
    ASSERT_NE(ssao_blur_program, 0u);
    EXPECT_NE(ssao_program, ssao_blur_program);
    EXPECT_TRUE(linked(ssao_program));
    EXPECT_TRUE(linked(ssao_blur_program));
    // Each location belongs to the program stored by the same load.
    locations l = stored_locations();
    // Fresh lookups on the stored ids show that each location comes from the right program. For
    // example, the two dUV locations may differ even though the name is the same.
    EXPECT_EQ(l.res, glGetUniformLocation(ssao_program, "ScreenRes"));
    EXPECT_EQ(l.inv, glGetUniformLocation(ssao_program, "ScreenInv"));
    EXPECT_EQ(l.duv, glGetUniformLocation(ssao_program, "dUV"));
    EXPECT_EQ(l.blur_duv, glGetUniformLocation(ssao_blur_program, "dUV"));
    EXPECT_EQ(l.depth, glGetUniformLocation(ssao_blur_program, "depthTex"));
    EXPECT_EQ(l.ao, glGetUniformLocation(ssao_blur_program, "aoTex"));
    EXPECT_EQ(l.src, glGetUniformLocation(ssao_blur_program, "srcTex"));
    // -1 is what a lookup returns for a name the linked program does not have, so every name must
    // be present in the project's shaders.
    for (int32_t location : {l.res, l.inv, l.duv, l.blur_duv, l.depth, l.ao, l.src})
        EXPECT_GE(location, 0);
    EXPECT_EQ(gl_get_int(GL_CURRENT_PROGRAM), 0) << "a load makes no program current";
}

TEST_F(SsaoPrograms, ProjectShadersDeclareTheFourComponentUniformsAndSamplers)
{
    ssao_load_shaders();
    struct expected {
        uint32_t program;
        const char *name;
        GLenum type;
    };
    // Only active uniforms are listed by GL. A uniform that is declared but never read would be
    // missing here, even with the right declaration.
    const expected uniforms[] = {
        {ssao_program, "ScreenRes", GL_FLOAT_VEC4},     {ssao_program, "ScreenInv", GL_FLOAT_VEC4},
        {ssao_program, "dUV", GL_FLOAT_VEC4},           {ssao_blur_program, "dUV", GL_FLOAT_VEC4},
        {ssao_blur_program, "depthTex", GL_SAMPLER_2D}, {ssao_blur_program, "aoTex", GL_SAMPLER_2D},
        {ssao_blur_program, "srcTex", GL_SAMPLER_2D},
    };
    for (const expected &u : uniforms) {
        GLint count = 0;
        glGetProgramiv(u.program, GL_ACTIVE_UNIFORMS, &count);
        bool found = false;
        for (GLint i = 0; i < count; i++) {
            // glGetActiveUniform writes a null-terminated name truncated to this buffer. The names
            // checked are far shorter than 64.
            char name[64];
            GLint size = 0;
            GLenum type = 0;
            glGetActiveUniform(u.program, (GLuint)i, sizeof name, nullptr, &size, &type, name);
            if (std::string(name) == u.name) {
                found = true;
                EXPECT_EQ(type, u.type) << u.name;
            }
        }
        // Reported per name, so one missing uniform does not hide the others.
        EXPECT_TRUE(found) << u.name;
    }
}

TEST_F(SsaoPrograms, MissingUniformsPrintInLookupOrderAfterTheLoadingLines)
{
    // The occlusion program lacks "ScreenInv"; the blur program has no "dUV"
    // and declares "aoTex" without reading it.
    write_shader("ssao.f.glsl", "uniform vec4 ScreenRes; uniform vec4 dUV;\n"
                                "void main() { gl_FragColor = ScreenRes + dUV; }\n");
    // aoTex is declared but never read, so the linker drops it and its lookup fails, just like an
    // undeclared name.
    write_shader("ssaoblur.f.glsl", "uniform sampler2D depthTex, aoTex, srcTex; varying vec2 uv;\n"
                                    "void main() { gl_FragColor = texture2D(depthTex, uv)"
                                    " + texture2D(srcTex, uv); }\n");

    std::string out = stdout_flushed_by(ssao_load_shaders);

    // The lookups print only after both loading lines, in a fixed order: occlusion names, then
    // blur names. So both programs are built before any lookup.
    EXPECT_EQ(out, std::string(LOAD_LINES) + "could not find uniform ScreenInv\n"
                                             "could not find uniform dUV\n"
                                             "could not find uniform aoTex\n");
    // The same name, dUV, is found in one program and missing in the other. The two lookups are
    // independent.
    EXPECT_GE(ssao_duv_loc, 0) << "dUV of the occlusion program is found there";
    EXPECT_EQ(ssao_screen_inv_loc, -1);
    EXPECT_EQ(blur_duv_loc, -1);
    EXPECT_EQ(blur_ao_tex_loc, -1);
    EXPECT_GE(blur_src_tex_loc, 0);
}

TEST_F(SsaoPrograms, ProgramThatFailsToLinkIsStoredAndFindsNothing)
{
    // A compile failure leaves the program unlinkable. The load still stores its nonzero id.
    write_shader("ssao.f.glsl", "void main() { this is not glsl }\n");

    std::string out = stdout_flushed_by(ssao_load_shaders);

    EXPECT_NE(ssao_program, 0u) << "the failed program's id is still stored";
    EXPECT_FALSE(linked(ssao_program));
    EXPECT_TRUE(linked(ssao_blur_program));
    // Every lookup on the unlinked program prints and gives -1. The blur program is unaffected, so
    // no blur lines appear.
    EXPECT_EQ(out, std::string(LOAD_LINES) + "could not find uniform ScreenRes\n"
                                             "could not find uniform ScreenInv\n"
                                             "could not find uniform dUV\n");
    EXPECT_EQ(ssao_screen_res_loc, -1);
    EXPECT_EQ(ssao_screen_inv_loc, -1);
    EXPECT_EQ(ssao_duv_loc, -1);
    ASSERT_FALSE(log_capture_lines().empty());
    // The timestamp prefix is stripped first, so only the fixed text of the status line is
    // compared.
    EXPECT_EQ(log_without_time(log_capture_lines().front()).rfind("[shader]: Status: 0 Log: ", 0), 0u);
}

TEST_F(SsaoPrograms, SecondLoadReplacesBothProgramsAndEveryLocation)
{
    write_shader("ssaoblur.f.glsl", "uniform vec4 dUV; uniform sampler2D depthTex, aoTex, srcTex;\n"
                                    "varying vec2 uv;\n"
                                    "void main() { gl_FragColor = dUV + texture2D(depthTex, uv)"
                                    " + texture2D(srcTex, uv); }\n");
    ssao_load_shaders();
    uint32_t first = ssao_program, first_blur = ssao_blur_program;
    // Confirms the first load could not find aoTex, so a found location after the second load can
    // only come from that reload.
    ASSERT_EQ(blur_ao_tex_loc, -1);

    // "aoTex" comes, "dUV" goes.
    write_shader("ssaoblur.f.glsl", "uniform sampler2D depthTex, aoTex, srcTex; varying vec2 uv;\n"
                                    "void main() { gl_FragColor = texture2D(depthTex, uv)"
                                    " + texture2D(aoTex, uv) + texture2D(srcTex, uv); }\n");
    std::string out = stdout_flushed_by(ssao_load_shaders);

    EXPECT_NE(ssao_program, first);
    EXPECT_NE(ssao_blur_program, first_blur);
    // Both old ids are still program objects, so each reload leaves the replaced programs in GL.
    EXPECT_TRUE(glIsProgram(first) && glIsProgram(first_blur)) << "replaced programs are not deleted";
    // Only the blur dUV is missing. The occlusion program's lookups were all found again on
    // reload.
    EXPECT_EQ(out, std::string(LOAD_LINES) + "could not find uniform dUV\n");
    EXPECT_EQ(blur_duv_loc, -1);
    EXPECT_EQ(blur_ao_tex_loc, glGetUniformLocation(ssao_blur_program, "aoTex"));
    EXPECT_GE(blur_ao_tex_loc, 0);
}

TEST_F(SsaoPrograms, UnreadableShaderFileGivesProgramZeroWithEveryNameMissing)
{
    // Both programs share this vertex shader, so neither can be built.
    ASSERT_EQ(remove("data/ssao.v.glsl"), 0);

    std::string out = stdout_flushed_by(ssao_load_shaders);

    EXPECT_EQ(ssao_program, 0u);
    EXPECT_EQ(ssao_blur_program, 0u);
    EXPECT_EQ(out.rfind(LOAD_LINES, 0), 0u);
    // Lookups on program 0 fail for all seven names, which shows the full lookup order.
    EXPECT_EQ(out.substr(std::string(LOAD_LINES).size()),
              "could not find uniform ScreenRes\ncould not find uniform ScreenInv\n"
              "could not find uniform dUV\ncould not find uniform dUV\n"
              "could not find uniform depthTex\ncould not find uniform aoTex\n"
              "could not find uniform srcTex\n");
    for (int32_t location : {ssao_screen_res_loc, ssao_duv_loc, blur_src_tex_loc})
        EXPECT_EQ(location, -1);
}

TEST_F(SsaoPrograms, LookupPrintsOnlyForMinusOne)
{
    ssao_load_shaders();
    // A program whose only uniform sits at location 0.
    write_shader("only.f.glsl", "uniform vec4 dUV; void main() { gl_FragColor = dUV; }\n");
    // Built by hand rather than through the load, so the program has exactly one uniform. Its
    // location is checked below to be 0.
    GLuint program = glCreateProgram();
    GLuint shader = glCreateShader(GL_FRAGMENT_SHADER);
    std::string text = read_file("data/only.f.glsl");
    const char *source = text.c_str();
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    glAttachShader(program, shader);
    glLinkProgram(program);
    // Location 0 separates a check for -1 from a check for "not positive". A lookup that printed
    // for 0 would print for dUV too.
    ASSERT_EQ(glGetUniformLocation(program, "dUV"), 0);

    int32_t found = 0, missing = 0;
    std::string out = stdout_flushed_by([&] {
        found = shader_uniform_location(program, "dUV");
        missing = shader_uniform_location(program, "ScreenRes");
    });
    EXPECT_EQ(out, "could not find uniform ScreenRes\n");
    EXPECT_EQ(found, 0);
    EXPECT_EQ(missing, -1);
}

TEST_F(SsaoPrograms, SettersGoToTheProgramInUseAndSkipMinusOneSilently)
{
    ssao_load_shaders();
    glUseProgram(ssao_blur_program);
    // The program argument only names the program: the value lands in the
    // blur program, which is in use, at the location given.
    std::string out = stdout_flushed_by([] {
        // The location comes from the blur program, although ssao_program is passed. The value is
        // set in the program in use, at that location.
        shader_set_uniform4f(ssao_program, blur_duv_loc, {1.0f, 2.0f, 3.0f, 4.0f});
        // A location of -1 is skipped with no output and no GL value written.
        shader_set_uniform4f(ssao_blur_program, -1, {9.0f, 9.0f, 9.0f, 9.0f});
        // With false, a missing name prints nothing. With true (below), it prints the lookup
        // message.
        shader_set_vec4(ssao_blur_program, false, "ScreenRes", {5.0f, 5.0f, 5.0f, 5.0f});
    });
    EXPECT_EQ(out, "");
    EXPECT_EQ(gl_get_int(GL_CURRENT_PROGRAM), (GLint)ssao_blur_program);
    GLfloat value[4] = {};
    glGetUniformfv(ssao_blur_program, blur_duv_loc, value);
    EXPECT_EQ(std::vector<float>(value, value + 4), std::vector<float>({1.0f, 2.0f, 3.0f, 4.0f}));

    out = stdout_flushed_by([] {
        // The by-name setter with true finds dUV and writes it into the blur program, which is
        // still in use.
        shader_set_vec4(ssao_blur_program, true, "dUV", {0.5f, 0.25f, 0.0f, 1.0f});
        shader_set_vec4(ssao_blur_program, true, "ScreenRes", {5.0f, 5.0f, 5.0f, 5.0f});
    });
    EXPECT_EQ(out, "could not find uniform ScreenRes\n");
    glGetUniformfv(ssao_blur_program, blur_duv_loc, value);
    EXPECT_EQ(std::vector<float>(value, value + 4), std::vector<float>({0.5f, 0.25f, 0.0f, 1.0f}));
    // Leaves no program current, matching the state the load itself leaves.
    glUseProgram(0);
}
