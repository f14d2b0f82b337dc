// The post-process's three screen-sized textures: made once at start-up and
// given a new image by every frame's copies of the window.
//
// Owns: ssao_depth_texture, ssao_colour_texture, ssao_ao_texture.
// Depends on: sys (screen_width, screen_height), the programs (ssao_load_shaders), GL 2.0
// with GL_RED textures.
// Threads: main thread only, with the GL context current.
#include "ssao.h"

#include "sys.h"

#include <GL/gl.h>
#include <GL/glext.h>

uint32_t ssao_depth_texture = 0;
uint32_t ssao_colour_texture = 0;
uint32_t ssao_ao_texture = 0;

struct screen_texture_setup {
    uint32_t *name;
    GLenum format;  // internal format and pixel format alike
    GLenum type;    // describes the absent client data only
    GLint filter;
};

static void make_screen_texture(const screen_texture_setup &setup)
{
    glGenTextures(1, setup.name);
    glBindTexture(GL_TEXTURE_2D, *setup.name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, setup.filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, setup.filter);
    bool depth = setup.format == GL_DEPTH_COMPONENT;
    if (depth) {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_NONE);
        glTexParameteri(GL_TEXTURE_2D, GL_DEPTH_TEXTURE_MODE, GL_ALPHA);
    }
    glTexImage2D(GL_TEXTURE_2D, 0, setup.format, screen_width, screen_height, 0, setup.format,
                 setup.type, nullptr);
    // Mesa's software renderer forgets a depth texture mode set while the
    // texture has no image, and then samples (d, d, d, 1): set it again now
    // that the image exists, so the shaders find the depth in alpha.
    if (depth)
        glTexParameteri(GL_TEXTURE_2D, GL_DEPTH_TEXTURE_MODE, GL_ALPHA);
    glBindTexture(GL_TEXTURE_2D, 0);
}

void ssao_init()
{
    ssao_load_shaders();
    const screen_texture_setup textures[] = {
        {&ssao_depth_texture, GL_DEPTH_COMPONENT, GL_FLOAT, GL_NEAREST},
        {&ssao_colour_texture, GL_RGBA, GL_UNSIGNED_BYTE, GL_LINEAR},
        {&ssao_ao_texture, GL_RED, GL_UNSIGNED_BYTE, GL_NEAREST},
    };
    for (const screen_texture_setup &setup : textures)
        make_screen_texture(setup);
}

void ssao_copy_screen(uint32_t texture, uint32_t internal_format)
{
    glBindTexture(GL_TEXTURE_2D, texture);
    glCopyTexImage2D(GL_TEXTURE_2D, 0, internal_format, 0, 0, screen_width, screen_height, 0);
    glBindTexture(GL_TEXTURE_2D, 0);
}
