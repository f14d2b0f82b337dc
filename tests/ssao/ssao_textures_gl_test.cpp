// The post-process's three screen-sized textures as ssao_init makes them.
#include "support/ssao_fixture.h"

#include "ssao.h"
#include "sys.h"

#include <GL/glext.h>

namespace {

class SsaoTextures : public SsaoGl {};

// Binds the texture to the active unit's 2D target to query it, then binds 0, so each query leaves
// no texture bound.
GLint texture_parameter(GLuint texture, GLenum name)
{
    GLint value = 0;
    glBindTexture(GL_TEXTURE_2D, texture);
    glGetTexParameteriv(GL_TEXTURE_2D, name, &value);
    glBindTexture(GL_TEXTURE_2D, 0);
    return value;
}

// Reads level 0 only, the one level these checks cover.
GLint level_parameter(GLuint texture, GLenum name)
{
    GLint value = 0;
    glBindTexture(GL_TEXTURE_2D, texture);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, name, &value);
    glBindTexture(GL_TEXTURE_2D, 0);
    return value;
}

}  // namespace

TEST_F(SsaoTextures, InitMakesThreeWindowSizedTexturesWithTheirParameters)
{
    // A fresh texture is bound before init, so the zero binding checked after it shows that
    // ssao_init unbinds and did not merely leave the default.
    GLuint before = 0;
    glGenTextures(1, &before);
    glBindTexture(GL_TEXTURE_2D, before);  // ssao_init leaves no texture bound, whatever was
    ssao_init();

    EXPECT_EQ(gl_get_int(GL_TEXTURE_BINDING_2D), 0);
    EXPECT_EQ(gl_get_int(GL_ACTIVE_TEXTURE), GL_TEXTURE0);
    EXPECT_EQ(gl_get_int(GL_CURRENT_PROGRAM), 0);
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D)) << "ssao_init enables nothing";

    // All three names must be nonzero and pairwise distinct, so no texture is missing or shared.
    const GLuint names[3] = {ssao_depth_texture, ssao_colour_texture, ssao_ao_texture};
    EXPECT_TRUE(names[0] && names[1] && names[2]);
    EXPECT_TRUE(names[0] != names[1] && names[1] != names[2] && names[0] != names[2]);

    struct expected {
        GLuint texture;
        GLint format, filter;
    };
    // Depth and AO are sampled nearest; only the colour texture is linear.
    const expected table[] = {
        {ssao_depth_texture, GL_DEPTH_COMPONENT, GL_NEAREST},
        {ssao_colour_texture, GL_RGBA, GL_LINEAR},
        {ssao_ao_texture, GL_RED, GL_NEAREST},
    };
    for (const expected &t : table) {
        SCOPED_TRACE(t.texture);
        // At this point the window is 1280 x 720; the next test shows the size comes from
        // screen_width and screen_height at init.
        EXPECT_EQ(level_parameter(t.texture, GL_TEXTURE_WIDTH), 1280);
        EXPECT_EQ(level_parameter(t.texture, GL_TEXTURE_HEIGHT), 720);
        EXPECT_EQ(level_parameter(t.texture, GL_TEXTURE_INTERNAL_FORMAT), t.format);
        EXPECT_EQ(texture_parameter(t.texture, GL_TEXTURE_WRAP_S), GL_CLAMP);
        EXPECT_EQ(texture_parameter(t.texture, GL_TEXTURE_WRAP_T), GL_CLAMP);
        EXPECT_EQ(texture_parameter(t.texture, GL_TEXTURE_MAG_FILTER), t.filter);
        EXPECT_EQ(texture_parameter(t.texture, GL_TEXTURE_MIN_FILTER), t.filter);
    }
    // Compare mode off means sampling the depth texture returns stored depths rather than
    // comparison results.
    EXPECT_EQ(texture_parameter(ssao_depth_texture, GL_TEXTURE_COMPARE_MODE), GL_NONE);
    EXPECT_EQ(texture_parameter(ssao_depth_texture, GL_DEPTH_TEXTURE_MODE), GL_ALPHA);
    glDeleteTextures(1, &before);
}

TEST_F(SsaoTextures, SizeFollowsTheWindowSizeAsItStandsAtInit)
{
    // The globals are restored right after init and before the checks, so passing proves the
    // textures kept the size read at init.
    int32_t width = screen_width, height = screen_height;
    screen_width = 800;  // not a power of two, as -w 800 -h 600 would give
    screen_height = 600;
    ssao_init();
    screen_width = width;
    screen_height = height;
    for (GLuint texture : {ssao_depth_texture, ssao_colour_texture, ssao_ao_texture}) {
        EXPECT_EQ(level_parameter(texture, GL_TEXTURE_WIDTH), 800);
        EXPECT_EQ(level_parameter(texture, GL_TEXTURE_HEIGHT), 600);
    }
}
