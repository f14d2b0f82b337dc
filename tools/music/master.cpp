// The master (see master.h).
//
// The limiter works offline: for every frame it knows the gain that keeps the
// frame's 4x-oversampled peak under the ceiling, takes the lowest such gain of
// the window ending there, lets it recover with a release time, and averages
// that over the window starting there. Every averaged value is at most the
// gain each frame of its window needs, so no peak passes, and the gain moves
// smoothly into each peak instead of jumping.
#include "master.h"
#include "filter.h"
#include "loudness.h"

#include <algorithm>
#include <cmath>
#include <deque>

namespace {

const double cut_hz = 20.0;
const int window = 240;           // 5 ms: the limiter's attack
const double release_seconds = 0.08;
const int taps = 16;              // of the interpolator, per oversampled phase
const int oversampling = 4;

struct stereo {
    std::vector<double> left, right;
};

stereo sub_sonic_cut(const music_audio &mix)
{
    stereo out{std::vector<double>(mix.left.size()), std::vector<double>(mix.right.size())};
    biquad_pair l = butterworth4_high_pass(cut_hz, music_rate), r = l;
    for (size_t i = 0; i < mix.left.size(); i++) {
        out.left[i] = l.run(mix.left[i]);
        out.right[i] = r.run(mix.right[i]);
    }
    return out;
}

// Hann-windowed sinc coefficients for the three phases between two frames.
std::vector<double> interpolator()
{
    std::vector<double> c((size_t)(oversampling - 1) * taps);
    for (int k = 1; k < oversampling; k++)
        for (int t = 0; t < taps; t++) {
            double x = (t - taps / 2 + 1) - (double)k / oversampling;  // frames from the point
            double sinc = std::sin(M_PI * x) / (M_PI * x);
            double w = 0.5 + 0.5 * std::cos(M_PI * x / (taps / 2));
            c[(size_t)(k - 1) * taps + t] = sinc * w;
        }
    return c;
}

// The highest magnitude at each frame and the three points after it.
std::vector<double> local_peaks(const stereo &x)
{
    std::vector<double> c = interpolator();
    size_t n = x.left.size();
    std::vector<double> peak(n);
    for (const std::vector<double> *side : {&x.left, &x.right}) {
        const std::vector<double> &v = *side;
        for (size_t i = 0; i < n; i++) {
            double p = std::fabs(v[i]);
            if (i + taps / 2 < n && i + 1 >= (size_t)taps / 2)
                for (int k = 0; k < oversampling - 1; k++) {
                    double sum = 0;
                    const double *ck = &c[(size_t)k * taps];
                    const double *vk = &v[i + 1 - taps / 2];
                    for (int t = 0; t < taps; t++)
                        sum += ck[t] * vk[t];
                    p = std::max(p, std::fabs(sum));
                }
            peak[i] = std::max(peak[i], p);
        }
    }
    return peak;
}

std::vector<double> limiter_gain(const std::vector<double> &peak, double gain, double ceiling)
{
    size_t n = peak.size();
    std::vector<double> need(n), held(n), out(n);
    for (size_t i = 0; i < n; i++)
        need[i] = peak[i] * gain > ceiling ? ceiling / (peak[i] * gain) : 1.0;
    std::deque<size_t> lows;  // the window's minimum at the front
    double release = 1.0 - std::exp(-1.0 / (release_seconds * music_rate));
    double last = 1.0;
    for (size_t i = 0; i < n; i++) {
        while (!lows.empty() && need[lows.back()] >= need[i])
            lows.pop_back();
        lows.push_back(i);
        if (lows.front() + window <= i)
            lows.pop_front();
        last = std::min(need[lows.front()], last + (1.0 - last) * release);
        held[i] = last;
    }
    double sum = 0;
    for (size_t i = n; i-- > 0;) {
        sum += held[i];
        if (i + window < n)
            sum -= held[i + window];
        size_t count = std::min<size_t>(window, n - i);
        out[i] = sum / (double)count;
    }
    return out;
}

std::vector<int16_t> finish(const stereo &x, const std::vector<double> &limit, double gain)
{
    size_t frames = x.left.size();
    size_t fade = (size_t)(master_fade_seconds * music_rate);
    std::vector<int16_t> out(frames * 2);
    for (size_t i = 0; i < frames; i++) {
        double g = gain * limit[i];
        if (i + fade >= frames)
            g *= 0.5 + 0.5 * std::cos(M_PI * (double)(i + fade - frames + 1) / (double)fade);
        out[2 * i] = (int16_t)std::lrint(std::clamp(x.left[i] * g * 32768.0, -32768.0, 32767.0));
        out[2 * i + 1] = (int16_t)std::lrint(std::clamp(x.right[i] * g * 32768.0, -32768.0, 32767.0));
    }
    return out;
}

}  // namespace

master_result master_mix(const music_audio &mix)
{
    stereo x = sub_sonic_cut(mix);
    std::vector<float> floats(2 * x.left.size());
    for (size_t i = 0; i < x.left.size(); i++) {
        floats[2 * i] = (float)x.left[i];
        floats[2 * i + 1] = (float)x.right[i];
    }
    double integrated = loudness_measure(floats, false).integrated;
    if (!std::isfinite(integrated))
        return {{}, NAN, NAN, NAN};
    double gain_db = master_loudness - integrated;
    std::vector<double> peak = local_peaks(x);
    // A little under the ceiling: the gain's own movement and the rounding
    // to 16 bits may lift a peak by a hair.
    double ceiling_db = master_peak_db - 0.3;
    master_result r{};
    for (int round = 0; round < 6; round++) {
        double gain = std::pow(10.0, gain_db / 20.0);
        r.samples = finish(x, limiter_gain(peak, gain, std::pow(10.0, ceiling_db / 20.0)), gain);
        loudness_figures f = loudness_measure(r.samples, false);
        r.gain_db = gain_db;
        r.loudness = f.integrated;
        r.true_peak_db = f.true_peak_db;
        bool loud_enough = std::fabs(f.integrated - master_loudness) < 0.05;
        bool under = f.true_peak_db <= master_peak_db - 0.05;
        if (loud_enough && under)
            break;
        gain_db += master_loudness - f.integrated;
        if (!under)
            ceiling_db -= f.true_peak_db - (master_peak_db - 0.1);
    }
    return r;
}
