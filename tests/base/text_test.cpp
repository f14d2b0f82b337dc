/*
 * Tests the text helpers: bounded append and copy, byte cleaners, substring search, comparison
 * wrappers, hex dump, byte-order reversal, character tests, number parsing and hashing. Most tests
 * start from a buffer filled with 'x' and compare the whole buffer afterwards, so each check
 * covers both the bytes a routine must write and the bytes it must leave alone.
 */
#include "base/system.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

// A buffer of n bytes, each 'x', so every byte a routine writes or skips shows.
static std::string filled(size_t n) { return std::string(n, 'x'); }

TEST(TextAppend, CutsToTheBufferAndAlwaysTerminates)
{
    struct Case {
        const char *held;
        const char *source;
        int32_t size;
        const char *expected;
    } cases[] = {
        {"abc", "defg", 6, "abcde"},
        {"abc", "defg", 4, "abc"},
        {"abc", "defg", 3, "ab"},  // a text longer than the buffer is cut
        {"abc", "", 8, "abc"},
        {"", "defg", 8, "defg"},
        {"", "defg", 1, ""},
    };
    // size counts the whole buffer including the terminator. For "abc" + "defg" in 6, only two of
    // the source characters fit, giving "abcde". A held text already longer than size - 1 is cut
    // too, as in the size 3 case.
    for (const Case &c : cases) {
        std::string buffer = filled(16);
        memcpy(&buffer[0], c.held, strlen(c.held) + 1);
        text_append(&buffer[0], c.source, c.size);
        EXPECT_STREQ(buffer.c_str(), c.expected) << c.held << " + " << c.source << " in " << c.size;
        // Whatever was cut, the last byte of the buffer ends up as a terminator.
        EXPECT_EQ(buffer[c.size - 1], 0);
    }
}

TEST(TextAppend, LeavesBytesBehindTheNewTerminator)
{
    std::string buffer = filled(8);
    buffer[0] = 'a';
    buffer[1] = 0;
    text_append(&buffer[0], "b", 8);
    // Only "b" and its terminator are written after "a", plus a terminator at index 7, the last
    // byte of the 8-byte buffer. Bytes 3 to 6 stay 'x'.
    EXPECT_EQ(buffer, std::string("ab\0xxxx\0", 8));
}

TEST(TextCopy, CutsAndFillsTheWholeBuffer)
{
    std::string buffer = filled(8);
    text_copy(&buffer[0], "abcdefghij", 4);
    // With size 4, three characters and a terminator are written, and bytes 4 to 7 stay 'x'.
    EXPECT_EQ(buffer, std::string("abc\0xxxx", 8));

    buffer = filled(8);
    text_copy(&buffer[0], "ab", 8);
    // A short source has the rest of the buffer filled with zeros, up to size.
    EXPECT_EQ(buffer, std::string("ab\0\0\0\0\0\0", 8));
}

TEST(BoundedWriters, SizeBelowOneWritesNothing)
{
    for (int32_t size : {0, -1, INT32_MIN}) {
        std::string buffer("ab\0xxxxx", 8);
        text_append(&buffer[0], "cd", size);
        text_copy(&buffer[0], "cd", size);
        // A size of zero or below makes both writers leave even the first byte alone.
        EXPECT_EQ(buffer, std::string("ab\0xxxxx", 8)) << size;
    }
}

// Each cleaner writes back into its own copy of "<c>". The neighbouring '<' and '>' show that only
// the middle byte changes.
TEST(TextCleaners, EachRewritesItsOwnBytes)
{
    // Input bytes and what each cleaner makes of them.
    struct Case {
        unsigned char in;
        // In the expected values, text_force_ascii drops the top bit and then blanks anything
        // below 32, so 0xC1 becomes 'A' and 0xA0 becomes ' '. text_blank_controls blanks bytes
        // below 32 and keeps high bytes. The keep-layout form also spares tab, newline and
        // carriage return.
        unsigned char ascii, blank, layout;
    } cases[] = {
        {0xC1, 'A', 0xC1, 0xC1}, {0x85, ' ', 0x85, 0x85}, {127, 127, 127, 127},
        {'\t', ' ', ' ', '\t'},  {'\n', ' ', ' ', '\n'},  {'\r', ' ', ' ', '\r'},
        {1, ' ', ' ', ' '},      {31, ' ', ' ', ' '},     {'a', 'a', 'a', 'a'},
        {0xA0, ' ', 0xA0, 0xA0}, {0xFF, 127, 0xFF, 0xFF}, {0x80, ' ', 0x80, 0x80},
    };
    for (const Case &c : cases) {
        char ascii[] = {'<', (char)c.in, '>', 0};
        char blank[4], layout[4];
        memcpy(blank, ascii, 4);
        memcpy(layout, ascii, 4);
        text_force_ascii(ascii);
        text_blank_controls(blank);
        text_blank_controls_keep_layout(layout);
        EXPECT_EQ((unsigned char)ascii[1], c.ascii) << (int)c.in;
        EXPECT_EQ((unsigned char)blank[1], c.blank) << (int)c.in;
        EXPECT_EQ((unsigned char)layout[1], c.layout) << (int)c.in;
        EXPECT_EQ(ascii[2], '>');
        EXPECT_EQ(ascii[3], 0);
    }
    char empty[2] = {0, 'x'};
    text_force_ascii(empty);
    text_blank_controls(empty);
    text_blank_controls_keep_layout(empty);
    // On an empty text no cleaner writes past the terminator.
    EXPECT_EQ(empty[0], 0);
    EXPECT_EQ(empty[1], 'x');
}

TEST(TextFind, LeftmostMatchOrNull)
{
    struct Case {
        const char *text;
        const char *needle;
        int exact;   // offset found by text_find, -1 for null
        int nocase;  // offset found by text_find_nocase
    } cases[] = {
        {"", "", -1, -1},
        {"", "a", -1, -1},
        {"abc", "", 0, 0},
        {"ab", "abc", -1, -1},
        {"say hello", "HELLO", -1, 4},
        {"say hello", "hello", 4, 4},
        {"aaab", "aab", 1, 1},  // a partial match must not skip the real one
        {"abcabc", "c", 2, 2},
        {"abc", "c\x01", -1, -1},
        {"HeLLo", "hEllO", -1, 0},
    };
    for (const Case &c : cases) {
        const char *exact = text_find(c.text, c.needle);
        const char *nocase = text_find_nocase(c.text, c.needle);
        // The pointers found are turned into offsets from the text, with -1 standing for a null
        // result.
        EXPECT_EQ(exact ? exact - c.text : -1, c.exact) << c.text << " / " << c.needle;
        EXPECT_EQ(nocase ? nocase - c.text : -1, c.nocase) << c.text << " / " << c.needle;
    }
}

TEST(TextCompare, WrapsTheCLibrary)
{
    EXPECT_EQ(text_length(""), 0);
    EXPECT_EQ(text_length("abc"), 3);
    EXPECT_LT(text_compare("abc", "abd"), 0);
    EXPECT_GT(text_compare("\xE9", "a"), 0);  // bytes compare as unsigned
    EXPECT_EQ(text_compare_nocase("HeLLo", "hello"), 0);
    EXPECT_EQ(text_compare_n("abc", "xyz", 0), 0);
    EXPECT_EQ(text_compare_n("abX", "abY", 2), 0);
    EXPECT_LT(text_compare_n("abX", "abY", 3), 0);
    EXPECT_LT(text_compare_n("abX", "abY", -1), 0);  // negative: the whole texts
    EXPECT_EQ(text_compare_n("ab", "ab", -1), 0);
}

TEST(TextHexDump, QuarterOfTheBufferLessFour)
{
    const unsigned char three[] = {0x00, 0xAB, 0x7F};
    std::string buffer = filled(64);
    // The output holds at most size / 4 - 4 bytes, each written as two hex digits and a space.
    // With size 64 that is 12 bytes, and three bytes fill 9 characters plus a terminator at index
    // 9.
    text_hex_dump(&buffer[0], 64, three, 3);
    EXPECT_EQ(buffer.substr(0, 10), std::string("00 AB 7F \0", 10));
    EXPECT_EQ(buffer[10], 'x');

    unsigned char forty[40];
    for (int i = 0; i < 40; i++)
        forty[i] = (unsigned char)i;
    buffer = filled(64);
    text_hex_dump(&buffer[0], 64, forty, 40);
    // Forty bytes are cut to the first 12, from 00 to 0B, which makes 36 characters with the
    // terminator at index 36.
    EXPECT_EQ(strlen(buffer.c_str()), 36u);
    EXPECT_EQ(buffer.substr(30, 7), std::string("0A 0B \0", 7));
    EXPECT_EQ(buffer[37], 'x');

    buffer = filled(20);
    text_hex_dump(&buffer[0], 20, three, 3);
    // With size 20 the limit is 20 / 4 - 4 = 1 byte.
    EXPECT_EQ(buffer.substr(0, 5), std::string("00 \0x", 5));

    // Size 19 leaves 19 / 4 - 4 = 0 bytes of room. That case, a count of zero or below, and a size
    // of zero or below must all leave the buffer untouched.
    for (auto [size, count] : {std::pair{19, 3}, {64, 0}, {64, -1}, {0, 3}, {-100, 3}}) {
        buffer = filled(64);
        text_hex_dump(&buffer[0], size, three, count);
        EXPECT_EQ(buffer, filled(64)) << size << " " << count;
    }
}

TEST(MemReverseByteOrder, ReversesEachElement)
{
    struct Case {
        uint32_t element_size;
        int32_t count;
        const char *expected;
    } cases[] = {
        {4, 2, "\x04\x03\x02\x01\x08\x07\x06\x05"},
        {3, 2, "\x03\x02\x01\x06\x05\x04\x07\x08"},
        {2, 1, "\x02\x01\x03\x04\x05\x06\x07\x08"},
        {8, 1, "\x08\x07\x06\x05\x04\x03\x02\x01"},
        {1, 8, "\x01\x02\x03\x04\x05\x06\x07\x08"},
        {0, 8, "\x01\x02\x03\x04\x05\x06\x07\x08"},
        {4, 0, "\x01\x02\x03\x04\x05\x06\x07\x08"},
        {4, -3, "\x01\x02\x03\x04\x05\x06\x07\x08"},
    };
    for (const Case &c : cases) {
        unsigned char block[8] = {1, 2, 3, 4, 5, 6, 7, 8};
        // Each of count elements of element_size bytes is reversed in place, and bytes past the
        // last whole element are kept. With size 3 and count 2, bytes 6 and 7 stay as they were.
        mem_reverse_byte_order(block, c.element_size, c.count);
        EXPECT_EQ(memcmp(block, c.expected, 8), 0) << c.element_size << " x " << c.count;
    }
}

TEST(TextCharacters, WhitespaceAndUpperCase)
{
    for (int c = 0; c < 256; c++) {
        bool white = c == '\n' || c == ' ' || c == '\t';
        EXPECT_EQ(text_char_is_whitespace((char)c), white ? 1 : 0) << c;
        // Only ASCII a to z are raised, by 32. Every other byte value, high bytes included, comes
        // back unchanged.
        char upper = c >= 'a' && c <= 'z' ? (char)(c - 32) : (char)c;
        EXPECT_EQ(text_char_upper((char)c), upper) << c;
    }
    EXPECT_EQ(text_char_upper('z'), 'Z');
    EXPECT_EQ(text_char_upper((char)0xE9), (char)0xE9);
}

TEST(TextNumbers, ParseLikeTheCLibrary)
{
    EXPECT_EQ(text_to_int("12abc"), 12);
    EXPECT_EQ(text_to_int("abc"), 0);
    EXPECT_EQ(text_to_int("  -42"), -42);
    EXPECT_EQ(text_to_int("9000000000"), 9000000000LL);  // wider than 32 bits
    EXPECT_EQ(text_to_float("0.1"), 0.1f);
    EXPECT_EQ(text_to_float("nothing"), 0.0f);
    EXPECT_TRUE(std::isinf(text_to_float("1e60")));
}

TEST(TextHash, ThirtyThreeTimesPlusSignedByte)
{
    EXPECT_EQ(text_hash(""), 5381u);
    // Each step is h * 33 + byte: 5381 * 33 + 97 = 177670, then 177670 * 33 + 98 = 5863208, then
    // 5863208 * 33 + 99 = 193485963.
    EXPECT_EQ(text_hash("abc"), 193485963u);
    // The byte is taken as signed, so 0xE9 adds -23: 177573 - 23 = 177550.
    EXPECT_EQ(text_hash("\xE9"), 177550u);
    // Long texts wrap in 32 bits.
    std::string long_text(100, 'z');
    uint32_t h = 5381;
    for (char c : long_text)
        h = h * 33 + (uint32_t)c;
    EXPECT_EQ(text_hash(long_text.c_str()), h);
}
