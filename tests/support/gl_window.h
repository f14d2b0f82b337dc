// GL test support: the one window of a GL test binary, and reading pixels and
// GL state back.
#pragma once

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <ostream>
#include <vector>

// Opens this binary's window through gfx_open with the window options as they
// stand (set screen_width and friends first to change them), with Mesa's
// shader cache off so that compile logs are the same on every run. Only the
// first call opens; every call returns that first result (0 when open).
int gl_window_open();

// Fixture for GL tests. Opens the window once per binary and, before every
// test, puts GL back as gfx_open leaves it (default and standard 2D state,
// texture unit 0 active with nothing bound, clear colour black, unpack
// alignment 4, no error pending); after every test it fails on a GL error
// the test left behind.
class GlTest : public ::testing::Test {
protected:
    static void SetUpTestSuite();
    void SetUp() override;
    void TearDown() override;
};

struct rgba8 {
    uint8_t r, g, b, a;
    bool operator==(const rgba8 &o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
    bool operator!=(const rgba8 &o) const { return !(*this == o); }
};
std::ostream &operator<<(std::ostream &out, const rgba8 &c);

// The colour at (x, y) of the buffer GL reads from (the back buffer), with y
// counted down from the window's top row, as in the standard 2D state. The
// window has no alpha channel: a reads 255.
rgba8 gl_pixel(int x, int y);
// The colour shown at (x, y) of the window on the screen (y from the top),
// as the X server holds it: what the last gfx_swap presented. Alpha is 255.
rgba8 gl_window_pixel(int x, int y);
// Level `level` of a 2D texture as RGBA, rows in texture order (t = 0 first).
// The texture binding of the active unit is kept.
std::vector<rgba8> gl_texture_image(GLuint texture, int level, int *width, int *height);

// One immediate-mode quad at z = 0 in the current state, corners wound
// (x, y), (x + w, y), (x + w, y + h), (x, y + h).
void gl_fill_rect(float x, float y, float w, float h);
// Clears the colour buffer to c (alpha 1) and the depth buffer.
void gl_clear_to(rgba8 c);
// A nearest-filtered texture of width x height texels, rows t = 0 first,
// each texel 3 (GL_RGB) or 4 (GL_RGBA) bytes as `format` says, packed without
// padding. Leaves no texture bound and the unpack alignment as it was.
GLuint gl_nearest_texture(int width, int height, GLenum format, const uint8_t *texels);

// The same from rgba8 texels.
GLuint gl_nearest_texture(const std::vector<rgba8> &texels, int width, int height);

// An integer query, and a four-value float query (GL_CURRENT_COLOR, ...).
GLint gl_get_int(GLenum name);
std::array<GLfloat, 4> gl_get_float4(GLenum name);
// GL_PROJECTION_MATRIX, GL_MODELVIEW_MATRIX or GL_TEXTURE_MATRIX, column-major.
std::array<GLfloat, 16> gl_get_matrix(GLenum name);
// The first pending GL error (GL_NO_ERROR if none); clears all pending ones.
GLenum gl_take_error();
