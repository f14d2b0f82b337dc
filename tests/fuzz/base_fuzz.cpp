// libFuzzer target for the base library's input-facing routines: the UTF-8
// reader, stepper, writer and validator, the address parser and writer, and
// the text and byte routines. Every buffer is a heap block of exactly its
// stated size, so AddressSanitizer sees any byte written past it; the checks
// below hold for every input and trap when one does not.
//
// Input: two parameter bytes (buffer sizes and counts), then the text. A zero
// byte in the text ends the haystack; what follows it is the needle.
#include "base/system.h"
#include "fuzz.h"

#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

static void fuzz_utf8(const char *text, int32_t code_point)
{
    int32_t length = (int32_t)strlen(text);

    // Reading walks the whole text, 1 to 4 bytes a step, and ends just past
    // the terminator; whatever it reads writes back and reads again the same.
    std::vector<int32_t> read_starts;
    const char *cursor = text;
    for (;;) {
        const char *before = cursor;
        int32_t c = utf8_read_char(&cursor);
        REQUIRE(cursor - before >= 1 && cursor - before <= 4);
        REQUIRE(cursor <= text + length + 1);
        if (c == 0)
            break;
        read_starts.push_back((int32_t)(before - text));
        if (c > 0 && c <= 0x10FFFF) {
            char again[5] = {};
            int32_t written = utf8_write_char(again, c);
            const char *back = again;
            REQUIRE(written >= 1 && utf8_read_char(&back) == c && back == again + written);
        }
    }
    REQUIRE(cursor == text + length + 1);

    // Stepping forward never passes the terminator, and stops on it.
    std::vector<int32_t> step_starts;
    for (int32_t i = 0; i < length;) {
        step_starts.push_back(i);
        int32_t next = utf8_step_forward(text, i);
        REQUIRE(next > i && next - i <= 4 && next <= length);
        i = next;
    }
    REQUIRE(utf8_step_forward(text, length) == length);
    for (int32_t i = length; i > 0;) {
        int32_t back = utf8_step_back(text, i);
        REQUIRE(back >= 0 && back < i);
        i = back;
    }

    // In a well-formed text reading and stepping agree on every character.
    if (utf8_is_valid(text))
        REQUIRE(read_starts == step_starts);

    // The writer fills at most four bytes, none for a code point out of range.
    std::vector<char> out(4);
    int32_t written = utf8_write_char(out.data(), code_point);
    REQUIRE(written >= 0 && written <= 4);
    REQUIRE((written == 0) == (code_point < 0 || code_point > 0x10FFFF));
}

static void fuzz_address(const char *text, const uint8_t *raw, size_t raw_size, int size)
{
    NETADDR addr;
    if (net_addr_parse(&addr, text) == 0) {
        REQUIRE(addr.type == NETADDR_IPV4 || addr.type == NETADDR_IPV6);
        char written[48];
        int length = net_addr_to_text(&addr, written, sizeof written);
        REQUIRE(length > 0 && length < 48 && length == (int)strlen(written));
        NETADDR again;
        REQUIRE(net_addr_parse(&again, written) == 0);
        REQUIRE(net_addr_compare(&addr, &again) == 0);

        if (addr.type == NETADDR_IPV4) {
            sockaddr_in in;
            net_addr_to_sockaddr_ipv4(&addr, &in);
            net_addr_from_sockaddr(reinterpret_cast<sockaddr *>(&in), &again);
        } else {
            sockaddr_in6 in6;
            net_addr_to_sockaddr_ipv6(&addr, &in6);
            net_addr_from_sockaddr(reinterpret_cast<sockaddr *>(&in6), &again);
        }
        REQUIRE(net_addr_compare(&addr, &again) == 0);
    }

    unsigned char octet = 0;
    const char *cursor = text;
    net_parse_octet(&octet, &cursor);
    REQUIRE(cursor >= text && cursor <= text + strlen(text));

    // Any record, whatever its type and bytes, writes within its buffer.
    NETADDR any;
    memset(&any, 0, sizeof any);
    memcpy(&any, raw, std::min(raw_size, sizeof any));
    std::vector<char> buffer((size_t)size);
    int length = net_addr_to_text(&any, buffer.data(), size);
    REQUIRE(buffer[(size_t)size - 1] == 0);
    REQUIRE(length >= 0 && strlen(buffer.data()) == std::min<size_t>((size_t)length, size - 1));
}

static std::string lower(std::string s)
{
    for (char &c : s)
        c = (char)tolower((unsigned char)c);
    return s;
}

// Where text_find should find needle: the leftmost match, none in "".
static long expected_find(const std::string &haystack, const std::string &needle)
{
    if (haystack.empty())
        return -1;
    size_t at = haystack.find(needle);
    return at == std::string::npos ? -1 : (long)at;
}

static long offset(const char *found, const char *text) { return found ? found - text : -1; }

static void fuzz_text(const std::string &haystack, const std::string &needle, int p0, int p1)
{
    const char *h = haystack.c_str();
    const char *n = needle.c_str();
    REQUIRE(text_length(h) == (int32_t)haystack.size());
    REQUIRE(offset(text_find(h, n), h) == expected_find(haystack, needle));
    REQUIRE(offset(text_find_nocase(h, n), h) == expected_find(lower(haystack), lower(needle)));

    // Bounded writers: exactly size bytes to write into.
    int32_t size = p0 % 80 + 1;
    std::vector<char> buffer((size_t)size, 'x');
    std::string held = haystack.substr(0, (size_t)size - 1);
    memcpy(buffer.data(), held.c_str(), held.size() + 1);
    text_append(buffer.data(), n, size);
    REQUIRE(std::string(buffer.data()) == (held + needle).substr(0, (size_t)size - 1));
    REQUIRE(buffer[(size_t)size - 1] == 0);

    std::fill(buffer.begin(), buffer.end(), 'x');
    text_copy(buffer.data(), n, size);
    std::string copied = needle.substr(0, (size_t)size - 1);
    REQUIRE(std::string(buffer.data()) == copied);
    for (size_t i = copied.size(); i < buffer.size(); i++)
        REQUIRE(buffer[i] == 0);

    // A size below 1 leaves the byte in front of it alone.
    char untouched[2] = {'u', 'u'};
    text_append(&untouched[1], n, -p1);
    text_copy(&untouched[1], n, -p1);
    REQUIRE(untouched[0] == 'u' && untouched[1] == 'u');

    // Cleaners keep the length and leave only the bytes they allow.
    std::string ascii = haystack, blank = haystack, layout = haystack;
    text_force_ascii(&ascii[0]);
    text_blank_controls(&blank[0]);
    text_blank_controls_keep_layout(&layout[0]);
    for (size_t i = 0; i < haystack.size(); i++) {
        unsigned char a = (unsigned char)ascii[i], b = (unsigned char)blank[i],
                      l = (unsigned char)layout[i];
        REQUIRE(a >= 32 && a <= 127);
        REQUIRE(b >= 32);
        REQUIRE(l >= 32 || l == '\t' || l == '\n' || l == '\r');
    }

    // The hex dump stays inside a buffer of any size.
    int32_t dump_size = p1 * 2 % 300;
    std::vector<char> dump((size_t)std::max(dump_size, 1), 'x');
    text_hex_dump(dump.data(), dump_size, h, (int32_t)haystack.size());
    int32_t limit = dump_size / 4 - 4;
    if (limit > 0 && !haystack.empty())
        REQUIRE(strlen(dump.data()) == 3 * std::min<size_t>(haystack.size(), (size_t)limit));

    // Reversing the byte order twice gives the bytes back.
    uint32_t element = (uint32_t)(p0 % 9);
    int32_t count = element ? (int32_t)(haystack.size() / element) : 5;
    std::string swapped = haystack;
    mem_reverse_byte_order(&swapped[0], element, count);
    mem_reverse_byte_order(&swapped[0], element, count);
    REQUIRE(swapped == haystack);

    uint32_t hash = 5381;
    for (char c : haystack)
        hash = hash * 33 + (uint32_t)(int32_t)(signed char)c;
    REQUIRE(text_hash(h) == hash);

    int32_t compared = text_compare_n(h, n, p1 - 128);
    int32_t reference = strncmp(h, n, (size_t)(intptr_t)(p1 - 128));
    REQUIRE((compared < 0) == (reference < 0) && (compared > 0) == (reference > 0));
    text_to_int(h);
    text_to_float(h);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 2 || size > 4096)
        return 0;
    int p0 = data[0], p1 = data[1];
    std::string input(reinterpret_cast<const char *>(data) + 2, size - 2);
    std::string haystack = input.substr(0, input.find('\0'));
    std::string needle;
    if (haystack.size() < input.size())
        needle = input.substr(haystack.size() + 1);
    needle = needle.substr(0, needle.find('\0'));

    int32_t code_point = (int32_t)((uint32_t)p0 << 24 | (uint32_t)p1 << 16 | (uint32_t)p0 << 4 | p1);
    fuzz_utf8(haystack.c_str(), code_point);
    fuzz_address(haystack.c_str(), data, size, p1 % 64 + 1);
    fuzz_text(haystack, needle, p0, p1);
    return 0;
}
