// The stand-in scene under the post-process (see stand_in_scene.h).
#include "support/stand_in_scene.h"

#include "sys.h"

#include <GL/gl.h>
#include <GL/glu.h>

// The show's projection (80 degrees, near 1, far 1000) and a camera looking
// down at the floor.
static void set_camera()
{
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(80.0, (double)screen_width / screen_height, 1.0, 1000.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    gluLookAt(0, 4, 10, 0, 1, 0, 0, 1, 0);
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

void stand_in_scene_draw()
{
    glClearColor(0.5f, 0.8f, 0.9f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    set_camera();
    glDisable(GL_BLEND);
    glDisable(GL_TEXTURE_2D);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    const float floor[4][3] = {{-60, 0, -10}, {-60, 0, 60}, {60, 0, 60}, {60, 0, -10}};
    const float wall[4][3] = {{-60, 0, -10}, {60, 0, -10}, {60, 30, -10}, {-60, 30, -10}};
    quad(0.9f, 0.85f, 0.7f, floor);
    quad(0.7f, 0.7f, 0.8f, wall);
    box(-5, 0, -1, -2, 3, 2);       // resting on the floor
    box(3, 3, -2.5f, 5, 5, -1.5f);  // floating, 8 units before the wall
    glDisable(GL_DEPTH_TEST);
    gfx_reset_state();
    gfx_standard_2d();
}

void stand_in_scene_project(double x, double y, double z, int *px, int *py)
{
    GLdouble modelview[16], projection[16], wx, wy, wz;
    GLint viewport[4] = {0, 0, screen_width, screen_height};
    set_camera();
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    glGetDoublev(GL_MODELVIEW_MATRIX, modelview);
    gfx_standard_2d();
    gluProject(x, y, z, modelview, projection, viewport, &wx, &wy, &wz);
    *px = (int)wx;
    *py = (int)wy;
}
