// Placing an object in the scene: translate, uniform scale, turn about +y.
//
// Owns: nothing.
// Depends on: OpenGL.
// Threads: main thread only, with the GL context current.
#include "scene/scene.h"

#include <GL/gl.h>

void placement_apply(const placement *p)
{
    glTranslatef(p->position.x, p->position.y, p->position.z);
    glScalef(p->scale, p->scale, p->scale);
    glRotatef(p->yaw, 0.0f, 1.0f, 0.0f);
}
