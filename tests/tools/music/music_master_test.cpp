// Mastering and measuring: the master reaches its loudness under its peak
// ceiling without offset and refuses a mix too quiet to reach it, the report
// finds the faults it is there to find, and the show's music meets its
// figures.
#include "attack.h"
#include "filter.h"
#include "loudness.h"
#include "master.h"
#include "report.h"
#include "support/child.h"
#include "support/support.h"
#include "tables.h"
#include "tools/score_fixture.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdio>
#include <iterator>
#include <map>
#include <thread>

namespace {

// Quiet chords with a DC offset, one loud click and a deep bass; whole
// periods in every 100 ms.
music_audio test_mix(double seconds)
{
    music_audio a;
    size_t n = (size_t)(seconds * music_rate);
    a.left.resize(n);
    a.right.resize(n);
    for (size_t i = 0; i < n; i++) {
        double t = (double)i / music_rate;
        double v = 0.05 * std::sin(2 * M_PI * 220 * t) + 0.04 * std::sin(2 * M_PI * 280 * t) +
                   0.06 * std::sin(2 * M_PI * 60 * t) + 0.05;
        if (t >= 5.0 && t < 5.005)
            v += 0.9 * std::sin(2 * M_PI * 3000 * t);
        a.left[i] = (float)v;
        a.right[i] = (float)(0.8 * v);
    }
    return a;
}

std::vector<int16_t> interleave(const music_audio &a)
{
    std::vector<int16_t> out(2 * a.left.size());
    for (size_t i = 0; i < a.left.size(); i++) {
        out[2 * i] = (int16_t)std::lrint(a.left[i] * 32767.0);
        out[2 * i + 1] = (int16_t)std::lrint(a.right[i] * 32767.0);
    }
    return out;
}

// The show's score and its music (data/music.wv, which the build renders).
bool load_show(score &s, std::vector<int16_t> &samples)
{
    std::string error;
    bool ok = score_load("tools/score/score.txt", s, error) && music_read("data/music.wv", samples, error);
    EXPECT_TRUE(ok) << error;
    return ok;
}

// The report as music_print prints it.
std::string printed(const music_figures &f)
{
    char *text = nullptr;
    size_t size = 0;
    FILE *out = open_memstream(&text, &size);
    music_print(f, out);
    fclose(out);
    std::string s(text, size);
    free(text);
    return s;
}

const std::vector<music_font> show_fonts = {
    {"fluid", "/usr/share/sounds/sf2/FluidR3_GM.sf2"},
    {"musescore", "/usr/share/sounds/sf3/MuseScore_General_Full.sf3"},
};

// The show's parts alone, as the mix places and shapes them; rendered once
// for the tests that need them.
const std::vector<music_audio> &show_parts(const score &s, int64_t frames)
{
    static std::vector<music_audio> parts;
    if (parts.empty()) {
        std::string error;
        EXPECT_TRUE(music_render_parts(s, show_fonts, frames, parts, error)) << error;
    }
    return parts;
}

double db_of(double power) { return 10 * std::log10(std::max(power, 1e-30)); }

// In place, radix 2.
void fft(std::vector<std::complex<double>> &a)
{
    size_t n = a.size();
    for (size_t i = 1, j = 0; i < n; i++) {
        size_t bit = n >> 1;
        for (; j & bit; bit >>= 1)
            j ^= bit;
        j ^= bit;
        if (i < j)
            std::swap(a[i], a[j]);
    }
    for (size_t len = 2; len <= n; len <<= 1) {
        std::complex<double> step = std::polar(1.0, -2 * M_PI / (double)len);
        for (size_t i = 0; i < n; i += len) {
            std::complex<double> w = 1;
            for (size_t k = 0; k < len / 2; k++, w *= step) {
                std::complex<double> u = a[i + k], v = a[i + k + len / 2] * w;
                a[i + k] = u + v;
                a[i + k + len / 2] = u - v;
            }
        }
    }
}

// 2-5 kHz over 0.5-2 kHz, power per octave, of the mid channel over frames
// [from, to): Welch's average of Hann-windowed 8192-frame periodograms
// overlapping by half.
double presence_by_welch(const std::vector<int16_t> &interleaved, int64_t from, int64_t to)
{
    const size_t n = 8192;
    std::vector<double> psd(n / 2, 0.0);
    for (int64_t at = from; at + (int64_t)n <= to; at += n / 2) {
        std::vector<std::complex<double>> a(n);
        for (size_t i = 0; i < n; i++)
            a[i] = 0.5 * (interleaved[2 * (at + i)] + interleaved[2 * (at + i) + 1]) *
                   (0.5 - 0.5 * std::cos(2 * M_PI * (double)i / n));
        fft(a);
        for (size_t k = 0; k < n / 2; k++)
            psd[k] += std::norm(a[k]);
    }
    auto band = [&](double low, double high) {
        double sum = 0;
        for (size_t k = 0; k < n / 2; k++) {
            double hz = (double)k * music_rate / n;
            sum += hz >= low && hz < high ? psd[k] : 0.0;
        }
        return db_of(sum / std::log2(high / low));
    };
    return band(2000, 5000) - band(500, 2000);
}

}  // namespace

TEST(MusicMaster, LoudnessUnderTheCeilingWithoutOffset)
{
    music_audio mix = test_mix(10.0);
    master_result m = master_mix(mix);
    loudness_figures f = loudness_measure(m.samples, false);
    EXPECT_NEAR(f.integrated, master_loudness, 0.1);
    EXPECT_LE(f.true_peak_db, master_peak_db);
    EXPECT_NEAR(m.loudness, f.integrated, 1e-9);
    double sum = 0;
    for (size_t i = 0; i < m.samples.size(); i += 2)
        sum += m.samples[i];
    EXPECT_LT(std::fabs(sum / (double)(m.samples.size() / 2)) / 32768.0, 1e-4);
    // Away from the click the limiter leaves the chords alone: their level
    // holds still from one 100 ms to the next.
    double low = HUGE_VAL, high = 0;
    for (int w = 15; w < 35; w++) {
        double sum_sq = 0;
        for (size_t i = (size_t)w * music_rate / 10; i < (size_t)(w + 1) * music_rate / 10; i++)
            sum_sq += (double)m.samples[2 * i] * m.samples[2 * i];
        low = std::min(low, sum_sq);
        high = std::max(high, sum_sq);
    }
    EXPECT_LT(10 * std::log10(high / low), 0.1);
    // The last second fades to nothing; the same mix, the same samples.
    EXPECT_EQ(m.samples[m.samples.size() - 2], 0);
    EXPECT_TRUE(master_mix(mix).samples == m.samples);
}

// A score whose mix has no 400 ms block over the -70 LUFS gate has no gain
// that reaches the master's loudness: the tool refuses it and leaves the
// file as it was.
TEST(MusicMaster, TheToolRefusesAMixTooQuietToMaster)
{
    std::string binary = tool_binary("music", "music");
    if (binary.empty())
        GTEST_SKIP() << "built without the asset tools";
    const std::pair<const char *, const char *> scores[] = {
        // Under a 16-bit step (FluidSynth leaves a residue of 2e-7).
        {"a drum note the kit lacks", "part d channel=9 kit=0\n1 100 100 1\n"},
        {"one C4 at velocity 3", "part a channel=0\n1 C4 3 1\n"},
    };
    for (const auto &[name, text] : scores) {
        SCOPED_TRACE(name);
        std::string dir = scratch_subdir("too_quiet"), score = dir + "/score.txt", music = dir + "/music.wv";
        write_file(score, text);
        write_file(music, "before\n");
        child_result r = run_program({binary, score, music, show_fonts[0].path});
        EXPECT_EQ(r.exit_code, 1);
        EXPECT_EQ(r.output, "music: the mix is digital silence or too quiet to master (no 400 ms block over -70 LUFS)\n");
        EXPECT_TRUE(read_file(music) == "before\n") << "the file was replaced";
    }
}

TEST(MusicReport, FindsAntiPhaseOffsetAndLateNotes)
{
    score s = parse_score("part p table=piano:0\n"
                          "bar 2\n1 A4 100 1\n3 A4 100 1\n"
                          "bar 3\n1 A4 30 1\n3 A4 100 1\n");
    const double beat = 60.0 / 127.0;
    music_audio a;
    size_t n = (size_t)(4 * 4 * beat * music_rate);
    a.left.assign(n, 0.0f);
    a.right.assign(n, 0.0f);
    // Bar 2 beat 1 on time, beat 3 four ms late, bar 3 beat 1 written soft
    // and played, beat 3 never played.
    for (double start : {4 * beat, 6 * beat + 0.004, 8 * beat})
        for (size_t i = (size_t)std::lround(start * music_rate); i < (size_t)((start + beat) * music_rate); i++) {
            double t = (double)i / music_rate - start;
            a.left[i] += (float)(0.3 * std::exp(-t * 6) * std::sin(2 * M_PI * 440 * t));
        }
    // The second second in anti-phase, and an offset throughout.
    for (size_t i = 0; i < n; i++) {
        a.right[i] = i >= (size_t)music_rate && i < (size_t)(2 * music_rate) ? -a.left[i] : a.left[i];
        a.left[i] += 0.01f;
        a.right[i] += 0.01f;
    }
    music_figures f = music_measure(interleave(a), s);
    EXPECT_EQ(f.mono_seconds, std::vector<int>{1});
    EXPECT_NEAR(f.dc, 0.01, 1e-4);
    EXPECT_EQ(f.piano_notes, 4);
    EXPECT_EQ(f.piano_heard, 3);
    ASSERT_EQ(f.piano_unheard.size(), 1u);
    EXPECT_EQ(f.piano_unheard[0].row, 3u);
    ASSERT_EQ(f.onsets.size(), 3u);
    EXPECT_EQ(f.onsets[0].table, "piano");
    EXPECT_EQ(f.onsets[0].measured, 3);
    ASSERT_EQ(f.onsets[0].late.size(), 1u);
    EXPECT_EQ(f.onsets[0].late[0].row, 1u);
    EXPECT_NEAR(f.onsets[0].late[0].value, 4.0, 0.1);
}

// The figures of the show's music (data/music.wv, which the build renders).
TEST(MusicReport, TheShowsMusicMeetsItsFigures)
{
    score s;
    std::vector<int16_t> samples;
    ASSERT_TRUE(load_show(s, samples));
    music_figures f = music_measure(samples, s);
    EXPECT_NEAR(f.integrated, -16.0, 1.0);
    EXPECT_LE(f.true_peak_db, -1.0);
    EXPECT_EQ(f.clipped, 0);
    EXPECT_EQ(f.mono_seconds_over_3db, 0) << f.worst_mono_loss_db << " dB in second " << f.worst_mono_second;
    EXPECT_LT(f.dc, 1e-4);
    EXPECT_LT(f.sub_20hz_share, 0.005);
    EXPECT_LT(f.quiet_seconds, 4 * 4 * 60.0 / 127.0);
    std::map<std::string, const report_section *> by_name;
    for (const report_section &section : f.sections)
        by_name[section.name] = &section;
    for (const char *name : {"intro", "hook", "theme", "cascade", "tom break", "return"})
        ASSERT_TRUE(by_name.count(name)) << name;
    EXPECT_LE(std::fabs(by_name["theme"]->mean - by_name["hook"]->mean), 3.0);
    // The form: the return as loud as the cascade and the loudest moment
    // after it; a tom break that holds up; bright theme and cascade; an
    // intro whose low mids do not cloud its tune; a last chord that rings
    // out by itself, its low end dying with the rest.
    EXPECT_LE(std::fabs(by_name["return"]->mean - by_name["cascade"]->mean), 1.0);
    EXPECT_GE(f.late_peak, f.early_peak);
    EXPECT_GE(by_name["tom break"]->mean, -16.0);
    EXPECT_LE(by_name["tom break"]->fall, 6.0);
    EXPECT_LE(f.intro_low_mids_db, 2.0);
    EXPECT_GE(f.presence_db, -8.0);
    EXPECT_GE(presence_by_welch(samples, std::lround(by_name["theme"]->start * music_rate),
                                std::lround(by_name["cascade"]->end * music_rate)),
              -8.0);
    EXPECT_GE(f.ending_fall, 8.0);
    EXPECT_LE(f.low_drop_db, 18.0) << "at " << f.low_drop_at << " s";
    // By the first three harmonics' rise over every row. The runs' lowest
    // notes, 15 ms apart, mostly cannot rise 3 dB in a 25 ms window; the
    // velocities around the rest make room for them.
    EXPECT_GE(f.piano_heard, 0.92 * f.piano_notes);
    // Those not heard today are these (the report lists them); a row heard
    // today may not go unheard, whatever the share.
    const size_t unheard_today[] = {2,   3,   4,   5,   39,  113, 116, 120, 132, 151, 204, 206, 207,
                                    220, 249, 253, 257, 259, 307, 308, 309, 310, 312, 313, 314};
    for (const report_row &r : f.piano_unheard)
        EXPECT_TRUE(std::binary_search(std::begin(unheard_today), std::end(unheard_today), r.row))
            << "piano row " << r.row << ", " << r.where << ", note " << r.note << " velocity " << r.velocity << ": "
            << r.value << " dB";
    // Attacks found on the mix, where a row stands clear of everything
    // else, by the report's rule (report_onset_worst_ms says why one may
    // read a little late).
    for (const report_onsets &o : f.onsets) {
        SCOPED_TRACE(o.table);
        EXPECT_GE(o.measured, 20);
        EXPECT_TRUE(music_onsets_hold(o)) << o.within_1ms << " of " << o.measured << " within 1 ms, worst "
                                          << o.worst_ms << " ms";
    }
    // The report judges by the same targets: it misses nothing this test
    // holds, and measures every figure but the parts alone.
    std::string report = printed(f);
    EXPECT_EQ(report.find("MISSED"), std::string::npos) << report;
    EXPECT_NE(report.find("figures not measured   1\n"), std::string::npos) << report;
}

// Figures over sections the score does not name, or the music does not hold
// whole, over stretches that are empty or run backwards, over less music
// than their window or none loud enough for the integrated loudness's gate,
// over digital silence (of the whole music or of the stretch they read), and
// figures past the music's end: each says it was not measured and why (and
// a figure that is one number is NaN), the report counts them, and none
// prints a made-up number or a floor of silence. Each fixture names every
// figure it cannot measure, so one more fails too; the thresholds stand
// between two rows.
// The music's length reads the same in every line that gives it.
TEST(MusicReport, FiguresItCannotMeasureSayNotMeasured)
{
    const std::string form = "section 1-2 intro\nsection 3-4 hook\nsection 5-6 theme\nsection 7-8 cascade\n"
                             "section 9-10 tom break\n";
    const std::string piano = "part p table=piano:0\nbar 12\n1 A4 100 1\n";
    const std::string first_bar = "part p table=piano:0\nbar 1\n1 A4 100 1\n";
    auto plus = [](std::vector<std::string> names, const std::vector<std::string> &more) {
        names.insert(names.end(), more.begin(), more.end());
        return names;
    };
    // In every report: the parts are never rendered here, the one piano
    // row's attack never stands clear of the test mix (or lies outside it),
    // and no score has drum or jumper rows.
    const std::vector<std::string> always = {"parts alone", "  piano", "  drums", "  jumpers"};
    const std::vector<std::string> no_return = {"return against cascade", "loudest 3 s from the return to the end"};
    const std::vector<std::string> only_return = {
        "return against cascade", "theme against hook", "tom break", "intro 200-500 Hz over 0.5-2 kHz",
        "hook 2-5 kHz over 0.5-2 kHz", "theme and cascade 2-5 kHz over 0.5-2 kHz"};
    const std::vector<std::string> no_sections = plus(only_return, {"loudest 3 s from the return to the end"});
    const std::vector<std::string> no_ring_out = {"longest stretch below -24 LUFS short-term before the ring-out",
                                                  "ring-out: momentary loudness fall", "ring-out: fall below 150 Hz"};
    const std::vector<std::string> cut = plus(
        no_ring_out, {"  theme              bars  5- 6", "  cascade            bars  7- 8",
                      "  tom break          bars  9-10", "  return             bars 11-12", "theme against hook",
                      "return against cascade", "loudest 3 s from the return to the end", "tom break",
                      "theme and cascade 2-5 kHz over 0.5-2 kHz", "piano rows heard"});
    const std::vector<std::string> under_a_second =
        plus(plus(no_sections, no_ring_out), {"piano rows heard", "mono fold-down loss"});
    struct fixture {
        const char *name;
        std::string score;
        double seconds;
        std::vector<std::string> unmeasured;  // but those always unmeasured
        std::pair<double, double> silent = {0, 0};  // seconds from and to which the music is digital silence
        std::vector<std::string> says = {};         // lines the report prints, one after another
        std::pair<double, double> kept = {0, 0};    // seconds within the silence left sounding
        bool right_is_minus_left = false;           // so the mono fold-down is digital silence
    } fixtures[] = {
        {"the return renamed", form + "section 11-12 reprise\n" + piano, 26, no_return},
        {"no sections", piano, 26, no_sections},
        {"a 10 s cut", form + "section 11-12 return\n" + piano, 10, cut},
        // 3.44 s of the theme's 3.78 s: enough for short-term values, not
        // the whole section.
        {"an 11 s cut", form + "section 11-12 return\n" + piano, 11, cut},
        // The presence runs from the theme's start to the cascade's end.
        {"theme and cascade swapped", "section 1-2 intro\nsection 3-4 hook\nsection 5-6 cascade\n"
                                      "section 7-8 theme\nsection 9-10 tom break\nsection 11-12 return\n" + piano,
         26, {"theme and cascade 2-5 kHz over 0.5-2 kHz"}},
        {"the theme a section after the cascade", "section 1-2 intro\nsection 3-4 hook\nsection 5-6 cascade\n"
                                                  "section 7-8 tom break\nsection 9-10 theme\n"
                                                  "section 11-12 return\n" + piano,
         26, {"theme and cascade 2-5 kHz over 0.5-2 kHz"}},
        {"nothing before the return", "section 1-2 return\nsection 3-4 hook\nsection 5-6 theme\n"
                                      "section 7-8 cascade\n" + piano,
         26, {"loudest 3 s from the return to the end", "intro 200-500 Hz over 0.5-2 kHz", "tom break"}},
        // The fade 0.11 s after the last attack, under the 0.3 s a 0.25 s
        // fall of 50 ms frames spans.
        {"a short ring-out", form + piano, 21.9, plus(no_return, {"ring-out: fall below 150 Hz"})},
        {"the last attack at 0 s in 3 s", first_bar, 3,
         plus(no_sections, {"longest stretch below -24 LUFS short-term before the ring-out",
                            "ring-out: momentary loudness fall", "piano rows heard"})},
        {"under a second", first_bar, 0.9, under_a_second},
        // The return 1.89 s in: every 3 s before it would take in the
        // music's start or the return.
        {"the return at bar 2", "section 2-3 return\n" + piano, 26, no_sections},
        // 3.78 s in, after silence: the whole 3 s that end by it are
        // silent; those that take in some of the return count on neither
        // side.
        {"the return at bar 3 after silence", "section 3-4 return\n" + piano, 26, only_return, {0, 3.78},
         {"loudest 3 s from 3.8 s to the end -15.8 LUFS, before silent   (at least as loud: ok)"}},
        // Under one gating block the master finds no loudness to set and
        // gives no samples: the music is digital silence of that length.
        {"under one gating block", first_bar, 0.02,
         plus(under_a_second, {"integrated loudness", "energy below 20 Hz"})},
        // 19152 frames. Rounded, the length would read as the block.
        {"just under one gating block", first_bar, 0.399,
         plus(under_a_second, {"integrated loudness", "energy below 20 Hz"}), {0, 0},
         {"length                 399 ms",
          "integrated loudness    not measured: the music holds 399 ms, under one 400 ms gating block"}},
        {"one gating block", first_bar, 0.4, under_a_second},
        {"20 s of silence", piano, 20,
         plus(plus(no_sections, no_ring_out),
              {"piano rows heard", "integrated loudness", "mono fold-down loss", "energy below 20 Hz"}),
         {0, 20},
         {"integrated loudness    not measured: no 400 ms block of the music is over the -70 LUFS absolute gate"}},
        {"0.5 s of silence", first_bar, 0.5, plus(under_a_second, {"integrated loudness", "energy below 20 Hz"}),
         {0, 0.5}},
        // The ring-out's fall from 2 s before the fade (19 s) to it: from
        // silence (at either end or both) none is defined; into it, the
        // fall is whole.
        {"20 s of silence rung out", first_bar, 20,
         plus(plus(no_sections, no_ring_out),
              {"integrated loudness", "piano rows heard", "mono fold-down loss", "energy below 20 Hz"}),
         {0, 20},
         {"ring-out: momentary loudness fall not measured: the music is digital silence 2 s before the fade: "
          "nothing falls from there",
          "ring-out: fall below 150 Hz not measured: 300-2000 Hz sounds and falls under 6 dB in no 0.25 s from the "
          "score's last attack (0.00 s) to the fade (19.00 s)"}},
        {"a ring-out rising out of silence", first_bar, 20,
         plus(no_sections, {"longest stretch below -24 LUFS short-term before the ring-out",
                            "ring-out: momentary loudness fall", "piano rows heard"}),
         {0, 17},
         {"ring-out: momentary loudness fall not measured: the music is digital silence 2 s before the fade: "
          "nothing falls from there"}},
        {"a ring-out falling into silence", first_bar, 20,
         plus(no_sections, {"longest stretch below -24 LUFS short-term before the ring-out", "piano rows heard"}),
         {18.6, 20},
         {"ring-out: momentary loudness falls to digital silence over the 2 s before the fade   (at least 8: ok)",
          "ring-out: below 150 Hz falls at most 4.6 dB in 0.25 s (at 4.75 s) while 300-2000 Hz holds   "
          "(at most 18: ok)"}},
        // The mix's click at 5 s alone: 300-2000 Hz rises out of silence
        // into it, and falls from it by far more than 6 dB.
        {"one click in 20 s of silence", first_bar, 20,
         plus(plus(no_sections, no_ring_out), {"piano rows heard"}),
         {0, 20},
         {"ring-out: fall below 150 Hz not measured: 300-2000 Hz sounds and falls under 6 dB in no 0.25 s from the "
          "score's last attack (0.00 s) to the fade (19.00 s)"},
         {5.0, 5.005}},
        // The fold-down loses every second whole; the mid channel, which the
        // piano rows and the ring-out's bands read, is silent.
        {"right the left's negative", first_bar, 20,
         plus(no_sections, {"longest stretch below -24 LUFS short-term before the ring-out",
                            "ring-out: fall below 150 Hz", "piano rows heard"}),
         {0, 0},
         {"mono fold-down loss    the fold-down cancels the music in second 0, 20 seconds over 3 dB   (MISSED)"},
         {0, 0},
         true},
        // A window of digital silence in the intro is its low; its mean,
        // over whole windows every 0.5 s, still takes in sound.
        {"the intro's first 3.2 s silent", form + "section 11-12 return\n" + piano, 26,
         {"  intro              bars  1- 2", "intro 200-500 Hz over 0.5-2 kHz"}, {0, 3.2},
         {"  intro              bars  1- 2 not measured: 3 s of digital silence end in the section \"intro\""}},
        // Silent from 4.6 s to 7.7 s: the theme's first value (the 3 s to
        // 7.6 s) falls into silence, and each whole window in it takes in
        // sound.
        {"a fall into silence entering the theme", form + "section 11-12 return\n" + piano, 26,
         {"  theme              bars  5- 6", "theme against hook", "theme and cascade 2-5 kHz over 0.5-2 kHz"},
         {4.6, 7.7}},
        // The show's score over a silent render (a soundfont missing, say):
        // nothing reads as a balanced mix, and what silence has (no
        // clipping, no DC) stays.
        {"the show's score over silence", read_file("tools/score/score.txt"), 91,
         plus(plus(no_sections, {"  intro              bars  1-14", "  hook               bars 15-22",
                                 "  theme              bars 23-29", "  cascade            bars 30-34",
                                 "  tom break          bars 35-38", "  return             bars 39-44",
                                 "  ending             bars 45-46"}),
              {"integrated loudness", "ring-out: momentary loudness fall", "ring-out: fall below 150 Hz",
               "mono fold-down loss", "energy below 20 Hz"}),
         {0, 91},
         {"sample peak            silent", "true peak (4x)         silent   (at most -1: ok)",
          "clipped samples        0   (ok)",
          "mono fold-down loss    not measured: no whole second of the music reaches -70 dB of full scale (mean "
          "square)",
          "DC                     0.000000 of full scale   (under 0.0001: ok)",
          "energy below 20 Hz     not measured: the music is digital silence",
          "piano rows heard       0 of 338 (first three harmonics up 3 dB in 25 ms), 0.0 %   (at least 92 %: MISSED)",
          "    not heard (rise at the first three harmonics):",
          "      row   0  bar 22, beat 3+457     note  24  velocity  96  silent"}},
    };
    for (const fixture &x : fixtures) {
        SCOPED_TRACE(x.name);
        master_result m = master_mix(test_mix(x.seconds));
        if (m.samples.empty())
            m.samples.assign(2 * (size_t)std::lround(x.seconds * music_rate), 0);
        auto silence = [&](double from, double to) {
            size_t end = std::min(m.samples.size(), 2 * (size_t)std::lround(to * music_rate));
            std::fill(m.samples.begin() + std::min(end, 2 * (size_t)std::lround(from * music_rate)),
                      m.samples.begin() + end, 0);
        };
        silence(x.silent.first, std::min(x.kept.first, x.silent.second));
        silence(std::max(x.kept.second, x.silent.first), x.silent.second);
        for (size_t i = 0; x.right_is_minus_left && i < m.samples.size(); i += 2)
            m.samples[i + 1] = (int16_t)-m.samples[i];
        music_figures f = music_measure(m.samples, parse_score(x.score));
        std::string report = printed(f);
        std::vector<std::string> expected = plus(x.unmeasured, always), found;
        for (size_t at = 0; (at = report.find(" not measured:", at)) != std::string::npos; at++) {
            size_t line = report.rfind('\n', at) + 1;
            std::string name = report.substr(line, at - line);
            found.push_back(name.erase(name.find_last_not_of(' ') + 1));
        }
        std::sort(expected.begin(), expected.end());
        std::sort(found.begin(), found.end());
        EXPECT_EQ(found, expected) << report;
        EXPECT_NE(report.find("figures not measured   " + std::to_string(found.size()) + "\n"), std::string::npos)
            << report;
        // The line follows the figure: NaN exactly where it says so.
        const std::pair<const char *, double> figures[] = {
            {"integrated loudness", f.integrated},
            {"loudest 3 s from the return to the end", f.late_from},
            {"intro 200-500 Hz over 0.5-2 kHz", f.intro_low_mids_db},
            {"hook 2-5 kHz over 0.5-2 kHz", f.hook_presence_db},
            {"theme and cascade 2-5 kHz over 0.5-2 kHz", f.presence_db},
            {"longest stretch below -24 LUFS short-term before the ring-out", f.quiet_seconds},
            {"ring-out: momentary loudness fall", f.ending_fall},
            {"ring-out: fall below 150 Hz", f.low_drop_db},
            {"mono fold-down loss", f.worst_mono_loss_db},
            {"energy below 20 Hz", f.sub_20hz_share},
        };
        for (const auto &[name, value] : figures)
            EXPECT_EQ(std::isnan(value), std::count(expected.begin(), expected.end(), name) == 1) << name;
        for (const report_section &s : f.sections) {
            char name[64];
            snprintf(name, sizeof name, "  %-18s bars %2d-%2d", s.name.c_str(), s.first_bar, s.last_bar);
            for (double value : {s.mean, s.low, s.high, s.fall})
                EXPECT_EQ(std::isnan(value), std::count(expected.begin(), expected.end(), name) == 1) << name;
        }
        // Floors of silence: short-term loudness, true and sample peak.
        for (const char *made_up : {"nan", "inf", "1000000000", "-300.0", "-200.00", "-90.31"})
            EXPECT_EQ(report.find(made_up), std::string::npos) << made_up << " in\n" << report;
        std::string says;
        for (const std::string &line : x.says)
            says += line + "\n";
        EXPECT_NE(("\n" + report).find("\n" + says), std::string::npos) << says << "missing in\n" << report;
        std::string length = report.substr(23, report.find('\n') - 23);
        for (size_t at = 0; (at = report.find("the music ends at ", at)) != std::string::npos; at++)
            EXPECT_EQ(report.compare(at + 18, length.size() + 1, length + ","), 0) << report;
    }
}

// A FIFO or a directory as the music is refused at once: a FIFO would block
// the decoder's open until a writer came. A writer here opens and closes it,
// so a read that waited for one would find it empty instead of hanging. A
// file that cannot be opened says why.
TEST(MusicReport, ReadsTheMusicFromRegularFilesOnly)
{
    std::string dir = scratch_dir(), fifo = dir + "/music.wv";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::thread writer([&] { close(open(fifo.c_str(), O_WRONLY)); });
    const std::pair<std::string, std::string> refused[] = {
        {fifo, ""}, {dir, ""}, {dir + "/missing.wv", ": No such file or directory"}};
    for (const auto &[path, why] : refused) {
        std::vector<int16_t> samples;
        std::string error;
        EXPECT_FALSE(music_read(path, samples, error));
        EXPECT_EQ(error, "cannot open " + path + " as a regular file" + why);
    }
    // A reader, so the writer's open goes through whenever it comes.
    int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    writer.join();
    close(reader);
}

// A 10 s cut of the show's music against the whole score: the rows past its
// end count as unmeasured instead of reading outside the audio, and the
// sections come from the score.
TEST(MusicReport, RowsPastTheEndOfAShortCutAreUnmeasured)
{
    score s;
    std::vector<int16_t> samples;
    ASSERT_TRUE(load_show(s, samples));
    samples.resize(2 * 10 * 48000);
    music_figures f = music_measure(samples, s);
    EXPECT_GT(f.piano_outside, 300);  // the piano enters at bar 22
    EXPECT_EQ(f.piano_notes, 0);
    for (const report_onsets &o : f.onsets) {
        int past = 0;
        for (const table_row &r : table_rows(s, o.table))
            past += !note_event_is_end(r.event) && r.event.time > 9.9f;
        EXPECT_EQ(o.outside, past) << o.table;
    }
    ASSERT_EQ(f.sections.size(), s.sections.size());
    EXPECT_EQ(f.sections[0].name, s.sections[0].name);
}

// A sound's attack: where it reaches a tenth and a half of its peak over
// its first 100 ms, whatever comes later; silence has none.
TEST(MusicReport, AttackAtATenthAndAHalfOfThePeak)
{
    music_audio a;
    a.left.assign(music_rate, 0.0f);
    a.right = a.left;
    // Silent for 1 ms, a linear rise to 0.8 over 10 ms, held; louder after
    // the first 100 ms.
    for (int64_t i = 48; i < music_rate; i++)
        a.left[i] = a.right[i] = (float)(0.4 * std::min(1.0, (double)(i - 48) / 480.0) + (i >= 4900 ? 0.5 : 0.0));
    attack_offsets o = attack_of(a);
    ASSERT_TRUE(o.sounds);
    EXPECT_NEAR((double)o.tenth, 48 + 48, 1.0);
    EXPECT_NEAR((double)o.half, 48 + 240, 1.0);
    music_audio silent{std::vector<float>(4800), std::vector<float>(4800)};
    EXPECT_FALSE(attack_of(silent).sounds);
}

// The score of a section "intro" over `bars` whose melody, "tune", plays
// the lines `tune`, and of the part "rest", a note in bar 1, unless left
// out.
std::string tune_score(const std::string &bars = "1-2", const std::string &tune = "bar 1\n1 A4 100 4",
                       bool rest = true)
{
    return "section " + bars + " intro melody=tune\npart tune channel=0\n" + tune + "\n" +
           (rest ? "part rest channel=1\nbar 1\n1 A2 100 4\n" : "");
}

// The parts of a score by tune_score rendered alone as 6 s of sines: the
// tune's two partials times `tune_level` (0: digital silence), and the
// rest's 110 Hz and, 20 dB under the tune's, its partials, times
// `rest_level`. The figures of the mix the parts make, and of the parts.
music_figures two_parts(double tune_level, double rest_level = 1, const std::string &text = tune_score())
{
    score s = parse_score(text);
    std::vector<music_audio> parts(s.parts.size());
    int64_t n = 6 * music_rate;
    for (music_audio &p : parts)
        p.left.assign(n, 0.0f), p.right.assign(n, 0.0f);
    music_audio mix = parts[0];
    for (int64_t i = 0; i < n; i++) {
        double t = (double)i / music_rate;
        double tune = tune_level * (0.1 * std::sin(2 * M_PI * 440 * t) + 0.05 * std::sin(2 * M_PI * 880 * t));
        double rest = rest_level * (0.3 * std::sin(2 * M_PI * 110 * t) + 0.01 * std::sin(2 * M_PI * 440 * t) +
                                    0.005 * std::sin(2 * M_PI * 880 * t));
        parts[0].left[i] = parts[0].right[i] = (float)tune;
        if (parts.size() > 1)
            parts[1].left[i] = parts[1].right[i] = (float)rest;
        mix.left[i] = mix.right[i] = (float)(tune + (parts.size() > 1 ? rest : 0.0));
    }
    // The mix the parts make: over a silent one no section is measured.
    music_figures f = music_measure(interleave(mix), s);
    music_measure_parts(parts, {}, s, f);
    return f;
}

// Whether the report holds each of some lines; and never a level of -300.0,
// the floor of digital silence's dB.
void expect_lines(const std::string &report, const std::vector<std::string> &lines)
{
    for (const std::string &line : lines)
        EXPECT_NE(report.find(line), std::string::npos) << line << " missing in\n" << report;
    EXPECT_EQ(report.find("-300.0"), std::string::npos) << report;
}

// A melody and the rest at known levels on the melody's partials: its margin
// is their difference, and the rest is louder on none of them.
TEST(MusicReport, MelodyMarginOnItsOwnPartials)
{
    music_figures f = two_parts(1);
    ASSERT_EQ(f.margins.size(), 1u);
    EXPECT_EQ(f.margins[0].part, "tune");
    EXPECT_EQ(f.margins[0].notes, 1);
    EXPECT_NEAR(f.margins[0].median_db, 20.0, 0.5);
    EXPECT_EQ(f.margins[0].rest_louder, 0.0);
    ASSERT_EQ(f.sections.size(), 1u);
    EXPECT_EQ(f.sections[0].loudest, "rest");
}

// A melody that is digital silence alone read a level of -300.0, a floor,
// and its margin "none of its notes lasts 20 ms" of a note 4 beats long. So
// does the float's residue a synthesiser leaves where a part rests, under
// half a 16-bit step at the mix's gain, as its level and its margin. A
// melody over a rest that is so (a section the melody plays alone, a score
// of one part) read its margin off the floor, "+174.8 dB ... ok": the rest
// is silent, and the melody clears any margin over it.
TEST(MusicReport, AMelodyOrTheRestSilentAloneReadsSilent)
{
    const std::vector<std::string> melody_silent = {
        "melody tune     silent   (the melody loudest: MISSED)\n",
        "  intro tune           not measured: its notes are digital silence alone\n"};
    const std::vector<std::string> rest_silent = {
        "loudest tune  ", "(the melody loudest: ok)\n",
        "  intro              tune       1 notes  rest silent     0 %   (at least +10 dB, at most 15 %: ok)\n"};
    const struct {
        const char *name;
        double tune_level, rest_level;
        std::string score;
        const std::vector<std::string> &says;
    } cases[] = {
        {"the melody digital silence", 0, 1, tune_score(), melody_silent},
        {"the melody a float's residue", 2.5e-19, 1, tune_score(), melody_silent},
        {"the rest digital silence", 1, 0, tune_score(), rest_silent},
        {"the rest under half a 16-bit step", 1, 1e-5, tune_score(), rest_silent},
        {"a score of one part", 1, 1, tune_score("1-2", "bar 1\n1 A4 100 4", false), rest_silent},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        expect_lines(printed(two_parts(c.tune_level, c.rest_level, c.score)), c.says);
    }
}

// A melody's level in a section counts the notes that sound there: one
// held into it from an earlier bar read "it plays no note in the section"
// on the line that named it the loudest part. Its margins, note by note,
// count only the notes that start there. A melody whose notes all lie
// outside the section says so.
TEST(MusicReport, AMelodyPlaysWhereItsNotesSound)
{
    const struct {
        const char *name;
        double tune_level;
        std::string score;
        std::vector<std::string> says;
    } melodies[] = {
        {"no note in the section", 2.5e-19, tune_score("1-2", "bar 3\n1 A4 100 4"),
         {"melody tune            not measured: it plays no note in the section\n",
          "  intro tune           not measured: it plays no note in the section\n"}},
        {"a note held into the section", 4, tune_score("2-3", "bar 1\n1 A4 100 8"),
         {"  intro              loudest tune     ", "(the melody loudest: ok)\n",
          "  intro tune           not measured: no note of it starts in the section\n"}},
    };
    for (const auto &m : melodies) {
        SCOPED_TRACE(m.name);
        std::string report = printed(two_parts(m.tune_level, 1, m.score));
        expect_lines(report, m.says);
    }
}

// The show's parts alone, as the mix places and shapes them: in every
// section with a melody that part is the loudest alone and stands clear of
// the rest on its own partials.
TEST(MusicReport, TheShowsMelodiesCarryTheirSections)
{
    score s;
    std::vector<int16_t> samples;
    ASSERT_TRUE(load_show(s, samples));
    music_figures f = music_measure(samples, s);
    const std::vector<music_audio> &parts = show_parts(s, (int64_t)(samples.size() / 2));
    ASSERT_FALSE(parts.empty());
    music_measure_parts(parts, {}, s, f);
    for (const report_section &section : f.sections) {
        if (section.melody.empty())
            continue;
        SCOPED_TRACE(section.name);
        EXPECT_EQ(section.loudest, section.melody);
    }
    int measured = 0;
    for (const report_margin &m : f.margins) {
        SCOPED_TRACE(m.section);
        // The intro's vibraphone is a soft line over a pulse; every other
        // tune leads outright.
        bool intro = m.section == "intro";
        EXPECT_GE(m.median_db, intro ? 10.0 : 18.0);
        if (intro) {
            EXPECT_LE(m.rest_louder, 0.15);
        }
        measured++;
    }
    EXPECT_EQ(measured, 5);
}

namespace {

// A shown note that must be heard, and the least it must stand over the
// rest (dB).
struct shown_note {
    size_t note;  // into score::notes
    size_t row;   // in its table
    double least_db;
    bool alone;  // measured without the notes struck with it in its part
    bool under;  // known to sit under the rest (known_under_the_rest)
};

// A table's row and the least it must stand over the rest (dB).
struct row_floor {
    const char *table;
    size_t row;
    double least_db;
};

// Shown notes known to sit under the rest, each held no more than 1 dB under
// where it stood when these were set. The piano's low G octave shares the
// tom break's downbeat with the first tom, the bar's hardest hit below
// 300 Hz (below): one hit is heard, with the G inside it. Each G is measured
// alone, without the other's coinciding partials: the lower (row 302),
// whose partials lie every 49 Hz, stands 6.9 dB under the rest, the upper
// (row 303) 2.6 dB. The tom break's first tom plays loud from a part of its
// own and rings over the break's next toms: its second tom (drum row 1)
// stands under it. The cymbals at 85.04 and 85.75 s (drum rows 61 and 65)
// sit under the last stab's mix and always have; the china and the snare
// at 84.80 and 85.51 s (drum rows 59 and 63), in the push and pickup into
// it, stand level with the rest, within 0.3 dB of it.
const row_floor known_under_the_rest[] = {
    {"piano", 302, -7.9}, {"piano", 303, -3.6}, {"drums", 1, -4.2}, {"drums", 59, -0.7},
    {"drums", 61, -4.4},  {"drums", 63, -0.8},  {"drums", 65, -7.9},
};

// In drum_least_db: a row whose floor is in known_under_the_rest.
const double known_under = NAN;

// The least each drum row stands over every other part, its kit's first
// tom included: no more than 1 dB under where it stood when these were set,
// so that masking within the kit shows as it grows. Against the first tom's
// ring rows 2 and 3 stand lower than against the other parts alone.
const double drum_least_db[] = {
    11.5, known_under, 5.8, 12.6, 21.8, 13.8, 15.4, 29.4, 29.1, 6.5,
    20.9, 12.7, 18.3, 13.1, 18.1, 32.6, 24.4, 13.0, 16.2, 29.9,
    28.2, 12.5, 18.9, 16.5, 12.8, 18.1, 17.5, 16.0, 17.7, 17.8,
    17.7, 8.1, 14.9, 13.1, 22.3, 22.9, 16.1, 10.3, 9.1, 17.2,
    17.4, 17.5, 17.1, 18.9, 24.8, 25.3, 22.8, 11.3, 8.3, 9.3,
    7.3, 29.3, 3.7, 6.9, 6.6, 5.6, 8.7, 13.9, 6.3, known_under,
    14.7, known_under, 1.7, known_under, 15.8, known_under, 9.0,
};

// Every crowd jump, none under the rest, and the soft high blip (jumper row
// 57) 3 dB clear of it; every drum row and the piano's low G octave as
// above.
shown_note shown(const std::string &table, size_t note, size_t row)
{
    for (const row_floor &f : known_under_the_rest)
        if (table == f.table && row == f.row)
            return {note, row, f.least_db, table == "piano", true};
    if (table == "jumpers")
        return {note, row, row == 57 ? 3.0 : 0.0, false, false};
    return {note, row, table == "drums" && row < std::size(drum_least_db) ? drum_least_db[row] : NAN, false, false};
}

std::vector<shown_note> shown_notes(const score &s)
{
    std::vector<shown_note> notes;
    for (const std::string table : {"jumpers", "piano", "drums"}) {
        std::vector<size_t> rows;
        for (size_t i = 0; i < s.notes.size(); i++)
            if (s.parts[s.notes[i].part].table == table)
                rows.push_back(i);
        std::stable_sort(rows.begin(), rows.end(),
                         [&](size_t a, size_t b) { return s.notes[a].start < s.notes[b].start; });
        std::vector<table_row> in_table = table_rows(s, table);
        EXPECT_EQ(in_table.size(), rows.size() + 1);
        for (size_t r = 0; r < rows.size() && r + 1 < in_table.size(); r++) {
            EXPECT_EQ(in_table[r].position, s.notes[rows[r]].start);
            EXPECT_EQ(in_table[r].event.note, s.notes[rows[r]].note);
            shown_note n = shown(table, rows[r], r);
            if (!std::isnan(n.least_db))
                notes.push_back(n);
        }
    }
    return notes;
}

// Each note's chord in its part alone (or the note alone, where it asks
// for that): the score with only those notes, rendered. Chords at least
// three beats apart share a rendering, so that none rings into another's
// first 40 ms; `rendering` gives each note's.
std::vector<std::vector<double>> chords_alone(const score &s, const std::vector<shown_note> &notes,
                                              std::vector<size_t> &rendering)
{
    const int64_t apart = 3 * score_ticks_per_beat * score_milli;
    std::vector<score> alone;
    std::vector<size_t> last;  // each rendering's last shown note
    rendering.assign(notes.size(), 0);
    for (size_t k = 0; k < notes.size(); k++) {
        const score_note &n = s.notes[notes[k].note];
        size_t g = 0;
        for (; g < alone.size(); g++) {
            const score_note &before = s.notes[notes[last[g]].note];
            bool chord = !notes[k].alone && !notes[last[g]].alone && before.start == n.start && before.part == n.part;
            if (chord || n.start - before.start >= apart)
                break;
        }
        if (g == alone.size()) {
            alone.push_back(s);
            alone.back().notes.clear();
            last.push_back(k);
        }
        alone[g].notes.push_back(n);
        last[g] = k;
        rendering[k] = g;
    }
    std::vector<std::vector<double>> out;
    for (const score &a : alone) {
        music_audio audio;
        std::string error;
        int64_t end = score_sample(a.notes.back().start, music_rate) + music_rate / 10;
        EXPECT_TRUE(music_render(a, show_fonts, end, audio, error)) << error;
        out.push_back(music_mid(audio));
    }
    return out;
}

// The mid channel of every part but one.
std::vector<double> all_but(const std::vector<music_audio> &parts, size_t part, size_t frames)
{
    std::vector<double> rest(frames, 0.0);
    for (size_t p = 0; p < parts.size(); p++) {
        if (p == part)
            continue;
        std::vector<double> mid = music_mid(parts[p]);
        for (size_t i = 0; i < frames && i < mid.size(); i++)
            rest[i] += mid[i];
    }
    return rest;
}

// The band across which a shown note's partials near the 30 dB cut count
// (partials_of). Between renders a hair apart a partial moves by about
// 2 dB (the snare's 82 Hz partial lay 1.5 dB under the cut in one, 0.5 dB
// over it in another); across 8 dB that moves its weight by 0.4 at most,
// so a margin moves by about as much as the partial did, and a partial
// 4 dB or more from the cut counts as it would without the band.
const double shown_band_db = 8;

// A shown note's margin: what it adds alone against every other part, on
// its own partials over its first 40 ms.
struct shown_margin {
    shown_note shown;
    std::string table, where;
    double db;
};

// Every shown note's margin, measured once for the tests that hold them, in
// the renderings chords_alone makes of all of them together.
const std::vector<shown_margin> &shown_margins()
{
    static std::vector<shown_margin> margins;
    score s;
    std::vector<int16_t> samples;
    if (!margins.empty() || !load_show(s, samples))
        return margins;
    const std::vector<music_audio> &parts = show_parts(s, (int64_t)(samples.size() / 2));
    EXPECT_EQ(parts.size(), s.parts.size());
    if (parts.size() != s.parts.size())
        return margins;
    std::vector<shown_note> notes = shown_notes(s);
    std::vector<size_t> rendering;
    std::vector<std::vector<double>> own = chords_alone(s, notes, rendering);
    std::map<size_t, std::vector<double>> rest_of;  // by part
    for (size_t k = 0; k < notes.size(); k++) {
        const score_note &n = s.notes[notes[k].note];
        std::vector<double> &rest = rest_of[n.part];
        if (rest.empty())
            rest = all_but(parts, n.part, samples.size() / 2);
        partials_power p = partials_of(own[rendering[k]], rest, n.note, score_sample(n.start, music_rate),
                                       music_rate / 25, shown_band_db);
        margins.push_back(
            {notes[k], s.parts[n.part].table, score_position_text(n.start), db_of(p.own) - db_of(p.others)});
    }
    return margins;
}

// Prints and holds at its floor each shown note's margin, of the notes known
// to sit under the rest or of the others; how many.
long hold_margins(bool under)
{
    long held = 0;
    for (const shown_margin &m : shown_margins()) {
        if (m.shown.under != under)
            continue;
        printf("%-8s row %3zu  %-20s %+6.1f dB (least %+.1f)\n", m.table.c_str(), m.shown.row, m.where.c_str(), m.db,
               m.shown.least_db);
        EXPECT_GE(m.db, m.shown.least_db) << m.table << " row " << m.shown.row << ", " << m.where;
        held++;
    }
    return held;
}

}  // namespace

// Shown notes heard: each stands over the rest by at least its floor.
TEST(MusicReport, TheShownNotesStandOverTheRest)
{
    const std::vector<shown_margin> &margins = shown_margins();
    ASSERT_FALSE(margins.empty());
    hold_margins(false);
    EXPECT_EQ(std::count_if(margins.begin(), margins.end(), [](const shown_margin &m) { return m.table == "drums"; }),
              (long)std::size(drum_least_db));
}

// Shown notes known to sit under the rest go no lower; each drum row has its
// floor in one table.
TEST(MusicReport, TheShownNotesKnownUnderTheRestHoldTheirFloors)
{
    ASSERT_FALSE(shown_margins().empty());
    EXPECT_EQ(hold_margins(true), (long)std::size(known_under_the_rest));
    for (const row_floor &f : known_under_the_rest) {
        bool drum = std::string(f.table) == "drums";
        EXPECT_TRUE(!drum || (f.row < std::size(drum_least_db) && std::isnan(drum_least_db[f.row])))
            << "drum row " << f.row;
    }
}

// The tom break enters on its downbeat. Below 300 Hz, where the toms and the
// piano's low G octave sound, the downbeat's first 60 ms are the loudest of
// the bar's first eight sixteenths, at least -19.5 dBFS, with at least 15 dB
// more energy than the 30 ms before them, the cascade's last notes.
TEST(MusicReport, TheTomBreakEntersOnItsDownbeat)
{
    score s;
    std::vector<int16_t> samples;
    ASSERT_TRUE(load_show(s, samples));
    std::vector<double> low = music_mid(samples);
    biquad_pair high_pass = butterworth4_high_pass(60, music_rate), low_pass = butterworth4_low_pass(300, music_rate);
    for (double &v : low)
        v = low_pass.run(high_pass.run(v));
    auto energy = [&](int64_t from, int64_t frames) {
        double e = 0;
        for (int64_t i = from; i < from + frames; i++)
            e += low[(size_t)i] * low[(size_t)i];
        return e;
    };
    const int64_t ms = music_rate / 1000, sixteenth = score_ticks_per_beat * score_milli / 4;
    const int64_t bar = score_bar_start(35), downbeat = score_sample(bar, music_rate);
    std::vector<double> dbfs;
    for (int64_t k = 0; k < 8; k++) {
        dbfs.push_back(db_of(energy(score_sample(bar + k * sixteenth, music_rate), 60 * ms) / (double)(60 * ms)));
        printf("bar 35, sixteenth %d: %+.1f dBFS over 60 ms at 60-300 Hz\n", (int)k + 1, dbfs.back());
    }
    double rise = db_of(energy(downbeat, 60 * ms)) - db_of(energy(downbeat - 30 * ms, 30 * ms));
    printf("the downbeat's energy over the 30 ms before it: %+.1f dB\n", rise);
    EXPECT_EQ(std::max_element(dbfs.begin(), dbfs.end()) - dbfs.begin(), 0);
    EXPECT_GE(dbfs[0], -19.5);
    EXPECT_GE(rise, 15.0);
}
