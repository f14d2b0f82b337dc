// The GL state operations, presenting frames, and pictures loaded to
// textures, in this binary's real window.
#include "support/gl_window.h"
#include "support/png_fixture.h"
#include "support/support.h"

#include "base/system.h"
#include "sys.h"

#include <GL/glext.h>

namespace {

class SysGl : public GlTest {};

const rgba8 RED = {255, 0, 0, 255}, GREEN = {0, 255, 0, 255}, BLUE = {0, 0, 255, 255},
            WHITE = {255, 255, 255, 255};

std::vector<uint8_t> bytes_of(const std::vector<rgba8> &pixels, int channels)
{
    std::vector<uint8_t> bytes;
    for (const rgba8 &p : pixels) {
        const uint8_t all[4] = {p.r, p.g, p.b, p.a};
        bytes.insert(bytes.end(), all, all + channels);
    }
    return bytes;
}

} // namespace

TEST_F(SysGl, ResetStateSetsTheDefaultsAndNothingElse)
{
    GLuint program = glCreateProgram();
    glLinkProgram(program);
    glUseProgram(program);
    glColor4f(0.5f, 0.25f, 0.0f, 0.0f);
    glDisable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ZERO);
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_DEPTH_TEST);
    glClearColor(0.0f, 1.0f, 0.0f, 1.0f);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glTranslatef(1.0f, 2.0f, 3.0f);

    gfx_reset_state();

    EXPECT_EQ(gl_get_float4(GL_CURRENT_COLOR), (std::array<GLfloat, 4>{1, 1, 1, 1}));
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    EXPECT_EQ(gl_get_int(GL_BLEND_SRC), GL_SRC_ALPHA);
    EXPECT_EQ(gl_get_int(GL_BLEND_DST), GL_ONE_MINUS_SRC_ALPHA);
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    EXPECT_EQ(gl_get_int(GL_CURRENT_PROGRAM), 0);
    // Left as the caller had them:
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_EQ(gl_get_float4(GL_COLOR_CLEAR_VALUE), (std::array<GLfloat, 4>{0, 1, 0, 1}));
    EXPECT_EQ(gl_get_int(GL_MATRIX_MODE), GL_PROJECTION);
    EXPECT_EQ(gl_get_matrix(GL_PROJECTION_MATRIX)[12], 1.0f);
    glDeleteProgram(program);
}

TEST_F(SysGl, RgbaPictureBecomesATextureWithItsAlpha)
{
    // Two rows: the top one red and half-transparent green, the bottom one
    // blue and white.
    std::vector<rgba8> pixels = {RED, {0, 255, 0, 128}, BLUE, WHITE};
    std::string path = write_scratch("rgba.png", png_encode(2, 2, 8, PNG_FIXTURE_RGBA,
                                                            bytes_of(pixels, 4)));
    int live_blocks = alloc_stats_get()->live_blocks;

    int texture = gfx_load_texture(path.c_str());

    ASSERT_GT(texture, 0);
    int width = 0, height = 0;
    EXPECT_EQ(gl_texture_image(texture, 0, &width, &height), pixels);
    EXPECT_EQ(width, 2);
    EXPECT_EQ(height, 2);
    EXPECT_EQ(alloc_stats_get()->live_blocks, live_blocks);
}
