// Shader programs built from files, in this binary's real window.
#include "support/gl_window.h"
#include "support/png_fixture.h"
#include "support/support.h"

#include "base/system.h"
#include "data.h"

#include <GL/glext.h>

namespace {

class ShaderGl : public GlTest {
protected:
    void SetUp() override
    {
        GlTest::SetUp();
        log_capture_install();
        log_capture_clear();
    }
};

const char *const VERTEX = "void main() { gl_Position = ftransform(); }\n";
const char *const FRAGMENT = "void main() { gl_FragColor = vec4(1.0, 0.0, 0.0, 1.0); }\n";

} // namespace

TEST_F(ShaderGl, PairThatCompilesLinksIntoAProgram)
{
    std::string vertex = write_scratch("ok.v.glsl", VERTEX);
    std::string fragment = write_scratch("ok.f.glsl", FRAGMENT);
    int live_blocks = alloc_stats_get()->live_blocks;

    GLuint program = shader_load_program(vertex.c_str(), fragment.c_str());

    ASSERT_NE(program, 0u);
    GLint linked = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    EXPECT_EQ(linked, 1);
    EXPECT_EQ(gl_get_int(GL_CURRENT_PROGRAM), 0) << "the program is not made current";
    EXPECT_EQ(alloc_stats_get()->live_blocks, live_blocks);
}
