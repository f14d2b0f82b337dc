/*
 * Tests the UTF-8 reader, writer, validity check and cursor steppers. utf8_read_char returns a
 * code point or -1 and moves the cursor through the text, passing the terminator after reading it
 * as 0. utf8_write_char returns how many bytes it wrote, and utf8_is_valid checks byte patterns
 * only. The round-trip test ties the writer, the reader and the validity check together over every
 * code point from 1 to 0x10FFFF.
 */
#include "base/system.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

TEST(Utf8Read, CodePointsAndCursorMoves)
{
    struct Case {
        const char *bytes;
        int32_t code_point;
        int moved;
    } cases[] = {
        {"A", 0x41, 1},
        {"\xC3\xA9", 0xE9, 2},
        {"\xE2\x82\xAC", 0x20AC, 3},
        {"\xF0\x9F\x98\x80", 0x1F600, 4},
        {"\xC0\x80", -1, 2},  // the overlong zero is refused, whole
        {"\xE0\x80\x80", -1, 3},
        {"\xF0\x80\x80\x80", -1, 4},
        {"\xC1\x81", 0x41, 2},  // other overlong forms pass
        {"\xC3\x41", 0xC1, 2},  // the second byte's top bits are not looked at
        {"\xC3", -1, 1},        // cut short: the cursor stops on the terminator
        {"\xE2\x82", -1, 2},
        {"\xF0\x9F\x98", -1, 3},
        {"\x80", -1, 1},
        {"\xF8", -1, 1},
        {"\xFF", -1, 1},
        {"\xED\xA0\x80", 0xD800, 3},
        {"\xF7\xBF\xBF\xBF", 0x1FFFFF, 4},
        {"", 0, 1},  // the terminator reads as 0, and the cursor passes it
    };
    for (const Case &c : cases) {
        const char *cursor = c.bytes;
        // In the "\xC3\x41" case the value is built as (0x03 << 6) | (0x41 & 0x3F) = 0xC1, so the
        // second byte's pattern is never checked.
        EXPECT_EQ(utf8_read_char(&cursor), c.code_point) << testing::PrintToString(c.bytes);
        EXPECT_EQ(cursor - c.bytes, c.moved) << testing::PrintToString(c.bytes);
    }
}

TEST(Utf8Read, WalksAWholeText)
{
    const char *text = "a\xC3\xA9\xE2\x82\xAC\x80z";
    const char *cursor = text;
    std::vector<int32_t> read;
    // The loop ends on the 0 read from the terminator. A stray continuation byte yields -1, and
    // reading goes on after it.
    for (int32_t c; (c = utf8_read_char(&cursor)) != 0;)
        read.push_back(c);
    EXPECT_EQ(read, (std::vector<int32_t>{'a', 0xE9, 0x20AC, -1, 'z'}));
    // Reading the terminator also moves past it, so the cursor ends one past the end.
    EXPECT_EQ(cursor, text + strlen(text) + 1);
}

TEST(Utf8Write, BytesForEachRange)
{
    struct Case {
        int32_t code_point;
        const char *bytes;  // what is written; its length is the result
    } cases[] = {
        {0x00, "\0"},
        {0x41, "A"},
        {0x7F, "\x7F"},
        {0x80, "\xC2\x80"},
        {0xE9, "\xC3\xA9"},
        {0x7FF, "\xDF\xBF"},
        {0x800, "\xE0\xA0\x80"},
        {0x20AC, "\xE2\x82\xAC"},
        {0xD800, "\xED\xA0\x80"},
        {0xFFFF, "\xEF\xBF\xBF"},
        {0x10000, "\xF0\x90\x80\x80"},
        {0x10FFFF, "\xF4\x8F\xBF\xBF"},
        {0x110000, ""},
        {0x7FFFFFFF, ""},
        {-1, ""},  // negative code points are refused like ones above U+10FFFF
        {-128, ""},
        {INT32_MIN, ""},
    };
    for (const Case &c : cases) {
        unsigned char out[6] = {0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA};
        // strlen sees no bytes in "\0", yet writing code point 0 puts one zero byte and returns 1,
        // hence the special case.
        int32_t expected = c.code_point == 0 ? 1 : (int32_t)strlen(c.bytes);
        EXPECT_EQ(utf8_write_char(reinterpret_cast<char *>(out), c.code_point), expected)
            << c.code_point;
        EXPECT_EQ(memcmp(out, c.bytes, (size_t)expected), 0) << c.code_point;
        // Bytes past the returned length must keep 0xAA. A refused code point therefore writes
        // nothing at all.
        for (int i = expected; i < 6; i++)
            EXPECT_EQ(out[i], 0xAA) << c.code_point << " wrote byte " << i;
    }
}

TEST(Utf8Write, ReadsBackEveryCodePoint)
{
    for (int32_t c = 1; c <= 0x10FFFF; c++) {
        // The zeroed array leaves a terminator after the up to four bytes written, which the
        // reader and utf8_is_valid need. ASSERT stops at the first failure rather than reporting
        // up to a million.
        char out[5] = {0};
        int32_t length = utf8_write_char(out, c);
        const char *cursor = out;
        ASSERT_EQ(utf8_read_char(&cursor), c);
        ASSERT_EQ(cursor - out, length);
        ASSERT_EQ(utf8_is_valid(out), 1) << c;
    }
}

TEST(Utf8IsValid, PatternsOnly)
{
    struct Case {
        const char *bytes;
        int32_t valid;
    } cases[] = {
        {"", 1},
        {"plain", 1},
        {"\xC3\xA9", 1},
        {"\xC0\x80", 1},
        {"\xED\xA0\x80", 1},
        {"\xF4\x90\x80\x80", 1},
        {"\xF7\xBF\xBF\xBF", 1},
        {"\xC3\x41", 0},
        {"\x80", 0},
        {"a\x80", 0},
        {"\xF8\x88\x80\x80\x80", 0},
        {"\xE2\x82", 0},
        {"\xC3\xA9\xC3", 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(utf8_is_valid(c.bytes), c.valid) << testing::PrintToString(c.bytes);
}

TEST(Utf8Step, ForwardByTheLeadByte)
{
    struct Case {
        const char *bytes;
        int32_t index;
        int32_t expected;
    } cases[] = {
        {"", 0, 0},
        {"A", 1, 1},  // at the terminator the index stays
        {"A", 0, 1},
        {"\xC3\xA9", 0, 2},
        {"\xE2\x41\x42", 0, 3},  // the following bytes are not tested
        {"\xE2", 0, 1},
        {"\xE2\x82", 0, 2},
        {"\xF0\x9F\x98", 0, 3},
        {"\xF0\x9F\x98\x80", 0, 4},
        {"\xC3", 0, 1},
        {"\x80", 0, 1},
        {"\xF8\x80", 0, 1},
    };
    // The step length comes from the lead byte, but it stops at a terminator. "\xE2" alone steps
    // 1, and "\xE2\x82" steps 2. A byte that cannot lead a sequence steps 1.
    for (const Case &c : cases)
        EXPECT_EQ(utf8_step_forward(c.bytes, c.index), c.expected)
            << testing::PrintToString(c.bytes) << " at " << c.index;
}

TEST(Utf8Step, BackOverContinuationBytes)
{
    const char *text = "\x41\xC3\xA9\x42";
    // From index 3, the continuation byte at 2 is skipped to the lead byte at 1. From index 0 the
    // result stays 0.
    int32_t expected[] = {0, 0, 1, 1, 3};  // from index 0 to 4
    for (int32_t index = 0; index <= 4; index++)
        EXPECT_EQ(utf8_step_back(text, index), expected[index]) << index;
    // Any run of continuation bytes is passed over, back to the start.
    EXPECT_EQ(utf8_step_back("\x80\x80\x80\x80", 4), 0);
    // Starting at 6, five continuation bytes are passed over, and the walk ends on 'a' at 0.
    EXPECT_EQ(utf8_step_back("a\x80\x80\x80\x80\x80", 6), 0);
}
