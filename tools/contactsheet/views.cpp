// The scene as the camera's keys see it, for judging the scenery against the
// things it must frame and keep clear of: the scenery, the nine figures at
// rest, the piano's keys, the drum kit and the crowd standing, drawn lit in
// their colours with the scene's projection. A review picture only: the
// show's own pass draws with its shaders and post-process.
//
// Depends on: the mesh module, the scene's key layout, crowd scatter and
// jumper table, the mesh generator's world (placements, camera), OpenGL, GLU,
// the tools' stop on a signal.
#include "scene/crowd.h"
#include "scene/note_tables.h"
#include "scene/piano.h"
#include "sheet.h"
#include "stop_signal.h"
#include "world.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <cstdlib>

namespace {

void place(dvec position, double yaw, double scale)
{
    glTranslatef(float(position.x), float(position.y), float(position.z));
    glScalef(float(scale), float(scale), float(scale));
    glRotatef(float(yaw), 0, 1, 0);
}

void draw_scenery()
{
    glPushMatrix();
    glScalef(0.05f, 0.05f, 0.05f);
    set_colour(stone);
    mesh_draw(&mesh_scenery_main);
    set_colour(ground);
    mesh_draw(&mesh_scenery_ground);
    set_colour(ochre);
    mesh_draw(&mesh_scenery_high);
    mesh_draw(&mesh_scenery_tall);
    glPopMatrix();
}

void draw_figures()
{
    for (const figure_place &f : figure_places) {
        glPushMatrix();
        place(f.position, f.yaw, f.scale);
        glScalef(0.05f, 0.05f, 0.05f);
        set_colour(shell);
        mesh_draw(&mesh_figure_shell);
        set_colour(trim);
        mesh_draw(&mesh_figure_trim);
        mesh_draw(&mesh_figure_pulse_centre);
        mesh_draw(&mesh_figure_pulse_right);
        mesh_draw(&mesh_figure_pulse_left);
        glPopMatrix();
    }
}

void translate(vec3 v) { glTranslatef(v.x, v.y, v.z); }

// The keys at rest where the scene lays them out, in the scene's choice of
// shapes.
void draw_keys()
{
    mesh *whites[3] = {&mesh_white_key_a, &mesh_white_key_b, &mesh_white_key_c};
    mesh *blacks[2] = {&mesh_black_key_a, &mesh_black_key_b};
    piano_layout layout;
    piano_layout_build(&layout);
    glPushMatrix();
    place(piano_position, piano_yaw, 1);
    srand(0);
    set_colour(white);
    for (int i = 0; i < WHITE_KEY_COUNT; i++) {
        glPushMatrix();
        translate(layout.white_key_position[i]);
        mesh_draw(whites[rand() % 3]);
        glPopMatrix();
    }
    set_colour(key_black);
    for (int i = 1; i < WHITE_KEY_COUNT; i++) {
        if (!white_key_has_black(i))
            continue;
        glPushMatrix();
        translate(layout.black_key_position[i]);
        mesh_draw(blacks[rand() % 2]);
        glPopMatrix();
    }
    glPopMatrix();
}

void draw_drums()
{
    set_colour(white);
    for (const drum_place &d : drum_places) {
        glPushMatrix();
        place(d.position, d.yaw, d.scale);
        if (d.on_its_side)
            glRotatef(-90, 1, 0, 0);
        mesh_draw(d.cymbal ? &mesh_cymbal : &mesh_drum);
        glPopMatrix();
    }
}

// The crowd as the scene scatters it (the C library's generator after
// srand(0), three numbers a jumper), every jumper standing: each is placed
// as it stands before its leap.
void draw_crowd()
{
    srand(0);
    for (const note_event *e = note_table_jumpers; e->channel >= 0; e++) {
        int r1 = rand();
        int r2 = rand();
        int r3 = rand();
        jumper_pose pose = jumper_place(*e, r1, r2, r3, e->time - 1);
        glPushMatrix();
        translate(pose.translate);
        glRotatef(pose.facing, 0, 1, 0);
        glScalef(1.5f, 1.5f, 1.5f);
        set_colour(pink);
        mesh_draw(&mesh_jumper_pink);
        set_colour(white);
        mesh_draw(&mesh_jumper_white);
        glPopMatrix();
    }
}

void draw_view(camera_pose camera, int width, int height)
{
    glViewport(0, 0, width, height);
    clear_to_sky();
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(80, double(width) / height, 1, 1000);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    dvec e = camera.position, c = camera.position + camera.direction;
    gluLookAt(e.x, e.y, e.z, c.x, c.y, c.z, 0, 1, 0);
    set_light_direction(0.35f, 0.9f, 0.25f);
    draw_scenery();
    draw_figures();
    draw_keys();
    draw_drums();
    draw_crowd();
}

}  // namespace

int render_views(const char *path)
{
    const int width = 400, height = 225, columns = 4;
    struct shot {
        int key;
        double f;
    };
    const shot shots[] = {{0, 0},    {1, 0},     {2, 0},   {3, 0},    {4, 0},   {5, 0},  {6, 0},
                          {7, 0},    {8, 0.5},   {9, 0.5}, {10, 0.5}, {11, 0.5}, {12, 0}, {12, 1},
                          {13, 0.3}, {13, 0.9},  {15, 0.5}, {18, 0.5}, {21, 0.5}, {22, 0.5}, {25, 0.2},
                          {25, 0.7}, {26, 0.5},  {27, 0.8}};
    const int count = int(sizeof shots / sizeof shots[0]), rows = (count + columns - 1) / columns;
    if (contactsheet_window_open(width, height) != 0)
        return 1;
    compute_all_normals();
    set_lighting();
    std::vector<unsigned char> sheet(size_t(width * columns) * size_t(height * rows) * 3, 255);
    for (int i = 0; i < count; i++) {
        if (stop_signal_caught())
            return 1;
        draw_view(camera_at(shots[i].key, shots[i].f), width, height);
        copy_into_sheet(sheet, width * columns, i % columns, i / columns, width, height);
    }
    return png_write_rows("contactsheet", path, sheet.data(), width * columns, height * rows, 3) ? 0 : 1;
}

int render_map(const char *path)
{
    // The action from straight above: x -80 .. 120, z -50 .. 80, north up.
    const int width = 1600, height = 1040;
    if (contactsheet_window_open(width, height) != 0)
        return 1;
    compute_all_normals();
    set_lighting();
    glViewport(0, 0, width, height);
    clear_to_sky();
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-80, 120, -50, 80, -200, 200);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // Looking down -y with +z at the top of the picture.
    gluLookAt(0, 100, 0, 0, 0, 0, 0, 0, 1);
    glScalef(-1, 1, 1);  // +x to the right
    set_light_direction(0.35f, 0.9f, 0.25f);
    glDisable(GL_CULL_FACE);
    draw_scenery();
    draw_figures();
    draw_keys();
    draw_drums();
    draw_crowd();
    std::vector<unsigned char> sheet(size_t(width) * size_t(height) * 3);
    copy_into_sheet(sheet, width, 0, 0, width, height);
    return png_write_rows("contactsheet", path, sheet.data(), width, height, 3) ? 0 : 1;
}
