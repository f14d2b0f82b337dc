// The post-process's two GL programs and their uniforms: building them from
// the three shader files, looking the seven locations up, and the setters.
//
// Owns: ssao_program, ssao_blur_program and the seven uniform locations.
// Depends on: data (shader_load_program), GL 2.0.
// Threads: main thread only, with the GL context current.
#include "ssao.h"

#include "data.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <cstdio>

uint32_t ssao_program = 0;
uint32_t ssao_blur_program = 0;
int32_t ssao_screen_res_loc = -1;
int32_t ssao_screen_inv_loc = -1;
int32_t ssao_duv_loc = -1;
int32_t blur_duv_loc = -1;
int32_t blur_depth_tex_loc = -1;
int32_t blur_ao_tex_loc = -1;
int32_t blur_src_tex_loc = -1;

void ssao_load_shaders()
{
    ssao_program = shader_load_program("data/ssao.v.glsl", "data/ssao.f.glsl");
    ssao_blur_program = shader_load_program("data/ssao.v.glsl", "data/ssaoblur.f.glsl");
    ssao_screen_res_loc = shader_uniform_location(ssao_program, "ScreenRes");
    ssao_screen_inv_loc = shader_uniform_location(ssao_program, "ScreenInv");
    ssao_duv_loc = shader_uniform_location(ssao_program, "dUV");
    blur_duv_loc = shader_uniform_location(ssao_blur_program, "dUV");
    blur_depth_tex_loc = shader_uniform_location(ssao_blur_program, "depthTex");
    blur_ao_tex_loc = shader_uniform_location(ssao_blur_program, "aoTex");
    blur_src_tex_loc = shader_uniform_location(ssao_blur_program, "srcTex");
}

// Program 0 (a shader file that could not be read) and a program that failed
// to link have no uniforms; asking GL about them would only leave an error.
static bool has_uniforms(uint32_t program)
{
    if (program == 0)
        return false;
    GLint linked = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    return linked == GL_TRUE;
}

static void report_missing_uniform(const char *name)
{
    printf("could not find uniform %s\n", name);
    fflush(stdout);  // in order with the log lines, also in a pipe
}

int32_t shader_uniform_location(uint32_t program, const char *name)
{
    int32_t location = has_uniforms(program) ? glGetUniformLocation(program, name) : -1;
    if (location == -1)
        report_missing_uniform(name);
    return location;
}

void shader_set_uniform4f(uint32_t /*program: already in use*/, int32_t location, vec4 value)
{
    glUniform4f(location, value.x, value.y, value.z, value.w);
}

void shader_set_vec4(uint32_t program, bool report, const char *name, vec4 value)
{
    int32_t location = glGetUniformLocation(program, name);
    if (location >= 0)
        shader_set_uniform4f(program, location, value);
    else if (report)
        report_missing_uniform(name);
}
