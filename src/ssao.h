// The screen-space ambient-occlusion post-process: its two programs (rebuilt
// when a fragment shader file changes), its three screen-sized textures and
// the two full-screen passes over the frame the 3D scene left.
//
// Owns: the two programs and their uniform locations, the three textures and
// the reload stamps, each in the source file that writes it:
// src/ssao/programs.cpp (programs and uniforms), textures.cpp (start-up and
// the screen copies), reload.cpp (the shader file watch), pass.cpp (the two
// quads, no state).
// Depends on: sys (window size, 2D state), data (shader programs), GL 2.0
// with GL_RED textures.
// Threads: main thread only, with the GL context current.
#pragma once

#include <cstdint>

// Four float32 handed by value to the uniform setters.
struct vec4 {
    float x, y, z, w;
};

// ---- programs and uniforms ------------------------------------------------

// Both start at 0 and every location at -1; written only by ssao_load_shaders.
extern uint32_t ssao_program;       // "data/ssao.v.glsl" + "data/ssao.f.glsl"
extern uint32_t ssao_blur_program;  // "data/ssao.v.glsl" + "data/ssaoblur.f.glsl"
extern int32_t ssao_screen_res_loc, ssao_screen_inv_loc, ssao_duv_loc;  // in ssao_program
extern int32_t blur_duv_loc, blur_depth_tex_loc, blur_ao_tex_loc, blur_src_tex_loc;

// Builds both programs anew and looks their seven uniforms up again, whatever
// the builds' outcome. Earlier programs are never deleted.
void ssao_load_shaders();
// glGetUniformLocation, printing "could not find uniform %s\n" for -1.
int32_t shader_uniform_location(uint32_t program, const char *name);
// glUniform4f on the program in use (program only names it; it is not bound).
void shader_set_uniform4f(uint32_t program, int32_t location, vec4 value);
// Looks the name up itself; prints the message for a missing name only when
// report is set.
void shader_set_vec4(uint32_t program, bool report, const char *name, vec4 value);

// ---- render textures ----------------------------------------------------

// 0 until ssao_init, then three different texture names for the whole run.
extern uint32_t ssao_depth_texture;   // GL_DEPTH_COMPONENT, depth arrives in alpha
extern uint32_t ssao_colour_texture;  // GL_RGBA
extern uint32_t ssao_ao_texture;      // GL_RED

// Builds the programs, then makes the three textures of the window's size.
// Called once at start-up with the context current; leaves texture 0 bound.
void ssao_init();
// Copies the window's read buffer into the texture on the active unit, as
// the given internal format, and unbinds it.
void ssao_copy_screen(uint32_t texture, uint32_t internal_format);

// ---- shader reload ------------------------------------------------------

// Sub-second parts (ns) of the fragment shaders' modification times at the
// last rebuild, and the number of rebuilds; all 0 at start.
extern int64_t ssao_shader_stamp;
extern int64_t ssao_blur_shader_stamp;
extern int32_t ssao_recompile_count;

// The first step of every ssao_render: rebuilds both programs, after a
// "%d recomp\n" line, when the sub-second modification time of either
// fragment shader file differs from its stamp. A file whose status cannot be
// read counts as unchanged.
void ssao_check_reload();

// ---- the pass -----------------------------------------------------------

// The uniform values for a window of width x height pixels. "ScreenRes" is
// (W, H, width / height as an integer quotient, H / W); its third component
// is 0 for a height of 0 (or a quotient that would overflow) instead of
// trapping.
vec4 ssao_screen_res(int32_t width, int32_t height);
// (1 / W, 1 / H, 0, 0): "ScreenInv" and both "dUV".
vec4 ssao_texel_size(int32_t width, int32_t height);

// One frame of the post-process over what the 3D scene left in the window:
// the reload check, the colour and depth copies, the occlusion quad, its copy
// and the blur quad that composes the occlusion over the colours. Leaves
// unit 0 active, no texture bound on units 0 to 2, GL_TEXTURE_2D on for unit
// 0, alpha blending, no program, and the standard 2D state.
void ssao_render();
// The full-window quad in white, t running from 1 at the top to 0 at the
// bottom, so the window copies lie upright and unshifted under it.
void ssao_draw_quad();
