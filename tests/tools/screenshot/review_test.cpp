// The review's figures on small made-up frames whose answers can be worked
// out by hand.
#include "review.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A grey frame of w x h pixels at `level`.
struct frame {
    int w, h;
    std::vector<unsigned char> rgba;
    frame(int width, int height, int level) : w(width), h(height), rgba((size_t)width * height * 4, (unsigned char)level)
    {
        for (size_t i = 3; i < rgba.size(); i += 4)
            rgba[i] = 255;
    }
    void set(int x, int y, int level)
    {
        for (int c = 0; c < 3; c++)
            rgba[((size_t)y * w + x) * 4 + c] = (unsigned char)level;
    }
};

TEST(ReviewNearBlack, CountsOnlyLitPixelsLeftBelowAQuarter)
{
    frame plain(10, 10, 100), shaded(10, 10, 100);
    // Ten pixels too dark to count as lit, whatever the post-process does.
    for (int x = 0; x < 10; x++) {
        plain.set(x, 0, 30);
        shaded.set(x, 0, 0);
    }
    shaded.set(1, 1, 24);  // inked
    shaded.set(2, 1, 25);  // a quarter exactly: shaded, not inked
    shaded.set(3, 1, 0);   // inked
    EXPECT_DOUBLE_EQ(review_near_black(plain.rgba, shaded.rgba, 10, 10), 2.0 / 90.0);
}

TEST(ReviewNearBlack, NothingLitIsNothingInked)
{
    frame plain(4, 4, 10), shaded(4, 4, 0);
    EXPECT_EQ(review_near_black(plain.rgba, shaded.rgba, 4, 4), 0.0);
}

TEST(ReviewNearBlack, WeighsChannelsAsLuma)
{
    // Pure blue at 255 has a luma of 29: not lit. Pure green at 255 (150)
    // left at green 36 (21) is inked.
    frame plain(2, 1, 0), shaded(2, 1, 0);
    plain.rgba[2] = 255;
    plain.rgba[5] = 255;
    shaded.rgba[5] = 36;
    EXPECT_DOUBLE_EQ(review_near_black(plain.rgba, shaded.rgba, 2, 1), 1.0);
}

struct grain_case {
    const char *name;
    std::vector<int> darkening;  // 5 x 5, rows top first
    double grain;
};

TEST(ReviewGrain, MeanStrayFromTheBlockAroundEachDarkenedPixel)
{
    const std::vector<int> flat(25, 10);
    std::vector<int> dot(25, 0);
    dot[12] = 18;  // its block's mean is 2: strays 16; the others are under the floor
    std::vector<int> faint(25, 2);  // at the floor: not darkened
    std::vector<int> stripes(25);
    for (int i = 0; i < 25; i++)
        stripes[i] = (i % 5) % 2 ? 12 : 0;  // columns 1 and 3 darkened by 12
    const grain_case cases[] = {
        {"even darkening has no grain", flat, 0.0},
        {"a lone dark pixel", dot, 16.0},
        {"darkening at the floor does not count", faint, 0.0},
        // Inside the ring, columns 1 and 3 see one darkened column of three
        // in their block (mean 4): each strays 8.
        {"stripes", stripes, 8.0},
    };
    for (const grain_case &c : cases) {
        frame plain(5, 5, 200), shaded(5, 5, 200);
        for (int i = 0; i < 25; i++)
            shaded.set(i % 5, i / 5, 200 - c.darkening[i]);
        EXPECT_NEAR(review_grain(plain.rgba, shaded.rgba, 5, 5), c.grain, 1e-9) << c.name;
    }
}

TEST(ReviewFrame, EdgesBrighteningAndSky)
{
    frame plain(8, 8, 100), shaded(8, 8, 100);
    for (int x = 0; x < 8; x++)
        shaded.set(x, 0, 94);  // the top row 6 darker: the two top rows 3 on average
    shaded.set(4, 4, 107);     // brightened by 7
    std::vector<float> depth(64, 0.5f);
    depth[0] = depth[1] = 1.0f;
    review_frame_figures f = review_frame(plain.rgba, shaded.rgba, depth, 8, 8);
    // Inside (4 x 4 pixels) one pixel brightened by 7.
    double inside = -7.0 / 16.0;
    EXPECT_DOUBLE_EQ(f.edge[0], 3.0 - inside);
    EXPECT_DOUBLE_EQ(f.edge[1], 0.0 - inside);
    EXPECT_DOUBLE_EQ(f.edge[2], 2.0 * 6.0 / 16.0 - inside);  // two of its pixels in the top row
    EXPECT_EQ(f.brightening, 7);
    EXPECT_DOUBLE_EQ(f.sky, 2.0 / 64.0);
    EXPECT_EQ(f.near_black, 0.0);
}

}  // namespace
