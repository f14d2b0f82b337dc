// The arithmetic of the unscheduled drawing routines: the segment quad's
// corners and the white fade's alpha.
#include "scene/unscheduled.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

TEST(SegmentQuad, CornersLieHalfWidthToEachSideInDrawingOrder)
{
    struct row {
        vec2 from, to;
        float half_width;
        vec2 corners[4];
    };
    const row rows[] = {
        {{0, 0}, {2, 0}, 1.0f, {{0, -1}, {0, 1}, {2, 1}, {2, -1}}},
        {{0, 0}, {0, 3}, 0.5f, {{0.5f, 0}, {-0.5f, 0}, {-0.5f, 3}, {0.5f, 3}}},
        {{0, 0}, {3, 4}, 1.0f, {{0.8f, -0.6f}, {-0.8f, 0.6f}, {2.2f, 4.6f}, {3.8f, 3.4f}}},
        // A negative half width swaps the long sides.
        {{0, 0}, {2, 0}, -1.0f, {{0, 1}, {0, -1}, {2, -1}, {2, 1}}},
        // No half width: four points on the segment, a quad of no area.
        {{1, 2}, {5, 2}, 0.0f, {{1, 2}, {1, 2}, {5, 2}, {5, 2}}},
    };
    for (const row &r : rows) {
        vec2 corners[4];
        segment_quad_corners(r.from, r.to, r.half_width, corners);
        for (int i = 0; i < 4; i++) {
            SCOPED_TRACE("corner " + std::to_string(i) + " of (" + std::to_string(r.to.x) + ", " +
                         std::to_string(r.to.y) + ") width " + std::to_string(r.half_width));
            EXPECT_FLOAT_EQ(corners[i].x, r.corners[i].x);
            EXPECT_FLOAT_EQ(corners[i].y, r.corners[i].y);
        }
    }
}

TEST(SegmentQuad, SegmentWithoutLengthGivesFiniteCornersOnItsPoint)
{
    // Equal ends, and ends so close that the squared length underflows to 0.
    const vec2 ends[][2] = {{{3, 4}, {3, 4}}, {{0, 0}, {1e-30f, 0}}, {{0, 0}, {FLT_TRUE_MIN, 0}}};
    for (const auto &e : ends) {
        vec2 corners[4];
        segment_quad_corners(e[0], e[1], 2.0f, corners);
        for (int i = 0; i < 4; i++) {
            EXPECT_TRUE(std::isfinite(corners[i].x) && std::isfinite(corners[i].y)) << "corner " << i;
            vec2 end = i < 2 ? e[0] : e[1];
            EXPECT_EQ(corners[i].x, end.x);
            EXPECT_EQ(corners[i].y, end.y);
        }
    }
}

TEST(WhiteFade, AlphaFallsWithTheWindowAndIsZeroWhenNotANumber)
{
    EXPECT_EQ(white_fade_alpha(0.0f), 1.0f);
    EXPECT_EQ(white_fade_alpha(0.5f), 0.5f);
    EXPECT_EQ(white_fade_alpha(1.0f), 0.0f);
    EXPECT_EQ(white_fade_alpha(NAN), 0.0f);  // a window of no length: 0 / 0
    EXPECT_EQ(white_fade_alpha(INFINITY), 0.0f);
    EXPECT_EQ(white_fade_alpha(-INFINITY), 0.0f);
}
