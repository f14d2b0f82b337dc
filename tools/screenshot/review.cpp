// The review's figures: edges, brightening, sky, ink and grain. Luma is the
// television one (0.299, 0.587, 0.114), in 8-bit levels.
//
// Depends on: nothing.
#include "review.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

// Weights the first three bytes of the pixel's four and ignores alpha; the weights sum to 1, so
// white (255, 255, 255) gives 255.
static double luma(const std::vector<unsigned char> &rgba, size_t pixel)
{
    const unsigned char *p = &rgba[pixel * 4];
    return 0.299 * p[0] + 0.587 * p[1] + 0.114 * p[2];
}

double review_mean_loss(const std::vector<unsigned char> &plain, const std::vector<unsigned char> &shaded,
                        int width, int x0, int y0, int x1, int y1)
{
    double sum = 0;
    for (int y = y0; y < y1; y++)
        for (int x = x0; x < x1; x++)
            for (int c = 0; c < 3; c++) {
                // Rows are stored one after another, four bytes a pixel: at width 1280, channel 1
                // of pixel (2, 1) is byte (1280 + 2) * 4 + 1 = 5129.
                size_t i = ((size_t)y * width + x) * 4 + c;
                // The bytes promote to int, so a channel the post-process brightened subtracts
                // instead of wrapping, and the mean can fall below 0.
                sum += plain[i] - shaded[i];
            }
    return sum / (3.0 * (x1 - x0) * (y1 - y0));
}

double review_near_black(const std::vector<unsigned char> &plain, const std::vector<unsigned char> &shaded,
                         int width, int height)
{
    size_t lit = 0, inked = 0;
    for (size_t i = 0; i < (size_t)width * height; i++) {
        double before = luma(plain, i);
        if (before <= review_lit_luma)
            continue;
        lit++;
        // The comparison adds 0 or 1: plain luma 100 and shaded 24 counts, since 24 is under 25.
        inked += luma(shaded, i) < review_ink_share * before;
    }
    return lit ? double(inked) / lit : 0.0;
}

double review_grain(const std::vector<unsigned char> &plain, const std::vector<unsigned char> &shaded,
                    int width, int height)
{
    // Positive where the post-process darkened the pixel, negative where it brightened it.
    std::vector<double> darkening((size_t)width * height);
    for (size_t i = 0; i < darkening.size(); i++)
        darkening[i] = luma(plain, i) - luma(shaded, i);
    double sum = 0;
    size_t count = 0;
    // Starting at 1 and stopping one short of each far side keeps every 3 x 3 block inside the
    // frame.
    for (int y = 1; y + 1 < height; y++)
        for (int x = 1; x + 1 < width; x++) {
            double here = darkening[(size_t)y * width + x];
            if (here <= review_grain_floor)
                continue;
            double block = 0;
            for (int dy = -1; dy <= 1; dy++)
                for (int dx = -1; dx <= 1; dx++)
                    block += darkening[(size_t)(y + dy) * width + x + dx];
            // The block includes the pixel itself: darkening 9 there and 0 around gives a block
            // mean of 1, so it adds 8.
            sum += std::fabs(here - block / 9.0);
            count++;
        }
    return count ? sum / count : 0.0;
}

review_frame_figures review_frame(const std::vector<unsigned char> &plain, const std::vector<unsigned char> &shaded,
                                  const std::vector<float> &depth, int width, int height)
{
    const int w = width, h = height, rim = 2;
    review_frame_figures f;
    // The inside leaves out a 2-pixel rim on every side; each edge figure is its strip's loss
    // minus this, and the corners fall in both a row strip and a column strip.
    double inside = review_mean_loss(plain, shaded, w, rim, rim, w - rim, h - rim);
    f.edge[0] = review_mean_loss(plain, shaded, w, 0, 0, w, rim) - inside;
    f.edge[1] = review_mean_loss(plain, shaded, w, 0, h - rim, w, h) - inside;
    f.edge[2] = review_mean_loss(plain, shaded, w, 0, 0, rim, h) - inside;
    f.edge[3] = review_mean_loss(plain, shaded, w, w - rim, 0, w, h) - inside;
    f.brightening = 0;
    for (size_t i = 0; i < plain.size(); i++)
        if (i % 4 != 3)
            f.brightening = std::max(f.brightening, shaded[i] - plain[i]);
    size_t sky = 0;
    for (float d : depth)
        sky += d >= 1.0f;
    f.sky = depth.empty() ? 0.0 : double(sky) / depth.size();
    f.near_black = review_near_black(plain, shaded, w, h);
    f.grain = review_grain(plain, shaded, w, h);
    return f;
}
