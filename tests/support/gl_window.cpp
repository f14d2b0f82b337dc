#include "support/gl_window.h"

#include "sys.h"

#include <GL/glext.h>

#include <dlfcn.h>
#include <link.h>

#include <cstring>

// The GL driver leaks a few blocks, and it is unloaded when SDL closes the
// display at exit, before LeakSanitizer looks: its frames would then have no
// module name to match the suppressions. Marking it never-to-be-unloaded
// keeps them named.
static int keep_loaded(struct dl_phdr_info *info, size_t, void *)
{
    if (info->dlpi_name && strstr(info->dlpi_name, "_dri.so"))
        dlopen(info->dlpi_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
    return 0;
}

int gl_window_open()
{
    static bool opened = false;
    static int result = 0;
    if (!opened) {
        result = gfx_open();
        dl_iterate_phdr(keep_loaded, nullptr);
    }
    opened = true;
    return result;
}

void GlTest::SetUpTestSuite() { gl_window_open(); }

void GlTest::SetUp()
{
    ASSERT_EQ(gl_window_open(), 0) << "the test window did not open";
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, 0);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    gfx_reset_state();
    gfx_standard_2d();
    gl_take_error();
}

void GlTest::TearDown() { EXPECT_EQ(gl_take_error(), (GLenum)GL_NO_ERROR); }

std::ostream &operator<<(std::ostream &out, const rgba8 &c)
{
    return out << "rgba(" << int(c.r) << ", " << int(c.g) << ", " << int(c.b) << ", " << int(c.a)
               << ")";
}

rgba8 gl_pixel(int x, int y)
{
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    rgba8 pixel = {0, 0, 0, 0};
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, viewport[3] - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, &pixel);
    return pixel;
}

std::vector<rgba8> gl_texture_image(GLuint texture, int level, int *width, int *height)
{
    GLint previous = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
    glBindTexture(GL_TEXTURE_2D, texture);
    GLint w = 0, h = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_WIDTH, &w);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_HEIGHT, &h);
    std::vector<rgba8> texels((size_t)w * h);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    if (!texels.empty())
        glGetTexImage(GL_TEXTURE_2D, level, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    glBindTexture(GL_TEXTURE_2D, (GLuint)previous);
    if (width)
        *width = w;
    if (height)
        *height = h;
    return texels;
}

GLint gl_get_int(GLenum name)
{
    GLint value[16] = {};  // room for the longest query, so any name is safe
    glGetIntegerv(name, value);
    return value[0];
}

std::array<GLfloat, 4> gl_get_float4(GLenum name)
{
    std::array<GLfloat, 16> value = {};
    glGetFloatv(name, value.data());
    return {value[0], value[1], value[2], value[3]};
}

std::array<GLfloat, 16> gl_get_matrix(GLenum name)
{
    std::array<GLfloat, 16> value = {};
    glGetFloatv(name, value.data());
    return value;
}

GLenum gl_take_error()
{
    GLenum first = glGetError();
    // Bounded: without a context some GL libraries report an error forever.
    for (int i = 0; first != GL_NO_ERROR && i < 64 && glGetError() != GL_NO_ERROR; i++) {
    }
    return first;
}

std::array<GLint, 4> gl_get_int4(GLenum name)
{
    GLint value[16] = {};
    glGetIntegerv(name, value);
    return {value[0], value[1], value[2], value[3]};
}
