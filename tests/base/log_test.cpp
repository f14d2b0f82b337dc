/*
 * Checks the format and length limit of log lines, the order in which sinks are called, and the
 * bounded formatter text_format. Lines are read back from the capture sink, which holds the full
 * text each sink gets: an eight-digit lower-case hex time in brackets, the tag in brackets, a
 * colon and a space, then the message. Sinks stay registered for the rest of the process, so later
 * tests see the sinks that earlier ones added, and the full-table test works from whatever count
 * it finds.
 */
#include "base/system.h"
#include "support/support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <regex>
#include <string>

// The sink table is process-wide and never shrinks, so this binary registers
// its sinks in one known order: the capture sink first.
class LogTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { log_capture_install(); }
    void SetUp() override { log_capture_clear(); }
};

TEST_F(LogTest, LineIsPrefixTagAndMessage)
{
    log_printf("gfx", "hello %d", 42);
    ASSERT_EQ(log_capture_lines().size(), 1u);
    const std::string &line = log_capture_lines()[0];
    EXPECT_TRUE(std::regex_match(line, std::regex(R"(\[[0-9a-f]{8}\]\[gfx\]: hello 42)"))) << line;

    // The time field is the Unix time cut to 32 bits, lower-case hex.
    unsigned stamp = 0;
    // %8x reads up to eight hex digits after the opening bracket.
    ASSERT_EQ(sscanf(line.c_str(), "[%8x]", &stamp), 1);
    // A two-second margin lets the clock tick between logging the line and this check.
    EXPECT_LE(std::labs((long)stamp - (long)(uint32_t)time(nullptr)), 2L);
}

// The bracketed time takes 10 characters and "[]: " takes 4, so an empty tag gives a 14-character
// prefix; the one-character message brings the line to 15.
TEST_F(LogTest, EmptyTagGivesFourteenCharacterPrefix)
{
    log_printf("", "%s", "x");
    const std::string &line = log_capture_lines().at(0);
    EXPECT_EQ(line.size(), 15u);
    EXPECT_EQ(line.substr(10), "[]: x");
}

// Lines are capped at 4095 characters. The 18-character prefix, 10 for the time and 8 for "[abcd]:
// ", leaves room for 4077 of the 5000 message characters.
TEST_F(LogTest, LongMessageIsCutAt4095Characters)
{
    std::string message(5000, 'm');
    log_printf("abcd", "%s", message.c_str());
    const std::string &line = log_capture_lines().at(0);
    ASSERT_EQ(line.size(), 4095u);
    EXPECT_EQ(line.substr(10, 8), "[abcd]: ");
    EXPECT_EQ(line.substr(18), message.substr(0, 4077));
}

// The cap covers the whole line, so a tag longer than the cap fills it and no message text fits.
TEST_F(LogTest, HugeTagLeavesOnlyTheCutPrefix)
{
    std::string tag(5000, 't');
    log_printf(tag.c_str(), "lost");
    const std::string &line = log_capture_lines().at(0);
    EXPECT_EQ(line.size(), 4095u);
    EXPECT_EQ(line.find("lost"), std::string::npos);
}

// Newlines inside the message reach the sink unchanged, and none is added to the line.
TEST_F(LogTest, EmbeddedNewlinesPassThrough)
{
    log_printf("t", "a\nb\n");
    EXPECT_EQ(log_without_time(log_capture_lines().at(0)), "[t]: a\nb\n");
}

// Records which test sinks ran, and in what order.
static std::vector<std::string> order;
static void sink_a(const char *) { order.push_back("a"); }
static void sink_late(const char *) { order.push_back("late"); }
// Adds sink_late on its first call only, so the table grows while a line is being delivered.
static void sink_registering(const char *)
{
    order.push_back("registering");
    static bool done = false;
    if (!done) {
        done = true;
        log_add_sink(sink_late);
    }
}

TEST_F(LogTest, SinksRunInRegistrationOrderAndSeeSinksAddedMeanwhile)
{
    order.clear();
    log_add_sink(sink_a);
    log_add_sink(sink_registering);
    log_printf("", "one");
    // The sink added while the line was being delivered receives it too.
    EXPECT_EQ(order, (std::vector<std::string>{"a", "registering", "late"}));

    order.clear();
    // Registering the same function again makes it receive every line a second time, after the
    // sinks already there.
    log_add_sink(sink_a);  // a second registration receives every line again
    log_printf("", "two");
    EXPECT_EQ(order, (std::vector<std::string>{"a", "registering", "late", "a"}));
}

// Fills the table with null sinks up to LOG_MAX_SINKS and counts how often sink_a runs for one
// line. A further registration then changes neither the count nor the number of calls.
TEST_F(LogTest, SeventeenthSinkIsRefused)
{
    // Starting from the count that earlier tests left, so the fill works in any order.
    while (log_sink_count < LOG_MAX_SINKS)
        log_add_null_sink();
    order.clear();
    log_printf("", "full");
    auto calls = std::count(order.begin(), order.end(), "a");

    log_add_sink(sink_a);
    EXPECT_EQ(log_sink_count, LOG_MAX_SINKS);
    order.clear();
    log_printf("", "still full");
    EXPECT_EQ(std::count(order.begin(), order.end(), "a"), calls);
}

TEST(TextFormat, BoundsAndResults)
{
    char buffer[16];
    memset(buffer, 'x', sizeof buffer);
    // The result is the full length the text needs (20), while at most size - 1 characters and a
    // terminator are written: size 8 keeps abcdefg.
    EXPECT_EQ(text_format(buffer, 8, "%s", "abcdefghijklmnopqrst"), 20);
    EXPECT_STREQ(buffer, "abcdefg");

    memset(buffer, 'x', sizeof buffer);
    // Size 1 leaves room only for the terminator, and byte 1 is untouched.
    EXPECT_EQ(text_format(buffer, 1, "%s", "abc"), 3);
    EXPECT_EQ(buffer[0], 0);
    EXPECT_EQ(buffer[1], 'x');

    memset(buffer, 'x', sizeof buffer);
    EXPECT_EQ(text_format(buffer, 16, "%d", 12), 2);
    EXPECT_STREQ(buffer, "12");
    EXPECT_EQ(buffer[15], 0);  // the last byte is cleared whatever it held
}

// Any size of zero or below, INT32_MIN included, writes no byte but still returns the length, 3.
TEST(TextFormat, SizeBelowOneWritesNothing)
{
    char buffer[4] = {'a', 'b', 'c', 'd'};
    for (int32_t size : {0, -1, INT32_MIN}) {
        EXPECT_EQ(text_format(buffer + 2, size, "%s", "xyz"), 3);
        EXPECT_EQ(std::string(buffer, 4), "abcd");
    }
}
