// The 3D scene pass: clears to the scene colour, sets the perspective and the
// camera (keyframed, or the free camera while it is on), then draws the
// sections in their fixed order with the scene program.
//
// Owns: nothing. Writes free_camera.position (the keyframed eye), in
// keyframed frames only.
// Depends on: sys (GL state reset), camera, tables, sections, GL and GLU.
// Threads: main thread only, with the GL context current.
#include "scene/scene.h"

#include "scene/camera.h"
#include "scene/sections.h"
#include "scene/tables.h"
#include "sys.h"

#include <GL/gl.h>
#include <GL/glext.h>
#include <GL/glu.h>

static const double FIELD_OF_VIEW = 80.0;  // vertical, degrees
static const double NEAR_PLANE = 1.0;
static const double FAR_PLANE = 1000.0;

static void look_at(vec3 eye, vec3 centre)
{
    gluLookAt(eye.x, eye.y, eye.z, centre.x, centre.y, centre.z, 0.0, 1.0, 0.0);
}

// Multiplies the camera's look-at onto the modelview matrix. The keyframed
// eye goes into the free camera, so switching it on starts it there.
static void camera_set()
{
    if (free_camera.enabled) {
        look_at(free_camera.eye, free_camera.centre);
        return;
    }
    camera_pose pose = camera_keyframed();
    free_camera.position = pose.eye;
    look_at(pose.eye, pose.centre);
}

void pass_scene()
{
    const vec3 &clear = mesh_colour_table[COLOUR_CLEAR];
    glClearColor(clear.x, clear.y, clear.z, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    gfx_reset_state();

    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(FIELD_OF_VIEW, aspect_ratio, NEAR_PLANE, FAR_PLANE);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    camera_set();

    // Each section starts from the camera matrix and closes what it opens.
    glUseProgram(scene_program);
    draw_keyboard();
    draw_scenery();
    draw_figures();
    draw_drum_kit();
    draw_crowd();
    glUseProgram(0);
}
