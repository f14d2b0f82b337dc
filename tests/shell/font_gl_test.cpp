// Bitmap-font text drawn in this binary's real window, from a font picture
// whose every cell has its own colour.
#include "support/gl_window.h"

#include "scene/scene.h"
#include "shell/font.h"
#include "sys.h"

namespace {

// The colour of cell (column, row): unique per cell, opaque.
rgba8 cell_colour(int column, int row)
{
    return {(uint8_t)(column * 16 + 8), (uint8_t)(row * 16 + 8), 200, 255};
}

class FontGl : public GlTest {
protected:
    static GLuint font;

    static void SetUpTestSuite()
    {
        GlTest::SetUpTestSuite();
        // 16 x 16 cells of 8 x 8 texels, rows from the top (t = 0) down.
        std::vector<rgba8> texels(128 * 128);
        for (int y = 0; y < 128; y++)
            for (int x = 0; x < 128; x++)
                texels[y * 128 + x] = cell_colour(x / 8, y / 8);
        font = gl_nearest_texture(texels, 128, 128);
    }

    void SetUp() override
    {
        GlTest::SetUp();
        font_texture = (int32_t)font;
        glClear(GL_COLOR_BUFFER_BIT);
    }

    // The colour in the middle of the left quarter of glyph i of a text at
    // (x, y): the part no later glyph covers.
    static rgba8 glyph(float x, float y, int i) { return gl_pixel((int)x + 16 * i + 4, (int)y + 16); }
};

GLuint FontGl::font = 0;

const rgba8 black = {0, 0, 0, 255};  // the window has no alpha channel

}  // namespace

TEST_F(FontGl, EachByteShowsItsOwnCellUpright)
{
    font_draw_text("A0 \n", 100, 50);
    EXPECT_EQ(glyph(100, 50, 0), cell_colour(1, 4));   // 'A' = 65
    EXPECT_EQ(glyph(100, 50, 1), cell_colour(0, 3));   // '0' = 48
    EXPECT_EQ(glyph(100, 50, 2), cell_colour(0, 2));   // space
    EXPECT_EQ(glyph(100, 50, 3), cell_colour(10, 0));  // a newline is just a cell
}

TEST_F(FontGl, BytesAbove127ShowTheirOwnCells)
{
    font_draw_text("\x80\xE9\xF1\xFF", 100, 300);
    EXPECT_EQ(glyph(100, 300, 0), cell_colour(0, 8));
    EXPECT_EQ(glyph(100, 300, 1), cell_colour(9, 14));
    EXPECT_EQ(glyph(100, 300, 2), cell_colour(1, 15));
    EXPECT_EQ(glyph(100, 300, 3), cell_colour(15, 15));
}

TEST_F(FontGl, GlyphIs32PixelsSquareAtA16PixelAdvance)
{
    font_draw_text("00", 600, 210);
    // The first quad spans 600..632 x 210..242, the second 616..648.
    EXPECT_EQ(gl_pixel(600, 210), cell_colour(0, 3));
    EXPECT_EQ(gl_pixel(647, 241), cell_colour(0, 3));
    EXPECT_EQ(gl_pixel(599, 220), black);
    EXPECT_EQ(gl_pixel(648, 220), black);
    EXPECT_EQ(gl_pixel(620, 209), black);
    EXPECT_EQ(gl_pixel(620, 242), black);
}

TEST_F(FontGl, PixelUnitsFollowTheWindowAndTheStateIsLeftAsDocumented)
{
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, 1, 1, 0, -1, 1);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    glColor4f(1, 0, 0, 1);

    font_draw_text("A", 10, 10);
    EXPECT_EQ(glyph(10, 10, 0), cell_colour(1, 4));  // culling off: the clockwise quad shows

    std::array<GLfloat, 16> projection = gl_get_matrix(GL_PROJECTION_MATRIX);
    EXPECT_FLOAT_EQ(projection[0], 2.0f / 1280);
    EXPECT_FLOAT_EQ(projection[5], -2.0f / 720);
    EXPECT_EQ(gl_get_matrix(GL_MODELVIEW_MATRIX)[14], -5.0f);
    EXPECT_EQ(gl_get_int(GL_MATRIX_MODE), GL_MODELVIEW);
    EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_FALSE(glIsEnabled(GL_CULL_FACE));
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    EXPECT_EQ(gl_get_int(GL_BLEND_SRC), GL_SRC_ALPHA);
    EXPECT_EQ(gl_get_int(GL_BLEND_DST), GL_ONE_MINUS_SRC_ALPHA);
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    EXPECT_EQ(gl_get_int(GL_TEXTURE_BINDING_2D), (GLint)font);
    EXPECT_EQ(gl_get_float4(GL_CURRENT_COLOR), (std::array<GLfloat, 4>{1, 1, 1, 1}));
}

TEST_F(FontGl, EmptyAndNullTextsDrawNothingButSetTheState)
{
    for (const char *text : {"", (const char *)nullptr}) {
        glEnable(GL_DEPTH_TEST);
        glColor4f(0, 1, 0, 1);
        font_draw_text(text, 100, 100);
        EXPECT_EQ(gl_pixel(110, 110), black);
        EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
        EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
        EXPECT_EQ(gl_get_float4(GL_CURRENT_COLOR), (std::array<GLfloat, 4>{1, 1, 1, 1}));
    }
}

TEST_F(FontGl, MissingFontPictureDrawsWhiteSquares)
{
    font_texture = 0;
    font_draw_text("ab", 40, 40);
    const rgba8 white = {255, 255, 255, 255};
    EXPECT_EQ(gl_pixel(44, 56), white);
    EXPECT_EQ(gl_pixel(86, 70), white);
}
