// UTF-8 routines: stepping by characters, writing, reading and validating.
// They judge sequences by the bit patterns of their bytes alone: no check for
// surrogates, and only the reader refuses an overlong form (that of 0).
//
// Owns: no state.
// Depends on: nothing.
// Threads: any.
#include "base/system.h"

static bool is_continuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// Bytes in the sequence that c leads: 1 for a single byte, 2 to 4 for a lead
// byte, 0 for a continuation byte or 0xF8 to 0xFF.
static int sequence_length(unsigned char c)
{
    if (c < 0x80)
        return 1;
    if ((c & 0xE0) == 0xC0)
        return 2;
    if ((c & 0xF0) == 0xE0)
        return 3;
    if ((c & 0xF8) == 0xF0)
        return 4;
    return 0;
}

static const unsigned char *bytes(const char *text)
{
    return reinterpret_cast<const unsigned char *>(text);
}

int32_t utf8_step_back(const char *text, int32_t index)
{
    if (index <= 0)
        return 0;
    const unsigned char *s = bytes(text);
    index--;
    while (index > 0 && is_continuation(s[index]))
        index--;
    return index;
}

int32_t utf8_step_forward(const char *text, int32_t index)
{
    if (index < 0)
        return 0;
    const unsigned char *s = bytes(text) + index;
    if (!s[0])
        return index;
    int length = sequence_length(s[0]);
    int step = 1;
    while (step < length && s[step])
        step++;
    return index + step;
}

int32_t utf8_write_char(char *destination, int32_t code_point)
{
    unsigned char *d = reinterpret_cast<unsigned char *>(destination);
    uint32_t c = (uint32_t)code_point;
    if (code_point < 0 || code_point > 0x10FFFF)
        return 0;
    if (c < 0x80) {
        d[0] = (unsigned char)c;
        return 1;
    }
    if (c < 0x800) {
        d[0] = (unsigned char)(0xC0 | (c >> 6));
        d[1] = (unsigned char)(0x80 | (c & 0x3F));
        return 2;
    }
    if (c < 0x10000) {
        d[0] = (unsigned char)(0xE0 | (c >> 12));
        d[1] = (unsigned char)(0x80 | ((c >> 6) & 0x3F));
        d[2] = (unsigned char)(0x80 | (c & 0x3F));
        return 3;
    }
    d[0] = (unsigned char)(0xF0 | (c >> 18));
    d[1] = (unsigned char)(0x80 | ((c >> 12) & 0x3F));
    d[2] = (unsigned char)(0x80 | ((c >> 6) & 0x3F));
    d[3] = (unsigned char)(0x80 | (c & 0x3F));
    return 4;
}

int32_t utf8_read_char(const char **cursor)
{
    const unsigned char *s = bytes(*cursor);
    int length = sequence_length(s[0]);
    if (length == 1) {
        *cursor += 1;
        return s[0];
    }
    if (length == 0) {
        *cursor += 1;
        return -1;
    }
    // The lead byte keeps 7 - length bits; each following byte gives its low
    // six, whatever its top two bits are. A zero byte cuts the sequence short
    // and the cursor stops on it.
    int32_t value = s[0] & (0x7F >> length);
    for (int i = 1; i < length; i++) {
        if (!s[i]) {
            *cursor += i;
            return -1;
        }
        value = value << 6 | (s[i] & 0x3F);
    }
    *cursor += length;
    return value == 0 ? -1 : value;
}

int32_t utf8_is_valid(const char *text)
{
    const unsigned char *s = bytes(text);
    while (*s) {
        int length = sequence_length(*s);
        if (length == 0)
            return 0;
        for (int i = 1; i < length; i++)
            if (!is_continuation(s[i]))
                return 0;
        s += length;
    }
    return 1;
}
