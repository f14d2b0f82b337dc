// The ambient-occlusion pass in this binary's 1280 x 720 window: uniform
// values, what reaches each texture unit and where, and the state it leaves.
#include "support/ssao_fixture.h"
#include "support/support.h"

#include "ssao.h"
#include "sys.h"

#include <GL/glext.h>

#include <cmath>
#include <cstdio>
#include <vector>

namespace {

class SsaoPass : public SsaoGl {};

const int W = 1280, H = 720;

// Per-pixel patterns that differ between neighbours in both directions, so a
// shifted or blended lookup cannot pass for the right one.
uint8_t colour_pattern(int x, int y) { return (uint8_t)((x * 7 + y * 3) & 255); }
uint8_t depth_pattern(int x, int y) { return (uint8_t)((x * 5 + y * 11) & 255); }

// Writes the patterns into the window's colour (red; green 40, blue 80) and
// depth buffers, as if the 3D scene had drawn them. Rows from the bottom.
void draw_patterns()
{
    std::vector<uint8_t> colour((size_t)W * H * 4);
    std::vector<float> depth((size_t)W * H);
    for (int y = 0; y < H; y++)
        for (int x = 0; x < W; x++) {
            uint8_t *c = &colour[((size_t)y * W + x) * 4];
            c[0] = colour_pattern(x, y);
            c[1] = 40;
            c[2] = 80;
            c[3] = 255;
            depth[(size_t)y * W + x] = depth_pattern(x, y) / 255.0f;
        }
    glDisable(GL_BLEND);
    glDisable(GL_TEXTURE_2D);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_ALWAYS);
    glWindowPos2i(0, 0);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glDrawPixels(W, H, GL_RGBA, GL_UNSIGNED_BYTE, colour.data());
    // Depth pixels carry the raster colour too: keep it out of the frame.
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    glDrawPixels(W, H, GL_DEPTH_COMPONENT, GL_FLOAT, depth.data());
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthFunc(GL_LESS);
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
}

std::vector<uint8_t> read_frame()
{
    std::vector<uint8_t> frame((size_t)W * H * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, W, H, GL_RGBA, GL_UNSIGNED_BYTE, frame.data());
    return frame;
}

std::vector<uint8_t> texture_bytes(GLuint texture, GLenum format, int channels)
{
    std::vector<uint8_t> bytes((size_t)W * H * channels);
    glBindTexture(GL_TEXTURE_2D, texture);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, format, GL_UNSIGNED_BYTE, bytes.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    return bytes;
}

std::vector<float> uniform4(uint32_t program, int32_t location)
{
    GLfloat value[4] = {-1, -1, -1, -1};
    glGetUniformfv(program, location, value);
    return std::vector<float>(value, value + 4);
}

GLint uniform1(uint32_t program, int32_t location)
{
    GLint value = -1;
    glGetUniformiv(program, location, &value);
    return value;
}

// Counts the pixels where a check fails, and reports the first.
template <typename Check>
int mismatches(const char *what, Check check)
{
    int bad = 0;
    for (int y = 0; y < H; y++)
        for (int x = 0; x < W; x++)
            if (!check(x, y) && bad++ == 0)
                ADD_FAILURE() << what << ": first mismatch at column " << x << ", row " << y;
    return bad;
}

}  // namespace

TEST_F(SsaoPass, SetsEveryUniformFromTheWindowSize)
{
    ssao_init();
    draw_patterns();
    ssao_render();

    const float inv[4] = {1.0f / 1280.0f, 1.0f / 720.0f, 0.0f, 0.0f};
    const std::vector<float> texel(inv, inv + 4);
    EXPECT_EQ(uniform4(ssao_program, ssao_screen_res_loc), std::vector<float>({1280, 720, 1, 0.5625f}));
    EXPECT_EQ(uniform4(ssao_program, ssao_screen_inv_loc), texel);
    EXPECT_EQ(uniform4(ssao_program, ssao_duv_loc), texel);
    EXPECT_EQ(uniform4(ssao_blur_program, blur_duv_loc), texel);
    EXPECT_EQ(uniform1(ssao_blur_program, blur_depth_tex_loc), 0);
    EXPECT_EQ(uniform1(ssao_blur_program, blur_ao_tex_loc), 1);
    EXPECT_EQ(uniform1(ssao_blur_program, blur_src_tex_loc), 2);
}

TEST_F(SsaoPass, EachUnitSeesItsCopyTexelForTexelUnderItsPixel)
{
    write_shader("ssao.v.glsl", PASS_VERTEX);
    write_shader("ssao.f.glsl", PASS_OCCLUSION);
    write_shader("ssaoblur.f.glsl", PASS_BLUR);
    ssao_init();
    draw_patterns();
    ssao_render();

    // Blur output: the colour copy's red (unit 2), the occlusion copy's red
    // (unit 1), which the occlusion quad made from the depth on unit 0, and
    // the depth on unit 0 itself. A depth lookup of (d, d, d, 1) instead of
    // (0, 0, 0, d) would show as 255 in both.
    std::vector<uint8_t> frame = read_frame();
    EXPECT_EQ(mismatches("frame", [&](int x, int y) {
                  const uint8_t *p = &frame[((size_t)y * W + x) * 4];
                  uint8_t d = depth_pattern(x, y);
                  return p[0] == colour_pattern(x, y) && p[1] == d && p[2] == d && p[3] == 255;
              }),
              0);

    // The copies: the scene's colours and depth untouched, the occlusion
    // quad's red in the occlusion texture.
    std::vector<uint8_t> colour = texture_bytes(ssao_colour_texture, GL_RGBA, 4);
    std::vector<float> depth((size_t)W * H);
    glBindTexture(GL_TEXTURE_2D, ssao_depth_texture);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT, GL_FLOAT, depth.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    std::vector<uint8_t> occlusion = texture_bytes(ssao_ao_texture, GL_RED, 1);
    EXPECT_EQ(mismatches("copies", [&](int x, int y) {
                  size_t i = (size_t)y * W + x;
                  const uint8_t *c = &colour[i * 4];
                  uint8_t d = depth_pattern(x, y);
                  return c[0] == colour_pattern(x, y) && c[1] == 40 && c[2] == 80 &&
                         std::fabs(depth[i] - d / 255.0f) < 1e-6f &&
                         occlusion[i] == d;
              }),
              0);
}

TEST_F(SsaoPass, LeavesTheStateTheLaterPassesRelyOn)
{
    ssao_init();
    draw_patterns();
    glColor4f(0.5f, 0.5f, 0.5f, 0.5f);
    ssao_render();

    EXPECT_EQ(gl_get_int(GL_ACTIVE_TEXTURE), GL_TEXTURE0);
    for (GLenum unit : {GL_TEXTURE0, GL_TEXTURE1, GL_TEXTURE2}) {
        glActiveTexture(unit);
        EXPECT_EQ(gl_get_int(GL_TEXTURE_BINDING_2D), 0) << "unit " << unit - GL_TEXTURE0;
    }
    glActiveTexture(GL_TEXTURE0);
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    EXPECT_EQ(gl_get_int(GL_BLEND_SRC), GL_SRC_ALPHA);
    EXPECT_EQ(gl_get_int(GL_BLEND_DST), GL_ONE_MINUS_SRC_ALPHA);
    EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_EQ(gl_get_int(GL_CURRENT_PROGRAM), 0);
    EXPECT_EQ(gl_get_float4(GL_CURRENT_COLOR), (std::array<GLfloat, 4>{1, 1, 1, 1}));
    EXPECT_EQ(gl_get_int(GL_MATRIX_MODE), GL_MODELVIEW);
    std::array<GLfloat, 16> modelview = gl_get_matrix(GL_MODELVIEW_MATRIX);
    EXPECT_EQ(modelview[14], -5.0f);
    std::array<GLfloat, 16> projection = gl_get_matrix(GL_PROJECTION_MATRIX);
    EXPECT_FLOAT_EQ(projection[0], 2.0f / 1280.0f);
    EXPECT_FLOAT_EQ(projection[5], -2.0f / 720.0f);
}

TEST_F(SsaoPass, ProgramsRebuiltByTheCheckDrawInThatFrameWithAllTheirValues)
{
    write_shader("ssao.v.glsl", PASS_VERTEX);
    write_shader("ssao.f.glsl", PASS_OCCLUSION);
    write_shader("ssaoblur.f.glsl", PASS_BLUR);
    set_mtime("data/ssao.f.glsl", 1600000000, 1);
    set_mtime("data/ssaoblur.f.glsl", 1600000000, 1);
    ssao_init();
    draw_patterns();
    EXPECT_EQ(stdout_flushed_by(ssao_render).rfind("0 recomp\n", 0), 0u);

    // An edited blur shader: plain green, with the texel size in blue.
    write_shader("ssaoblur.f.glsl", "uniform vec4 dUV; uniform sampler2D depthTex, aoTex, srcTex;\n"
                                    "varying vec2 uv;\n"
                                    "void main() { float unused = step(1.0e30, texture2D(depthTex, uv).a"
                                    " + texture2D(aoTex, uv).r + texture2D(srcTex, uv).r);\n"
                                    "  gl_FragColor = vec4(unused, 1.0, dUV.x * 1280.0, 1.0); }\n");
    set_mtime("data/ssaoblur.f.glsl", 1600000000, 2);
    draw_patterns();
    std::string out = stdout_flushed_by(ssao_render);

    EXPECT_EQ(out, "1 recomp\nloading: data/ssao.f.glsl, data/ssao.v.glsl\n"
                   "loading: data/ssaoblur.f.glsl, data/ssao.v.glsl\n");
    EXPECT_EQ(gl_pixel(640, 360), (rgba8{0, 255, 255, 255}));
    EXPECT_EQ(uniform1(ssao_blur_program, blur_src_tex_loc), 2);
}

TEST_F(SsaoPass, UniformTheProgramsLackChangesNothingOfTheOrder)
{
    write_shader("ssao.v.glsl", PASS_VERTEX);
    write_shader("ssao.f.glsl", PASS_OCCLUSION);
    // The blur program has no "aoTex": both quads are still drawn, all three
    // copies still made.
    write_shader("ssaoblur.f.glsl", "uniform vec4 dUV; uniform sampler2D depthTex, srcTex; varying vec2 uv;\n"
                                    "void main() { gl_FragColor = vec4(texture2D(srcTex, uv).r,"
                                    " texture2D(depthTex, uv).a, dUV.x * 1280.0, 1.0); }\n");
    std::string out = stdout_flushed_by([] {
        ssao_init();
        draw_patterns();
        ssao_render();
    });
    EXPECT_NE(out.find("could not find uniform aoTex\n"), std::string::npos);

    rgba8 pixel = gl_pixel(100, 100);  // row 619 from the bottom
    EXPECT_EQ(pixel, (rgba8{colour_pattern(100, 619), depth_pattern(100, 619), 255, 255}));
    std::vector<uint8_t> occlusion = texture_bytes(ssao_ao_texture, GL_RED, 1);
    EXPECT_EQ(occlusion[(size_t)619 * W + 100], depth_pattern(100, 619));
}

TEST_F(SsaoPass, WindowHeightOfZeroDoesNotTrap)
{
    ssao_init();
    int32_t height = screen_height;
    screen_height = 0;
    ssao_render();  // an integer division by zero would end the process here
    screen_height = height;
    gl_take_error();  // the degenerate projection is refused by GL
    EXPECT_EQ(uniform4(ssao_program, ssao_screen_res_loc), std::vector<float>({1280, 0, 0, 0}));
}
