// Shader programs built from files, in this binary's real window.
#include "support/gl_window.h"
#include "support/png_fixture.h"
#include "support/support.h"

#include "base/system.h"
#include "data.h"

#include <GL/glext.h>

#include <unistd.h>

#include <set>
#include <sstream>

namespace {

// Log lines also go to standard output while a test captures it, so that
// their order against the plain "loading:" line shows.
bool echo_to_stdout = false;
// Added once as a log sink, this forwards each log line to standard output only while load() has
// echo_to_stdout set, so captured output shows log lines in their order against the "loading:"
// line.
void echo_sink(const char *line)
{
    if (echo_to_stdout)
        log_sink_stdout(line);
}

// Each test starts with the log capture cleared and the tracked allocator's live block count
// recorded, so TearDown can require that loading left no block behind.
class ShaderGl : public GlTest {
protected:
    void SetUp() override
    {
        GlTest::SetUp();
        log_capture_install();
        // The static flag keeps echo_sink from being added again in every later test's SetUp,
        // while log_capture_install and log_capture_clear still run for each test.
        static bool echo_installed = false;
        if (!echo_installed)
            log_add_sink(echo_sink);
        echo_installed = true;
        log_capture_clear();
        live_blocks = alloc_stats_get()->live_blocks;
    }
    void TearDown() override
    {
        // A block that shader_load_program allocated for a file's text and never freed shows up
        // here as a higher count.
        EXPECT_EQ(alloc_stats_get()->live_blocks, live_blocks) << "both texts are released";
        GlTest::TearDown();
    }

    // shader_load_program on two scratch files (null text: no such file),
    // with what it printed on standard output.
    GLuint load(const char *vertex_text, const char *fragment_text, std::string *printed = nullptr)
    {
        // The file names come from the current test's name, so tests do not share files, and a
        // null text unlinks the path so an older file cannot be loaded in its place.
        vertex_path = scratch_dir() + "/" + test_name() + ".v.glsl";
        fragment_path = scratch_dir() + "/" + test_name() + ".f.glsl";
        for (auto file : {std::make_pair(vertex_text, vertex_path),
                          std::make_pair(fragment_text, fragment_path)}) {
            if (file.first)
                write_file(file.second, file.first);
            else
                unlink(file.second.c_str());
        }
        GLuint program = 0;
        // Echo is on only around the call, so the captured text holds just the "loading:" line and
        // the log lines the load itself wrote.
        echo_to_stdout = true;
        std::string out = stdout_flushed_by([&] {
            program = shader_load_program(vertex_path.c_str(), fragment_path.c_str());
        });
        echo_to_stdout = false;
        if (printed)
            *printed = out;
        return program;
    }

    static std::string test_name()
    {
        return testing::UnitTest::GetInstance()->current_test_info()->name();
    }

    std::string vertex_path, fragment_path;
    int live_blocks = 0;
};

const char *const VERTEX = "void main() { gl_Position = ftransform(); }\n";
const char *const FRAGMENT = "void main() { gl_FragColor = vec4(1.0, 0.0, 0.0, 1.0); }\n";

// Printed text with each log line's time field cut off.
std::string without_times(const std::string &printed)
{
    // Only lines that start with "[" are log lines and lose their time field; other lines pass
    // through unchanged. Every line gets its "\n" back, including a last line that had none.
    std::istringstream lines(printed);
    std::string out;
    for (std::string line; std::getline(lines, line);)
        out += (line.rfind("[", 0) == 0 ? log_without_time(line) : line) + "\n";
    return out;
}

std::vector<GLuint> attached_shaders(GLuint program)
{
    // Room for four names, though a program here carries at most two shaders; count says how many
    // GL filled in.
    GLuint shaders[4] = {};
    GLsizei count = 0;
    glGetAttachedShaders(program, 4, &count, shaders);
    return std::vector<GLuint>(shaders, shaders + count);
}

std::string info_log(GLuint object, bool program)
{
    // GL's length leaves out the terminator, so the string holds the log text alone.
    char log[4096] = {};
    GLsizei length = 0;
    if (program)
        glGetProgramInfoLog(object, sizeof log, &length, log);
    else
        glGetShaderInfoLog(object, sizeof log, &length, log);
    return std::string(log, length);
}

} // namespace

TEST_F(ShaderGl, PairThatCompilesLinksIntoAProgram)
{
    std::string printed;
    GLuint program = load(VERTEX, FRAGMENT, &printed);

    ASSERT_NE(program, 0u);
    // The fragment path is printed before the vertex path, both on one line.
    EXPECT_EQ(printed, "loading: " + fragment_path + ", " + vertex_path + "\n");
    GLint linked = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    EXPECT_EQ(linked, 1);
    // A shader whose info log is empty adds no "[shader]" line.
    EXPECT_EQ(log_messages(), std::vector<std::string>()) << "empty logs print nothing";
    EXPECT_EQ(gl_get_int(GL_CURRENT_PROGRAM), 0) << "the program is not made current";
    std::vector<GLuint> shaders = attached_shaders(program);
    ASSERT_EQ(shaders.size(), 2u);
    GLint types[2] = {};
    glGetShaderiv(shaders[0], GL_SHADER_TYPE, &types[0]);
    glGetShaderiv(shaders[1], GL_SHADER_TYPE, &types[1]);
    EXPECT_EQ(std::set<GLint>(types, types + 2),
              (std::set<GLint>{GL_VERTEX_SHADER, GL_FRAGMENT_SHADER}));

    // The program works: it draws red.
    glUseProgram(program);
    // The rectangle covers pixels 0 and 1 on each axis, so pixel (1, 1) lies inside it.
    gl_fill_rect(0, 0, 2, 2);
    glUseProgram(0);
    EXPECT_EQ(gl_pixel(1, 1), (rgba8{255, 0, 0, 255}));
}

TEST_F(ShaderGl, SyntaxErrorIsLoggedWithStatusAndLogLessItsLastCharacter)
{
    GLuint program = load(VERTEX, "void main() { gl_FragColor = vec4(1.0) }\n");

    ASSERT_NE(program, 0u) << "the program name comes back all the same";
    GLuint fragment = 0;
    for (GLuint shader : attached_shaders(program)) {
        GLint type = 0;
        glGetShaderiv(shader, GL_SHADER_TYPE, &type);
        if (type == GL_FRAGMENT_SHADER)
            fragment = shader;
    }
    std::string compile_log = info_log(fragment, false);
    std::string link_log = info_log(program, true);
    // Both logs must be longer than one character, so that dropping the last character still
    // leaves text to compare.
    ASSERT_GT(compile_log.size(), 1u);
    ASSERT_GT(link_log.size(), 1u);
    // The compile line comes before the link line, and each one drops the last character of GL's
    // log: a 10-character log shows as its first 9.
    EXPECT_EQ(log_messages(),
              (std::vector<std::string>{
                  "[shader]: Status: 0 Log: " + compile_log.substr(0, compile_log.size() - 1),
                  "[shader]: Status: 0 Log: " + link_log.substr(0, link_log.size() - 1)}));
}

TEST_F(ShaderGl, MissingFilesBuildNothing)
{
    const struct {
        bool vertex, fragment;
    } cases[] = {{false, true}, {true, false}, {false, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "vertex " << c.vertex << ", fragment " << c.fragment);
        // SetUp clears the capture only once per test, so each case clears it again.
        log_capture_clear();
        std::string printed;

        GLuint program = load(c.vertex ? VERTEX : nullptr, c.fragment ? FRAGMENT : nullptr,
                              &printed);

        EXPECT_EQ(program, 0u);
        std::string expected = "loading: " + fragment_path + ", " + vertex_path + "\n";
        if (!c.vertex)
            expected += "[fs]: failed to load '" + vertex_path + "'\n";
        if (!c.fragment)
            expected += "[fs]: failed to load '" + fragment_path + "'\n";
        EXPECT_EQ(without_times(printed), expected);
        EXPECT_EQ(gl_take_error(), (GLenum)GL_NO_ERROR);
    }
}

TEST_F(ShaderGl, LogLineFollowsTheLogsLengthNotTheStatus)
{
    // Unknown extensions asked for with "warn" compile, with one warning
    // each: enough of them fill the log past the 1023 characters GL keeps.
    std::string fragment = "#version 110\n";
    for (int i = 0; i < 40; i++)
        fragment += "#extension GL_made_up_extension_" + std::to_string(i) + " : warn\n";
    fragment += FRAGMENT;

    GLuint program = load(VERTEX, fragment.c_str());

    ASSERT_NE(program, 0u);
    std::vector<std::string> lines = log_messages();
    ASSERT_EQ(lines.size(), 1u) << "only the fragment shader has a log";
    const std::string prefix = "[shader]: Status: 1 Log: ";
    ASSERT_EQ(lines[0].substr(0, prefix.size()), prefix);
    // Status 1 still gets a line: 1023 kept characters minus the dropped last one leaves 1022
    // after the prefix.
    EXPECT_EQ(lines[0].size() - prefix.size(), 1022u) << "GL keeps 1023, the last is dropped";
}

TEST_F(ShaderGl, TextEndsAtANulByte)
{
    // Text after the NUL is not GLSL, so the program links only if loading stops at the NUL.
    std::string vertex = std::string(VERTEX) + '\0' + "this is not GLSL";
    std::string path = scratch_dir() + "/nul.v.glsl";
    write_file(path, vertex);
    std::string fragment = scratch_dir() + "/nul.f.glsl";
    write_file(fragment, FRAGMENT);

    // This calls the loader directly, without load(), so nothing is echoed and the paths are fixed
    // names in the scratch directory.
    GLuint program = shader_load_program(path.c_str(), fragment.c_str());

    GLint linked = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    EXPECT_EQ(linked, 1);
    EXPECT_EQ(log_messages(), std::vector<std::string>());
}

TEST_F(ShaderGl, BuildFromTextsLogsVertexFragmentAndLinkInOrder)
{
    GLuint program = shader_build_program("void main() { gl_Position = vec4(1.0) + ; }\n",
                                          "void main() { undefined_call(); }\n");
    ASSERT_NE(program, 0u);
    std::vector<std::string> lines = log_messages();
    ASSERT_EQ(lines.size(), 3u);
    // The three lines must arrive in this order: the vertex compile error, then the fragment
    // compile error, then the link failure.
    const char *const from[3] = {"unexpected", "undefined_call", "link"};
    for (int i = 0; i < 3; i++) {
        EXPECT_EQ(lines[i].substr(0, 25), "[shader]: Status: 0 Log: ") << lines[i];
        EXPECT_NE(lines[i].find(from[i]), std::string::npos) << lines[i];
    }
    // Starting at 1 means a query that writes nothing cannot pass as a failed link.
    GLint linked = 1;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    EXPECT_EQ(linked, 0);
}
