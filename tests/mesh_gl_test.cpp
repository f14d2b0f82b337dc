// Drawing meshes in this binary's real window: every triangle drawn, normals
// sent only when the mesh has them, both client arrays and face culling off
// afterwards.
#include "support/gl_window.h"

#include "mesh.h"
#include "sys.h"

#include <vector>

namespace {

class MeshGl : public GlTest {
protected:
    void TearDown() override
    {
        glDisable(GL_LIGHTING);
        glDisable(GL_LIGHT0);
        glDisable(GL_CULL_FACE);
        glDisableClientState(GL_VERTEX_ARRAY);
        glDisableClientState(GL_NORMAL_ARRAY);
        GlTest::TearDown();
    }
};

const rgba8 BLACK = {0, 0, 0, 255}, RED = {255, 0, 0, 255};

// Two triangles in the standard 2D state's pixel coordinates: one over
// x 100..300, one over x 500..700, both over y 100..300, wound
// counter-clockwise as seen on screen.
struct two_triangles {
    std::vector<vec3> positions = {vec3(100, 300, 0), vec3(300, 300, 0), vec3(100, 100, 0),
                                   vec3(500, 300, 0), vec3(700, 300, 0), vec3(500, 100, 0)};
    std::vector<vec3> normals;
    std::vector<uint16_t> indices = {0, 1, 2, 3, 4, 5};
    mesh m{};

    two_triangles() { m = {positions.data(), nullptr, indices.data(), 6, 2}; }
    void with_normals(vec3 n)
    {
        normals.assign(6, n);
        m.normals = normals.data();
    }
};

void clear()
{
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

}  // namespace

TEST_F(MeshGl, DrawsEveryTriangle)
{
    two_triangles t;
    clear();
    glColor4f(1, 0, 0, 1);
    mesh_draw(&t.m);
    EXPECT_EQ(gl_pixel(150, 250), RED);
    EXPECT_EQ(gl_pixel(550, 250), RED);  // the second triangle: all six indices were drawn
    EXPECT_EQ(gl_pixel(400, 250), BLACK);
    EXPECT_EQ(gl_pixel(290, 110), BLACK);  // outside the first triangle's hypotenuse
}

TEST_F(MeshGl, LeavesBothClientArraysAndCullingOff)
{
    two_triangles t;
    glEnableClientState(GL_NORMAL_ARRAY);  // left on by someone else
    mesh_draw(&t.m);
    EXPECT_FALSE(glIsEnabled(GL_VERTEX_ARRAY));
    EXPECT_FALSE(glIsEnabled(GL_NORMAL_ARRAY));

    t.with_normals(vec3(0, 0, 1));
    glEnable(GL_CULL_FACE);
    mesh_draw(&t.m);
    EXPECT_FALSE(glIsEnabled(GL_VERTEX_ARRAY));
    EXPECT_FALSE(glIsEnabled(GL_NORMAL_ARRAY));
    EXPECT_FALSE(glIsEnabled(GL_CULL_FACE));
}

TEST_F(MeshGl, DrawsBackFacesAlthoughCullingWasOn)
{
    two_triangles t;
    std::swap(t.indices[1], t.indices[2]);  // the first triangle now faces away
    clear();
    glEnable(GL_CULL_FACE);
    glColor4f(1, 0, 0, 1);
    mesh_draw(&t.m);
    EXPECT_EQ(gl_pixel(150, 250), RED);
}

// Lit by a light along the viewer's line of sight: a mesh whose normals face
// the light is bright; one whose normals face away gets only ambient light;
// one without normals takes GL's current normal, which faces the light.
TEST_F(MeshGl, SendsNormalsOnlyWhenTheMeshHasThem)
{
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    glEnable(GL_COLOR_MATERIAL);
    const GLfloat toward_viewer[4] = {0, 0, 1, 0};
    glLightfv(GL_LIGHT0, GL_POSITION, toward_viewer);
    glNormal3f(0, 0, 1);
    glColor4f(1, 0, 0, 1);
    auto brightness = [](two_triangles &t) {
        clear();
        mesh_draw(&t.m);
        return int(gl_pixel(150, 250).r);
    };
    two_triangles plain, facing, away;
    facing.with_normals(vec3(0, 0, 1));
    away.with_normals(vec3(0, 0, -1));
    int lit = brightness(facing), unlit = brightness(away);
    glNormal3f(0, 0, 1);  // drawing from a normal array leaves the current normal undefined
    int current = brightness(plain);
    glDisable(GL_COLOR_MATERIAL);
    EXPECT_GT(lit, 200);
    EXPECT_LT(unlit, 100);
    EXPECT_EQ(current, lit);
}

// A compiled-in mesh: the note ball, scaled up in the middle of the window.
TEST_F(MeshGl, DrawsTheNoteBall)
{
    clear();
    glPushMatrix();
    glTranslatef(640, 360, 0);
    glScalef(100, 100, 0.5f);  // depth within the standard state's near and far
    glColor4f(1, 0, 0, 1);
    mesh_draw(&mesh_note_ball);
    glPopMatrix();
    EXPECT_EQ(gl_pixel(640, 360), RED);
    EXPECT_EQ(gl_pixel(640 + 95, 360), RED);
    EXPECT_EQ(gl_pixel(640 + 105, 360), BLACK);
    EXPECT_EQ(gl_pixel(640, 360 - 105), BLACK);
}
