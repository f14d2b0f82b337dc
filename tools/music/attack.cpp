// Attack points (see attack.h).
#include "attack.h"

#include <algorithm>
#include <cmath>

namespace {

// Locates a sound's attack: the peak level over its first 100 ms, then the first frames reaching a
// tenth and then a half of that peak.
double level(const music_audio &a, int64_t i) { return std::fabs(a.left[i]) + std::fabs(a.right[i]); }

}  // namespace

attack_offsets attack_of(const music_audio &a)
{
    int64_t n = std::min<int64_t>((int64_t)a.left.size(), music_rate / 10);
    double peak = 0;
    for (int64_t i = 0; i < n; i++)
        peak = std::max(peak, level(a, i));
    attack_offsets o{peak > 1e-6, 0, 0};
    if (!o.sounds)
        return o;
    while (o.tenth < n && level(a, o.tenth) < 0.1 * peak)
        o.tenth++;
    // Half is searched from tenth onward, since the level reaches a tenth no later than half.
    o.half = o.tenth;
    while (o.half < n && level(a, o.half) < 0.5 * peak)
        o.half++;
    return o;
}
