// music: renders the show's score into its WavPack music file, or reports
// the figures of a music file.
//
//   music SCORE OUTPUT FONT...     FONT is PATH or NAME=PATH; the first is
//                                  the soundfont of parts that name none
//   music --report SCORE MUSIC
//
// Every part of the score plays on a General MIDI synthesiser; the mix is
// 91 s of 48000 Hz 16-bit stereo, beat 1 at frame 0, mastered to -16 LUFS
// with its true peak under -1 dBFS and faded to silence over its last second
// (the last chord has rung out by then). The same score and soundfonts always
// give the same file.
//
// Owns: nothing. Depends on: the score, the renderer, the master, the
// encoder, the report, the tools' file writer. Threads: main only.
#include "encode.h"
#include "file_out.h"
#include "master.h"
#include "render.h"
#include "report.h"
#include "score.h"

#include <cstdio>
#include <cstring>

namespace {

const double music_seconds = 91.0;

int report(const char *score_path, const char *music_path)
{
    score s;
    std::string error;
    std::vector<int16_t> samples;
    if (!score_load(score_path, s, error) || !music_read(music_path, samples, error)) {
        fprintf(stderr, "music: %s\n", error.c_str());
        return 1;
    }
    printf("%s\n", music_path);
    music_print(music_measure(samples, s), stdout);
    return 0;
}

int render(int argc, char **argv)
{
    score s;
    std::string error;
    if (!score_load(argv[1], s, error)) {
        fprintf(stderr, "music: %s\n", error.c_str());
        return 1;
    }
    std::vector<music_font> fonts;
    for (int i = 3; i < argc; i++) {
        const char *eq = strchr(argv[i], '=');
        if (eq)
            fonts.push_back({std::string(argv[i], (size_t)(eq - argv[i])), eq + 1});
        else
            fonts.push_back({"", argv[i]});
    }
    music_audio audio;
    if (!music_render(s, fonts, (int64_t)(music_seconds * music_rate), audio, error)) {
        fprintf(stderr, "music: %s\n", error.c_str());
        return 1;
    }
    master_result m = master_mix(audio);
    std::vector<uint8_t> file;
    if (!wavpack_encode(m.samples, music_rate, file)) {
        fprintf(stderr, "music: the WavPack encoder failed\n");
        return 1;
    }
    if (!file_out_replace("music", argv[2], file.data(), file.size()))
        return 1;
    printf("music: %s, %.1f s, %.1f LUFS, true peak %.1f dBTP (gain %+.1f dB), %zu bytes\n", argv[2],
           music_seconds, m.loudness, m.true_peak_db, m.gain_db, file.size());
    return 0;
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc == 4 && strcmp(argv[1], "--report") == 0)
        return report(argv[2], argv[3]);
    if (argc < 4 || argv[1][0] == '-') {
        fprintf(stderr, "usage: music SCORE OUTPUT FONT...   (FONT: PATH or NAME=PATH)\n"
                        "       music --report SCORE MUSIC\n");
        return 2;
    }
    return render(argc, argv);
}
