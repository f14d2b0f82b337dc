// Second-order filter sections (RBJ biquads) for the renderer, the master
// and the report.
//
// Owns: nothing beyond each section's own state.
// Depends on: the C++ standard library. Threads: any.
#pragma once

struct biquad {
    double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;  // normalised by a0
    double z1 = 0, z2 = 0;                          // transposed direct form II

    double run(double x)
    {
        double y = b0 * x + z1;
        z1 = b1 * x - a1 * y + z2;
        z2 = b2 * x - a2 * y;
        return y;
    }
};

// Q 0.7071 gives a Butterworth section; two in series, 12 dB more an octave.
biquad biquad_high_pass(double hz, double rate, double q = 0.70710678118654752);
biquad biquad_low_pass(double hz, double rate, double q = 0.70710678118654752);
// Unity gain at hz; q is hz over the bandwidth.
biquad biquad_band_pass(double hz, double rate, double q);

// A fourth-order Butterworth filter: two sections in series, 24 dB an octave.
struct biquad_pair {
    biquad first, second;

    double run(double x) { return second.run(first.run(x)); }
};

biquad_pair butterworth4_high_pass(double hz, double rate);
biquad_pair butterworth4_low_pass(double hz, double rate);
