// music: renders the show's score into its WavPack music file.
//
//   music SCORE SOUNDFONT OUTPUT
//
// Every part of the score plays on a General MIDI synthesiser; the mix is
// 91 s of 48000 Hz 16-bit stereo, beat 1 at frame 0, faded to silence over
// its last second (the last chord has rung out by then), scaled so its peak
// sits at -1 dBFS and therefore never clips. The same score and soundfont
// always give the same file.
//
// Owns: nothing. Depends on: the score, the renderer, the encoder.
// Threads: main only.
#include "encode.h"
#include "render.h"
#include "score.h"

#include <cmath>
#include <cstdio>
#include <fstream>

namespace {

const double music_seconds = 91.0;
const double fade_seconds = 1.0;
const double peak_target = 0.8912509;  // -1 dBFS

double peak_of(const music_audio &a)
{
    double peak = 0;
    for (size_t i = 0; i < a.left.size(); i++)
        peak = std::fmax(peak, std::fmax(std::fabs(a.left[i]), std::fabs(a.right[i])));
    return peak;
}

// Fades the last second out on a half cosine, scales to the target peak and
// rounds to 16 bits, left then right.
std::vector<int16_t> master(const music_audio &a, double &gain)
{
    size_t frames = a.left.size();
    size_t fade = (size_t)(fade_seconds * music_rate);
    double peak = peak_of(a);
    gain = peak > 0 ? peak_target / peak : 1.0;
    std::vector<int16_t> out(frames * 2);
    for (size_t i = 0; i < frames; i++) {
        double g = gain;
        if (i + fade >= frames)
            g *= 0.5 + 0.5 * std::cos(M_PI * (double)(i + fade - frames + 1) / (double)fade);
        out[2 * i] = (int16_t)std::lrint(a.left[i] * g * 32767.0);
        out[2 * i + 1] = (int16_t)std::lrint(a.right[i] * g * 32767.0);
    }
    return out;
}

double rms_dbfs(const std::vector<int16_t> &samples)
{
    double sum = 0;
    for (int16_t s : samples)
        sum += (double)s * s;
    return 10.0 * std::log10(sum / (double)samples.size() / (32768.0 * 32768.0));
}

// Writes beside the target and renames, so a failed run leaves no torn file.
bool write_file(const std::string &path, const std::vector<uint8_t> &bytes)
{
    std::string temporary = path + ".tmp";
    {
        std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char *>(bytes.data()), (std::streamsize)bytes.size());
        if (!file.flush())
            return false;
    }
    return std::rename(temporary.c_str(), path.c_str()) == 0;
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc != 4) {
        fprintf(stderr, "usage: music SCORE SOUNDFONT OUTPUT\n");
        return 2;
    }
    score s;
    std::string error;
    if (!score_load(argv[1], s, error)) {
        fprintf(stderr, "music: %s\n", error.c_str());
        return 1;
    }
    music_audio audio;
    if (!music_render(s, argv[2], (int64_t)(music_seconds * music_rate), audio, error)) {
        fprintf(stderr, "music: %s\n", error.c_str());
        return 1;
    }
    double gain;
    std::vector<int16_t> samples = master(audio, gain);
    std::vector<uint8_t> file;
    if (!wavpack_encode(samples, music_rate, file)) {
        fprintf(stderr, "music: the WavPack encoder failed\n");
        return 1;
    }
    if (!write_file(argv[3], file)) {
        fprintf(stderr, "music: cannot write %s\n", argv[3]);
        return 1;
    }
    printf("music: %s, %.1f s, peak -1.0 dBFS (gain %.2f), rms %.1f dBFS, %zu bytes\n", argv[3],
           music_seconds, gain, rms_dbfs(samples), file.size());
    return 0;
}
