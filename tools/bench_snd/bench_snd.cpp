// How long snd_load takes to decode the music, against how long it plays.
//
// Decodes "data/music.wv" (or the file named on the command line) whole, as
// start-up does. Without that file it encodes a stand-in of the same shape
// first (91 s of 16-bit stereo at 48000 Hz) into a temporary file.
// Depends on: the sound module, the music tool's WavPack encoder, Google
// Benchmark.
#include "snd.h"

#include "base/system.h"
#include "encode.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

static std::string music_path = "data/music.wv";
static std::string music_label = music_path;

// One stand-in frame: a chord that pulses at 127 beats per minute, and a
// little noise so the encoder meets something like a real mix.
static void stand_in_frame(int64_t frame, uint32_t *noise, int16_t *left, int16_t *right)
{
    double t = (double)frame / 48000.0;
    double beat = std::fmod(t * 127.0 / 60.0, 1.0);
    double pulse = std::exp(-6.0 * beat);
    double chord = std::sin(2 * M_PI * 220.0 * t) + 0.6 * std::sin(2 * M_PI * 277.18 * t) +
                   0.5 * std::sin(2 * M_PI * 329.63 * t);
    *noise = *noise * 1664525u + 1013904223u;
    double hiss = ((int32_t)(*noise >> 16) - 32768) / 32768.0;
    *left = (int16_t)(6000.0 * pulse * chord + 800.0 * hiss);
    *right = (int16_t)(6000.0 * pulse * chord - 800.0 * hiss);
}

static bool encode_stand_in(const std::string &path, int64_t frames)
{
    std::vector<int16_t> samples(2 * (size_t)frames);
    uint32_t noise = 1;
    for (int64_t k = 0; k < frames; k++)
        stand_in_frame(k, &noise, &samples[2 * k], &samples[2 * k + 1]);
    std::vector<uint8_t> bytes;
    if (!wavpack_encode(samples, 48000, bytes))
        return false;
    FILE *file = fopen(path.c_str(), "wb");
    if (!file)
        return false;
    bool written = fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return fclose(file) == 0 && written;
}

// snd_load prints a line per load: keep them out of the report.
struct quiet_stdout {
    int saved;
    quiet_stdout()
    {
        fflush(stdout);
        saved = dup(1);
        FILE *null = fopen("/dev/null", "w");
        dup2(fileno(null), 1);
        fclose(null);
    }
    ~quiet_stdout()
    {
        fflush(stdout);
        dup2(saved, 1);
        close(saved);
    }
};

static void decode_music(benchmark::State &state)
{
    {
        quiet_stdout quiet;
        for (auto _ : state) {
            snd_load(music_path.c_str());
            tracked_free(snd_music_samples);
            snd_music_samples = nullptr;
        }
    }
    if (snd_sample_count == 0) {
        state.SkipWithError(("no music decoded from " + music_path).c_str());
        return;
    }
    double seconds = (double)snd_sample_count / snd_sample_rate;
    state.SetLabel(music_label);
    state.counters["music_s"] = seconds;
    // Seconds of music decoded per second of work.
    state.counters["x_realtime"] =
        benchmark::Counter(seconds, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(decode_music)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    if (argc > 1)
        music_path = music_label = argv[1];

    std::string stand_in;
    if (access(music_path.c_str(), R_OK) != 0) {
        char pattern[] = "/tmp/bench_snd-XXXXXX";
        int fd = mkstemp(pattern);
        if (fd < 0)
            return 1;
        close(fd);
        stand_in = pattern;
        fprintf(stderr, "%s not found: decoding a 91 s stand-in\n", music_path.c_str());
        if (!encode_stand_in(stand_in, 91 * 48000))
            return 1;
        music_path = stand_in;
        music_label = "91 s stand-in";
    }

    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (!stand_in.empty())
        unlink(stand_in.c_str());
    return 0;
}
