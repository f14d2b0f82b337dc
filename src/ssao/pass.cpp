// The ambient-occlusion pass: copies the frame the 3D scene left, draws the
// occlusion quad over it, keeps its red channel, and draws the blur quad
// that lays the smoothed occlusion over the scene's colours.
//
// Owns: nothing between frames.
// Depends on: sys (window size, standard 2D state), the programs, textures
// and reload check of this module, GL 2.0 with three texture units.
// Threads: main thread only, with the GL context current.
#include "ssao.h"

#include "sys.h"

#include <GL/gl.h>
#include <GL/glext.h>

vec4 ssao_screen_res(int32_t width, int32_t height)
{
    float w = (float)width, h = (float)height;
    // The integer quotient traps for a height of 0 and for INT32_MIN / -1.
    bool defined = height != 0 && !(height == -1 && width == INT32_MIN);
    int32_t ratio = defined ? width / height : 0;
    return {w, h, (float)ratio, h / w};
}

vec4 ssao_texel_size(int32_t width, int32_t height)
{
    return {1.0f / (float)width, 1.0f / (float)height, 0.0f, 0.0f};
}

void ssao_draw_quad()
{
    float w = (float)screen_width, h = (float)screen_height;
    glBegin(GL_QUADS);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    glTexCoord2f(0.0f, 1.0f);
    glVertex2f(0.0f, 0.0f);
    glTexCoord2f(1.0f, 1.0f);
    glVertex2f(w, 0.0f);
    glTexCoord2f(1.0f, 0.0f);
    glVertex2f(w, h);
    glTexCoord2f(0.0f, 0.0f);
    glVertex2f(0.0f, h);
    glEnd();
}

static void bind_on_unit(GLenum unit, uint32_t texture)
{
    glActiveTexture(unit);
    glBindTexture(GL_TEXTURE_2D, texture);
}

static void draw_occlusion_quad(vec4 texel)
{
    bind_on_unit(GL_TEXTURE0, ssao_depth_texture);
    glUseProgram(ssao_program);
    shader_set_uniform4f(ssao_program, ssao_screen_res_loc, ssao_screen_res(screen_width, screen_height));
    shader_set_uniform4f(ssao_program, ssao_screen_inv_loc, texel);
    shader_set_uniform4f(ssao_program, ssao_duv_loc, texel);
    ssao_draw_quad();
}

static void draw_blur_quad(vec4 texel)
{
    glUseProgram(ssao_blur_program);
    glUniform1i(blur_depth_tex_loc, 0);
    glUniform1i(blur_ao_tex_loc, 1);
    glUniform1i(blur_src_tex_loc, 2);
    bind_on_unit(GL_TEXTURE0, ssao_depth_texture);
    bind_on_unit(GL_TEXTURE1, ssao_ao_texture);
    bind_on_unit(GL_TEXTURE2, ssao_colour_texture);
    shader_set_uniform4f(ssao_blur_program, blur_duv_loc, texel);
    ssao_draw_quad();
}

void ssao_render()
{
    ssao_check_reload();
    gfx_standard_2d();
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_TEXTURE_2D);

    vec4 texel = ssao_texel_size(screen_width, screen_height);
    ssao_copy_screen(ssao_colour_texture, GL_RGBA);
    ssao_copy_screen(ssao_depth_texture, GL_DEPTH_COMPONENT);
    draw_occlusion_quad(texel);
    ssao_copy_screen(ssao_ao_texture, GL_RED);
    draw_blur_quad(texel);

    bind_on_unit(GL_TEXTURE0, 0);
    bind_on_unit(GL_TEXTURE1, 0);
    bind_on_unit(GL_TEXTURE2, 0);
    glActiveTexture(GL_TEXTURE0);
    glUseProgram(0);
}
