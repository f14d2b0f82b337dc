// WavPack files made at test time: a WAV file written here, encoded by the
// wavpack command-line tool.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct wav_format {
    int32_t rate;
    int32_t channels;
    int32_t bits;         // 8, 16, 24 or 32
    bool floats = false;  // 32-bit float samples, each value / 32768
};

// A PCM WAV file of interleaved values (signed, also at 8 bits). claimed_frames, when not negative, is
// the length the header states instead of the true one.
void write_wav(const std::string &path, const wav_format &format,
               const std::vector<int32_t> &values, int64_t claimed_frames = -1);

enum wavpack_piping {
    WAVPACK_FILES,        // file to file: the header carries the frames encoded
    WAVPACK_OUTPUT_PIPED, // output through a pipe: the header keeps the WAV's claim
    WAVPACK_BOTH_PIPED,   // input and output piped, length ignored: no total at all
};

// Encodes wav into wv with the wavpack tool and extra options (e.g.
// "--blocksize=1000"); fails the calling test if the tool fails.
void wavpack_encode(const std::string &wav, const std::string &wv, wavpack_piping piping,
                    const std::string &options = "");

// A scratch .wv file of the given values, encoded file to file.
std::string wavpack_fixture(const std::string &name, const wav_format &format,
                            const std::vector<int32_t> &values,
                            const std::string &options = "");
