// The unscheduled drawing routines drawn in this binary's 1280 x 720 window.
#include "support/gl_window.h"

#include "scene/unscheduled.h"
#include "shell/timeline.h"
#include "sys.h"

#include <GL/glext.h>

#include <cmath>
#include <vector>

namespace {

// Gives each test one texture slot that TearDown deletes when set, then calls gfx_reset_state and
// gfx_standard_2d before the base TearDown, so the next test starts from the state those routines
// set and not from what this test left.
class Unscheduled : public GlTest {
protected:
    void TearDown() override
    {
        if (texture)
            glDeleteTextures(1, &texture);
        gfx_reset_state();
        gfx_standard_2d();
        GlTest::TearDown();
    }
    // Zero until a test creates a texture; TearDown deletes it only when it is non-zero.
    GLuint texture = 0;
};

// Every colour has alpha 255, because the comparisons with gl_pixel include the alpha channel.
const rgba8 RED = {255, 0, 0, 255}, GREEN = {0, 255, 0, 255}, BLUE = {0, 0, 255, 255},
            WHITE = {255, 255, 255, 255}, BLACK = {0, 0, 0, 255};

}  // namespace

TEST_F(Unscheduled, SegmentQuadRunsTheTextureAlongTheSegment)
{
    // Texels: red (s < 0.5, t < 0.5), green (s > 0.5), blue (t > 0.5), white.
    const uint8_t texels[] = {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255};
    // A 2 x 2 texture with nearest filtering, so each quarter of the (s, t) square shows one texel
    // exactly, with no blending at the borders between quarters.
    texture = gl_nearest_texture(2, 2, GL_RGB, texels);
    gfx_bind_texture((int)texture);
    // The black background makes any pixel outside the quad read as BLACK.
    gl_clear_to(BLACK);

    // Along x from 100 to 300, 20 pixels to each side; the side of t = 0 is
    // the one the direction turned a quarter turn points to, here y < 100.
    glBegin(GL_QUADS);
    // With a half width of 20 the quad covers y 80 to 120 between x 100 and 300, so s crosses 0.5
    // at x 200 and t crosses 0.5 at y 100. The probes at x 150 and 250 and at y 90 and 110
    // therefore each fall in a different texel's quarter.
    draw_segment_quad({100, 100}, {300, 100}, 20);
    draw_segment_quad({500, 500}, {500, 500}, 20);  // no length: nothing, and no harm
    glEnd();

    EXPECT_EQ(gl_pixel(150, 90), RED);
    EXPECT_EQ(gl_pixel(250, 90), GREEN);
    EXPECT_EQ(gl_pixel(150, 110), BLUE);
    EXPECT_EQ(gl_pixel(250, 110), WHITE);
    // y 70 is 30 pixels from the segment, past the half width of 20, so the pixel stays BLACK.
    EXPECT_EQ(gl_pixel(150, 70), BLACK);
    EXPECT_EQ(gl_pixel(500, 500), BLACK);
    // After glEnd the current texture coordinate is the last one that was issued, and the test
    // pins it to s = 1, t = 0.
    std::array<GLfloat, 4> coordinate = gl_get_float4(GL_CURRENT_TEXTURE_COORDS);
    EXPECT_EQ(coordinate[0], 1.0f);
    EXPECT_EQ(coordinate[1], 0.0f);
}

TEST_F(Unscheduled, GridEmitsFortyTwoLinesOnTheFloorInOrder)
{
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // A cube of plus or minus 20 on every axis holds the grid's plus or minus 10 lines, and it
    // keeps the mapping from window coordinates back to grid coordinates linear.
    glOrtho(-20, 20, -20, 20, -20, 20);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    std::vector<GLfloat> buffer(4096);
    // With GL_3D, each line writes a token followed by two vertices of three floats, which is 7
    // floats. The 42 lines take 294 floats, far below the 4096 in the buffer.
    glFeedbackBuffer((GLsizei)buffer.size(), GL_3D, buffer.data());
    // In feedback mode nothing is rasterised. Switching back to GL_RENDER returns how many values
    // were written.
    glRenderMode(GL_FEEDBACK);
    // Texturing is turned on and blending off here so the checks after drawing show the state that
    // draw_grid leaves.
    glEnable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);
    draw_grid();
    GLint count = glRenderMode(GL_RENDER);

    // Back from window coordinates to the grid's: x and z (y must be 0).
    struct point {
        float x, y, z;
    };
    std::vector<point> vertices;
    for (GLint i = 0; i < count;) {
        GLfloat token = buffer[i++];
        // The first line after a glBegin can come as GL_LINE_RESET_TOKEN instead of GL_LINE_TOKEN,
        // so either token is accepted.
        ASSERT_TRUE(token == GL_LINE_TOKEN || token == GL_LINE_RESET_TOKEN) << token;
        // Window x / 1280 * 2 - 1 gives normalised x, and multiplying by 20 undoes the ortho. For
        // example, 960 maps to 10. Depth is mapped to -1..1 and negated, because glOrtho flips z.
        for (int v = 0; v < 2; v++, i += 3)
            vertices.push_back({(buffer[i] / 1280.0f * 2 - 1) * 20, (buffer[i + 1] / 720.0f * 2 - 1) * 20,
                                -(buffer[i + 2] * 2 - 1) * 20});
    }
    // 42 lines at 2 vertices each gives 84.
    ASSERT_EQ(vertices.size(), 84u);
    for (int line = 0; line < 42; line++) {
        // The first 21 lines run along x at z = -10..10, and the next 21 run along z at x =
        // -10..10. For line index 21, i = 21 % 21 - 10 = -10, so the line runs from (-10, 0, -10)
        // to (-10, 0, 10).
        float i = (float)(line % 21 - 10);
        point a = vertices[2 * line], b = vertices[2 * line + 1];
        point from = line < 21 ? point{-10, 0, i} : point{i, 0, -10};
        point to = line < 21 ? point{10, 0, i} : point{i, 0, 10};
        SCOPED_TRACE("line " + std::to_string(line + 1));
        EXPECT_NEAR(a.x, from.x, 1e-3);
        EXPECT_NEAR(a.y, 0, 1e-3);
        EXPECT_NEAR(a.z, from.z, 1e-3);
        EXPECT_NEAR(b.x, to.x, 1e-3);
        EXPECT_NEAR(b.z, to.z, 1e-3);
    }
    // These checks show that draw_grid leaves texturing off, alpha blending on and the current
    // colour at 0.2 grey.
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    EXPECT_EQ(gl_get_int(GL_BLEND_SRC), GL_SRC_ALPHA);
    EXPECT_EQ(gl_get_int(GL_BLEND_DST), GL_ONE_MINUS_SRC_ALPHA);
    EXPECT_EQ(gl_get_float4(GL_CURRENT_COLOR), (std::array<GLfloat, 4>{0.2f, 0.2f, 0.2f, 1.0f}));
}

TEST_F(Unscheduled, WhiteFadeFallsFromOpaqueToNothingOverItsWindow)
{
    struct moment {
        float time;
        uint8_t grey;  // over a black frame
    };
    // The window runs from 10 to 12 s. At 11 s the fraction is 0.5, so white at alpha 0.5 over
    // black reads about 128.
    const moment moments[] = {{10.0f, 255}, {11.0f, 128}, {12.0f, 0}};
    for (const moment &m : moments) {
        SCOPED_TRACE(m.time);
        gl_clear_to(BLACK);
        // An identity projection and depth testing on let the checks below show that the fade sets
        // its own 1280-wide orthographic projection and turns depth testing off.
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glEnable(GL_DEPTH_TEST);
        demo_time = m.time;
        // The alpha check below compares against the timeline_window.fraction that this run leaves
        // behind.
        timeline_run(pass_white_fade, 10.0f, 12.0f);
        // Two corners and the centre are checked so that the whole window is shown to be covered.
        // The tolerance of 1 absorbs the rounding of 127.5.
        for (rgba8 p : {gl_pixel(0, 0), gl_pixel(1279, 719), gl_pixel(640, 360)})
            EXPECT_NEAR(p.r, m.grey, 1) << p;
        EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
        EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
        EXPECT_EQ(gl_get_int(GL_CURRENT_PROGRAM), 0);
        EXPECT_EQ(gl_get_int(GL_MATRIX_MODE), GL_MODELVIEW);
        EXPECT_FLOAT_EQ(gl_get_matrix(GL_PROJECTION_MATRIX)[0], 2.0f / 1280.0f);
        EXPECT_EQ(gl_get_float4(GL_CURRENT_COLOR)[3], 1.0f - timeline_window.fraction);
    }
    // demo_time is global, so it is reset here to keep later tests from starting at 12 s.
    demo_time = 0.0f;
}

TEST_F(Unscheduled, WhiteFadeWithAFractionThatIsNotANumberShowsNothing)
{
    gl_clear_to(GREEN);
    timeline_window.fraction = NAN;  // what a window of no length gives
    // A NaN fraction makes the alpha 0, so the green background shows through and the current
    // colour's alpha reads 0.
    pass_white_fade();
    EXPECT_EQ(gl_pixel(640, 360), GREEN);
    EXPECT_EQ(gl_get_float4(GL_CURRENT_COLOR)[3], 0.0f);
    // The global window is reset so that the NaN does not reach later tests.
    timeline_window = {};
}

TEST_F(Unscheduled, ClearWhiteFillsColourAndResetsDepth)
{
    glEnable(GL_DEPTH_TEST);
    // The depth buffer is first filled with 0.25 and the clear depth put back to 1.0. Any 1.0 read
    // back later can then only come from clear_white clearing the depth buffer.
    glClearDepth(0.25);
    glClear(GL_DEPTH_BUFFER_BIT);
    glClearDepth(1.0);
    clear_white();
    glDisable(GL_DEPTH_TEST);

    std::vector<uint8_t> colour((size_t)1280 * 720 * 4);
    std::vector<float> depth((size_t)1280 * 720);
    // Rows are read tightly packed, to match vectors sized width times height times the number of
    // components.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, 1280, 720, GL_RGBA, GL_UNSIGNED_BYTE, colour.data());
    glReadPixels(0, 0, 1280, 720, GL_DEPTH_COMPONENT, GL_FLOAT, depth.data());
    size_t not_white = 0, not_far = 0;
    // Every byte is counted, alpha included, so one byte that is not 255 fails the check.
    for (uint8_t c : colour)
        not_white += c != 255;
    for (float d : depth)
        not_far += d != 1.0f;
    EXPECT_EQ(not_white, 0u);
    EXPECT_EQ(not_far, 0u);
    // clear_white also leaves the clear colour at white.
    EXPECT_EQ(gl_get_float4(GL_COLOR_CLEAR_VALUE), (std::array<GLfloat, 4>{1, 1, 1, 1}));
}
