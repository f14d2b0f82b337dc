// The stand-in scenes under the post-process (see stand_in_scene.h).
#include "support/stand_in_scene.h"

#include "sys.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <cmath>

// The show's projection (80 degrees, near 1, far 1000) and the view's camera.
static void set_camera(stand_in_view view)
{
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(80.0, (double)screen_width / screen_height, 1.0, 1000.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    switch (view) {
    case STAND_IN_ROOM:
        gluLookAt(0, 4, 10, 0, 1, 0, 0, 1, 0);
        break;
    case STAND_IN_ROLLING_GROUND:  // pitched 50 degrees down: ground up to the top edge
        gluLookAt(0, 14, 20, 0, 2, 10, 0, 1, 0);
        break;
    case STAND_IN_CLOSE_UP:  // a unit and a bit above the key tops, close
        gluLookAt(-0.4, 1.9, 3.4, 1.0, 0.3, -1.0, 0, 1, 0);
        break;
    }
}

static void quad(float grey_r, float grey_g, float grey_b, const float corners[4][3])
{
    glColor3f(grey_r, grey_g, grey_b);
    glBegin(GL_QUADS);
    for (int i = 0; i < 4; i++)
        glVertex3fv(corners[i]);
    glEnd();
}

// An axis-aligned box; each face the camera can see has its own grey.
static void box(float x0, float y0, float z0, float x1, float y1, float z1)
{
    const float front[4][3] = {{x0, y0, z1}, {x1, y0, z1}, {x1, y1, z1}, {x0, y1, z1}};
    const float top[4][3] = {{x0, y1, z0}, {x0, y1, z1}, {x1, y1, z1}, {x1, y1, z0}};
    const float left[4][3] = {{x0, y0, z0}, {x0, y0, z1}, {x0, y1, z1}, {x0, y1, z0}};
    const float right[4][3] = {{x1, y0, z0}, {x1, y1, z0}, {x1, y1, z1}, {x1, y0, z1}};
    quad(0.6f, 0.6f, 0.6f, front);
    quad(0.8f, 0.8f, 0.8f, top);
    quad(0.5f, 0.5f, 0.5f, left);
    quad(0.55f, 0.55f, 0.55f, right);
}

static void draw_room()
{
    const float floor[4][3] = {{-60, 0, -10}, {-60, 0, 60}, {60, 0, 60}, {60, 0, -10}};
    const float wall[4][3] = {{-60, 0, -10}, {60, 0, -10}, {60, 30, -10}, {-60, 30, -10}};
    quad(0.9f, 0.85f, 0.7f, floor);
    quad(0.7f, 0.7f, 0.8f, wall);
    box(-5, 0, -1, -2, 3, 2);       // resting on the floor
    box(3, 3, -2.5f, 5, 5, -1.5f);  // floating, 8 units before the wall
}

double stand_in_ground_height(double x, double z)
{
    return 0.7 * sin(0.3 * x + 0.1 * z) + 0.6 * sin(0.23 * z - 0.17 * x + 1.0) +
           0.25 * sin(0.45 * x + 0.35 * z + 2.0);
}

// Facets of 2.5 units, two triangles a cell, in one sand colour.
static void draw_rolling_ground()
{
    const double cell = 2.5;
    glColor3f(0.9f, 0.85f, 0.7f);
    for (double z = -80; z < 40; z += cell) {
        glBegin(GL_TRIANGLE_STRIP);
        for (double x = -180; x <= 180; x += cell) {
            glVertex3d(x, stand_in_ground_height(x, z + cell), z + cell);
            glVertex3d(x, stand_in_ground_height(x, z), z);
        }
        glEnd();
    }
}

// Keys a unit apart, 0.9 wide, 0.6 tall and 22.5 long, on a floor, and
// raised keys on two gaps on the left, as on a keyboard.
static void draw_close_up()
{
    const float floor[4][3] = {{-30, 0, -40}, {-30, 0, 10}, {30, 0, 10}, {30, 0, -40}};
    quad(0.9f, 0.85f, 0.7f, floor);
    for (int i = -6; i <= 6; i++) {
        box(i + 0.05f, 0, -21, i + 0.95f, 0.6f, 1.5f);
        if (i == -2 || i == 0)
            box(i + 0.7f, 0.6f, -21, i + 1.3f, 0.95f, 0.0f);
    }
}

void stand_in_scene_draw(stand_in_view view)
{
    glClearColor(0.5f, 0.8f, 0.9f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    set_camera(view);
    glDisable(GL_BLEND);
    glDisable(GL_TEXTURE_2D);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    switch (view) {
    case STAND_IN_ROOM:
        draw_room();
        break;
    case STAND_IN_ROLLING_GROUND:
        draw_rolling_ground();
        break;
    case STAND_IN_CLOSE_UP:
        draw_close_up();
        break;
    }
    glDisable(GL_DEPTH_TEST);
    gfx_reset_state();
    gfx_standard_2d();
}

void stand_in_scene_project(double x, double y, double z, int *px, int *py, stand_in_view view)
{
    GLdouble modelview[16], projection[16], wx, wy, wz;
    GLint viewport[4] = {0, 0, screen_width, screen_height};
    set_camera(view);
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    glGetDoublev(GL_MODELVIEW_MATRIX, modelview);
    gfx_standard_2d();
    gluProject(x, y, z, modelview, projection, viewport, &wx, &wy, &wz);
    *px = (int)wx;
    *py = (int)wy;
}
