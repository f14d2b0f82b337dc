/*
 * Tests the base library's clock, sleep, local time stamp, threads and mutexes. Timing checks use
 * the microsecond clock with 50 ms margins. The mutex test also checks that a mutex is one tracked
 * block, counted in the allocation statistics. The last test checks thread creation in a separate
 * process with no address space left.
 */
#include "base/system.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <regex>
#include <sys/resource.h>
#include <unistd.h>

TEST(Clock, UnitAndWallClock)
{
    // A million ticks a second makes clock_now_us microseconds. The seconds clock may differ by 1
    // when a second boundary falls between the two calls.
    EXPECT_EQ(clock_ticks_per_second(), 1000000);
    int64_t now = clock_now_us();
    EXPECT_LE(std::llabs(now / 1000000 - clock_now_seconds()), 1);
}

TEST(Clock, SleepWaitsAtLeastItsTime)
{
    int64_t start = clock_now_us();
    EXPECT_EQ(sleep_ms(50), 0);
    EXPECT_GE(clock_now_us() - start, 50000);
}

TEST(Clock, SleepZeroAndNegativeReturnAtOnce)
{
    int64_t start = clock_now_us();
    EXPECT_EQ(sleep_ms(0), 0);
    EXPECT_EQ(sleep_ms(-5), 0);
    // Zero and negative times return 0 without sleeping, INT32_MIN included; 50 ms bounds all
    // three calls.
    EXPECT_EQ(sleep_ms(INT32_MIN), 0);
    EXPECT_LT(clock_now_us() - start, 50000);
}

TEST(Clock, LocalStampFitsOnlyInTwentyBytes)
{
    char buffer[32];
    memset(buffer, 'x', sizeof buffer);
    // "YYYY-MM-DD_HH-MM-SS" is 19 characters, so 20 bytes hold it with its terminator. With 19
    // bytes the result is 0 and byte 18 holds the terminator.
    EXPECT_EQ(clock_local_stamp(buffer, 20), 19);
    EXPECT_TRUE(std::regex_match(buffer, std::regex(R"(\d{4}-\d\d-\d\d_\d\d-\d\d-\d\d)"))) << buffer;

    memset(buffer, 'x', sizeof buffer);
    EXPECT_EQ(clock_local_stamp(buffer, 19), 0);
    EXPECT_EQ(buffer[18], 0);

    memset(buffer, 'x', sizeof buffer);
    EXPECT_EQ(clock_local_stamp(buffer + 1, 0), 0);
    EXPECT_EQ(clock_local_stamp(buffer + 1, -3), 0);
    // A size of 0 or below writes nothing, not even a terminator.
    EXPECT_EQ(buffer[0], 'x');  // nothing written before the buffer
    EXPECT_EQ(buffer[1], 'x');
}

static void *set_flag(void *user)
{
    static_cast<std::atomic<int> *>(user)->store(1);
    return user;
}

TEST(Threads, CreateJoinWaitDetach)
{
    std::atomic<int> flag{0};
    thread_handle t = thread_create(set_flag, &flag);
    ASSERT_NE(t, THREAD_NONE);
    EXPECT_EQ(thread_join(t), 0);
    EXPECT_EQ(flag.load(), 1);

    t = thread_create(set_flag, &flag);
    ASSERT_NE(t, THREAD_NONE);
    EXPECT_EQ(thread_wait(t), 0);

    // Static because the detached thread may store after the test has returned.
    static std::atomic<int> detached{0};  // outlives the test: nobody waits for this thread
    t = thread_create(set_flag, &detached);
    ASSERT_NE(t, THREAD_NONE);
    EXPECT_EQ(thread_detach(t), 0);
    EXPECT_EQ(thread_yield(), 0);
}

static void *try_lock(void *mutex) { return (void *)(intptr_t)mutex_trylock(mutex); }

TEST(Mutexes, TrylockCodesAndTrackedBlock)
{
    alloc_stats_record before = *alloc_stats_get();
    mutex_handle m = mutex_create();
    EXPECT_EQ(alloc_stats_get()->live_blocks, before.live_blocks + 1);
    EXPECT_EQ(alloc_stats_get()->bytes_in_use, before.bytes_in_use + 40);
    EXPECT_STREQ(tracked_block_list->file, "src/base/system");
    EXPECT_EQ(tracked_block_list->line, 432);

    EXPECT_EQ(mutex_trylock(m), 0);
    EXPECT_EQ(mutex_trylock(m), EBUSY);  // the holder too: not recursive
    thread_handle other = thread_create(try_lock, m);
    ASSERT_NE(other, THREAD_NONE);
    thread_join(other);
    EXPECT_EQ(mutex_unlock(m), 0);
    EXPECT_EQ(mutex_lock(m), 0);
    EXPECT_EQ(mutex_unlock(m), 0);
    EXPECT_EQ(mutex_trylock(m), 0);
    EXPECT_EQ(mutex_unlock(m), 0);

    // Destroying it returns both counts to where they were.
    mutex_destroy(m);
    EXPECT_EQ(alloc_stats_get()->live_blocks, before.live_blocks);
    EXPECT_EQ(alloc_stats_get()->bytes_in_use, before.bytes_in_use);
}

static void *returns_at_once(void *) { return nullptr; }

// With no address space left for a stack the platform refuses the thread.
static void create_without_address_space()
{
    struct rlimit limit = {0, 0};
    setrlimit(RLIMIT_AS, &limit);
    // Exit code 7 means the creation was refused; 0 means a thread was made despite the limit.
    _exit(thread_create(returns_at_once, nullptr) == THREAD_NONE ? 7 : 0);
}

TEST(Threads, RefusedCreationGivesNoThread)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer itself cannot run without address space";
#endif
    // A fresh process: a forked one could reuse a cached stack of an earlier thread.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(create_without_address_space(), ::testing::ExitedWithCode(7), "");
}
