// Attack points (see attack.h).
//
// The sound's level is |left| + |right| frame by frame, as the renderer
// takes a note's peak. What sounded before is the highest level from 25 ms
// to 8 ms before the expected frame (a note placed up to 8 ms early does not
// count itself); the peak is the highest level from there over the next
// 100 ms, or up to 8 ms before the part's next attack. A row of a chord
// shares its chord's attack. An attack stands clear when its peak is at
// least twice what sounded before and the sound has not yet passed the
// tenth where the search begins (a note of a fast run is still rising when
// the next begins).
#include "attack.h"

#include <algorithm>
#include <cmath>

namespace {

const int64_t ms = music_rate / 1000;
const int64_t early = 8 * ms;  // the earliest an attack is looked for

double level(const music_audio &a, int64_t i) { return std::fabs(a.left[i]) + std::fabs(a.right[i]); }

}  // namespace

attack_points attack_measure(const music_audio &a, int64_t at, int64_t next)
{
    int64_t n = (int64_t)a.left.size();
    int64_t from = std::clamp<int64_t>(at - early, 0, n);
    int64_t to = std::min(n, at + 100 * ms);
    if (next > at)
        to = std::min(to, std::max(at + 2 * ms, next - early));
    double before = 0, peak = 0;
    for (int64_t i = std::max<int64_t>(0, at - 25 * ms); i < from; i++)
        before = std::max(before, level(a, i));
    for (int64_t i = from; i < to; i++)
        peak = std::max(peak, level(a, i));
    double tenth = before + 0.1 * (peak - before), half = before + 0.5 * (peak - before);
    attack_points p{peak >= 2 * before && peak > 0 && from < to && level(a, from) <= tenth, 0, 0};
    if (!p.clear)
        return p;
    int64_t i = from;
    while (i < to && level(a, i) <= tenth)
        i++;
    p.tenth = (double)(i - at);
    while (i < to && level(a, i) <= half)
        i++;
    p.half = (double)(i - at);
    return p;
}

part_attacks part_attacks_of(const score &s, int part)
{
    part_attacks p;
    std::vector<int64_t> starts;
    for (size_t i = 0; i < s.notes.size(); i++)
        if (s.notes[i].part == part) {
            p.notes.push_back(i);
            p.at.push_back(score_sample(s.notes[i].start, music_rate));
        }
    starts = p.at;
    std::sort(starts.begin(), starts.end());
    for (int64_t at : p.at) {
        auto later = std::upper_bound(starts.begin(), starts.end(), at);
        p.next.push_back(later == starts.end() ? -1 : *later);
    }
    return p;
}
