// What the project's occlusion shaders do to a frame: a crease and a contact
// point darken; flat ground, however tilted, and a wall behind something that
// floats well in front of it keep their colours; nothing brightens.
#include "support/ssao_fixture.h"

#include "ssao.h"
#include "sys.h"

#include <GL/glu.h>

#include <vector>

namespace {

class SsaoOcclusion : public SsaoGl {};

const int W = 1280, H = 720;

void quad(float r, float g, float b, const float corners[4][3])
{
    glColor3f(r, g, b);
    glBegin(GL_QUADS);
    for (int i = 0; i < 4; i++)
        glVertex3fv(corners[i]);
    glEnd();
}

// An axis-aligned box of flat grey faces, each face its own shade.
void box(float x0, float y0, float z0, float x1, float y1, float z1)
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

// A floor, a wall standing on it, a box resting on the floor and a box
// floating eight units in front of the wall, in flat colours under the
// scene's projection (80 degrees, near 1, far 1000).
void draw_scene()
{
    glClearColor(0.5f, 0.8f, 0.9f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(80.0, (double)W / H, 1.0, 1000.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    gluLookAt(0, 4, 10, 0, 1, 0, 0, 1, 0);
    glDisable(GL_BLEND);
    glDisable(GL_TEXTURE_2D);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    const float floor[4][3] = {{-60, 0, -10}, {-60, 0, 60}, {60, 0, 60}, {60, 0, -10}};
    const float wall[4][3] = {{-60, 0, -10}, {60, 0, -10}, {60, 30, -10}, {-60, 30, -10}};
    quad(0.9f, 0.85f, 0.7f, floor);
    quad(0.7f, 0.7f, 0.8f, wall);
    box(-5, 0, -1, -2, 3, 2);      // resting on the floor
    box(3, 3, -2.5f, 5, 5, -1.5f);  // floating, 8 units before the wall
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    gfx_reset_state();
    gfx_standard_2d();
}

struct frame {
    std::vector<uint8_t> rgba;
    std::vector<float> depth;
    const uint8_t *at(int x, int y) const { return &rgba[((size_t)y * W + x) * 4]; }
};

frame read_frame()
{
    frame f;
    f.rgba.resize((size_t)W * H * 4);
    f.depth.resize((size_t)W * H);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, W, H, GL_RGBA, GL_UNSIGNED_BYTE, f.rgba.data());
    glReadPixels(0, 0, W, H, GL_DEPTH_COMPONENT, GL_FLOAT, f.depth.data());
    return f;
}

// The window pixel (x, y from the bottom) of a point of the scene.
void project(double x, double y, double z, int *px, int *py)
{
    GLdouble modelview[16], projection[16], wx, wy, wz;
    GLint viewport[4] = {0, 0, W, H};
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(80.0, (double)W / H, 1.0, 1000.0);
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    gluLookAt(0, 4, 10, 0, 1, 0, 0, 1, 0);
    glGetDoublev(GL_MODELVIEW_MATRIX, modelview);
    gfx_standard_2d();
    gluProject(x, y, z, modelview, projection, viewport, &wx, &wy, &wz);
    *px = (int)wx;
    *py = (int)wy;
}

// How much of a pixel's brightness the pass took away (0 none, 1 all).
double darkening(const frame &plain, const frame &shaded, int x, int y)
{
    const uint8_t *a = plain.at(x, y), *b = shaded.at(x, y);
    return 1.0 - (double)(b[0] + b[1] + b[2]) / (a[0] + a[1] + a[2]);
}

class SsaoOcclusionFrames : public SsaoOcclusion {
protected:
    void SetUp() override
    {
        SsaoOcclusion::SetUp();
        ssao_init();
        draw_scene();
        plain = read_frame();
        ssao_render();
        shaded = read_frame();
    }
    frame plain, shaded;
};

}  // namespace

TEST_F(SsaoOcclusionFrames, CreaseAndContactDarken)
{
    int x, y;
    project(0, 0.02, -9.9, &x, &y);  // where the wall meets the floor
    EXPECT_GT(darkening(plain, shaded, x, y + 2), 0.12) << "crease at " << x << ", " << y;
    project(-3.5, 0.0, 2.1, &x, &y);  // the floor right before the resting box
    EXPECT_GT(darkening(plain, shaded, x, y - 2), 0.12) << "contact at " << x << ", " << y;
}

TEST_F(SsaoOcclusionFrames, FlatGroundAndWallKeepTheirColours)
{
    // The floor, seen at a slant, well away from everything standing on it;
    // the wall well above the floor.
    const double points[][3] = {{2, 0, 6}, {-1, 0, 4}, {8, 0, 2}, {0, 14, -10}, {-20, 8, -10}};
    for (const auto &p : points) {
        int x, y;
        project(p[0], p[1], p[2], &x, &y);
        for (int dy = -10; dy <= 10; dy += 5)
            for (int dx = -10; dx <= 10; dx += 5)
                EXPECT_LE(darkening(plain, shaded, x + dx, y + dy), 0.01)
                    << "at " << x + dx << ", " << y + dy;
    }
}

TEST_F(SsaoOcclusionFrames, NoHaloOnTheWallAroundTheFloatingBox)
{
    // Along the row through the floating box, step out past its right edge
    // onto the wall behind it.
    int x, y;
    project(4, 4, -1.5, &x, &y);
    int edge = x;
    while (edge < W - 1 && plain.depth[(size_t)y * W + edge + 1] <= plain.depth[(size_t)y * W + x] + 0.001f)
        edge++;
    ASSERT_LT(edge, W - 40);
    for (int dx = 2; dx <= 40; dx++)
        EXPECT_LE(darkening(plain, shaded, edge + dx, y), 0.01) << dx << " pixels from the edge";
}

TEST_F(SsaoOcclusionFrames, NothingBrightens)
{
    int brighter = 0;
    for (int y = 0; y < H; y++)
        for (int x = 0; x < W; x++)
            for (int c = 0; c < 3; c++)
                brighter += shaded.at(x, y)[c] > plain.at(x, y)[c] + 1;
    EXPECT_EQ(brighter, 0);
}
