// The scenery section of the 3D scene: four large static meshes at the world
// origin.
//
// Owns: nothing.
// Depends on: mesh, draw (matrix_scope, colours).
// Threads: main thread only, inside pass_scene.
#include "scene/sections.h"

#include "mesh.h"
#include "scene/draw.h"

void draw_scenery()
{
    matrix_scope scope;
    glScalef(SCENE_MODEL_SCALE, SCENE_MODEL_SCALE, SCENE_MODEL_SCALE);
    scene_colour(COLOUR_SCENERY_MAIN);
    mesh_draw(&mesh_scenery_main);
    scene_colour(COLOUR_SCENERY_GROUND);
    mesh_draw(&mesh_scenery_ground);
    scene_colour(COLOUR_SCENERY_FAR);
    mesh_draw(&mesh_scenery_high);
    scene_colour(COLOUR_SCENERY_FAR);
    mesh_draw(&mesh_scenery_tall);
}
