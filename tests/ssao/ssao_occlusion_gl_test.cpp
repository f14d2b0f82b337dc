// What the project's occlusion shaders do to a frame: a crease and a contact
// point darken; flat ground, however tilted, and a wall behind something that
// floats well in front of it keep their colours; nothing brightens.
#include "support/ssao_fixture.h"
#include "support/stand_in_scene.h"

#include "ssao.h"
#include "sys.h"

#include <GL/gl.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

const int W = 1280, H = 720;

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

// How much of a pixel's brightness the pass took away (0 none, 1 all); a
// pixel outside the window fails the test.
double darkening(const frame &plain, const frame &shaded, int x, int y)
{
    if (x < 0 || x >= W || y < 0 || y >= H) {
        ADD_FAILURE() << x << ", " << y << " lies outside the window";
        return 1.0;
    }
    const uint8_t *a = plain.at(x, y), *b = shaded.at(x, y);
    return 1.0 - (double)(b[0] + b[1] + b[2]) / (a[0] + a[1] + a[2]);
}

class SsaoOcclusionFrames : public SsaoGl {
protected:
    void SetUp() override
    {
        SsaoGl::SetUp();
        ssao_init();
        stand_in_scene_draw();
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
    stand_in_scene_project(0, 0.02, -9.9, &x, &y);  // where the wall meets the floor
    EXPECT_GT(darkening(plain, shaded, x, y + 2), 0.12) << "crease at " << x << ", " << y;
    stand_in_scene_project(-3.5, 0.0, 2.1, &x, &y);  // the floor right before the resting box
    EXPECT_GT(darkening(plain, shaded, x, y - 2), 0.12) << "contact at " << x << ", " << y;
}

TEST_F(SsaoOcclusionFrames, FlatGroundAndWallKeepTheirColours)
{
    // The floor, seen at a slant, well away from everything standing on it;
    // the wall well above the floor.
    const double points[][3] = {{2, 0, 6}, {-1, 0, 4}, {8, 0, 2}, {0, 10, -10}, {-20, 8, -10}};
    for (const auto &p : points) {
        int x, y;
        stand_in_scene_project(p[0], p[1], p[2], &x, &y);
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
    stand_in_scene_project(4, 4, -1.5, &x, &y);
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

TEST_F(SsaoOcclusionFrames, BlurSharingLookupsInItsPixelGroupsMatchesNineLookups)
{
    // Where fine derivatives are at hand the blur takes its inner neighbours
    // from the other pixels of each 2 x 2 shading group; without them it looks
    // up all nine. The two must give the same frame, edges included.
    const char *extensions = (const char *)glGetString(GL_EXTENSIONS);
    if (!extensions || !strstr(extensions, "GL_ARB_derivative_control"))
        GTEST_SKIP() << "no fine derivatives here: the blur always looks up all nine";
    const std::string shared = "#ifdef GL_ARB_derivative_control";
    std::string blur = project_shader("ssaoblur.f.glsl");
    int paths = 0;
    for (size_t at = blur.find(shared); at != std::string::npos; at = blur.find(shared, at), paths++)
        blur.replace(at, shared.size(), "#ifdef NO_SUCH_EXTENSION");
    ASSERT_GT(paths, 0) << "the blur has no shared path";
    write_shader("ssaoblur.f.glsl", blur);
    ssao_load_shaders();
    stand_in_scene_draw();
    ssao_render();
    frame nine = read_frame();

    int differ = 0;
    for (int y = 0; y < H; y++)
        for (int x = 0; x < W; x++)
            for (int c = 0; c < 3; c++)
                if (std::abs(nine.at(x, y)[c] - shaded.at(x, y)[c]) > 1 && differ++ == 0)
                    ADD_FAILURE() << "first difference at " << x << ", " << y;
    EXPECT_EQ(differ, 0);
}
