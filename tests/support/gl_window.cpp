// The GL test window, its fixture and the read-back helpers (see gl_window.h).
#include "support/gl_window.h"

#include "sys.h"

#include <GL/glext.h>
#include <SDL/SDL.h>
#include <SDL/SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdlib>
#include <dlfcn.h>
#include <link.h>

// Windows of test binaries that run side by side overlap on the one screen;
// with a backing store the X server keeps what each one drew, covered or not.
static void keep_window_contents()
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWMInfo(&info) != 1)
        return;
    XSetWindowAttributes attributes;
    attributes.backing_store = Always;
    info.info.x11.lock_func();
    XChangeWindowAttributes(info.info.x11.display, info.info.x11.window, CWBackingStore,
                            &attributes);
    XSync(info.info.x11.display, False);
    info.info.x11.unlock_func();
}

// The GL driver is unloaded when SDL shuts down at exit, before the leak
// checker runs; its own leaks would then show from an unknown module and
// escape the driver suppressions. Every library loaded now stays loaded.
static int pin_library(struct dl_phdr_info *info, size_t, void *)
{
    if (info->dlpi_name && info->dlpi_name[0])
        dlopen(info->dlpi_name, RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
    return 0;
}

int gl_window_open()
{
    static bool opened = false;
    static int result = 0;
    if (!opened) {
        // Mesa's shader cache hands back a cached shader without its info
        // log, so warnings would show only on the first run on a machine.
        setenv("MESA_SHADER_CACHE_DISABLE", "true", 1);
        result = gfx_open();
        if (result == 0) {
            keep_window_contents();
            dl_iterate_phdr(pin_library, nullptr);
        }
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
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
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

GLuint gl_nearest_texture(const std::vector<rgba8> &texels, int width, int height)
{
    static_assert(sizeof(rgba8) == 4, "rgba8 texels are packed RGBA bytes");
    return gl_nearest_texture(width, height, GL_RGBA,
                              reinterpret_cast<const uint8_t *>(texels.data()));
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

static uint8_t channel(unsigned long pixel, unsigned long mask)
{
    if (mask == 0)
        return 0;
    int shift = 0;
    while (!((mask >> shift) & 1))
        shift++;
    unsigned long top = mask >> shift;
    return (uint8_t)(((pixel & mask) >> shift) * 255 / top);
}

rgba8 gl_window_pixel(int x, int y)
{
    rgba8 shown = {0, 0, 0, 0};
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWMInfo(&info) != 1)
        return shown;
    info.info.x11.lock_func();
    XSync(info.info.x11.gfxdisplay, False);
    XImage *image =
        XGetImage(info.info.x11.display, info.info.x11.window, x, y, 1, 1, AllPlanes, ZPixmap);
    info.info.x11.unlock_func();
    if (!image)
        return shown;
    unsigned long pixel = XGetPixel(image, 0, 0);
    shown = {channel(pixel, image->red_mask), channel(pixel, image->green_mask),
             channel(pixel, image->blue_mask), 255};
    XDestroyImage(image);
    return shown;
}

void gl_clear_to(rgba8 c)
{
    glClearColor(c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

GLuint gl_nearest_texture(int width, int height, GLenum format, const uint8_t *texels)
{
    GLint alignment = 4;
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, (GLint)format, width, height, 0, format, GL_UNSIGNED_BYTE,
                 texels);
    glPixelStorei(GL_UNPACK_ALIGNMENT, alignment);
    glBindTexture(GL_TEXTURE_2D, 0);
    return texture;
}

void gl_fill_rect(float x, float y, float w, float h)
{
    glBegin(GL_QUADS);
    glVertex2f(x, y);
    glVertex2f(x + w, y);
    glVertex2f(x + w, y + h);
    glVertex2f(x, y + h);
    glEnd();
}
