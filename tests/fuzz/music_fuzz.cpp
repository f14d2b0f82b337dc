// libFuzzer target for the music loader: each input is written to a file
// and loaded as the music. Whatever the bytes, the load must end with the
// stream closed, one plain line (followed by the damage line when blocks
// failed their check), and either nothing kept or one sample block
// of exactly the frames it reports, each taken from the file (the decoder's
// working memory released); AddressSanitizer watches every block.
//
// Seeds: small WavPack files of several formats, made by the fuzz stage
// (scripts/test.d/40-fuzz.sh) with the wavpack tool.
#include "snd.h"

#include "base/system.h"
#include "fuzz.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

static std::string music_path;
static FILE *printed = nullptr;

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    music_path = fuzz_make_scratch("music_fuzz");
    // The loader's plain line goes to a scratch file: one line per input.
    printed = tmpfile();
    REQUIRE(printed && dup2(fileno(printed), 1) == 1);
    return 0;
}

// What the load printed; the scratch file is emptied for the next.
static std::string take_printed()
{
    fflush(stdout);
    struct stat status;
    REQUIRE(fstat(1, &status) == 0);
    std::string text((size_t)status.st_size, '\0');
    REQUIRE(pread(1, &text[0], text.size(), 0) == (ssize_t)text.size());
    REQUIRE(ftruncate(1, 0) == 0 && lseek(1, 0, SEEK_SET) == 0);
    return text;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz_write_scratch(data, size);

    alloc_stats_record before = *alloc_stats_get();
    REQUIRE(snd_load(music_path.c_str()) == 0);
    std::string line = take_printed();
    REQUIRE(snd_music_file == nullptr);

    if (line == "wavpack failure " + music_path + "\n") {
        REQUIRE(snd_music_samples == nullptr && snd_sample_count == 0);
        REQUIRE(alloc_stats_get()->live_blocks == before.live_blocks);
        REQUIRE(snd_sample_rate == SND_OUTPUT_RATE);
        return 0;
    }
    std::string done = "wavpack done, " + std::to_string(snd_sample_count) + " samples\n";
    std::string damage = "wavpack damaged " + music_path + ": ", checked = " blocks failed their check\n";
    REQUIRE(line.compare(0, done.size(), done) == 0);
    std::string rest = line.substr(done.size());
    REQUIRE(rest.empty() || (rest.size() > damage.size() + checked.size() &&
                             rest.compare(0, damage.size(), damage) == 0 &&
                             rest.compare(rest.size() - checked.size(), checked.size(), checked) == 0 &&
                             rest[damage.size()] >= '1' && rest[damage.size()] <= '9'));
    REQUIRE(snd_music_samples != nullptr);
    REQUIRE(alloc_stats_get()->live_blocks == before.live_blocks + 1);
    const tracked_block *block = reinterpret_cast<const tracked_block *>(snd_music_samples) - 1;
    REQUIRE(block == tracked_block_list && block->size == snd_sample_count * 4);
    REQUIRE(tracked_check_all() == 1);
    // Every frame is readable where playback reads it.
    int64_t sum = 0;
    for (int64_t i = 0; i < 2 * snd_sample_count; i++)
        sum += snd_music_samples[i];
    (void)sum;

    tracked_free(snd_music_samples);
    snd_music_samples = nullptr;
    snd_sample_count = 0;
    snd_sample_rate = SND_OUTPUT_RATE;
    return 0;
}
