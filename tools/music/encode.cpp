// WavPack encoding (see encode.h).
//
// Owns: nothing. Depends on: libwavpack. Threads: any.
#include "encode.h"

#include <wavpack/wavpack.h>

#include <algorithm>

namespace {

int append_block(void *id, void *data, int32_t count)
{
    auto *file = static_cast<std::vector<uint8_t> *>(id);
    const uint8_t *bytes = static_cast<const uint8_t *>(data);
    file->insert(file->end(), bytes, bytes + count);
    return 1;
}

}  // namespace

bool wavpack_encode(const std::vector<int16_t> &interleaved, int rate, std::vector<uint8_t> &file)
{
    file.clear();
    WavpackContext *wpc = WavpackOpenFileOutput(append_block, &file, nullptr);
    if (!wpc)
        return false;
    WavpackConfig config = {};
    config.bytes_per_sample = 2;
    config.bits_per_sample = 16;
    config.channel_mask = 3;  // front left and right
    config.num_channels = 2;
    config.sample_rate = rate;
    config.flags = CONFIG_FAST_FLAG;  // the same samples, the fastest to decode at start-up
    int64_t frames = (int64_t)interleaved.size() / 2;
    bool ok = WavpackSetConfiguration64(wpc, &config, frames, nullptr) && WavpackPackInit(wpc);
    // The encoder takes 32-bit values; feed it a second at a time.
    std::vector<int32_t> chunk;
    for (int64_t done = 0; ok && done < frames;) {
        int64_t n = std::min<int64_t>(frames - done, rate);
        chunk.assign(interleaved.begin() + done * 2, interleaved.begin() + (done + n) * 2);
        ok = WavpackPackSamples(wpc, chunk.data(), (uint32_t)n);
        done += n;
    }
    ok = ok && WavpackFlushSamples(wpc);
    WavpackCloseFile(wpc);
    return ok;
}
