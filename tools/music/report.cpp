// The music's figures (see report.h).
//
// Piano notes: a note is heard when, within 25 ms of its time, the energy of
// its pitch band rises 3 dB or more over the 25 ms before. The band is a
// sixth of an octave around its fundamental, or for a note below 200 Hz
// around its lowest harmonic from 200 Hz (a low note is heard by its
// overtones), run forwards and backwards so it adds no delay.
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
#include "tables.h"

#include <wavpack/wavpack.h>

#include <algorithm>
#include <cmath>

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

std::vector<double> mono_of(const std::vector<int16_t> &x)
{
    std::vector<double> m(x.size() / 2);
    for (size_t i = 0; i < m.size(); i++)
        m[i] = (x[2 * i] + x[2 * i + 1]) / 65536.0;
    return m;
}

void measure_loudness(const std::vector<int16_t> &x, const score &sc, music_figures &f)
{
    loudness_figures l = loudness_measure(x, true);
    f.integrated = l.integrated;
    f.true_peak_db = l.true_peak_db;
    auto time_of = [](size_t k) { return (double)((k + 1) * loudness_step) / rate; };
    for (const score_section &p : sc.sections) {
        report_section s{p.name, p.first_bar, p.last_bar, 0, 1e9, -1e9};
        double t0 = bar_seconds(p.first_bar) + 3.0, t1 = bar_seconds(p.last_bar + 1);
        double power = 0;
        int n = 0;
        for (size_t k = 0; k < l.short_term.size(); k++)
            if (time_of(k) >= t0 && time_of(k) <= t1) {
                power += std::pow(10.0, l.short_term[k] / 10.0);
                s.low = std::min(s.low, l.short_term[k]);
                s.high = std::max(s.high, l.short_term[k]);
                n++;
            }
        s.mean = n ? db(power / n) : -HUGE_VAL;
        f.sections.push_back(s);
    }
    double run = 0;
    f.quiet_seconds = 0;
    f.ring_out = ring_out_of(sc);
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
    f.sample_peak_db = 20.0 * std::log10(std::max(peak, 1) / 32768.0);
    size_t frames = x.size() / 2;
    f.worst_mono_loss_db = 0;
    f.worst_mono_second = 0;
    f.mono_seconds_over_3db = 0;
    for (size_t s = 0; (s + 1) * rate <= frames; s++) {
        double mono = 0, both = 0;
        for (size_t i = s * rate; i < (s + 1) * rate; i++) {
            double l = x[2 * i] / 32768.0, r = x[2 * i + 1] / 32768.0;
            mono += 0.25 * (l + r) * (l + r);
            both += 0.5 * (l * l + r * r);
        }
        if (both / rate < 1e-7)  // silence: nothing to lose
            continue;
        double loss = db(both) - db(mono);
        if (loss > f.worst_mono_loss_db) {
            f.worst_mono_loss_db = loss;
            f.worst_mono_second = (int)s;
        }
        if (loss > 3.0) {
            f.mono_seconds_over_3db++;
            f.mono_seconds.push_back((int)s);
        }
    }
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
    f.sub_20hz_share = energy > 0 ? low / energy : 0;
}

// Energy in 5 ms frames of the note's band around frame e: the highest
// frame from e on within 25 ms over the mean of the 25 ms before.
double band_rise_db(const std::vector<double> &mono, int64_t e, int note)
{
    double f0 = 440.0 * std::pow(2.0, (note - 69) / 12.0);
    double hz = f0 * std::ceil(200.0 / f0 - 1e-9);
    int64_t from = std::max<int64_t>(0, e - 200 * ms), to = std::min<int64_t>((int64_t)mono.size(), e + 200 * ms);
    std::vector<double> band(mono.begin() + from, mono.begin() + to);
    for (int pass = 0; pass < 2; pass++) {
        biquad bp = biquad_band_pass(hz, rate, 8.65);
        for (double &v : band)
            v = bp.run(v);
        std::reverse(band.begin(), band.end());
    }
    auto energy = [&](int64_t a, int64_t b) {
        double sum = 0;
        for (int64_t i = std::max(a, from); i < std::min(b, to); i++)
            sum += band[i - from] * band[i - from];
        return sum / (double)(b - a);
    };
    double before = energy(e - 25 * ms, e), after = 0;
    for (int64_t a = e; a + 5 * ms <= e + 25 * ms; a += ms)
        after = std::max(after, energy(a, a + 5 * ms));
    return db(after) - db(before);
}

void measure_piano(const std::vector<double> &mono, const score &s, music_figures &f)
{
    f.piano_notes = f.piano_heard = f.piano_outside = 0;
    std::vector<table_row> rows = table_rows(s, "piano");
    for (size_t i = 0; i < rows.size(); i++) {
        const note_event &e = rows[i].event;
        if (note_event_is_end(e) || e.velocity < 40)
            continue;
        int64_t at = std::lround((double)e.time * rate);
        if (at < 0 || at + 25 * ms > (int64_t)mono.size()) {
            f.piano_outside++;
            continue;
        }
        f.piano_notes++;
        double rise = band_rise_db(mono, at, e.note);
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

const char *verdict(bool ok) { return ok ? "ok" : "MISSED"; }

void print_rows(const std::vector<report_row> &rows, const char *unit, FILE *out)
{
    for (const report_row &r : rows)
        fprintf(out, "      row %3zu  %-22s note %3d  velocity %3d  %+.2f %s\n", r.row, r.where.c_str(), r.note,
                r.velocity, r.value, unit);
}

}  // namespace

music_figures music_measure(const std::vector<int16_t> &interleaved, const score &s)
{
    music_figures f{};
    f.seconds = (double)(interleaved.size() / 2) / rate;
    measure_loudness(interleaved, s, f);
    measure_level(interleaved, f);
    std::vector<double> mono = mono_of(interleaved);
    measure_piano(mono, s, f);
    measure_onsets(mono, s, f);
    return f;
}

void music_print(const music_figures &f, FILE *out)
{
    fprintf(out, "length                 %.2f s\n", f.seconds);
    fprintf(out, "integrated loudness    %.1f LUFS   (target -16 +-1: %s)\n", f.integrated,
            verdict(std::fabs(f.integrated + 16.0) <= 1.0));
    fprintf(out, "short-term loudness by section (3 s, LUFS: power mean, lowest, highest):\n");
    if (f.sections.empty())
        fprintf(out, "  the score names no sections\n");
    const report_section *hook = nullptr, *theme = nullptr;
    for (const report_section &s : f.sections) {
        fprintf(out, "  %-18s bars %2d-%2d  %6.1f  %6.1f  %6.1f\n", s.name.c_str(), s.first_bar, s.last_bar,
                s.mean, s.low, s.high);
        if (s.name == "hook")
            hook = &s;
        if (s.name == "theme")
            theme = &s;
    }
    if (hook && theme)
        fprintf(out, "theme against hook     %+.1f LU   (within 3 LU: %s)\n", theme->mean - hook->mean,
                verdict(std::fabs(theme->mean - hook->mean) <= 3.0));
    double four_bars = bar_seconds(5);
    fprintf(out, "longest stretch below -24 LUFS short-term before the ring-out  %.1f s   (under 4 bars, %.2f s: %s)\n",
            f.quiet_seconds, four_bars, verdict(f.quiet_seconds < four_bars));
    fprintf(out, "sample peak            %.2f dBFS\n", f.sample_peak_db);
    fprintf(out, "true peak (4x)         %.2f dBTP   (at most -1: %s)\n", f.true_peak_db,
            verdict(f.true_peak_db <= -1.0));
    fprintf(out, "clipped samples        %d   (%s)\n", f.clipped, verdict(f.clipped == 0));
    fprintf(out, "mono fold-down loss    worst %.2f dB in second %d, %d seconds over 3 dB   (%s)\n",
            f.worst_mono_loss_db, f.worst_mono_second, f.mono_seconds_over_3db,
            verdict(f.mono_seconds_over_3db == 0));
    if (!f.mono_seconds.empty()) {
        fprintf(out, "      seconds:");
        for (int second : f.mono_seconds)
            fprintf(out, " %d", second);
        fprintf(out, "\n");
    }
    fprintf(out, "DC                     %.6f of full scale   (under 0.0001: %s)\n", f.dc, verdict(f.dc < 1e-4));
    fprintf(out, "energy below 20 Hz     %.3f %%   (under 0.5 %%: %s)\n", 100.0 * f.sub_20hz_share,
            verdict(f.sub_20hz_share < 0.005));
    double heard = f.piano_notes ? (double)f.piano_heard / f.piano_notes : 0;
    fprintf(out, "piano notes heard      %d of %d with velocity 40 or more, %.1f %%   (at least 90 %%: %s)\n",
            f.piano_heard, f.piano_notes, 100.0 * heard, verdict(heard >= 0.9));
    if (f.piano_outside)
        fprintf(out, "    %d not measured: outside the music\n", f.piano_outside);
    if (!f.piano_unheard.empty())
        fprintf(out, "    not heard (rise of the pitch band within 25 ms):\n");
    print_rows(f.piano_unheard, "dB", out);
    fprintf(out, "table rows' onsets (rows whose attack stands clear enough to measure):\n");
    for (const report_onsets &o : f.onsets) {
        fprintf(out, "  %-8s %3d rows, %3d measured, %3d within 1 ms, worst %.2f ms, mean %+.2f ms   (%s)\n",
                o.table.c_str(), o.rows, o.measured, o.within_1ms, o.worst_ms, o.mean_ms,
                verdict(o.within_1ms == o.measured));
        if (o.outside)
            fprintf(out, "      %d not measured: outside the music\n", o.outside);
        print_rows(o.late, "ms", out);
    }
}

bool music_read(const std::string &path, std::vector<int16_t> &interleaved, std::string &error)
{
    char reason[80] = "";
    WavpackContext *wpc = WavpackOpenFileInput(path.c_str(), reason, 0, 0);
    if (!wpc) {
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
    return ok;
}
