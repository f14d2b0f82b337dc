// WAV files and their WavPack encodings for the sound tests (see wavpack_fixture.h).
#include "support/wavpack_fixture.h"

#include "support/support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

static void put_le(std::string &out, uint64_t value, int bytes)
{
    for (int i = 0; i < bytes; i++)
        out.push_back((char)((value >> (8 * i)) & 0xFF));
}

void write_wav(const std::string &path, const wav_format &format,
               const std::vector<int32_t> &values, int64_t claimed_frames)
{
    int32_t sample_bytes = format.bits / 8;
    int32_t frame_bytes = sample_bytes * format.channels;
    std::string data;
    for (int32_t value : values) {
        if (format.floats) {
            float f = (float)value / 32768.0f;
            uint32_t bits;
            memcpy(&bits, &f, sizeof bits);
            put_le(data, bits, 4);
        } else {
            // 8-bit WAV samples are unsigned, with 128 for silence.
            put_le(data, (uint32_t)value + (sample_bytes == 1 ? 128u : 0u), sample_bytes);
        }
    }
    int64_t frames = claimed_frames >= 0 ? claimed_frames : (int64_t)values.size() / format.channels;
    uint64_t data_size = (uint64_t)frames * (uint64_t)frame_bytes;
    if (data.size() % 2)
        data.push_back(0);  // RIFF chunks have even length

    std::string wav = "RIFF";
    put_le(wav, 36 + data_size, 4);
    wav += "WAVEfmt ";
    put_le(wav, 16, 4);
    put_le(wav, format.floats ? 3 : 1, 2);  // IEEE float or PCM
    put_le(wav, (uint32_t)format.channels, 2);
    put_le(wav, (uint32_t)format.rate, 4);
    put_le(wav, (uint32_t)(format.rate * frame_bytes), 4);
    put_le(wav, (uint32_t)frame_bytes, 2);
    put_le(wav, (uint32_t)format.bits, 2);
    wav += "data";
    put_le(wav, data_size, 4);
    write_file(path, wav + data);
}

void wavpack_encode(const std::string &wav, const std::string &wv, wavpack_piping piping,
                    const std::string &options)
{
    // Paths come from scratch_dir(): no quoting beyond the plain single quotes.
    std::string tool = "wavpack -q -y " + options;
    std::string command;
    if (piping == WAVPACK_FILES)
        command = tool + " '" + wav + "' -o '" + wv + "'";
    else if (piping == WAVPACK_OUTPUT_PIPED)
        command = tool + " '" + wav + "' -o - | cat > '" + wv + "'";
    else
        command = "cat '" + wav + "' | " + tool + " -i - -o - | cat > '" + wv + "'";
    command = "(" + command + ") 2>/dev/null";
    // The status of a pipeline is cat's, and the tool warns (with a failing
    // status) when it cannot go back to write the length: judge by the output.
    int status = system(command.c_str());
    if (piping == WAVPACK_FILES) {
        ASSERT_EQ(status, 0) << command;
    }
    ASSERT_GE(read_file(wv).size(), 32u) << command;
}

std::string wavpack_fixture(const std::string &name, const wav_format &format,
                            const std::vector<int32_t> &values, const std::string &options)
{
    std::string wav = scratch_dir() + "/" + name + ".wav";
    std::string wv = scratch_dir() + "/" + name + ".wv";
    write_wav(wav, format, values);
    wavpack_encode(wav, wv, WAVPACK_FILES, options);
    return wv;
}
