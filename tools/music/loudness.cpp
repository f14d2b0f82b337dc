// Loudness through libebur128 (see loudness.h).
#include "loudness.h"

#include <ebur128.h>

#include <algorithm>
#include <cmath>

namespace {

// Measures BS.1770 figures with libebur128 at a fixed 48 kHz stereo. measure feeds the frames in
// loudness_step chunks, optionally reading short-term loudness after each chunk. It then takes the
// integrated loudness and the louder channel's true peak in dB. Both public overloads share it,
// choosing the short or float feeder by sample size. loudness_momentary measures only the 400 ms
// ending at a frame, on a fresh state.
template <typename sample>
loudness_figures measure(const std::vector<sample> &interleaved, bool short_term)
{
    loudness_figures f{};
    ebur128_state *st = ebur128_init(2, 48000,
                                     EBUR128_MODE_I | EBUR128_MODE_S | EBUR128_MODE_TRUE_PEAK);
    size_t frames = interleaved.size() / 2;
    for (size_t at = 0; at < frames; at += loudness_step) {
        size_t n = std::min<size_t>(loudness_step, frames - at);
        if constexpr (sizeof(sample) == 2)
            ebur128_add_frames_short(st, reinterpret_cast<const short *>(&interleaved[2 * at]), n);
        else
            ebur128_add_frames_float(st, &interleaved[2 * at], n);
        if (short_term) {
            double s = -HUGE_VAL;
            ebur128_loudness_shortterm(st, &s);
            f.short_term.push_back(s);
        }
    }
    ebur128_loudness_global(st, &f.integrated);
    double peak = 0;
    for (unsigned c = 0; c < 2; c++) {
        double p = 0;
        ebur128_true_peak(st, c, &p);
        peak = std::max(peak, p);
    }
    // The true peak is a linear amplitude: 0.5 gives about -6.0 dB, and zero gives -inf.
    f.true_peak_db = peak > 0 ? 20.0 * std::log10(peak) : -HUGE_VAL;
    ebur128_destroy(&st);
    return f;
}

}  // namespace

loudness_figures loudness_measure(const std::vector<float> &interleaved, bool short_term)
{
    return measure(interleaved, short_term);
}

loudness_figures loudness_measure(const std::vector<int16_t> &interleaved, bool short_term)
{
    return measure(interleaved, short_term);
}

double loudness_momentary(const std::vector<int16_t> &interleaved, int64_t end_frame)
{
    int64_t frames = (int64_t)interleaved.size() / 2, window = 48000 * 4 / 10;
    if (frames < window)
        return -HUGE_VAL;
    // Clamping keeps the window inside the buffer: with 48000 frames, an end_frame of 100 becomes
    // 19200, which measures frames 0 to 19199.
    end_frame = std::clamp<int64_t>(end_frame, window, frames);
    ebur128_state *st = ebur128_init(2, 48000, EBUR128_MODE_M);
    ebur128_add_frames_short(st, reinterpret_cast<const short *>(&interleaved[2 * (end_frame - window)]),
                             (size_t)window);
    double m = -HUGE_VAL;
    ebur128_loudness_momentary(st, &m);
    ebur128_destroy(&st);
    return m;
}
