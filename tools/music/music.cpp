// music: renders the show's score into its WavPack music file, or reports
// the figures of a music file.
//
//   music SCORE OUTPUT FONT...     FONT is PATH or NAME=PATH; the first is
//                                  the soundfont of parts that name none
//   music --report SCORE MUSIC [FONT...]
//                                  with the soundfonts, also the figures
//                                  of the parts rendered alone
//
// Every part of the score plays on a General MIDI synthesiser; the mix is
// 91 s of 48000 Hz 16-bit stereo, beat 1 at frame 0, mastered to -16 LUFS
// with its true peak under -1 dBFS and faded to silence over its last second
// (the last chord has rung out by then). The same score and soundfonts always
// give the same file. A mix that is digital silence or too quiet to master
// (no 400 ms block over -70 LUFS) is refused with a line and status 1, and
// the output is left as it was.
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

std::vector<music_font> fonts_of(int argc, char **argv, int first)
{
    std::vector<music_font> fonts;
    for (int i = first; i < argc; i++) {
        const char *eq = strchr(argv[i], '=');
        if (eq)
            fonts.push_back({std::string(argv[i], (size_t)(eq - argv[i])), eq + 1});
        else
            fonts.push_back({"", argv[i]});
    }
    return fonts;
}

int report(int argc, char **argv)
{
    score s;
    std::string error;
    std::vector<int16_t> samples;
    if (!score_load(argv[2], s, error) || !music_read(argv[3], samples, error)) {
        fprintf(stderr, "music: %s\n", error.c_str());
        return 1;
    }
    music_figures f = music_measure(samples, s);
    std::vector<music_font> fonts = fonts_of(argc, argv, 4);
    if (!fonts.empty()) {
        std::vector<music_audio> parts;
        std::vector<music_row_attack> rows;
        int64_t frames = (int64_t)(samples.size() / 2);
        if (!music_render_parts(s, fonts, frames, parts, error) || !music_row_attacks(s, fonts, frames, rows, error)) {
            fprintf(stderr, "music: %s\n", error.c_str());
            return 1;
        }
        music_measure_parts(parts, rows, s, f);
    }
    printf("%s\n", argv[3]);
    music_print(f, stdout);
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
    std::vector<music_font> fonts = fonts_of(argc, argv, 3);
    music_audio audio;
    if (!music_render(s, fonts, (int64_t)(music_seconds * music_rate), audio, error)) {
        fprintf(stderr, "music: %s\n", error.c_str());
        return 1;
    }
    master_result m = master_mix(audio);
    if (m.samples.empty()) {
        fprintf(stderr, "music: the mix is digital silence or too quiet to master (no 400 ms block over -70 LUFS)\n");
        return 1;
    }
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
    if (argc >= 4 && strcmp(argv[1], "--report") == 0)
        return report(argc, argv);
    if (argc < 4 || argv[1][0] == '-') {
        fprintf(stderr, "usage: music SCORE OUTPUT FONT...   (FONT: PATH or NAME=PATH)\n"
                        "       music --report SCORE MUSIC [FONT...]\n");
        return 2;
    }
    return render(argc, argv);
}
