// Rendering the score with the General MIDI synthesiser and encoding it:
// notes attack at their exact frames, the same score sounds the same, and
// the WavPack file holds the samples losslessly with their count.
#include "encode.h"
#include "render.h"
#include "support/support.h"
#include "tools/score_fixture.h"

#include <gtest/gtest.h>
#include <wavpack/wavpack.h>

#include <cmath>

namespace {

// FluidR3 alone: every part plays from the one soundfont.
const std::vector<music_font> fluid_only = {{"", "/usr/share/sounds/sf2/FluidR3_GM.sf2"}};
// The soundfonts the build renders the show's music with.
const std::vector<music_font> show_fonts = {
    {"fluid", "/usr/share/sounds/sf2/FluidR3_GM.sf2"},
    {"musescore", "/usr/share/sounds/sf3/MuseScore_General_Full.sf3"},
};

const score &show_score()
{
    static score s = [] {
        score r;
        std::string error;
        EXPECT_TRUE(score_load("tools/score/score.txt", r, error)) << error;
        return r;
    }();
    return s;
}

const int64_t milli_per_beat = score_ticks_per_beat * score_milli;

music_audio render(const score &s, int64_t frames)
{
    music_audio audio;
    std::string error;
    EXPECT_TRUE(music_render(s, fluid_only, frames, audio, error)) << error;
    return audio;
}

// The first frame from `from` on at which the sound reaches a tenth of its
// peak over the next 100 ms: where the renderer places a note's attack.
int64_t attack_after(const music_audio &a, int64_t from)
{
    const int64_t window = music_rate / 10;
    float peak = 0;
    for (int64_t i = from; i < from + window; i++)
        peak = std::fmax(peak, std::fabs(a.left[i]) + std::fabs(a.right[i]));
    int64_t i = from;
    while (i < from + window && std::fabs(a.left[i]) + std::fabs(a.right[i]) < 0.1f * peak)
        i++;
    return i;
}

}  // namespace

// Tom hits and piano notes at 16 nudges a few ticks apart, so their frames
// fall at every kind of offset within the synthesiser's 64-frame blocks:
// each attack lands within 4 frames (0.08 ms) of its exact frame.
TEST(MusicRender, AttacksLandOnTheirExactFrames)
{
    for (const char *instrument : {"part d channel=9 kit=16\n", "part p channel=0 program=0\n",
                                   "part p channel=0 program=0 touch=60 release=12\n"}) {
        SCOPED_TRACE(instrument);
        std::string text = instrument;
        for (int k = 0; k < 16; k++)
            text += "bar " + std::to_string(k + 2) + "\n1+" + std::to_string(7 * k + 5) + " " +
                    (instrument[5] == 'd' ? "midtom" : "C6") + " 100 1/4\n";
        score s = parse_score(text);
        music_audio a = render(s, 18 * 4 * music_rate * 60 / 127);
        for (const score_note &n : s.notes) {
            int64_t expected = score_sample(n.start, music_rate);
            int64_t attack = attack_after(a, expected - music_rate / 100);
            EXPECT_LE(std::llabs(attack - expected), 4) << score_position_text(n.start);
        }
    }
}

// Energy of the sound over frames [from, to).
double energy(const music_audio &a, int64_t from, int64_t to)
{
    double sum = 0;
    for (int64_t i = from; i < to; i++)
        sum += (double)a.left[i] * a.left[i] + (double)a.right[i] * a.right[i];
    return sum;
}

// A light touch raises soft notes and leaves the loudest as they are; a
// short release silences a note sooner after its end, not before.
TEST(MusicRender, TouchAndReleaseShapeTheNotes)
{
    const int64_t beat = music_rate * 60 / 127;
    auto piano = [](const char *settings, int velocity) {
        return render(parse_score(std::string("part p channel=0 program=0 reverb=0 ") + settings + "\n1 C4 " +
                                  std::to_string(velocity) + " 1\n"),
                      3 * music_rate * 60 / 127);
    };
    for (int velocity : {40, 127}) {
        SCOPED_TRACE(velocity);
        double plain = energy(piano("", velocity), 0, beat), light = energy(piano("touch=60", velocity), 0, beat);
        if (velocity == 127)
            EXPECT_DOUBLE_EQ(light, plain);
        else
            EXPECT_GT(light, 2.0 * plain);
    }
    music_audio plain = piano("", 100), damped = piano("release=12", 100);
    EXPECT_NEAR(energy(damped, 0, beat), energy(plain, 0, beat), 1e-4 * energy(plain, 0, beat));
    EXPECT_LT(energy(damped, beat, beat + music_rate / 10), 0.25 * energy(plain, beat, beat + music_rate / 10));
}

TEST(MusicRender, SameScoreSameSound)
{
    score s = parse_score(
        "part p channel=0 program=0 reverb=90 chorus=40\n1 C4+E4+G4 90 2\n2.5 B4 70\n"
        "part d channel=9 kit=16\n1 kick\n2 snare\n");
    music_audio a = render(s, music_rate), b = render(s, music_rate);
    EXPECT_TRUE(a.left == b.left && a.right == b.right);
    float peak = 0;
    for (float v : a.left)
        peak = std::fmax(peak, std::fabs(v));
    EXPECT_GT(peak, 0.01f);
}

TEST(MusicRender, RefusesWhatItCannotPlay)
{
    music_audio a;
    std::string error;
    score clash = parse_score("part a channel=3 program=1\n1 C4\npart b channel=3 program=2\n1 D4\n");
    EXPECT_FALSE(music_render(clash, fluid_only, 1000, a, error));
    EXPECT_EQ(error, "parts \"a\" and \"b\" share channel 3 but sound differently");
    score ok = parse_score("part a channel=3\n1 C4\n");
    EXPECT_FALSE(music_render(ok, {{"", "no/such.sf2"}}, 1000, a, error));
    EXPECT_EQ(error, "cannot load the soundfont no/such.sf2");
    score named = parse_score("part a channel=3 font=other\n1 C4\n");
    EXPECT_FALSE(music_render(named, fluid_only, 1000, a, error));
    EXPECT_EQ(error, "part \"a\" wants the soundfont \"other\", which was not given");
    score filtered = parse_score("part a channel=3 width=50\n1 C4\npart b channel=3\n1 D4\n");
    EXPECT_FALSE(music_render(filtered, fluid_only, 1000, a, error));
    EXPECT_EQ(error, "parts \"a\" and \"b\" share channel 3 but sound differently");
}

TEST(MusicEncode, LosslessWithTheFrameCountInTheHeader)
{
    const int frames = 3 * music_rate + 17;
    std::vector<int16_t> samples(2 * frames);
    for (int i = 0; i < frames; i++) {
        samples[2 * i] = (int16_t)std::lrint(30000 * std::sin(i * 0.05));
        samples[2 * i + 1] = (int16_t)(i % 3 == 0 ? 32767 : (i % 3 == 1 ? -32768 : i));
    }
    std::vector<uint8_t> file, again;
    ASSERT_TRUE(wavpack_encode(samples, music_rate, file));
    ASSERT_TRUE(wavpack_encode(samples, music_rate, again));
    EXPECT_TRUE(file == again);

    std::string path = scratch_dir() + "/music.wv";
    write_file(path, std::string(file.begin(), file.end()));
    char reason[80];
    WavpackContext *wpc = WavpackOpenFileInput(path.c_str(), reason, 0, 0);
    ASSERT_NE(wpc, nullptr) << reason;
    EXPECT_EQ(WavpackGetNumSamples64(wpc), frames);
    EXPECT_EQ(WavpackGetSampleRate(wpc), 48000u);
    EXPECT_EQ(WavpackGetNumChannels(wpc), 2);
    EXPECT_EQ(WavpackGetBitsPerSample(wpc), 16);
    std::vector<int32_t> decoded(2 * frames + 2);
    EXPECT_EQ(WavpackUnpackSamples(wpc, decoded.data(), frames + 1), (uint32_t)frames);
    WavpackCloseFile(wpc);
    for (int i = 0; i < 2 * frames; i++)
        ASSERT_EQ(decoded[i], samples[i]) << i;
}

// The show's own table parts, with the soundfonts, presets and shaping they
// play with: every attack lands within 1 ms of its exact frame. The rise of a
// low piano note beats, so a tenth of its peak moves a little with the span
// its peak is taken over (here from 10 ms before its time, in the renderer
// from its start); reverb and chorus, which build up after the attack, are
// left out for the same reason.
TEST(MusicRender, ShowTablePartsAttackOnTheirExactFrames)
{
    const score &show = show_score();
    for (size_t p = 0; p < show.parts.size(); p++) {
        if (show.parts[p].table.empty())
            continue;
        SCOPED_TRACE(show.parts[p].name);
        score s;
        s.parts.push_back(show.parts[p]);
        s.parts[0].reverb = s.parts[0].chorus = 0;
        int k = 0;
        for (const score_note &n : show.notes) {
            if ((size_t)n.part != p || k == 12)
                continue;
            // A bar apart, so each rings out first, and each a few ticks
            // further into its block.
            s.notes.push_back({(4 * k + 2) * milli_per_beat + (7 * k + 5) * score_milli, milli_per_beat / 2,
                               n.note, std::max(n.velocity, 60), 0, n.line});
            k++;
        }
        music_audio a;
        std::string error;
        ASSERT_TRUE(music_render(s, show_fonts, 52 * milli_per_beat / 1000 * music_rate / 1016, a, error)) << error;
        for (const score_note &n : s.notes) {
            int64_t expected = score_sample(n.start, music_rate);
            int64_t attack = attack_after(a, expected - music_rate / 100);
            EXPECT_LE(std::llabs(attack - expected), music_rate / 1000) << "note " << n.note << " from line " << n.line;
        }
    }
}

// Each part of the show alone, a few of its notes: it keeps its sound when
// folded to mono (no preset or width that cancels itself) and carries no DC
// (no preset or filter that offsets it).
TEST(MusicRender, ShowPartsFoldToMonoWithoutOffset)
{
    const score &show = show_score();
    const int64_t slot = 3 * score_ticks_per_second * score_milli;  // 3 s a part
    score s;
    s.parts = show.parts;
    std::vector<int64_t> first(show.parts.size(), -1);
    std::vector<int> count(show.parts.size(), 0);
    for (const score_note &n : show.notes) {
        if (count[n.part] == 12)
            continue;
        if (first[n.part] < 0)
            first[n.part] = n.start;
        score_note m = n;
        m.start = n.start - first[n.part] + n.part * slot + score_milli;
        if (m.start >= (n.part + 1) * slot - slot / 3)
            continue;
        m.length = std::min(n.length, slot / 3);
        s.notes.push_back(m);
        count[n.part]++;
    }
    music_audio a;
    std::string error;
    int64_t frames = score_sample((int64_t)show.parts.size() * slot, music_rate);
    ASSERT_TRUE(music_render(s, show_fonts, frames, a, error)) << error;
    for (size_t p = 0; p < show.parts.size(); p++) {
        SCOPED_TRACE(show.parts[p].name);
        int64_t from = score_sample((int64_t)p * slot, music_rate), to = score_sample((int64_t)(p + 1) * slot, music_rate);
        double mono = 0, both = 0, sum = 0;
        for (int64_t i = from; i < to; i++) {
            double l = a.left[i], r = a.right[i];
            mono += 0.25 * (l + r) * (l + r);
            both += 0.5 * (l * l + r * r);
            sum += 0.5 * (l + r);
        }
        ASSERT_GT(both, 0.0) << "silent";
        EXPECT_LT(10 * std::log10(both / mono), 3.0) << "dB lost in mono";
        double n = (double)(to - from);
        EXPECT_LT(std::fabs(sum / n), 0.01 * std::sqrt(both / n)) << "offset against its level";
    }
}

// Every table row of the show, measured in the excerpt the renderer places
// it by (music_row_attacks: what it adds to the part's notes around it, dry
// on one synthesiser, less what it cuts short when it strikes a key its part
// still sounds): it reaches a tenth of its peak within 1 ms of its time. A
// restruck key damps the note before it as the new one starts, which its
// sound alone would put up to 2 ms off. The whole part as the music renders
// it (eight synthesisers, reverb and chorus) sounds a note a little
// otherwise than the excerpt; measuring a row there takes rendering the
// part up to it twice, minutes for the show, so this test does not.
TEST(MusicRender, EveryTableRowAttacksWithinAMillisecondInItsExcerpt)
{
    const score &show = show_score();
    std::vector<music_row_attack> rows;
    std::string error;
    ASSERT_TRUE(music_row_attacks(show, show_fonts, 91 * music_rate, rows, error)) << error;
    size_t table_notes = 0;
    for (const score_note &n : show.notes)
        table_notes += !show.parts[n.part].table.empty();
    EXPECT_EQ(rows.size(), table_notes);
    for (const music_row_attack &r : rows) {
        const score_note &n = show.notes[r.note];
        SCOPED_TRACE(testing::Message() << show.parts[n.part].name << " note " << n.note << " at "
                                        << score_position_text(n.start));
        ASSERT_TRUE(r.sounds);
        EXPECT_LE(std::fabs(r.tenth_ms), 1.0);
        EXPECT_GT(r.half_ms, r.tenth_ms - 1e-9);
    }
}
