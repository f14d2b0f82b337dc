// The full-screen 2D passes that share the show's window: the hand-over to
// the post-process, the paper overlay and the fade-in.
#include "support/gl_window.h"

#include "scene/passes_2d.h"
#include "scene/scene.h"
#include "ssao.h"
#include "sys.h"

#include <GL/glext.h>

#include <cmath>
#include <cstdlib>

namespace {

// Fixture that deletes the texture name held in texture at tear-down; make_texture stores what it
// makes there, and a test that gets a texture another way can store it there too.
class Passes2d : public GlTest {
protected:
    void TearDown() override
    {
        if (texture)
            glDeleteTextures(1, &texture);
        GlTest::TearDown();
    }

    // A nearest-filtered texture from RGB texels, rows top first.
    GLuint make_texture(int width, int height, const std::vector<uint8_t> &rgb)
    {
        texture = gl_nearest_texture(width, height, GL_RGB, rgb.data());
        return texture;
    }

    GLuint texture = 0;
};

// Colour the frame is cleared to before a pass; its channels differ, so scaling shows on each one.
const rgba8 FRAME = {200, 100, 50, 255};

// Within one step of 8-bit rounding.
bool near(rgba8 actual, rgba8 expected)
{
    // Only red, green and blue are compared, each allowed to differ by one; alpha is ignored.
    return std::abs(actual.r - expected.r) <= 1 && std::abs(actual.g - expected.g) <= 1 &&
           std::abs(actual.b - expected.b) <= 1;
}

rgba8 scaled(rgba8 c, float f)
{
    // Rounds each channel to the nearest integer and sets alpha to 255: FRAME at 0.9 gives (180,
    // 90, 45), at 0.75 gives (150, 75, 38).
    return {(uint8_t)std::lround(c.r * f), (uint8_t)std::lround(c.g * f), (uint8_t)std::lround(c.b * f), 255};
}

// The state a pass that draws nothing must leave as it found it.
struct state_snapshot {
    std::array<GLfloat, 16> projection, modelview;
    std::array<GLfloat, 4> colour;
    GLint blend_src, blend_dst, program;
    GLboolean blend, texturing, depth;
    bool operator==(const state_snapshot &o) const
    {
        return projection == o.projection && modelview == o.modelview && colour == o.colour &&
               blend_src == o.blend_src && blend_dst == o.blend_dst && program == o.program &&
               blend == o.blend && texturing == o.texturing && depth == o.depth;
    }
};

// The braces fill the fields in declaration order, so these queries must follow the order of
// state_snapshot's members.
state_snapshot snapshot()
{
    return {gl_get_matrix(GL_PROJECTION_MATRIX), gl_get_matrix(GL_MODELVIEW_MATRIX),
            gl_get_float4(GL_CURRENT_COLOR), gl_get_int(GL_BLEND_SRC), gl_get_int(GL_BLEND_DST),
            gl_get_int(GL_CURRENT_PROGRAM), glIsEnabled(GL_BLEND), glIsEnabled(GL_TEXTURE_2D),
            glIsEnabled(GL_DEPTH_TEST)};
}

// Checks a 1280 x 720 orthographic set-up: x scaled by 2/1280, y by -2/720 so rows run down the
// window, and the view moved 5 back along z (element 14 of the column-major matrix).
void expect_standard_2d()
{
    EXPECT_EQ(gl_get_int(GL_MATRIX_MODE), GL_MODELVIEW);
    EXPECT_EQ(gl_get_matrix(GL_MODELVIEW_MATRIX)[14], -5.0f);
    EXPECT_FLOAT_EQ(gl_get_matrix(GL_PROJECTION_MATRIX)[0], 2.0f / 1280.0f);
    EXPECT_FLOAT_EQ(gl_get_matrix(GL_PROJECTION_MATRIX)[5], -2.0f / 720.0f);
    EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
}

}  // namespace

// Each time is a short binary fraction, so exact equality holds; between 0.25 and 0.5 the values
// lie on a straight line, e.g. at 0.3125 the alpha is 1 - 0.0625 / 0.25 = 0.75, and before 0 it
// stays 1.
TEST(FadeIn, AlphaIsOpaqueUntilAQuarterSecondThenFallsToZeroAtAHalf)
{
    const float times[] = {-1.0f, 0.0f, 0.25f, 0.3125f, 0.375f, 0.5f};
    const float alphas[] = {1.0f, 1.0f, 1.0f, 0.75f, 0.5f, 0.0f};
    for (int i = 0; i < 6; i++)
        EXPECT_EQ(fade_in_alpha(times[i]), alphas[i]) << "at " << times[i];
}

TEST_F(Passes2d, FadeInCoversTheFrameInBlackThatLiftsFromAQuarterToAHalfSecond)
{
    struct moment {
        float time;
        float brightness;  // what is left of the frame
    };
    // Brightness is one minus the fade alpha: at 0.375 the alpha is 0.5, so half the frame shows;
    // at 0.4375 it is 0.25, leaving 0.75.
    const moment moments[] = {{0.0f, 0.0f}, {0.1f, 0.0f}, {0.25f, 0.0f}, {0.375f, 0.5f}, {0.4375f, 0.75f}};
    for (const moment &m : moments) {
        SCOPED_TRACE(m.time);
        // Set afresh each round, so the checks below see only what this round's pass changed.
        gfx_standard_2d();
        gl_clear_to(FRAME);
        demo_time = m.time;
        pass_fade_in();
        // x = 1279 * (y % 2) gives x 0 for rows 0 and 360 and x 1279 for row 719.
        for (int y : {0, 360, 719})
            EXPECT_TRUE(near(gl_pixel(1279 * (y % 2), y), scaled(FRAME, m.brightness)))
                << gl_pixel(1279 * (y % 2), y);
        expect_standard_2d();
        EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
        EXPECT_EQ(gl_get_int(GL_BLEND_SRC), GL_SRC_ALPHA);
        EXPECT_EQ(gl_get_int(GL_BLEND_DST), GL_ONE_MINUS_SRC_ALPHA);
        EXPECT_EQ(gl_get_float4(GL_CURRENT_COLOR)[3], fade_in_alpha(m.time));
    }
}

TEST_F(Passes2d, FadeInFromHalfASecondOnDrawsNothingAndTouchesNoState)
{
    // NaN is included: the pass must draw nothing for it, as for times from half a second on.
    for (float time : {0.5f, 10.0f, NAN}) {
        SCOPED_TRACE(time);
        gl_clear_to(FRAME);
        // Identity matrices, a GL_ONE/GL_ZERO blend and this colour differ from what the fade
        // would set, so any change shows in the snapshot.
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glBlendFunc(GL_ONE, GL_ZERO);
        glColor4f(0.25f, 0.5f, 0.75f, 1.0f);
        state_snapshot before = snapshot();
        demo_time = time;
        pass_fade_in();
        EXPECT_TRUE(snapshot() == before);
        EXPECT_EQ(gl_pixel(640, 360), FRAME);
    }
    // demo_time is a global that later tests read, so it goes back to 0.
    demo_time = 0.0f;
}

TEST_F(Passes2d, PaperTakesATenthOffWhereWhiteAndNothingWhereBlack)
{
    // Left half white paper, right half black.
    paper_texture = (int32_t)make_texture(2, 1, {255, 255, 255, 0, 0, 0});
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();  // the pass sets its own projection
    gl_clear_to(FRAME);
    // The blend GL_ZERO, GL_ONE_MINUS_SRC_COLOR multiplies the frame by one minus the drawn
    // colour: colour 0.1 on a white texel leaves 0.9 of the frame, on a black texel all of it.
    pass_paper();

    // x 100 falls in the white left half, x 1100 in the black right half.
    EXPECT_TRUE(near(gl_pixel(100, 300), scaled(FRAME, 0.9f))) << gl_pixel(100, 300);
    EXPECT_EQ(gl_pixel(1100, 300), FRAME);
    expect_standard_2d();
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    EXPECT_EQ(gl_get_int(GL_BLEND_SRC), GL_ZERO);
    EXPECT_EQ(gl_get_int(GL_BLEND_DST), GL_ONE_MINUS_SRC_COLOR);
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    EXPECT_EQ(gl_get_int(GL_TEXTURE_BINDING_2D), paper_texture) << "the paper stays bound";
    std::array<GLfloat, 4> colour = gl_get_float4(GL_CURRENT_COLOR);
    // Alpha 0.2 plays no part in this blend, which reads only the source colour.
    EXPECT_EQ(colour, (std::array<GLfloat, 4>{0.1f, 0.1f, 0.1f, 0.2f}));
    gfx_reset_state();
}

TEST_F(Passes2d, PaperThatFailedToLoadDarkensEvenly)
{
    paper_texture = 0;
    gl_clear_to(FRAME);
    pass_paper();
    for (int x : {0, 640, 1279})
        EXPECT_TRUE(near(gl_pixel(x, 719), scaled(FRAME, 0.9f))) << gl_pixel(x, 719);
    gfx_reset_state();
}

// The two bounds the project's paper must meet over a white frame: at most
// 9.4 % dimming on average, and grain that shows.
TEST_F(Passes2d, ProjectPaperDimsTheFrameAtMost9Point4PercentWithVisibleGrain)
{
    paper_texture = gfx_load_texture("data/paper_overlay.png");
    ASSERT_NE(paper_texture, 0) << "build the assets target first";
    // Stored so that TearDown deletes the loaded texture.
    texture = (GLuint)paper_texture;
    // Over white, the mean darkening is simply one minus the mean level read back.
    glClearColor(1.0f, 1.0f, 1.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    pass_paper();
    gfx_reset_state();

    std::vector<uint8_t> frame((size_t)1280 * 720 * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, 1280, 720, GL_RGBA, GL_UNSIGNED_BYTE, frame.data());
    double sum = 0;
    int lightest = 0, darkest = 255;
    // Only the green byte of each RGBA pixel is measured.
    for (size_t i = 0; i < frame.size(); i += 4) {
        sum += frame[i + 1];
        lightest = std::max<int>(lightest, frame[i + 1]);
        darkest = std::min<int>(darkest, frame[i + 1]);
    }
    // frame.size() / 4 is the pixel count; a mean green of 232 would give 1 - 232/255 ≈ 0.090,
    // within the bound.
    double darkening = 1.0 - sum / (frame.size() / 4) / 255.0;
    EXPECT_LE(darkening, 0.094);
    EXPECT_GT(lightest - darkest, 8) << "the fibres show";
}

TEST_F(Passes2d, SsaoPassIsThePostProcess)
{
    // Run from the repository root: the post-process finds its shaders in data/.
    ssao_init();
    gl_clear_to(FRAME);
    pass_ssao();
    EXPECT_EQ(gl_pixel(640, 360), FRAME) << "an empty depth buffer is all open sky";
    expect_standard_2d();
    // After the post-process, texturing stays on, no program is bound and texture unit 0 is
    // active.
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
    EXPECT_EQ(gl_get_int(GL_CURRENT_PROGRAM), 0);
    EXPECT_EQ(gl_get_int(GL_ACTIVE_TEXTURE), GL_TEXTURE0);
}
