// The filter sections (see filter.h), after R. Bristow-Johnson's cookbook.
#include "filter.h"

#include <cmath>

namespace {

// Builds RBJ biquad sections. shape_of turns a corner frequency, rate and Q into cos w and alpha,
// and each filter forms its cookbook coefficients from them. normalised divides everything by a0,
// which is why run has no a0 term. The fourth-order filters chain two sections using the two
// Butterworth Qs.
struct shape {
    double cos_w, alpha;
};

shape shape_of(double hz, double rate, double q)
{
    // For example, 1000 Hz at 48000 gives w of about 0.1309 rad, so cos w is about 0.9914.
    double w = 2.0 * M_PI * hz / rate;
    return {std::cos(w), std::sin(w) / (2.0 * q)};
}

biquad normalised(double b0, double b1, double b2, double a0, double a1, double a2)
{
    biquad f;
    f.b0 = b0 / a0;
    f.b1 = b1 / a0;
    f.b2 = b2 / a0;
    f.a1 = a1 / a0;
    f.a2 = a2 / a0;
    return f;
}

// The Q of the two sections of a fourth-order Butterworth filter.
const double BUTTERWORTH4_Q[2] = {0.5411961, 1.3065630};

}  // namespace

biquad biquad_high_pass(double hz, double rate, double q)
{
    shape s = shape_of(hz, rate, q);
    double b = (1.0 + s.cos_w) / 2.0;
    return normalised(b, -2.0 * b, b, 1.0 + s.alpha, -2.0 * s.cos_w, 1.0 - s.alpha);
}

biquad biquad_low_pass(double hz, double rate, double q)
{
    shape s = shape_of(hz, rate, q);
    double b = (1.0 - s.cos_w) / 2.0;
    return normalised(b, 2.0 * b, b, 1.0 + s.alpha, -2.0 * s.cos_w, 1.0 - s.alpha);
}

biquad biquad_band_pass(double hz, double rate, double q)
{
    shape s = shape_of(hz, rate, q);
    // b0 = alpha and b2 = -alpha give a gain of exactly 1 at hz, whatever q is.
    return normalised(s.alpha, 0.0, -s.alpha, 1.0 + s.alpha, -2.0 * s.cos_w, 1.0 - s.alpha);
}

biquad_pair butterworth4_high_pass(double hz, double rate)
{
    return {biquad_high_pass(hz, rate, BUTTERWORTH4_Q[0]), biquad_high_pass(hz, rate, BUTTERWORTH4_Q[1])};
}

biquad_pair butterworth4_low_pass(double hz, double rate)
{
    return {biquad_low_pass(hz, rate, BUTTERWORTH4_Q[0]), biquad_low_pass(hz, rate, BUTTERWORTH4_Q[1])};
}
