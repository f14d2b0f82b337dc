/*
 * Exercises the tracked allocator and the small memory routines. Each test copies the global
 * allocation statistics in SetUp and checks only the change from that copy, so blocks held by
 * other code in the process do not matter. The tests rely on the layout the allocator gives a
 * block: a tracked_block header just before the user pointer, linked into tracked_block_list
 * newest first, and four guard bytes right after the user's bytes. Damage and failures show up
 * only as log lines, read from the capture sink, which is installed once per suite and emptied
 * before each test.
 */
#include "base/system.h"
#include "support/support.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>

class HeapTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { log_capture_install(); }
    void SetUp() override
    {
        log_capture_clear();
        // Copying the record by value gives a fixed baseline; reading through the pointer later
        // would only ever see the current values.
        before = *alloc_stats_get();
    }
    alloc_stats_record before;
};

// Lets a test index the guard bytes past the end of a block as unsigned bytes.
static unsigned char *bytes(void *p) { return static_cast<unsigned char *>(p); }

// A zero-size request still yields a distinct block with its own guard, and it counts toward live
// blocks and total allocations like any other block.
TEST_F(HeapTest, SizeZeroBlockCarriesGuardAndIsCounted)
{
    void *a = tracked_alloc("t", 1, 0, 1);
    void *b = tracked_alloc("t", 2, 0, 1);
    ASSERT_NE(a, nullptr);
    EXPECT_NE(a, b);
    // With size 0 the guard starts at the user pointer itself, so its four bytes are the first
    // four read there.
    const unsigned char guard[4] = {0xDE, 0xC0, 0xAD, 0xBA};
    EXPECT_EQ(memcmp(a, guard, 4), 0);
    EXPECT_EQ(alloc_stats_get()->live_blocks, before.live_blocks + 2);
    tracked_free(a);
    tracked_free(b);
    // Freeing intact zero-size blocks logs nothing, so the guard check passes on them.
    EXPECT_TRUE(log_capture_lines().empty());
    EXPECT_EQ(alloc_stats_get()->live_blocks, before.live_blocks);
    // total_allocations only grows: the two frees bring live_blocks back to the baseline but leave
    // the total at the baseline plus 2.
    EXPECT_EQ(alloc_stats_get()->total_allocations, before.total_allocations + 2);
}

TEST_F(HeapTest, StatisticsFollowAllocAndFree)
{
    void *p = tracked_alloc("src/main", 171, 1000, 8);
    // bytes_in_use moves by the requested 1000, not by the header or guard size.
    EXPECT_EQ(alloc_stats_get()->bytes_in_use, before.bytes_in_use + 1000);
    EXPECT_EQ(alloc_stats_get()->live_blocks, before.live_blocks + 1);
    EXPECT_EQ(alloc_stats_get()->total_allocations, before.total_allocations + 1);
    tracked_free(p);
    EXPECT_EQ(alloc_stats_get()->bytes_in_use, before.bytes_in_use);
    EXPECT_EQ(alloc_stats_get()->live_blocks, before.live_blocks);
    EXPECT_EQ(alloc_stats_get()->total_allocations, before.total_allocations + 1);

    // A null pointer is accepted by tracked_free: it changes no counter and logs nothing.
    tracked_free(nullptr);
    EXPECT_EQ(alloc_stats_get()->live_blocks, before.live_blocks);
    EXPECT_TRUE(log_capture_lines().empty());
}

TEST_F(HeapTest, BytesInUseWrapPastTwoGibibytes)
{
    // Two blocks of 1.5 GiB (only their ends are touched): the int32 count
    // wraps instead of overflowing, and comes back exactly.
    const uint32_t size = 0x60000000;
    void *a = tracked_alloc("t", 1, size, 1);
    void *b = tracked_alloc("t", 2, size, 1);
    // Both sides are cast to uint32_t so the comparison holds modulo 2^32: 2 * 0x60000000 =
    // 0xC0000000, which is above INT32_MAX.
    EXPECT_EQ((uint32_t)alloc_stats_get()->bytes_in_use, (uint32_t)before.bytes_in_use + 2 * size);
    tracked_free(a);
    tracked_free(b);
    // No cast is needed here, because the two matching subtractions undo the wrap exactly.
    EXPECT_EQ(alloc_stats_get()->bytes_in_use, before.bytes_in_use);
    EXPECT_EQ(alloc_stats_get()->live_blocks, before.live_blocks);
    EXPECT_TRUE(log_capture_lines().empty());
}

// A damaged guard is reported when the block is freed, in one line holding the user pointer as %p
// prints it, and the block is still unlinked and taken off the statistics.
TEST_F(HeapTest, DamagedGuardIsLoggedWithUserPointerAndStillFreed)
{
    // Sizes 1 to 3 put the guard at unaligned addresses.
    for (uint32_t size : {1u, 2u, 3u, 16u}) {
        log_capture_clear();
        void *p = tracked_alloc("t", 7, size, 1);
        // With every guard intact, tracked_check_all returns 1.
        EXPECT_EQ(tracked_check_all(), 1);
        // XOR with 0xFF changes the byte whatever it held, so the guard is certain to differ.
        bytes(p)[size] ^= 0xFF;
        tracked_free(p);
        char expected[64];
        snprintf(expected, sizeof expected, "[mem]: !! %p", p);
        ASSERT_EQ(log_capture_lines().size(), 1u) << size;
        EXPECT_EQ(log_without_time(log_capture_lines()[0]), expected);
        EXPECT_EQ(alloc_stats_get()->live_blocks, before.live_blocks);
        EXPECT_EQ(alloc_stats_get()->bytes_in_use, before.bytes_in_use);
    }
    // The damaged blocks were all freed, so none is left in the list and the full check passes
    // again.
    EXPECT_EQ(tracked_check_all(), 1);
}

// Subtracting one tracked_block from a user pointer reaches its header. The newest block heads the
// list, and a removal relinks the neighbours in both directions.
TEST_F(HeapTest, ListLinksNewestFirst)
{
    void *a = tracked_alloc("A", 1, 1, 1);
    void *b = tracked_alloc("B", 2, 2, 1);
    void *c = tracked_alloc("C", 3, 3, 1);
    tracked_block *ha = static_cast<tracked_block *>(a) - 1;
    tracked_block *hc = static_cast<tracked_block *>(c) - 1;
    EXPECT_EQ(tracked_block_list, hc);

    // Removing the middle block B links C and A to each other directly.
    tracked_free(b);
    EXPECT_EQ(hc->next, ha);
    EXPECT_EQ(ha->prev, hc);
    // Removing the head makes the next block the head, and its prev becomes null.
    tracked_free(c);
    EXPECT_EQ(tracked_block_list, ha);
    EXPECT_EQ(ha->prev, nullptr);
    tracked_free(a);
}

// Each live block is written as file(line): size on a line of its own, newest first, so the two
// blocks made here start the file.
TEST_F(HeapTest, DumpWritesNewestFirstAndClosesTheHandle)
{
    void *a = tracked_alloc("src/main", 171, 1000, 8);
    void *b = tracked_alloc("src/sys", 142, 12, 1);
    std::string path = scratch_dir() + "/dump.txt";
    // The dump takes the handle from file_open and closes it, which is why the file can be read
    // back at once.
    tracked_dump(file_open(path.c_str(), FILE_MODE_WRITE));
    std::string text = read_file(path);
    // rfind starting at position 0 can match only at the very start, so this checks a prefix.
    EXPECT_EQ(text.rfind("src/sys(142): 12\nsrc/main(171): 1000\n", 0), 0u) << text;
    tracked_free(b);
    tracked_free(a);
}

// A null handle makes the dump open memory.txt in the current directory and overwrite what it
// held.
TEST_F(HeapTest, DumpOfNullWritesMemoryTxtInWorkingDirectory)
{
    std::string here = std::filesystem::current_path();
    // Switching into the scratch directory keeps memory.txt out of the starting directory, which
    // is restored at the end.
    std::filesystem::current_path(scratch_dir());
    write_file("memory.txt", "stale");
    void *p = tracked_alloc("x", 9, 5, 1);
    tracked_dump(nullptr);
    EXPECT_NE(read_file("memory.txt").find("x(9): 5\n"), std::string::npos);
    EXPECT_EQ(read_file("memory.txt").find("stale"), std::string::npos);
    tracked_free(p);
    std::filesystem::current_path(here);
}

// tracked_check_all stops at the first damaged block it meets; the list runs newest first, so only
// new is reported. It returns 0 and frees neither block.
TEST_F(HeapTest, CheckAllReportsOnlyTheNewestDamagedBlock)
{
    void *old_block = tracked_alloc("old", 1, 4, 1);
    void *new_block = tracked_alloc("new", 2, 6, 1);
    bytes(old_block)[4] = 0;
    bytes(new_block)[6] = 0;
    EXPECT_EQ(tracked_check_all(), 0);
    ASSERT_EQ(log_capture_lines().size(), 1u);
    EXPECT_EQ(log_without_time(log_capture_lines()[0]), "[mem]: Memory check failed at new(2): 6");
    EXPECT_EQ(alloc_stats_get()->live_blocks, before.live_blocks + 2);
    tracked_free(new_block);
    tracked_free(old_block);
}

// Writes each log line and a newline to stderr, where EXPECT_DEATH reads the child's output.
static void stderr_sink(const char *line) { fprintf(stderr, "%s\n", line); }

// Sizes of 0x80000000 and above are refused: the allocator logs an out-of-memory line and the
// process ends.
TEST(HeapDeath, RefusedSizesStopTheProgramWithAMemLine)
{
    log_add_sink(stderr_sink);  // death tests read what the child wrote to stderr
    EXPECT_DEATH(tracked_alloc("big", 3, 0x80000000u, 1), "\\[mem\\]: out of memory");
    EXPECT_DEATH(tracked_alloc("big", 3, 0xFFFFFFFFu, 1), "\\[mem\\]: out of memory");
}

// mem_compare gives the sign of the first differing byte read as unsigned, so 0x01 sorts before
// 0xFF; a length of zero or below gives 0.
TEST(MemRoutines, CompareMoveZero)
{
    const unsigned char one = 0x01, ff = 0xFF;
    EXPECT_LT(mem_compare(&one, &ff, 1), 0);
    EXPECT_GT(mem_compare(&ff, &one, 1), 0);
    EXPECT_EQ(mem_compare(&one, &ff, 0), 0);
    EXPECT_EQ(mem_compare(&one, &ff, -5), 0);

    // Overlapping moves work in both directions: moving abcd two places right gives ababcd, and
    // moving cdef two places left gives cdefef.
    char forward[] = "abcdef", backward[] = "abcdef";
    mem_move(forward + 2, forward, 4);
    EXPECT_STREQ(forward, "ababcd");
    mem_move(backward, backward + 2, 4);
    EXPECT_STREQ(backward, "cdefef");

    char block[4] = {1, 2, 3, 4};
    // Only the first three bytes are cleared, and block[3] keeps its 4.
    mem_zero(block, 3);
    EXPECT_EQ(block[2], 0);
    EXPECT_EQ(block[3], 4);
    mem_copy(block, "xy", 2);
    EXPECT_EQ(block[1], 'y');
}
