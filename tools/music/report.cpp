// The music's figures (see report.h).
//
// Piano notes: a row is heard when the energy at its first three harmonics
// rises 3 dB or more in the 25 ms from its time over the 25 ms before.
//
// Sections: short-term loudness (3 s) every 0.5 s from 3 s into a section to
// its end, power-averaged. Parts alone are each part rendered by itself,
// brought to the mix's gain (the gain that takes the sum of the parts to the
// master's loudness). A melody's margin is, for each of its notes, its
// partials' power against the rest of the mix's at the same frequencies over
// the note's first half second; its partials are the harmonics up to 8 kHz
// within 30 dB of its strongest.
//
// Onsets: the second difference of the mono mix rises sharply where an
// attack begins; a row is measured where that rise stands at least four
// times above the 25 ms before it, and its onset is the first frame risen a
// tenth of the way from that background to the attack's peak, the rule the
// renderer places attacks by, with the clear attack (twice the background)
// following within half a millisecond. The first frame over twice the
// background would do on silence, but over a tom still ringing it misses a
// tom's first millisecond, its low body, and finds only its click. On the
// beat grid other parts attack with a row; the renderer places them by the
// same rule.
#include "report.h"
#include "filter.h"
#include "loudness.h"
#include "master.h"
#include "tables.h"

#include "base/system.h"

#include <sys/stat.h>
#include <wavpack/wavpack.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>

namespace {

const int rate = 48000;
const int ms = rate / 1000;

double bar_seconds(int bar) { return score_seconds(score_bar_start(bar)); }

// The last attack of the score, from which the music rings out.
double ring_out_of(const score &s)
{
    int64_t last = 0;
    for (const score_note &n : s.notes)
        last = std::max(last, n.start);
    return score_seconds(last);
}

double db(double power) { return 10.0 * std::log10(std::max(power, 1e-30)); }

double time_of(size_t k) { return (double)((k + 1) * loudness_step) / rate; }

// Whether the 3 s of short-term value k lie whole in [start, end], both
// ends included: a window may start on start and end on end, to 1e-9 s, so
// that one meant to end on a bar line is not lost to rounding. Every figure
// that reads whole windows in a stretch chooses them by this.
bool window_within(size_t k, double start, double end)
{
    return time_of(k) >= start + 3.0 - 1e-9 && time_of(k) <= end + 1e-9;
}

// The power mean of the short-term values every 0.5 s that lie whole in
// [start, end]; NaN when none do.
double section_mean(const std::vector<double> &short_term, double start, double end)
{
    double power = 0;
    int n = 0;
    for (size_t k = 4; k < short_term.size(); k += 5)
        if (window_within(k, start, end)) {
            power += std::pow(10.0, short_term[k] / 10.0);
            n++;
        }
    return !n ? NAN : power > 0 ? db(power / n) : -HUGE_VAL;
}

// Mean power per octave of the mono sound between two corners, over frames
// [from, to).
double band_per_octave(const std::vector<double> &mono, double low_hz, double high_hz, int64_t from, int64_t to)
{
    biquad_pair hp = butterworth4_high_pass(low_hz, rate), lp = butterworth4_low_pass(high_hz, rate);
    double sum = 0;
    from = std::max<int64_t>(from, 0);
    to = std::min<int64_t>(to, (int64_t)mono.size());
    for (int64_t i = std::max<int64_t>(0, from - rate / 10); i < to; i++) {
        double v = lp.run(hp.run(mono[i]));
        if (i >= from)
            sum += v * v;
    }
    return db(sum / std::max<int64_t>(1, to - from) / std::log2(high_hz / low_hz));
}

// The integrated loudness averages the 400 ms blocks over its -70 LUFS
// absolute gate: music shorter than one block, or with none over the gate,
// has none to average.
const double gating_block = 0.4;

// The music's length as the report prints it, wherever it does: under one
// gating block in whole ms, cut down, since rounded, 399.9 ms would read as
// the block itself.
std::string length_text(double seconds)
{
    char text[32];
    if (seconds < gating_block)
        snprintf(text, sizeof text, "%lld ms", (long long)(std::llround(seconds * rate) * 1000 / rate));
    else
        snprintf(text, sizeof text, "%.2f s", seconds);
    return text;
}

const report_section *section_named(const std::vector<report_section> &sections, const char *name)
{
    for (const report_section &s : sections)
        if (s.name == name)
            return &s;
    return nullptr;
}

// Why the figures over the named sections cannot be measured; empty when
// they can.
std::string unmeasured_sections(const music_figures &f, std::initializer_list<const char *> names)
{
    char why[160] = "";
    for (const char *name : names) {
        const report_section *s = section_named(f.sections, name);
        if (!s)
            snprintf(why, sizeof why, "the score names no section \"%s\"", name);
        else if (s->end > f.seconds)
            snprintf(why, sizeof why, "the music ends at %s, before the section \"%s\" (%.2f s)",
                     length_text(f.seconds).c_str(), name, s->end);
        else if (s->silent)
            snprintf(why, sizeof why, "3 s of digital silence end in the section \"%s\"", name);
        else if (!s->measured)
            snprintf(why, sizeof why, "the section \"%s\" is shorter than the 3 s of short-term loudness", name);
        if (why[0])
            break;
    }
    return why;
}

// Why a stretch from the start of one section to the end of another cannot
// be measured: either section cannot, or the stretch is empty or runs
// backwards. Empty when it can.
std::string unmeasured_span(const music_figures &f, const char *first, const char *last)
{
    std::string why = unmeasured_sections(f, {first, last});
    const report_section *a = section_named(f.sections, first), *b = section_named(f.sections, last);
    if (why.empty() && a->start >= b->end) {
        char text[160];
        snprintf(text, sizeof text, "the section \"%s\" starts at %.2f s, not before the section \"%s\" ends (%.2f s)",
                 first, a->start, last, b->end);
        why = text;
    }
    return why;
}

// Why the loudest 3 s from the return on cannot be set against the loudest
// before it; empty when it can.
std::string unmeasured_late(const music_figures &f)
{
    std::string why = unmeasured_sections(f, {"return"});
    if (!why.empty())
        return why;
    double start = section_named(f.sections, "return")->start;
    if (start <= 0) {
        why = "the section \"return\" starts the music: nothing comes before it";
    } else if (start < 3.0 - 1e-9) {
        char text[160];
        snprintf(text, sizeof text, "the section \"return\" starts at %.2f s: no whole 3 s window ends by it", start);
        why = text;
    }
    return why;
}

// Why the integrated loudness was not measured (it is NaN). Empty when it
// was.
std::string unmeasured_integrated(const music_figures &f)
{
    char why[160] = "";
    if (f.seconds < gating_block)
        snprintf(why, sizeof why, "the music holds %s, under one 400 ms gating block", length_text(f.seconds).c_str());
    else if (std::isnan(f.integrated))
        snprintf(why, sizeof why, "no 400 ms block of the music is over the -70 LUFS absolute gate");
    return why;
}

// Whether the music reaches the master's fade after the score's last attack,
// so the ring-out and what comes before it can be measured.
bool rings_out(const music_figures &f) { return f.ring_out < f.seconds - master_fade_seconds; }

std::string before_ring_out(const music_figures &f)
{
    char why[160];
    snprintf(why, sizeof why, "the music ends at %s, before the score's last attack (%.2f s) rings out",
             length_text(f.seconds).c_str(), f.ring_out);
    return why;
}

// Why the longest quiet stretch before the ring-out cannot be measured:
// no short-term value ends by the last attack. Empty when it can.
std::string unmeasured_quiet(const music_figures &f)
{
    if (!rings_out(f))
        return before_ring_out(f);
    char why[160] = "";
    if (time_of(0) > f.ring_out)
        snprintf(why, sizeof why, "the score's last attack (%.2f s) comes before the first short-term value (%.2f s)",
                 f.ring_out, time_of(0));
    return why;
}

// The momentary loudness 2 s before the fade needs its 400 ms window within
// the music.
const double ending_fall_span = 2.4;

std::string unmeasured_ending_span(const music_figures &f)
{
    if (!rings_out(f))
        return before_ring_out(f);
    char why[160] = "";
    if (f.seconds - master_fade_seconds < ending_fall_span)
        snprintf(why, sizeof why, "the music holds %.2f s before the fade, under the %.1f s the fall spans (2 s and "
                 "its 400 ms window)", f.seconds - master_fade_seconds, ending_fall_span);
    return why;
}

// Why the momentary fall was not measured (it is NaN): the music does not
// hold its span, or is digital silence where it starts. Empty when it was.
std::string unmeasured_ending_fall(const music_figures &f)
{
    std::string why = unmeasured_ending_span(f);
    if (why.empty() && std::isnan(f.ending_fall))
        why = "the music is digital silence 2 s before the fade: nothing falls from there";
    return why;
}

// Why the fall below 150 Hz was not measured: the music ends first, or no
// 0.25 s after the last attack kept 300-2000 Hz (the fall is NaN). Empty
// when it was.
std::string unmeasured_low_drop(const music_figures &f)
{
    if (!rings_out(f))
        return before_ring_out(f);
    char why[160] = "";
    if (std::isnan(f.low_drop_db))
        snprintf(why, sizeof why, "300-2000 Hz sounds and falls under 6 dB in no 0.25 s from the score's last attack "
                 "(%.2f s) to the fade (%.2f s)", f.ring_out, f.seconds - master_fade_seconds);
    return why;
}

// The spectrum's balance: the intro's low mids against the mids, and the
// theme's and cascade's presence against the mids (the hook's beside them).
void measure_bands(const std::vector<double> &mono, music_figures &f)
{
    auto span = [&](const char *first, const char *last, double &out, double low, double high) {
        const report_section *a = section_named(f.sections, first), *b = section_named(f.sections, last);
        out = NAN;
        if (unmeasured_span(f, first, last).empty())
            out = band_per_octave(mono, low, high, std::lround(a->start * rate), std::lround(b->end * rate)) -
                  band_per_octave(mono, 500, 2000, std::lround(a->start * rate), std::lround(b->end * rate));
    };
    span("intro", "intro", f.intro_low_mids_db, 200, 500);
    span("theme", "cascade", f.presence_db, 2000, 5000);
    span("hook", "hook", f.hook_presence_db, 2000, 5000);
}

// The ring-out: the fall of the momentary loudness over the 2 s before the
// master's fade, and the steepest 0.25 s fall of a band below 150 Hz from
// the last attack to the fade while 300-2000 Hz holds (sounds, and falls
// under 6 dB).
void measure_ending(const std::vector<int16_t> &x, const std::vector<double> &mono, music_figures &f)
{
    f.ending_fall = f.low_drop_db = f.low_drop_at = NAN;
    if (!rings_out(f))
        return;
    int64_t fade = (int64_t)mono.size() - (int64_t)(master_fade_seconds * rate);
    if (unmeasured_ending_span(f).empty()) {
        // Digital silence reads -inf: from it no fall is defined, into it
        // the fall is whole.
        double before = loudness_momentary(x, fade - 2 * rate);
        f.ending_fall = before == -HUGE_VAL ? NAN : before - loudness_momentary(x, fade);
    }
    f.low_drop_db = 0;
    f.low_drop_at = 0;
    int held = 0;
    const int64_t frame = rate / 20, lag = 5;  // 50 ms frames, 0.25 s apart
    int64_t from = std::lround(f.ring_out * rate);
    const double bands[4][2] = {{20, 40}, {40, 80}, {80, 150}, {300, 2000}};
    std::vector<double> level[4];
    for (int b = 0; b < 4; b++) {
        biquad_pair hp = butterworth4_high_pass(bands[b][0], rate), lp = butterworth4_low_pass(bands[b][1], rate);
        double sum = 0;
        for (int64_t i = std::max<int64_t>(0, from - rate); i < fade; i++) {
            double v = lp.run(hp.run(mono[i]));
            if (i < from)
                continue;
            sum += v * v;
            if ((i - from + 1) % frame == 0) {
                // Unfloored: a floor would hold 300-2000 Hz still where
                // the music falls silent.
                level[b].push_back(10.0 * std::log10(sum / frame));
                sum = 0;
            }
        }
    }
    for (size_t k = 0; k + lag < level[3].size(); k++) {
        // Rising out of digital silence (-inf) is no holding.
        if (level[3][k] == -HUGE_VAL || level[3][k] - level[3][k + lag] >= 6.0)
            continue;
        held++;
        for (int b = 0; b < 3; b++)
            if (level[b][k] - level[b][k + lag] > f.low_drop_db) {
                f.low_drop_db = level[b][k] - level[b][k + lag];
                f.low_drop_at = f.ring_out + (double)(k * frame) / rate;
            }
    }
    if (!held)
        f.low_drop_db = f.low_drop_at = NAN;
}

// A section's short-term figures, when the music holds it whole, it is long
// enough to hold a short-term value, and none of them reads digital silence
// (-inf): a silent window in it would be its low, or the end of an endless
// fall.
void measure_section(const std::vector<double> &short_term, double seconds, report_section &s)
{
    s.mean = s.end <= seconds ? section_mean(short_term, s.start, s.end) : NAN;
    s.measured = !std::isnan(s.mean);
    if (!s.measured)
        return;
    s.low = HUGE_VAL;
    s.high = -HUGE_VAL;
    s.fall = 0;
    for (size_t k = 0; k < short_term.size(); k++) {
        if (window_within(k, s.start, s.end)) {
            s.low = std::min(s.low, short_term[k]);
            s.high = std::max(s.high, short_term[k]);
        }
        // A fall into the section: from up to 3 s before a value ending in
        // it.
        double t = time_of(k);
        for (size_t j = k; t >= s.start && t <= s.end && j-- > 0 && time_of(j) >= t - 3.0;)
            s.fall = std::max(s.fall, short_term[j] - short_term[k]);
    }
    s.silent = s.low == -HUGE_VAL || s.fall == HUGE_VAL;
    if (s.silent) {
        s.measured = false;
        s.mean = s.low = s.high = s.fall = NAN;
    }
}

// Whether a sample is off digital silence in the 16-bit music; a part's, at
// the mix's gain, when it rounds to a step there (see music_measure_parts).
bool sounds(int16_t v) { return v != 0; }
bool sounds(double v) { return std::fabs(v) > 0.5 / 32768; }

// Short-term loudness of 3 s of digital silence is -inf: libebur128's
// filters ring on after sound stops, and would read a floor of their own.
template <typename sample>
void silence_short_term(const std::vector<sample> &x, std::vector<double> &short_term)
{
    int64_t frames = (int64_t)x.size() / 2, sound = -1, i = 0;  // sound: the last frame off silence
    for (size_t k = 0; k < short_term.size(); k++) {
        int64_t end = std::min<int64_t>((int64_t)(k + 1) * loudness_step, frames);
        for (; i < end; i++)
            if (sounds(x[2 * i]) || sounds(x[2 * i + 1]))
                sound = i;
        if (sound < end - 3 * rate)
            short_term[k] = -HUGE_VAL;
    }
}

void measure_loudness(const std::vector<int16_t> &x, const score &sc, music_figures &f)
{
    loudness_figures l = loudness_measure(x, true);
    silence_short_term(x, l.short_term);
    f.integrated = f.seconds >= gating_block && std::isfinite(l.integrated) ? l.integrated : NAN;
    f.true_peak_db = l.true_peak_db;
    for (const score_section &p : sc.sections) {
        report_section s;
        s.name = p.name;
        s.first_bar = p.first_bar;
        s.last_bar = p.last_bar;
        s.melody = p.melody;
        s.start = bar_seconds(p.first_bar);
        s.end = bar_seconds(p.last_bar + 1);
        measure_section(l.short_term, f.seconds, s);
        f.sections.push_back(s);
    }
    f.late_from = f.late_peak = f.early_peak = NAN;
    if (unmeasured_late(f).empty()) {
        f.late_from = section_named(f.sections, "return")->start;
        f.late_peak = f.early_peak = -HUGE_VAL;
        // Whole windows on either side of the return's start: one that
        // holds some of it and some of what comes before counts on neither.
        for (size_t k = 0; k < l.short_term.size(); k++) {
            if (window_within(k, f.late_from, HUGE_VAL))
                f.late_peak = std::max(f.late_peak, l.short_term[k]);
            if (window_within(k, 0, f.late_from))
                f.early_peak = std::max(f.early_peak, l.short_term[k]);
        }
    }
    f.ring_out = ring_out_of(sc);
    f.quiet_seconds = NAN;
    if (!unmeasured_quiet(f).empty())
        return;
    double run = 0;
    f.quiet_seconds = 0;
    for (size_t k = 0; k < l.short_term.size() && time_of(k) <= f.ring_out; k++) {
        run = l.short_term[k] < -24.0 ? run + (double)loudness_step / rate : 0;
        f.quiet_seconds = std::max(f.quiet_seconds, run);
    }
}

void measure_level(const std::vector<int16_t> &x, music_figures &f)
{
    int peak = 0;
    f.clipped = 0;
    for (int16_t v : x) {
        peak = std::max(peak, std::abs((int)v));
        f.clipped += v == 32767 || v == -32768;
    }
    // Digital silence has no peak (-inf, as its true peak).
    f.sample_peak_db = peak ? 20.0 * std::log10(peak / 32768.0) : -HUGE_VAL;
    size_t frames = x.size() / 2;
    f.worst_mono_loss_db = 0;
    f.worst_mono_second = 0;
    f.mono_seconds_over_3db = 0;
    int folded = 0;
    for (size_t s = 0; (s + 1) * rate <= frames; s++) {
        double mono = 0, both = 0;
        for (size_t i = s * rate; i < (s + 1) * rate; i++) {
            double l = x[2 * i] / 32768.0, r = x[2 * i + 1] / 32768.0;
            mono += 0.25 * (l + r) * (l + r);
            both += 0.5 * (l * l + r * r);
        }
        if (both / rate < 1e-7)  // silence: nothing to lose
            continue;
        folded++;
        // A fold-down that is digital silence loses the whole second.
        double loss = mono > 0 ? db(both) - db(mono) : HUGE_VAL;
        if (loss > f.worst_mono_loss_db) {
            f.worst_mono_loss_db = loss;
            f.worst_mono_second = (int)s;
        }
        if (loss > 3.0) {
            f.mono_seconds_over_3db++;
            f.mono_seconds.push_back((int)s);
        }
    }
    if (!folded)
        f.worst_mono_loss_db = NAN;
    double sum[2] = {0, 0}, energy = 0, low = 0;
    biquad_pair lp[2] = {butterworth4_low_pass(20, rate), butterworth4_low_pass(20, rate)};
    for (size_t i = 0; i < frames; i++)
        for (int c = 0; c < 2; c++) {
            double v = x[2 * i + c] / 32768.0;
            sum[c] += v;
            energy += v * v;
            double w = lp[c].run(v);
            low += w * w;
        }
    f.dc = std::max(std::fabs(sum[0]), std::fabs(sum[1])) / (double)frames;
    f.sub_20hz_share = energy > 0 ? low / energy : NAN;
}

// The energy at a note's first three harmonics (a sixth of an octave around
// each) in the 25 ms from frame e against the 25 ms before, dB. The filters
// run forwards and backwards over the 200 ms either side of e, so that they
// add no delay, and so spread any sound there into the 25 ms from e: the
// rise is NaN only when the mid is digital silence over all of those
// 400 ms (as far as the music reaches), where nothing rises.
double harmonics_rise_db(const std::vector<double> &mono, int64_t e, int note)
{
    double f0 = 440.0 * std::pow(2.0, (note - 69) / 12.0);
    int64_t from = std::max<int64_t>(0, e - 200 * ms), to = std::min<int64_t>((int64_t)mono.size(), e + 200 * ms);
    double before = 0, after = 0;
    for (int h = 1; h <= 3 && h * f0 < 0.45 * rate; h++) {
        std::vector<double> band(mono.begin() + from, mono.begin() + to);
        for (int pass = 0; pass < 2; pass++) {
            biquad bp = biquad_band_pass(h * f0, rate, 8.65);
            for (double &v : band)
                v = bp.run(v);
            std::reverse(band.begin(), band.end());
        }
        for (int64_t i = std::max(e - 25 * ms, from); i < e; i++)
            before += band[i - from] * band[i - from];
        for (int64_t i = e; i < std::min(e + 25 * ms, to); i++)
            after += band[i - from] * band[i - from];
    }
    return after > 0 ? db(after) - db(before) : NAN;
}

void measure_piano(const std::vector<double> &mono, const score &s, music_figures &f)
{
    f.piano_notes = f.piano_heard = f.piano_outside = 0;
    std::vector<table_row> rows = table_rows(s, "piano");
    for (size_t i = 0; i < rows.size(); i++) {
        const note_event &e = rows[i].event;
        if (note_event_is_end(e))
            continue;
        int64_t at = std::lround((double)e.time * rate);
        if (at < 25 * ms || at + 25 * ms > (int64_t)mono.size()) {
            f.piano_outside++;
            continue;
        }
        f.piano_notes++;
        double rise = harmonics_rise_db(mono, at, e.note);
        if (rise >= 3.0)
            f.piano_heard++;
        else
            f.piano_unheard.push_back({i, score_position_text(rows[i].position), e.note, e.velocity, rise});
    }
}

// The first frame from 2 ms before e that has risen a tenth of the way from
// the background to the attack's peak, as the renderer places attacks, and
// that the attack clearly follows, at twice the background within half a
// millisecond: so a ripple of what sounded before is not taken for it.
int64_t onset_of(const std::vector<double> &t, int64_t e, double background, double attack)
{
    double tenth = background + 0.1 * (attack - background);
    for (int64_t i = e - 2 * ms; i < e + 5 * ms; i++) {
        if (t[i] <= tenth)
            continue;
        for (int64_t j = i; j <= i + ms / 2; j++)
            if (t[j] > 2 * background)
                return i;
    }
    return e + 5 * ms;
}

void measure_onsets(const std::vector<double> &mono, const score &s, music_figures &f)
{
    std::vector<double> t(mono.size(), 0.0);
    for (size_t i = 2; i < mono.size(); i++)
        t[i] = std::fabs(mono[i] - 2 * mono[i - 1] + mono[i - 2]);
    for (const char *name : table_names) {
        report_onsets o;
        o.table = name;
        double sum = 0;
        std::vector<table_row> rows = table_rows(s, name);
        for (size_t r = 0; r < rows.size(); r++) {
            const table_row &row = rows[r];
            if (note_event_is_end(row.event))
                continue;
            o.rows++;
            int64_t e = std::lround((double)row.event.time * rate);
            if (e < 25 * ms || e + 6 * ms >= (int64_t)t.size()) {
                o.outside++;
                continue;
            }
            double background = 0, attack = 0;
            for (int64_t i = e - 25 * ms; i < e - 2 * ms; i++)
                background = std::max(background, t[i]);
            for (int64_t i = e; i < e + 5 * ms; i++)
                attack = std::max(attack, t[i]);
            if (attack < 4.0 * background || attack == 0)
                continue;
            int64_t at = onset_of(t, e, background, attack);
            double error = (double)(at - e) / ms;
            o.measured++;
            o.within_1ms += std::fabs(error) <= 1.0;
            if (std::fabs(error) > 1.0)
                o.late.push_back({r, score_position_text(row.position), row.event.note, row.event.velocity, error});
            o.worst_ms = std::max(o.worst_ms, std::fabs(error));
            sum += error;
        }
        o.mean_ms = o.measured ? sum / o.measured : 0;
        f.onsets.push_back(o);
    }
}

// Interleaved stereo of a part, times a gain.
std::vector<float> interleaved_of(const music_audio &a, double gain)
{
    std::vector<float> x(2 * a.left.size());
    for (size_t i = 0; i < a.left.size(); i++) {
        x[2 * i] = (float)(a.left[i] * gain);
        x[2 * i + 1] = (float)(a.right[i] * gain);
    }
    return x;
}

// Power at one frequency over a Hann-windowed stretch (Goertzel).
double power_at(const std::vector<double> &x, int64_t from, int64_t n, double hz)
{
    double w = 2 * M_PI * hz / rate, c = 2 * std::cos(w), s1 = 0, s2 = 0;
    for (int64_t i = 0; i < n; i++) {
        double v = x[from + i] * (0.5 - 0.5 * std::cos(2 * M_PI * i / n));
        double s0 = v + c * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    return s1 * s1 + s2 * s2 - c * s1 * s2;
}

// How much a partial counts towards a note's powers, by its power against
// the note's strongest (see partials_of).
double partial_weight(double power, double strongest, double band_db)
{
    if (!(strongest > 0))
        return 0;
    if (band_db <= 0)
        return power >= 1e-3 * strongest;
    double u = std::clamp((db(power / strongest) + 30) / band_db + 0.5, 0.0, 1.0);
    return u * u * (3 - 2 * u);
}

// Whether a mono sound, at the mix's gain, is off digital silence anywhere
// in frames [from, from + len).
bool sounds_over(const std::vector<double> &x, int64_t from, int64_t len, double gain)
{
    return std::any_of(x.begin() + from, x.begin() + from + len, [&](double v) { return sounds(v * gain); });
}

// A melody's margins in a section are those of its notes that start in it.
bool starts_in(const score_note &n, const report_section &section)
{
    double t = score_seconds(n.start);
    return t >= section.start && t < section.end;
}

// Whether the score gives a part a note that sounds in a section: one held
// into it from before is heard there.
bool plays_in(const score &s, int part, const report_section &section)
{
    return std::any_of(s.notes.begin(), s.notes.end(), [&](const score_note &n) {
        return n.part == part && score_seconds(n.start) < section.end &&
               score_seconds(n.start + n.length) > section.start;
    });
}

void measure_margin(const std::vector<double> &melody, const std::vector<double> &rest, const score &s, int part,
                    const report_section &section, double gain, report_margin &m)
{
    std::vector<double> margins;
    int partials = 0, louder = 0;
    for (const score_note &n : s.notes) {
        if (n.part != part || !starts_in(n, section))
            continue;
        m.started++;
        int64_t from = score_sample(n.start, rate);
        int64_t len = std::min<int64_t>({score_sample(n.start + n.length, rate) - from, rate / 2,
                                         (int64_t)melody.size() - from});
        if (len < rate / 50)
            continue;
        partials_power p = partials_of(melody, rest, n.note, from, len);
        partials += p.partials;
        louder += p.louder;
        // Over a rest that is digital silence the margin is endless, not
        // the floor that its power's dB reads.
        if (p.own > 0 && sounds_over(melody, from, len, gain))
            margins.push_back(sounds_over(rest, from, len, gain) ? db(p.own) - db(p.others) : HUGE_VAL);
        else
            m.silent++;
    }
    m.notes = (int)margins.size();
    if (margins.empty())
        return;
    std::sort(margins.begin(), margins.end());
    m.median_db = margins[margins.size() / 2];
    m.rest_louder = (double)louder / partials;
}

// Lowest, 10 %, median, 90 % and highest of some values.
void spread(std::vector<double> v, double out[5])
{
    std::sort(v.begin(), v.end());
    const double points[5] = {0, 0.1, 0.5, 0.9, 1};
    for (int k = 0; k < 5 && !v.empty(); k++)
        out[k] = v[(size_t)std::lround(points[k] * (double)(v.size() - 1))];
}

void measure_attacks(const std::vector<music_row_attack> &rows, const score &s, music_figures &f)
{
    for (const char *name : table_names) {
        report_attacks a;
        a.table = name;
        std::vector<double> tenth, half;
        for (const music_row_attack &r : rows) {
            const score_note &n = s.notes[r.note];
            if (s.parts[n.part].table != name)
                continue;
            a.rows++;
            if (!r.sounds)
                continue;
            a.sounding++;
            tenth.push_back(r.tenth_ms);
            half.push_back(r.half_ms);
            if (std::fabs(r.tenth_ms) <= 1.0)
                a.within_1ms++;
            else
                a.off.push_back({r.note, score_position_text(n.start), n.note, n.velocity, r.tenth_ms});
        }
        spread(tenth, a.tenth);
        spread(half, a.half);
        std::stable_sort(a.off.begin(), a.off.end(), [](const report_row &x, const report_row &y) {
            return std::fabs(x.value) > std::fabs(y.value);
        });
        f.attacks.push_back(a);
    }
}

const char *verdict(bool ok) { return ok ? "ok" : "MISSED"; }

// The report as it is printed: where to, and how many figures it could not
// measure.
struct report_out {
    FILE *file;
    int unmeasured;
};

// The line of a figure that could not be measured: its name and why.
void not_measured(report_out &o, const std::string &name, const std::string &why)
{
    fprintf(o.file, "%-22s not measured: %s\n", name.c_str(), why.c_str());
    o.unmeasured++;
}

// A figure as "%+.1f" prints it.
std::string signed_text(double v)
{
    char text[32];
    snprintf(text, sizeof text, "%+.1f", v);
    return text;
}

// A level as printed; digital silence's, -inf, as a word.
std::string level_text(double level, const char *format)
{
    char text[32] = "silent";
    if (level != -HUGE_VAL)
        snprintf(text, sizeof text, format, level);
    return text;
}

void print_rows(const std::vector<report_row> &rows, const char *unit, FILE *out, size_t most = SIZE_MAX)
{
    if (rows.size() > most)
        fprintf(out, "      (the %zu worst of %zu)\n", most, rows.size());
    for (const report_row &r : std::vector<report_row>(rows.begin(), rows.begin() + std::min(most, rows.size()))) {
        fprintf(out, "      row %3zu  %-22s note %3d  velocity %3d  ", r.row, r.where.c_str(), r.note, r.velocity);
        if (std::isnan(r.value))
            fprintf(out, "silent\n");
        else
            fprintf(out, "%+.2f %s\n", r.value, unit);
    }
}

// Why a melody's level and margin over a section are not measured, where
// the score gives it no note that sounds there.
const char *const melody_at_rest = "it plays no note in the section";

// The form's figures against the arrangement's targets.
void print_form(const music_figures &f, report_out &o)
{
    FILE *out = o.file;
    const report_section *cascade = section_named(f.sections, "cascade"),
                         *ret = section_named(f.sections, "return"), *tom = section_named(f.sections, "tom break");
    std::string why = unmeasured_sections(f, {"cascade", "return"});
    if (why.empty())
        fprintf(out, "return against cascade %+.1f LU   (within 1 LU: %s)\n", ret->mean - cascade->mean,
                verdict(std::fabs(ret->mean - cascade->mean) <= 1.0));
    else
        not_measured(o, "return against cascade", why);
    if (!std::isnan(f.late_from))
        fprintf(out, "loudest 3 s from %.1f s to the end %s, before %s   (at least as loud: %s)\n", f.late_from,
                level_text(f.late_peak, "%.1f LUFS").c_str(), level_text(f.early_peak, "%.1f LUFS").c_str(),
                verdict(f.late_peak >= f.early_peak));
    else
        not_measured(o, "loudest 3 s from the return to the end", unmeasured_late(f));
    why = unmeasured_sections(f, {"tom break"});
    if (why.empty())
        fprintf(out, "tom break              %.1f LUFS, falls %.1f LU within 3 s into it   (at least -16, under 6: %s)\n",
                tom->mean, tom->fall, verdict(tom->mean >= -16.0 && tom->fall <= 6.0));
    else
        not_measured(o, "tom break", why);
    if (!std::isnan(f.intro_low_mids_db))
        fprintf(out, "intro 200-500 Hz over 0.5-2 kHz   %+.1f dB per octave   (at most +2: %s)\n", f.intro_low_mids_db,
                verdict(f.intro_low_mids_db <= 2.0));
    else
        not_measured(o, "intro 200-500 Hz over 0.5-2 kHz", unmeasured_span(f, "intro", "intro"));
    if (std::isnan(f.hook_presence_db))
        not_measured(o, "hook 2-5 kHz over 0.5-2 kHz", unmeasured_span(f, "hook", "hook"));
    std::string hook = std::isnan(f.hook_presence_db) ? "" : " (hook " + signed_text(f.hook_presence_db) + ")";
    if (!std::isnan(f.presence_db))
        fprintf(out, "theme and cascade 2-5 kHz over 0.5-2 kHz   %+.1f dB per octave%s   (at least -8: %s)\n",
                f.presence_db, hook.c_str(), verdict(f.presence_db >= -8.0));
    else
        not_measured(o, "theme and cascade 2-5 kHz over 0.5-2 kHz", unmeasured_span(f, "theme", "cascade"));
    char fall[32] = "to digital silence";
    if (f.ending_fall != HUGE_VAL)
        snprintf(fall, sizeof fall, "%.1f LU", f.ending_fall);
    if (!std::isnan(f.ending_fall))
        fprintf(out, "ring-out: momentary loudness falls %s over the 2 s before the fade   (at least 8: %s)\n", fall,
                verdict(f.ending_fall >= 8.0));
    else
        not_measured(o, "ring-out: momentary loudness fall", unmeasured_ending_fall(f));
    why = unmeasured_low_drop(f);
    if (why.empty())
        fprintf(out, "ring-out: below 150 Hz falls at most %.1f dB in 0.25 s (at %.2f s) while 300-2000 Hz holds   "
                     "(at most 18: %s)\n",
                f.low_drop_db, f.low_drop_at, verdict(f.low_drop_db <= 18.0));
    else
        not_measured(o, "ring-out: fall below 150 Hz", why);
    if (!f.alone) {
        not_measured(o, "parts alone", "give the soundfonts after the music");
        return;
    }
    fprintf(out, "parts alone at the mix's gain, by section (short-term LUFS, power mean):\n");
    for (const report_section &s : f.sections) {
        if (!s.measured) {
            not_measured(o, "  " + s.name, unmeasured_sections(f, {s.name.c_str()}));
            continue;
        }
        fprintf(out, "  %-18s loudest %-8s %6s   ", s.name.c_str(), s.loudest.c_str(),
                level_text(s.loudest_lufs, "%6.1f").c_str());
        if (s.melody.empty())
            fprintf(out, "melody none   (no melody named)\n");
        else if (s.melody_rests)
            not_measured(o, "melody " + s.melody, melody_at_rest);
        else
            fprintf(out, "melody %-8s %6s   (the melody loudest: %s)\n", s.melody.c_str(),
                    level_text(s.melody_lufs, "%6.1f").c_str(), verdict(s.loudest == s.melody));
    }
    fprintf(out, "melodies over the rest on their own partials (median over notes; share where the rest is louder):\n");
    for (const report_margin &m : f.margins) {
        if (!m.notes) {
            std::string why = unmeasured_sections(f, {m.section.c_str()});
            if (why.empty())
                why = section_named(f.sections, m.section.c_str())->melody_rests ? melody_at_rest
                      : !m.started ? "no note of it starts in the section"
                      : m.silent   ? "its notes are digital silence alone"
                                   : "none of its notes lasts 20 ms";
            not_measured(o, "  " + m.section + " " + m.part, why);
            continue;
        }
        double target = m.section == "intro" ? 10.0 : 18.0;
        char margin[32] = "rest silent";
        if (m.median_db != HUGE_VAL)
            snprintf(margin, sizeof margin, "%+5.1f dB", m.median_db);
        fprintf(out, "  %-18s %-8s %3d notes  %s  %4.0f %%   (at least +%.0f dB%s: %s)\n", m.section.c_str(),
                m.part.c_str(), m.notes, margin, 100.0 * m.rest_louder, target,
                m.section == "intro" ? ", at most 15 %" : "",
                verdict(m.median_db >= target && (m.section != "intro" || m.rest_louder <= 0.15)));
    }
    fprintf(out, "table rows' attacks in the excerpts the renderer places them by, ms from the table time "
                 "(lowest, 10 %%, median, 90 %%, highest):\n");
    for (const report_attacks &a : f.attacks) {
        if (!a.rows) {
            not_measured(o, "  " + a.table, "no row of it starts within the music");
            continue;
        }
        fprintf(out, "  %-8s %3d rows, %3d sounding, %3d within 1 ms at a tenth of what each adds   (every row: %s)\n",
                a.table.c_str(), a.rows, a.sounding, a.within_1ms, verdict(a.within_1ms == a.rows));
        fprintf(out, "      at 10 %% of its peak  %+6.2f %+6.2f %+6.2f %+6.2f %+6.2f\n", a.tenth[0], a.tenth[1], a.tenth[2],
                a.tenth[3], a.tenth[4]);
        fprintf(out, "      at 50 %% of its peak  %+6.2f %+6.2f %+6.2f %+6.2f %+6.2f\n", a.half[0], a.half[1], a.half[2],
                a.half[3], a.half[4]);
        print_rows(a.off, "ms", out, 8);
    }
}

}  // namespace

std::vector<double> music_mid(const std::vector<int16_t> &interleaved)
{
    std::vector<double> m(interleaved.size() / 2);
    for (size_t i = 0; i < m.size(); i++)
        m[i] = (interleaved[2 * i] + interleaved[2 * i + 1]) / 65536.0;
    return m;
}

std::vector<double> music_mid(const music_audio &a)
{
    std::vector<double> m(a.left.size());
    for (size_t i = 0; i < m.size(); i++)
        m[i] = 0.5 * ((double)a.left[i] + a.right[i]);
    return m;
}

partials_power partials_of(const std::vector<double> &own, const std::vector<double> &rest, int note, int64_t from,
                           int64_t len, double band_db)
{
    double f0 = 440.0 * std::pow(2.0, (note - 69) / 12.0), strongest = 0;
    std::vector<double> mp, rp;
    for (int h = 1; h * f0 < 8000; h++) {
        mp.push_back(power_at(own, from, len, h * f0));
        rp.push_back(power_at(rest, from, len, h * f0));
        strongest = std::max(strongest, mp.back());
    }
    partials_power p;
    for (size_t h = 0; h < mp.size(); h++) {
        double w = partial_weight(mp[h], strongest, band_db);
        if (w > 0) {
            p.own += w * mp[h];
            p.others += w * rp[h];
            p.partials++;
            p.louder += rp[h] > mp[h];
        }
    }
    return p;
}

music_figures music_measure(const std::vector<int16_t> &interleaved, const score &s)
{
    music_figures f{};
    f.seconds = (double)(interleaved.size() / 2) / rate;
    measure_loudness(interleaved, s, f);
    measure_level(interleaved, f);
    std::vector<double> mono = music_mid(interleaved);
    measure_piano(mono, s, f);
    measure_bands(mono, f);
    measure_ending(interleaved, mono, f);
    measure_onsets(mono, s, f);
    return f;
}

void music_measure_parts(const std::vector<music_audio> &wet, const std::vector<music_row_attack> &rows,
                         const score &s, music_figures &f)
{
    f.alone = true;
    music_audio sum;
    for (const music_audio &a : wet) {
        sum.left.resize(std::max(sum.left.size(), a.left.size()));
        sum.right.resize(sum.left.size());
        for (size_t i = 0; i < a.left.size(); i++) {
            sum.left[i] += a.left[i];
            sum.right[i] += a.right[i];
        }
    }
    double gain = std::pow(10.0, (master_loudness - loudness_measure(interleaved_of(sum, 1.0), false).integrated) / 20.0);
    for (size_t p = 0; p < wet.size() && p < s.parts.size(); p++) {
        std::vector<float> part = interleaved_of(wet[p], gain);
        std::vector<double> st = loudness_measure(part, true).short_term;
        silence_short_term(part, st);
        for (report_section &section : f.sections) {
            if (!section.measured)
                continue;
            double mean = section_mean(st, section.start, section.end);
            if (section.loudest.empty() || mean > section.loudest_lufs) {
                section.loudest = s.parts[p].name;
                section.loudest_lufs = mean;
            }
            if (section.melody == s.parts[p].name) {
                section.melody_rests = !plays_in(s, (int)p, section);
                section.melody_lufs = section.melody_rests ? NAN : mean;
            }
        }
    }
    std::vector<double> all = music_mid(sum);
    for (const report_section &section : f.sections) {
        int part = -1;
        for (size_t p = 0; p < s.parts.size() && p < wet.size(); p++)
            if (s.parts[p].name == section.melody && !s.parts[p].drums)
                part = (int)p;
        if (part < 0)
            continue;
        report_margin m;
        m.section = section.name;
        m.part = section.melody;
        if (section.measured) {
            std::vector<double> melody = music_mid(wet[part]), rest(all.size());
            for (size_t i = 0; i < all.size(); i++)
                rest[i] = all[i] - (i < melody.size() ? melody[i] : 0.0);
            measure_margin(melody, rest, s, part, section, gain, m);
        }
        f.margins.push_back(m);
    }
    measure_attacks(rows, s, f);
}

bool music_onsets_hold(const report_onsets &o)
{
    return o.measured > 0 && o.within_1ms >= o.measured - 1 && o.worst_ms <= report_onset_worst_ms;
}

void music_print(const music_figures &f, FILE *out)
{
    report_out o{out, 0};
    fprintf(out, "length                 %s\n", length_text(f.seconds).c_str());
    if (!std::isnan(f.integrated))
        fprintf(out, "integrated loudness    %.1f LUFS   (target -16 +-1: %s)\n", f.integrated,
                verdict(std::fabs(f.integrated + 16.0) <= 1.0));
    else
        not_measured(o, "integrated loudness", unmeasured_integrated(f));
    fprintf(out, "short-term loudness by section (3 s, LUFS: power mean, lowest, highest):\n");
    if (f.sections.empty())
        fprintf(out, "  the score names no sections\n");
    for (const report_section &s : f.sections) {
        char name[64];
        snprintf(name, sizeof name, "  %-18s bars %2d-%2d", s.name.c_str(), s.first_bar, s.last_bar);
        if (!s.measured)
            not_measured(o, name, unmeasured_sections(f, {s.name.c_str()}));
        else
            fprintf(out, "%s  %6.1f  %6.1f  %6.1f   largest fall within 3 s into it %4.1f LU\n", name, s.mean, s.low,
                    s.high, s.fall);
    }
    std::string why = unmeasured_sections(f, {"hook", "theme"});
    if (why.empty()) {
        double apart = section_named(f.sections, "theme")->mean - section_named(f.sections, "hook")->mean;
        fprintf(out, "theme against hook     %+.1f LU   (within 3 LU: %s)\n", apart, verdict(std::fabs(apart) <= 3.0));
    } else {
        not_measured(o, "theme against hook", why);
    }
    double four_bars = bar_seconds(5);
    why = unmeasured_quiet(f);
    if (why.empty())
        fprintf(out, "longest stretch below -24 LUFS short-term before the ring-out  %.1f s   (under 4 bars, %.2f s: %s)\n",
                f.quiet_seconds, four_bars, verdict(f.quiet_seconds < four_bars));
    else
        not_measured(o, "longest stretch below -24 LUFS short-term before the ring-out", why);
    print_form(f, o);
    fprintf(out, "sample peak            %s\n", level_text(f.sample_peak_db, "%.2f dBFS").c_str());
    fprintf(out, "true peak (4x)         %s   (at most -1: %s)\n", level_text(f.true_peak_db, "%.2f dBTP").c_str(),
            verdict(f.true_peak_db <= -1.0));
    fprintf(out, "clipped samples        %d   (%s)\n", f.clipped, verdict(f.clipped == 0));
    if (!std::isnan(f.worst_mono_loss_db)) {
        char worst[64];
        if (f.worst_mono_loss_db == HUGE_VAL)
            snprintf(worst, sizeof worst, "the fold-down cancels the music in second %d", f.worst_mono_second);
        else
            snprintf(worst, sizeof worst, "worst %.2f dB in second %d", f.worst_mono_loss_db, f.worst_mono_second);
        fprintf(out, "mono fold-down loss    %s, %d seconds over 3 dB   (%s)\n", worst, f.mono_seconds_over_3db,
                verdict(f.mono_seconds_over_3db == 0));
    } else {
        not_measured(o, "mono fold-down loss",
                     f.seconds < 1.0 ? "the music is shorter than the 1 s windows"
                                     : "no whole second of the music reaches -70 dB of full scale (mean square)");
    }
    if (!f.mono_seconds.empty()) {
        fprintf(out, "      seconds:");
        for (int second : f.mono_seconds)
            fprintf(out, " %d", second);
        fprintf(out, "\n");
    }
    fprintf(out, "DC                     %.6f of full scale   (under 0.0001: %s)\n", f.dc, verdict(f.dc < 1e-4));
    if (!std::isnan(f.sub_20hz_share))
        fprintf(out, "energy below 20 Hz     %.3f %%   (under 0.5 %%: %s)\n", 100.0 * f.sub_20hz_share,
                verdict(f.sub_20hz_share < 0.005));
    else
        not_measured(o, "energy below 20 Hz", "the music is digital silence");
    if (f.piano_notes) {
        double heard = (double)f.piano_heard / f.piano_notes;
        fprintf(out, "piano rows heard       %d of %d (first three harmonics up 3 dB in 25 ms), %.1f %%   "
                     "(at least 92 %%: %s)\n",
                f.piano_heard, f.piano_notes, 100.0 * heard, verdict(heard >= 0.92));
    } else {
        not_measured(o, "piano rows heard",
                     f.piano_outside ? "every piano row lies outside the music" : "the score has no piano rows");
    }
    if (f.piano_outside)
        fprintf(out, "    %d rows outside the music, not measured\n", f.piano_outside);
    if (!f.piano_unheard.empty())
        fprintf(out, "    not heard (rise at the first three harmonics):\n");
    print_rows(f.piano_unheard, "dB", out);
    fprintf(out, "table rows' onsets (rows whose attack stands clear enough to measure):\n");
    for (const report_onsets &r : f.onsets) {
        if (!r.measured)
            not_measured(o, "  " + r.table, !r.rows ? "the score has no rows of it"
                                            : r.outside == r.rows ? "every row of it lies outside the music"
                                                                  : "no row's attack stands clear enough");
        else
            fprintf(out, "  %-8s %3d rows, %3d measured, %3d within 1 ms, worst %.2f ms, mean %+.2f ms   "
                         "(within 1 ms but one, within %.2f ms: %s)\n",
                    r.table.c_str(), r.rows, r.measured, r.within_1ms, r.worst_ms, r.mean_ms, report_onset_worst_ms,
                    verdict(music_onsets_hold(r)));
        if (r.outside)
            fprintf(out, "      %d rows outside the music, not measured\n", r.outside);
        print_rows(r.late, "ms", out);
    }
    fprintf(out, "figures not measured   %d\n", o.unmeasured);
}

namespace {

// The decoder's reader over a regular file's stream.
FILE *stream(void *id) { return static_cast<FILE *>(id); }
int32_t stream_read(void *id, void *data, int32_t count) { return (int32_t)fread(data, 1, (size_t)count, stream(id)); }
int64_t stream_position(void *id) { return ftello(stream(id)); }
int stream_seek(void *id, int64_t offset, int origin) { return fseeko(stream(id), offset, origin); }
int stream_seek_to(void *id, int64_t position) { return stream_seek(id, position, SEEK_SET); }
int stream_push_back(void *id, int c) { return ungetc(c, stream(id)); }
int64_t stream_length(void *id)
{
    struct stat status;
    return fstat(fileno(stream(id)), &status) == 0 ? status.st_size : 0;
}
int stream_can_seek(void *) { return 1; }
int stream_truncate(void *) { return -1; }
int stream_close(void *) { return 0; }

// Read only: no writing, no truncating.
WavpackStreamReader64 regular_file_reader = {stream_read,      nullptr,       stream_position, stream_seek_to,
                                             stream_seek,      stream_push_back, stream_length, stream_can_seek,
                                             stream_truncate,  stream_close};

}  // namespace

bool music_read(const std::string &path, std::vector<int16_t> &interleaved, std::string &error)
{
    // A FIFO or a device would block the decoder's own open for ever.
    FILE *file = file_open_regular(path.c_str());
    if (!file) {
        int why = errno;
        error = "cannot open " + path + " as a regular file";
        if (why)
            error += std::string(": ") + strerror(why);
        return false;
    }
    char reason[80] = "";
    WavpackContext *wpc = WavpackOpenFileInputEx64(&regular_file_reader, file, nullptr, reason, 0, 0);
    if (!wpc) {
        fclose(file);
        error = "cannot read " + path + ": " + reason;
        return false;
    }
    int64_t frames = WavpackGetNumSamples64(wpc);
    bool ok = WavpackGetNumChannels(wpc) == 2 && WavpackGetBitsPerSample(wpc) == 16 &&
              WavpackGetSampleRate(wpc) == (uint32_t)rate && frames > 0 && frames < 3600LL * rate;
    if (!ok) {
        error = path + " is not 16-bit stereo at 48000 Hz with its length in the header";
    } else {
        std::vector<int32_t> samples((size_t)frames * 2);
        ok = WavpackUnpackSamples(wpc, samples.data(), (uint32_t)frames) == (uint32_t)frames;
        if (!ok)
            error = "cannot decode " + path;
        interleaved.assign(samples.begin(), samples.end());
    }
    WavpackCloseFile(wpc);
    fclose(file);
    return ok;
}
