// The scene's start-up loading: the free camera's start vectors, the five
// pictures, the scene program, the mesh normals and the post-process.
//
// Owns: the texture slots it fills and scene_program.
// Depends on: sys (textures), data (shader programs), mesh (normals), ssao.
// Threads: main thread only, once, with the GL context current.
#include "scene/scene.h"

#include "data.h"
#include "mesh.h"
#include "ssao.h"
#include "sys.h"

// Every mesh the scene draws with normals; the drum and cymbal go without.
static mesh *const lit_meshes[] = {
    &mesh_note_ball,
    &mesh_figure_shell,
    &mesh_figure_trim,
    &mesh_figure_pulse_centre,
    &mesh_figure_pulse_right,
    &mesh_figure_pulse_left,
    &mesh_black_key_a,
    &mesh_black_key_b,
    &mesh_scenery_main,
    &mesh_scenery_ground,
    &mesh_scenery_high,
    &mesh_white_key_a,
    &mesh_white_key_b,
    &mesh_white_key_c,
    &mesh_jumper_pink,
    &mesh_jumper_white,
    &mesh_scenery_tall,
};

// The vectors the shell itself would compute for pitch 0 and yaw 0; they
// stand until its first frame.
static void free_camera_start()
{
    free_camera.eye = free_camera.position;
    free_camera.centre = free_camera.position + vec3(0, 0, 1);
    free_camera.forward = vec3(0, 0, 1);
    free_camera.right = vec3(-1, 0, 0);
}

// Nothing is tested between the steps: a picture or shader that fails is
// logged where it fails, and the demo runs on without it.
int scene_load_resources()
{
    free_camera_start();

    title_texture_1 = gfx_load_texture("data/tesmira-2012_1.png");
    title_texture_2 = gfx_load_texture("data/tesmira-2012_2.png");
    overlay_texture = gfx_load_texture("data/overlay.png");
    paper_texture = gfx_load_texture("data/paper_overlay.png");
    font_texture = gfx_load_texture("data/debug_font.png");

    scene_program = shader_load_program("data/simple.v.glsl", "data/rimlight.f.glsl");

    for (mesh *m : lit_meshes)
        mesh_compute_normals(m);

    ssao_init();
    return 0;
}
