// Text and byte routines: bounded writers, cleaners, searches, a hex dump,
// byte-order reversal, single characters, number parsing and a string hash.
//
// Owns: no state.
// Depends on: the C library (string, number and case routines).
// Threads: any; the case-free comparison and search read the C locale.
#include "base/system.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <strings.h>

// Bounded text writers, in-place cleaners, substring searches, a hex dump, byte-order reversal,
// character tests and a hash, each a short loop or a C library call. The append and copy take the
// destination's whole capacity as size and, when size is at least 1, leave a NUL inside it. The
// cleaners rewrite bytes through a lambda handed to clean. Both searches share find and differ
// only in how two bytes compare.
int32_t text_length(const char *text) { return (int32_t)strlen(text); }

int32_t text_compare(const char *a, const char *b) { return strcmp(a, b); }

int32_t text_compare_nocase(const char *a, const char *b) { return strcasecmp(a, b); }

int32_t text_compare_n(const char *a, const char *b, int32_t count)
{
    // Widened with its sign: a negative count becomes a huge bound.
    return strncmp(a, b, (size_t)(intptr_t)count);
}

// strtol's result is taken with no end check, so text that is not a number gives 0.
int64_t text_to_int(const char *text) { return (int64_t)strtol(text, nullptr, 10); }

float text_to_float(const char *text) { return (float)strtod(text, nullptr); }

void text_append(char *destination, const char *source, int32_t size)
{
    // A zero or negative capacity writes nothing, not even a NUL.
    if (size < 1)
        return;
    int32_t at = text_length(destination);
    // Copying resumes at the existing NUL and stops one byte short of size; e.g. size 8, "abc" and
    // "defghij" copy "defg", leaving at as 7.
    for (; at < size - 1 && *source; at++, source++)
        destination[at] = *source;
    if (at < size)
        destination[at] = 0;
    // When the existing text already reaches size, nothing was copied and this line alone cuts it
    // to size - 1 characters.
    destination[size - 1] = 0;
}

void text_copy(char *destination, const char *source, int32_t size)
{
    if (size < 1)
        return;
    // strncpy zero-fills the rest of size after a short source but leaves a long one unterminated,
    // hence the next line.
    strncpy(destination, source, (size_t)size);
    destination[size - 1] = 0;
}

// Rewrites every byte of text through blank(byte), which never gives 0.
template <typename Blank>
static void clean(char *text, Blank blank)
{
    for (unsigned char *at = reinterpret_cast<unsigned char *>(text); *at; at++)
        *at = blank(*at);
}

void text_force_ascii(char *text)
{
    clean(text, [](unsigned char c) -> unsigned char {
        // Clearing the top bit turns 0x80 into 0, which the next test makes a space, so no early
        // NUL appears.
        c &= 0x7F;
        return c < 32 ? ' ' : c;
    });
}

void text_blank_controls(char *text)
{
    clean(text, [](unsigned char c) -> unsigned char { return c < 32 ? ' ' : c; });
}

void text_blank_controls_keep_layout(char *text)
{
    clean(text, [](unsigned char c) -> unsigned char {
        bool layout = c == '\t' || c == '\n' || c == '\r';
        return c < 32 && !layout ? ' ' : c;
    });
}

// The plain search that retries from every start; same(a, b) compares bytes.
template <typename Same>
static const char *find(const char *text, const char *needle, Same same)
{
    // An empty text gives null even for an empty needle; otherwise an empty needle matches at
    // text.
    for (const char *start = text; *start; start++) {
        const char *t = start;
        const char *n = needle;
        while (*n && *t && same((unsigned char)*t, (unsigned char)*n)) {
            t++;
            n++;
        }
        if (!*n)
            return start;
    }
    return nullptr;
}

const char *text_find(const char *text, const char *needle)
{
    return find(text, needle, [](unsigned char a, unsigned char b) { return a == b; });
}

const char *text_find_nocase(const char *text, const char *needle)
{
    return find(text, needle,
                [](unsigned char a, unsigned char b) { return tolower(a) == tolower(b); });
}

void text_hex_dump(char *destination, int32_t size, const void *bytes, int32_t count)
{
    static const char digits[] = "0123456789ABCDEF";
    // Nothing is written, not even a NUL, when there are no bytes or size is below 20.
    if (count <= 0)
        return;
    // Each byte takes three characters plus a NUL; e.g. size 64 allows 12 bytes, filling the first
    // 37 characters.
    int32_t limit = size / 4 - 4;
    if (limit <= 0)
        return;
    int32_t n = count < limit ? count : limit;
    const unsigned char *from = static_cast<const unsigned char *>(bytes);
    for (int32_t i = 0; i < n; i++) {
        char *to = destination + 3 * i;
        to[0] = digits[from[i] >> 4];
        to[1] = digits[from[i] & 15];
        to[2] = ' ';
        to[3] = 0;
    }
}

void mem_reverse_byte_order(void *block, uint32_t element_size, int32_t count)
{
    unsigned char *element = static_cast<unsigned char *>(block);
    for (int32_t k = 0; k < count; k++, element += element_size) {
        // Mirrored bytes swap within each element; a 1-byte element is unchanged, and an odd size
        // keeps its middle byte.
        for (uint32_t i = 0; i < element_size / 2; i++) {
            unsigned char swap = element[i];
            element[i] = element[element_size - 1 - i];
            element[element_size - 1 - i] = swap;
        }
    }
}

int32_t text_char_is_whitespace(char c) { return c == '\n' || c == ' ' || c == '\t'; }

char text_char_upper(char c) { return c >= 'a' && c <= 'z' ? (char)(c - 32) : c; }

uint32_t text_hash(const char *text)
{
    uint32_t h = 5381;
    // Bytes are read signed, so one above 0x7F adds a negative value, and the sum wraps modulo
    // 2^32; e.g. "a" gives 5381 * 33 + 97 = 177670.
    for (const signed char *at = reinterpret_cast<const signed char *>(text); *at; at++)
        h = h * 33 + (uint32_t)(int32_t)*at;
    return h;
}
