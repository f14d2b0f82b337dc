// What the ambient-occlusion post-process did to a frame, from the frame
// drawn without it (plain) and with it (shaded): both RGBA, rows top first,
// width x height pixels; the depth (one float a pixel, 1 where nothing was
// drawn) in the same order.
//
// Depends on: nothing (pure arithmetic on the pixels).
#pragma once

#include <vector>

struct review_frame_figures {
    double edge[4];     // top, bottom, left, right: darker than the inside, in levels
    int brightening;    // largest gain of any channel, in levels
    double sky;         // share of the frame where nothing was drawn
    double near_black;  // share of the lit pixels left below a quarter of their luma
    double grain;       // mean levels the darkening differs from its 3 x 3 mean
};

// Plain luma over this counts as lit; below this share of it, as inked.
const int review_lit_luma = 30;
const double review_ink_share = 0.25;
// Darkening (in levels of luma) over this counts for the grain figure.
const double review_grain_floor = 2.0;

// Mean loss of brightness, in levels over all three channels, of the pixels
// [x0, x1) x [y0, y1).
double review_mean_loss(const std::vector<unsigned char> &plain, const std::vector<unsigned char> &shaded,
                        int width, int x0, int y0, int x1, int y1);
// Of the pixels whose plain luma is over review_lit_luma, the share whose
// shaded luma is below review_ink_share of it; 0 with no lit pixel.
double review_near_black(const std::vector<unsigned char> &plain, const std::vector<unsigned char> &shaded,
                         int width, int height);
// Over the pixels inside the frame's outer ring whose luma the post-process
// lowers by more than review_grain_floor, the mean absolute difference
// between that darkening and its mean over the 3 x 3 block around the pixel;
// 0 with no such pixel.
double review_grain(const std::vector<unsigned char> &plain, const std::vector<unsigned char> &shaded,
                    int width, int height);
// All the figures of one frame.
review_frame_figures review_frame(const std::vector<unsigned char> &plain, const std::vector<unsigned char> &shaded,
                                  const std::vector<float> &depth, int width, int height);
