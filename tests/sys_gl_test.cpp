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

// Opaque colours, compared with pixels read back from the framebuffer and with texels read back
// from textures, so their alpha is always 255.
const rgba8 BLACK = {0, 0, 0, 255};
const rgba8 RED = {255, 0, 0, 255}, GREEN = {0, 255, 0, 255}, BLUE = {0, 0, 255, 255},
            WHITE = {255, 255, 255, 255};

// Lays pixels out as a PNG row holds them, the first channels components of each in r, g, b, a
// order; with 3 channels the alpha is dropped, so RED then BLUE give 255,0,0,0,0,255.
std::vector<uint8_t> bytes_of(const std::vector<rgba8> &pixels, int channels)
{
    std::vector<uint8_t> bytes;
    for (const rgba8 &p : pixels) {
        const uint8_t all[4] = {p.r, p.g, p.b, p.a};
        bytes.insert(bytes.end(), all, all + channels);
    }
    return bytes;
}

// Writes the picture as a PNG of the colour type (RGB or RGBA) and loads it.
int load_picture(const char *name, uint32_t width, uint32_t height, int color_type,
                 const std::vector<rgba8> &pixels)
{
    // Only RGBA carries alpha; any other type is written at three bytes a pixel, which is why the
    // RGB cases list alpha 255, the value their texels read back with.
    int channels = color_type == PNG_FIXTURE_RGBA ? 4 : 3;
    std::string path =
        write_scratch(name, png_encode(width, height, 8, color_type, bytes_of(pixels, channels)));
    // The loader's result is the texture name, and the tests below expect 0 for a refused picture.
    return gfx_load_texture(path.c_str());
}

} // namespace

// Each piece of state is first moved away from what the reset should give, so every expectation
// after the call shows the reset changed it; depth test, clear colour, matrix mode and projection
// are moved too, to show they are left alone.
TEST_F(SysGl, ResetStateSetsTheDefaultsAndNothingElse)
{
    // An empty program is created, linked and made current only so GL_CURRENT_PROGRAM is non-zero
    // before the reset.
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
    // Translating an identity by (1, 2, 3) puts 1 in element 12, the x translation in GL's
    // column-major layout, so finding it still there shows the projection matrix was not reloaded.
    EXPECT_EQ(gl_get_matrix(GL_PROJECTION_MATRIX)[12], 1.0f);
    glDeleteProgram(program);
}

// Texturing is on in both units, so the checks can tell the active unit, here unit 1, from the
// other.
TEST_F(SysGl, ResetStateTurnsTexturingOffOnTheActiveUnitOnly)
{
    GLuint name = 0;
    glGenTextures(1, &name);
    glEnable(GL_TEXTURE_2D);  // unit 0
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, name);
    glEnable(GL_TEXTURE_2D);

    gfx_reset_state();

    EXPECT_EQ(gl_get_int(GL_ACTIVE_TEXTURE), GL_TEXTURE1);
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    EXPECT_EQ(gl_get_int(GL_TEXTURE_BINDING_2D), (GLint)name) << "bindings stay";
    // Back on unit 0, its enable is read to show the reset reached only the unit that was active.
    glActiveTexture(GL_TEXTURE0);
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
    glDeleteTextures(1, &name);
}


TEST_F(SysGl, Standard2dMapsPixelsFromTheTopLeftCorner)
{
    // With depth testing on and GL_NEVER, a rect would never be drawn, so the white pixel below is
    // only found if gfx_standard_2d turned depth testing off.
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_NEVER);
    glMatrixMode(GL_TEXTURE);
    glMatrixMode(GL_PROJECTION);
    // The projection is reset to identity first, so the pixel mapping checked below comes from
    // gfx_standard_2d alone.
    glLoadIdentity();

    gfx_standard_2d();

    EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_EQ(gl_get_int(GL_MATRIX_MODE), GL_MODELVIEW);
    glClear(GL_COLOR_BUFFER_BIT);
    gl_fill_rect(10, 20, 1, 1);  // one pixel at x 10, y 20, drawn at z = 0
    EXPECT_EQ(gl_pixel(10, 20), WHITE);
    // The black neighbours below, to the right and up-left show the one-pixel rect lands on (10,
    // 20) exactly, not spread or shifted by one.
    EXPECT_EQ(gl_pixel(10, 21), BLACK);
    EXPECT_EQ(gl_pixel(11, 20), BLACK);
    EXPECT_EQ(gl_pixel(9, 19), BLACK);
}

TEST_F(SysGl, TexturingChangesOnlyTheActiveUnit)
{
    GLuint names[2];
    glGenTextures(2, names);
    gfx_bind_texture(names[0]);  // unit 0
    glActiveTexture(GL_TEXTURE1);

    // Binding on unit 1 is expected to both bind and enable texturing there, and gfx_texture_off
    // to disable it while keeping the binding.
    gfx_bind_texture(names[1]);
    EXPECT_EQ(gl_get_int(GL_TEXTURE_BINDING_2D), (GLint)names[1]);
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
    gfx_texture_off();
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    EXPECT_EQ(gl_get_int(GL_TEXTURE_BINDING_2D), (GLint)names[1]) << "the binding stays";

    glActiveTexture(GL_TEXTURE0);
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
    EXPECT_EQ(gl_get_int(GL_TEXTURE_BINDING_2D), (GLint)names[0]);
    gfx_bind_texture(0);  // a failed picture's name binds the default texture
    EXPECT_EQ(gl_get_int(GL_TEXTURE_BINDING_2D), 0);
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
    glDeleteTextures(2, names);
}

TEST_F(SysGl, SwapPresentsTheFinishedFrame)
{
    // Two different colours in turn show each swap presents the frame just cleared rather than an
    // earlier one; a middle and a corner pixel are read from the window.
    for (rgba8 colour : {GREEN, RED}) {
        glClearColor(colour.r / 255.0f, colour.g / 255.0f, colour.b / 255.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        EXPECT_EQ(gfx_swap(), 0);
        EXPECT_EQ(gl_window_pixel(640, 360), colour);
        EXPECT_EQ(gl_window_pixel(0, 0), colour);
    }
}

TEST_F(SysGl, PictureBecomesTheTextureTexelForTexel)
{
    const struct {
        const char *name;
        int color_type;
        uint32_t width, height;
        std::vector<rgba8> pixels;
    } cases[] = {
        // Alpha comes through as the file has it.
        {"rgba.png", PNG_FIXTURE_RGBA, 2, 2, {RED, {0, 255, 0, 128}, BLUE, WHITE}},
        // Rows of 6 bytes: a 4-byte row alignment, or 4-byte pixels read
        // from the 3-byte block, would shift every texel after the first.
        {"rgb.png", PNG_FIXTURE_RGB, 2, 4,
         {RED, GREEN, BLUE, WHITE, {10, 20, 30, 255}, {40, 50, 60, 255}, {70, 80, 90, 255},
          {100, 110, 120, 255}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The live block count is taken before loading, so an equal count afterwards shows the
        // decoded pixel buffer was freed.
        int live_blocks = alloc_stats_get()->live_blocks;
        // An unpack alignment of 8 would pad the RGB case's 6-byte rows to 8 bytes; a correct
        // texture shows the loader sets its own alignment, and the check after it shows 8 is put
        // back.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 8);

        int texture = load_picture(c.name, c.width, c.height, c.color_type, c.pixels);

        ASSERT_GT(texture, 0);
        int width = 0, height = 0;
        EXPECT_EQ(gl_texture_image(texture, 0, &width, &height), c.pixels);
        EXPECT_EQ(width, (int)c.width);
        EXPECT_EQ(height, (int)c.height);
        EXPECT_EQ(alloc_stats_get()->live_blocks, live_blocks) << "the pixels are released";
        EXPECT_EQ(gl_get_int(GL_UNPACK_ALIGNMENT), 8) << "the caller's row alignment is kept";
        // GL's default of 4 is restored so the next case and later tests start from it.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    }
}

TEST_F(SysGl, TextureIsMipmappedFilteredAndLeftBound)
{
    int texture = load_picture("mip.png", 4, 2, PNG_FIXTURE_RGBA, std::vector<rgba8>(8, GREEN));

    ASSERT_GT(texture, 0);
    // The new texture is expected to be left bound, but with GL_TEXTURE_2D still off.
    EXPECT_EQ(gl_get_int(GL_TEXTURE_BINDING_2D), texture);
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D)) << "texturing is not switched on";
    GLint value = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &value);
    EXPECT_EQ(value, GL_LINEAR);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &value);
    EXPECT_EQ(value, GL_LINEAR_MIPMAP_LINEAR);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &value);
    EXPECT_EQ(value, GL_REPEAT);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, &value);
    EXPECT_EQ(value, GL_REPEAT);
    // Each mipmap level halves each side, rounding down and stopping at 1: 4 x 2, then 2 x 1, then
    // 1 x 1.
    const int sizes[][2] = {{4, 2}, {2, 1}, {1, 1}};
    for (int level = 0; level < 3; level++) {
        int width = 0, height = 0;
        EXPECT_EQ(gl_texture_image(texture, level, &width, &height),
                  std::vector<rgba8>(sizes[level][0] * sizes[level][1], GREEN));
        EXPECT_EQ(width, sizes[level][0]) << "level " << level;
        EXPECT_EQ(height, sizes[level][1]) << "level " << level;
    }
}

TEST_F(SysGl, TopRowOfThePictureIsSampledAtTZero)
{
    std::vector<rgba8> pixels(4 * 4, RED);
    // The first 8 pixels, rows 0 and 1 of the 4 x 4 picture, stay red; rows 2 and 3 turn blue.
    std::fill(pixels.begin() + 8, pixels.end(), BLUE);
    int texture = load_picture("halves.png", 4, 4, PNG_FIXTURE_RGB, pixels);
    ASSERT_GT(texture, 0);

    gfx_bind_texture(texture);
    // t = 0.25 falls in the upper half of the texture and t = 0.75 in the lower, so red at the
    // first pixel shows row 0 of the file is sampled at t = 0.
    glTexCoord2f(0.5f, 0.25f);  // the same texture coordinate at every corner
    gl_fill_rect(0, 0, 1, 1);
    glTexCoord2f(0.5f, 0.75f);
    gl_fill_rect(1, 0, 1, 1);
    EXPECT_EQ(gl_pixel(0, 0), RED);
    EXPECT_EQ(gl_pixel(1, 0), BLUE);
}

TEST_F(SysGl, EveryLoadMakesANewTexture)
{
    std::string path =
        write_scratch("twice.png", png_encode(1, 1, 8, PNG_FIXTURE_RGBA, {1, 2, 3, 4}));
    // The same path loaded twice must give two distinct names, so loads are not shared by file
    // name.
    int first = gfx_load_texture(path.c_str());
    int second = gfx_load_texture(path.c_str());
    EXPECT_GT(first, 0);
    EXPECT_GT(second, 0);
    EXPECT_NE(first, second);
}

TEST_F(SysGl, PictureWithSidesNotPowersOfTwoIsRescaled)
{
    int texture = load_picture("npot.png", 3, 5, PNG_FIXTURE_RGB, std::vector<rgba8>(15, BLUE));
    ASSERT_GT(texture, 0);
    int width = 0, height = 0;
    std::vector<rgba8> texels = gl_texture_image(texture, 0, &width, &height);
    // x & (x - 1) is 0 for a power of two, e.g. 4 & 3 = 0, but 3 & 2 = 2.
    EXPECT_EQ(width & (width - 1), 0) << width;
    EXPECT_EQ(height & (height - 1), 0) << height;
    // The picture is all blue, so whatever rescaling filter is used, every texel must still be
    // blue.
    EXPECT_EQ(texels, std::vector<rgba8>(texels.size(), BLUE));
}

TEST_F(SysGl, RefusedPictureMakesNoTexture)
{
    // The refusals themselves are covered without a window; here: no GL
    // object comes of them.
    const struct {
        const char *name;
        std::string bytes;
        const char *message;
    } files[] = {
        {"refused_grey.png", png_encode(1, 1, 8, PNG_FIXTURE_GREY, {0}), "invalid format"},
        {"refused_text.png", "not a picture", "failed to open file"},
        // 68 bytes that claim 2 GiB of pixels, more than GL takes in a
        // texture: refused before anything is allocated or decoded.
        {"refused_huge.png", png_encode_header_only(23170, 23170, 8, PNG_FIXTURE_RGBA),
         "invalid format"},
    };
    // gfx_open is expected to have stored GL's own limit, and the next check makes the 23170-pixel
    // side in the huge case exceed it.
    EXPECT_EQ(gfx_max_texture_size, gl_get_int(GL_MAX_TEXTURE_SIZE)) << "read by gfx_open";
    EXPECT_LT(gfx_max_texture_size, 23170);
    log_capture_install();
    for (const auto &file : files) {
        std::string path = write_scratch(file.name, file.bytes);
        log_capture_clear();
        // Total allocations rather than live blocks are compared, so even a buffer allocated and
        // freed again would fail the check.
        int allocations = alloc_stats_get()->total_allocations;
        EXPECT_EQ(gfx_load_texture(path.c_str()), 0);
        EXPECT_EQ(log_messages(), std::vector<std::string>{std::string("[game/png]: ") +
                                                           file.message + ". filename='" + path +
                                                           "'"});
        EXPECT_EQ(alloc_stats_get()->total_allocations, allocations);
        EXPECT_EQ(gl_get_int(GL_TEXTURE_BINDING_2D), 0) << "nothing was bound";
    }
    GLuint next = 0;
    glGenTextures(1, &next);
    EXPECT_EQ(glIsTexture(next), GL_FALSE) << "nothing was made before";
    glDeleteTextures(1, &next);
}
