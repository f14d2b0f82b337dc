// Whole files loaded into tracked blocks.
#include "support/child.h"
#include "support/support.h"

#include "base/system.h"
#include "data.h"

#include <gtest/gtest.h>

#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <cstring>

namespace {

// Every test clears the captured lines first, and TearDown requires the live block count to be
// back where it started, so a refused load must free whatever it allocated.
class DataLoad : public ::testing::Test {
protected:
    void SetUp() override
    {
        log_capture_install();
        log_capture_clear();
        live_blocks = alloc_stats_get()->live_blocks;
    }
    void TearDown() override { EXPECT_EQ(alloc_stats_get()->live_blocks, live_blocks); }

    // Expects exactly one "fs" line naming the path.
    void expect_refused(const std::string &path)
    {
        // A failed ASSERT here returns only from this helper; the test itself goes on.
        ASSERT_EQ(log_capture_lines().size(), 1u);
        EXPECT_EQ(log_without_time(log_capture_lines()[0]), "[fs]: failed to load '" + path + "'");
    }

    int live_blocks = 0;
};

// This marker is stored in size before each call, and a refused load must leave it unchanged.
const uint64_t UNTOUCHED = 0xDEADBEEFu;

} // namespace

TEST_F(DataLoad, FileComesWholeWithRoomForTheExtraBytes)
{
    // The cases are an empty file, a single byte, an embedded NUL that must not end the data, and
    // a large file.
    const std::string contents[] = {"", "x", std::string("shader\0tail", 11),
                                    std::string(100000, 'q')};
    for (const std::string &content : contents) {
        SCOPED_TRACE(content.size());
        std::string path = scratch_dir() + "/whole";
        write_file(path, content);
        uint64_t size = UNTOUCHED;

        char *block = static_cast<char *>(data_load(path.c_str(), &size, 3));

        ASSERT_NE(block, nullptr);
        EXPECT_EQ(size, content.size());
        EXPECT_EQ(std::string(block, content.size()), content);
        // The newest block's header is at tracked_block_list, directly in front of the returned
        // pointer, and its size counts the extra bytes.
        EXPECT_EQ(tracked_block_list->size, (int32_t)content.size() + 3);
        EXPECT_EQ(tracked_block_list->file, std::string("src/main"));
        EXPECT_EQ(tracked_block_list->line, 171);
        EXPECT_EQ(reinterpret_cast<void *>(tracked_block_list + 1), block);
        // Index size + 2 is the last of the three extra bytes, and the caller may write it.
        block[content.size() + 2] = 1;  // the extra bytes belong to the caller
        tracked_free(block);
        EXPECT_TRUE(log_capture_lines().empty());
    }
}

TEST_F(DataLoad, SizeOutIsOptional)
{
    std::string path = scratch_dir() + "/optional";
    write_file(path, "abc");
    void *block = data_load(path.c_str(), nullptr, 0);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(memcmp(block, "abc", 3), 0);
    tracked_free(block);

    uint64_t size = 0;
    // The binary variant gets no extra bytes, so the block's size is exactly the file's size.
    block = data_load_binary(path.c_str(), &size);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(size, 3u);
    EXPECT_EQ(tracked_block_list->size, 3);
    tracked_free(block);
}

TEST_F(DataLoad, TextEndsWithANul)
{
    const std::string contents[] = {"", "void main() {}\n", std::string("ab\0cd", 5)};
    for (const std::string &content : contents) {
        std::string path = scratch_dir() + "/text";
        write_file(path, content);
        char *text = data_load_text(path.c_str());
        ASSERT_NE(text, nullptr);
        // One byte past the content is compared too, so the terminator is checked; with "ab\0cd"
        // all five bytes come back before it.
        EXPECT_EQ(std::string(text, content.size() + 1), content + '\0');
        EXPECT_EQ(tracked_block_list->size, (int32_t)content.size() + 1);
        tracked_free(text);
    }
}

TEST_F(DataLoad, MissingFileIsRefusedWithALine)
{
    std::string path = scratch_dir() + "/no such file";
    uint64_t size = UNTOUCHED;
    EXPECT_EQ(data_load(path.c_str(), &size, 0), nullptr);
    EXPECT_EQ(size, UNTOUCHED);
    expect_refused(path);

    log_capture_clear();
    EXPECT_EQ(data_load_text(path.c_str()), nullptr);
    expect_refused(path);
}

TEST_F(DataLoad, FileWhoseSizeCannotBeToldIsRefused)
{
    // A pipe opens like a file but has no size.
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    ASSERT_EQ(write(ends[1], "abc", 3), 3);
    // Opening the pipe by this path gives the loader the pipe's read end.
    std::string path = "/proc/self/fd/" + std::to_string(ends[0]);
    uint64_t size = UNTOUCHED;

    EXPECT_EQ(data_load(path.c_str(), &size, 1), nullptr);

    EXPECT_EQ(size, UNTOUCHED);
    expect_refused(path);
    close(ends[0]);
    close(ends[1]);
}

TEST_F(DataLoad, FileTooLargeForABlockIsRefused)
{
    // Sparse files: sizes that a block cannot hold, among them 2^32 bytes,
    // which cut to 32 bits would ask for an empty block.
    const struct {
        int64_t size;
        int32_t extra;
    } cases[] = {{0x7FFFFFFFLL, 1}, {0x80000000LL, 0}, {0x100000000LL, 0}, {0x100000000LL, 1}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.size);
        std::string path = scratch_dir() + "/sparse";
        write_file(path, "");
        // Truncate grows the file as a hole, so none of those bytes use disk space.
        ASSERT_EQ(truncate(path.c_str(), (off_t)c.size), 0);
        log_capture_clear();
        uint64_t size = UNTOUCHED;

        EXPECT_EQ(data_load(path.c_str(), &size, c.extra), nullptr);

        EXPECT_EQ(size, UNTOUCHED);
        expect_refused(path);
        unlink(path.c_str());
    }
}

TEST_F(DataLoad, NegativeExtraIsRefused)
{
    std::string path = scratch_dir() + "/negative";
    write_file(path, "abcdef");
    // The file reads fine, so the refusal comes from the negative extra count alone.
    EXPECT_EQ(data_load(path.c_str(), nullptr, -2), nullptr);
    expect_refused(path);
}

TEST_F(DataLoad, FileShorterThanItsSizeIsRefused)
{
    // Kernel attribute files report a size of a whole page and hold a few
    // bytes: the block past them would keep whatever the heap held.
    const char *path = "/sys/devices/system/cpu/online";
    if (access(path, R_OK) != 0)
        GTEST_SKIP() << path << " is not available here";
    uint64_t size = UNTOUCHED;
    EXPECT_EQ(data_load(path, &size, 1), nullptr);
    EXPECT_EQ(size, UNTOUCHED);
    expect_refused(path);
}

TEST_F(DataLoad, SizeNearTheLargestIsRefusedWithoutOverflow)
{
    // A sparse file of INT64_MAX bytes (tmpfs allows it): with the extra byte
    // the size would pass the largest int64.
    struct statfs info;
    if (statfs("/dev/shm", &info) != 0 || info.f_type != TMPFS_MAGIC)
        GTEST_SKIP() << "no tmpfs at /dev/shm";
    // The process id in the name keeps runs in parallel from sharing one file.
    std::string path = "/dev/shm/tesmira-test-largest-" + std::to_string(getpid());
    write_file(path, "");
    if (truncate(path.c_str(), INT64_MAX) != 0) {
        unlink(path.c_str());
        GTEST_SKIP() << "tmpfs refuses a size of INT64_MAX";
    }
    uint64_t size = UNTOUCHED;
    EXPECT_EQ(data_load(path.c_str(), &size, 1), nullptr);
    // The file is removed straight after the load, so a file of that size is not left in /dev/shm.
    unlink(path.c_str());
    EXPECT_EQ(size, UNTOUCHED);
    expect_refused(path);
}

TEST_F(DataLoad, OnlyRegularFilesAreOpened)
{
    // Opening a FIFO without a writer would wait for ever: a child process
    // tries, and an alarm ends it if it waits.
    std::string fifo = scratch_dir() + "/fifo.glsl";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::string directory = scratch_dir() + "/directory.glsl";
    ASSERT_EQ(mkdir(directory.c_str(), 0700), 0);
    // Both paths end in .glsl like shader files, so the name alone gives the loader no reason to
    // refuse them.
    for (const std::string &path : {fifo, directory}) {
        SCOPED_TRACE(path);
        // If the open blocks, alarm ends the child after 5 seconds and the exit code is no longer
        // 0.
        child_result result = run_in_child([&] {
            alarm(5);
            log_capture_clear();
            char *text = data_load_text(path.c_str());
            std::string lines;
            for (const std::string &line : log_messages())
                lines += line + "\n";
            // "loaded" appears only when a block came back, so the expected output demands a
            // refusal and exactly one log line.
            return (text ? std::string("loaded\n") : std::string()) + lines;
        });
        EXPECT_EQ(result.exit_code, 0) << "ended in time";
        EXPECT_EQ(result.output, "[fs]: failed to load '" + path + "'\n");
    }
}
