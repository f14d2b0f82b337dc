// The music file the build renders from the score (data/music.wv): its
// format, its level, and its notes heard where the scene's tables put them.
#include "scene/note_tables.h"

#include <gtest/gtest.h>
#include <wavpack/wavpack.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace {

const char *const music_path = "data/music.wv";
const int rate = 48000;

struct decoded {
    bool ok = false;
    int64_t frames = 0;
    uint32_t rate = 0;
    int channels = 0, bits = 0;
    std::vector<int32_t> samples;  // interleaved
};

const decoded &music()
{
    static decoded d = [] {
        decoded r;
        char error[80];
        WavpackContext *wpc = WavpackOpenFileInput(music_path, error, 0, 0);
        if (!wpc)
            return r;
        r.frames = WavpackGetNumSamples64(wpc);
        r.rate = WavpackGetSampleRate(wpc);
        r.channels = WavpackGetNumChannels(wpc);
        r.bits = WavpackGetBitsPerSample(wpc);
        if (r.frames > 0 && r.frames < 200LL * rate && r.channels == 2) {
            r.samples.resize((size_t)r.frames * 2);
            r.ok = WavpackUnpackSamples(wpc, r.samples.data(), (uint32_t)r.frames) == (uint32_t)r.frames;
        }
        WavpackCloseFile(wpc);
        return r;
    }();
    return d;
}

// The second difference of the mono mix: it rises sharply where a note's
// attack begins and stays small under sustained sound.
std::vector<double> transients(const decoded &d)
{
    std::vector<double> mono(d.frames), out(d.frames, 0.0);
    for (int64_t i = 0; i < d.frames; i++)
        mono[i] = 0.5 * (d.samples[2 * i] + d.samples[2 * i + 1]);
    for (int64_t i = 2; i < d.frames; i++)
        out[i] = std::fabs(mono[i] - 2 * mono[i - 1] + mono[i - 2]);
    return out;
}

struct onset {
    double isolation;  // the attack's strength over what sounded just before
    double error_ms;   // where the attack begins, against the table time
};

// The attack of a note expected at frame e: the first frame from 2 ms before
// e on whose transient exceeds twice the strongest of the 25 ms before that.
onset find_onset(const std::vector<double> &t, int64_t e)
{
    const int64_t ms = rate / 1000;
    double background = 0, attack = 0;
    for (int64_t i = e - 25 * ms; i < e - 2 * ms; i++)
        background = std::fmax(background, t[i]);
    for (int64_t i = e; i < e + 5 * ms; i++)
        attack = std::fmax(attack, t[i]);
    int64_t at = e + 5 * ms;
    for (int64_t i = e - 2 * ms; i < e + 5 * ms; i++)
        if (t[i] > 2 * background) {
            at = i;
            break;
        }
    return {attack / (background + 1e-9), (double)(at - e) / (double)ms};
}

}  // namespace

TEST(Music, SixteenBitStereoAt48kHzWithItsLengthInTheHeader)
{
    const decoded &d = music();
    ASSERT_TRUE(d.ok) << "cannot decode " << music_path << " (the build's assets target renders it)";
    EXPECT_EQ(d.rate, 48000u);
    EXPECT_EQ(d.channels, 2);
    EXPECT_EQ(d.bits, 16);
    EXPECT_EQ(d.frames, 91LL * rate);  // about 91 s, with the last chord rung out
}

// Mastered under a true-peak ceiling of -1 dBFS, so the samples themselves
// peak a little lower; nothing reaches full scale.
TEST(Music, PeaksUnderMinusOneDecibelWithoutClipping)
{
    const decoded &d = music();
    ASSERT_TRUE(d.ok);
    int32_t peak = 0;
    double sum = 0;
    for (int32_t s : d.samples) {
        peak = std::max(peak, std::abs(s));
        sum += (double)s * s;
    }
    EXPECT_LE(peak, 29205);  // -1 dBFS
    EXPECT_GE(peak, 26029);  // -2 dBFS: the limiter does not leave headroom unused
    double rms_db = 10 * std::log10(sum / (double)d.samples.size() / (32768.0 * 32768.0));
    EXPECT_GT(rms_db, -22.0);
    EXPECT_LT(rms_db, -12.0);
    // Faded to silence at the very end.
    for (int64_t i = d.frames - 8; i < d.frames; i++)
        EXPECT_LE(std::abs(d.samples[2 * i]), 2);
}

TEST(Music, BeatOneStartsAtFrameZero)
{
    const decoded &d = music();
    ASSERT_TRUE(d.ok);
    int64_t first = -1;
    for (int64_t i = 0; i < d.frames && first < 0; i++)
        if (std::abs(d.samples[2 * i]) > 64 || std::abs(d.samples[2 * i + 1]) > 64)
            first = i;
    EXPECT_GE(first, 0);
    EXPECT_LT(first, 3 * rate / 1000);  // the attacks of bar 1's first notes
}

// Drum, piano and crowd notes whose attacks stand clear of what sounds
// before them begin within 1 ms of their table times: the scene shows a note
// exactly when it is heard. The piano and crowd rows lie in the theme and the
// hook, where the beat attacks on the same grid by the same rule.
TEST(Music, IsolatedNotesSoundAtTheirTableTimes)
{
    const decoded &d = music();
    ASSERT_TRUE(d.ok);
    std::vector<double> t = transients(d);
    struct row {
        const char *table_name;
        const note_event *table;
        size_t index;
    } rows[] = {
        {"drums", note_table_drums, 2},   {"drums", note_table_drums, 7},
        {"drums", note_table_drums, 10},  {"drums", note_table_drums, 12},
        {"drums", note_table_drums, 25},  {"piano", note_table_piano, 43},
        {"piano", note_table_piano, 52},  {"piano", note_table_piano, 85},
        {"piano", note_table_piano, 130}, {"piano", note_table_piano, 172},
        {"jumpers", note_table_jumpers, 19}, {"jumpers", note_table_jumpers, 46},
        {"jumpers", note_table_jumpers, 61},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(testing::Message() << r.table_name << " row " << r.index);
        const note_event &e = r.table[r.index];
        onset o = find_onset(t, std::lround((double)e.time * rate));
        ASSERT_GT(o.isolation, 4.0) << "not isolated enough to measure";
        EXPECT_LE(std::fabs(o.error_ms), 1.0) << "attack at " << o.error_ms << " ms";
    }
}
