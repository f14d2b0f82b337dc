// What the project's occlusion shaders do to a frame: a crease and a contact
// point darken, but never to ink; flat ground, however tilted, gently rolling ground, steep
// surfaces close up and a wall behind something that floats well in front of
// it keep their colours; the window's edges darken no more than its inside;
// nothing brightens.
#include "support/ssao_fixture.h"
#include "support/stand_in_scene.h"

#include "ssao.h"
#include "sys.h"

#include <GL/gl.h>

#include <algorithm>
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

// Darkening in 8-bit levels: the most any channel lost.
int levels_lost(const frame &plain, const frame &shaded, int x, int y)
{
    int lost = 0;
    for (int c = 0; c < 3; c++)
        lost = std::max(lost, plain.at(x, y)[c] - shaded.at(x, y)[c]);
    return lost;
}

int count_brightened(const frame &plain, const frame &shaded)
{
    int brighter = 0;
    for (int y = 0; y < H; y++)
        for (int x = 0; x < W; x++)
            for (int c = 0; c < 3; c++)
                brighter += shaded.at(x, y)[c] > plain.at(x, y)[c] + 1;
    return brighter;
}

// Mean darkening in levels (all three channels) over a rectangle.
double mean_lost(const frame &plain, const frame &shaded, int x0, int y0, int x1, int y1)
{
    double sum = 0;
    for (int y = y0; y < y1; y++)
        for (int x = x0; x < x1; x++)
            for (int c = 0; c < 3; c++)
                sum += plain.at(x, y)[c] - shaded.at(x, y)[c];
    return sum / (3.0 * (x1 - x0) * (y1 - y0));
}

// The pixel where `measure` (x, y) is largest, and that value.
struct worst_pixel {
    double value = 0;
    int x = 0, y = 0;
};

template <class F> worst_pixel find_worst(F measure)
{
    worst_pixel worst;
    for (int y = 0; y < H; y++)
        for (int x = 0; x < W; x++) {
            double value = measure(x, y);
            if (value > worst.value)
                worst = {value, x, y};
        }
    return worst;
}

// The frame of a stand-in scene before and after the post-process.
class SsaoOcclusionView : public SsaoGl {
protected:
    void shade(stand_in_view view)
    {
        ssao_init();
        stand_in_scene_draw(view);
        plain = read_frame();
        ssao_render();
        shaded = read_frame();
    }
    frame plain, shaded;
};

class SsaoOcclusionFrames : public SsaoOcclusionView {
protected:
    void SetUp() override
    {
        SsaoOcclusionView::SetUp();
        shade(STAND_IN_ROOM);
    }
};

}  // namespace

TEST_F(SsaoOcclusionFrames, CreaseAndContactDarken)
{
    int x, y;
    stand_in_scene_project(0, 0.02, -9.9, &x, &y);  // where the wall meets the floor
    EXPECT_GT(darkening(plain, shaded, x, y + 2), 0.06) << "crease at " << x << ", " << y;
    stand_in_scene_project(-3.5, 0.0, 2.1, &x, &y);  // the floor right before the resting box
    EXPECT_GT(darkening(plain, shaded, x, y - 2), 0.06) << "contact at " << x << ", " << y;
}

TEST_F(SsaoOcclusionFrames, ShadesWithoutInking)
{
    // Where the boxes stand on the floor and the wall meets it the occlusion
    // is deepest; even there a pixel keeps more than half of its light.
    worst_pixel worst = find_worst([&](int x, int y) {
        const uint8_t *p = plain.at(x, y);
        return p[0] + p[1] + p[2] < 3 * 30 ? 0.0 : darkening(plain, shaded, x, y);
    });
    EXPECT_GT(worst.value, 0.1) << "nothing shaded at all";
    EXPECT_LT(worst.value, 0.5) << "at " << worst.x << ", " << worst.y;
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
    EXPECT_EQ(count_brightened(plain, shaded), 0);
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

TEST_F(SsaoOcclusionView, RollingGroundKeepsItsColoursUpToTheTopEdge)
{
    // Folds of up to 22 degrees between flat facets, seen from steeply above
    // near the bottom edge to a grazing angle at the top edge: no fold is a
    // crease, and the taps that would reach beyond the top edge see no crease
    // there either.
    shade(STAND_IN_ROLLING_GROUND);
    int sky = 0;
    for (float d : plain.depth)
        sky += d == 1.0f;
    ASSERT_EQ(sky, 0) << "the ground should fill the window";
    worst_pixel worst = find_worst([&](int x, int y) { return levels_lost(plain, shaded, x, y); });
    EXPECT_LE(worst.value, 3) << "levels lost at " << worst.x << ", " << worst.y;
    EXPECT_EQ(count_brightened(plain, shaded), 0);
}

TEST_F(SsaoOcclusionView, SteepSurfacesCloseUpKeepTheirColours)
{
    // The key tops are seen from a little above, at grazing angles, a unit or
    // two away: those of the keys without raised keys beside them, whose
    // edges turn away from the eye, stay as they are.
    shade(STAND_IN_CLOSE_UP);
    for (int key = 2; key <= 4; key++)
        for (double z = 1.5; z >= -12; z -= 0.5) {
            int x, y;
            stand_in_scene_project(key + 0.5, 0.6, z, &x, &y, STAND_IN_CLOSE_UP);
            if (x < 0 || x >= W || y < 0 || y >= H)
                continue;
            EXPECT_LE(levels_lost(plain, shaded, x, y), 3) << "key " << key << " at z " << z
                                                           << ": " << x << ", " << y;
        }
    EXPECT_EQ(count_brightened(plain, shaded), 0);
}

TEST_F(SsaoOcclusionView, EdgesDarkenNoMoreThanTheInside)
{
    // The two outer rows and columns on each side against everything inside
    // them, in 8-bit levels: what lies beyond the edge is unknown and must
    // not count as occluding.
    for (stand_in_view view : {STAND_IN_ROOM, STAND_IN_ROLLING_GROUND, STAND_IN_CLOSE_UP}) {
        shade(view);
        double inside = mean_lost(plain, shaded, 2, 2, W - 2, H - 2);
        const int edges[4][4] = {{0, 0, W, 2}, {0, H - 2, W, H}, {0, 0, 2, H}, {W - 2, 0, W, H}};
        const char *names[4] = {"bottom", "top", "left", "right"};
        for (int e = 0; e < 4; e++)
            EXPECT_LE(mean_lost(plain, shaded, edges[e][0], edges[e][1], edges[e][2], edges[e][3]),
                      inside + 0.5)
                << names[e] << " rows of view " << view;
    }
}
