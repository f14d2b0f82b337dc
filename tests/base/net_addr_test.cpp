/*
 * Covers the NETADDR record: parsing text into it, writing it as text, comparing records,
 * converting to and from socket addresses, and resolving numeric names. A record holds a type, the
 * address bytes and a port. Records are compared with memcmp over their whole size, so parsing and
 * conversion must set every byte, including the ones a family does not use. Most parse cases write
 * the record as text with addr_text and parse that text again to show the round trip is exact.
 * Conversion failures show only as log lines, read through log_messages.
 */
#include "base/system.h"
#include "support/support.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <cstring>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>

class NetAddrTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { log_capture_install(); }
    void SetUp() override { log_capture_clear(); }
};

// A record as the library builds one: cleared in full, then filled.
static NETADDR record(uint32_t type, std::initializer_list<int> bytes, uint16_t port)
{
    NETADDR addr;
    // Clearing first makes padding and unused address bytes zero, so memcmp against a
    // library-built record compares only the fields that matter.
    memset(&addr, 0, sizeof addr);
    addr.type = type;
    int i = 0;
    // Bytes past the given list stay zero; an IPv4 record uses only the first four.
    for (int b : bytes)
        addr.address[i++] = (unsigned char)b;
    addr.port = port;
    return addr;
}

// ::1 as sixteen bytes, for IPv6 loopback records.
static const std::initializer_list<int> LOOPBACK6 = {0, 0, 0, 0, 0, 0, 0, 0,
                                                     0, 0, 0, 0, 0, 0, 0, 1};

TEST_F(NetAddrTest, ParseNumericForms)
{
    // Texts and the record each gives, written back as text; "" for -1.
    struct Case {
        std::string text;
        const char *written;
    } cases[] = {
        {"127.0.0.1", "127.0.0.1"},
        {"10.0.0.1:4000", "10.0.0.1:4000"},
        {"1.2.3.4:65535", "1.2.3.4:65535"},
        {"1.2.3.4:0", "1.2.3.4"},
        {"1.2.3.4xyz", "1.2.3.4"},  // nothing after the fourth octet is looked at
        {"1.2.3.4.5", "1.2.3.4"},
        {"1.2.3.4:80xyz", "1.2.3.4:80"},
        {"001.002.003.004", "1.2.3.4"},
        {"1.2.3.0000000000000000000000255", "1.2.3.255"},
        {"255.255.255.255", "255.255.255.255"},
        {"1.2.3", ""},
        {"1.2.3.256", ""},
        {"1.2.3.99999999999999999999999", ""},  // no overflow back into range
        {"1.2.3.4:", ""},
        {"1.2.3.4:65536", ""},
        {"1.2.3.4:4294967376", ""},  // 2^32 + 80
        {"1.2.3.4:x", ""},
        {"1..2.3", ""},
        {"1,2.3.4", ""},
        {" 1.2.3.4", ""},
        {"-1.2.3.4", ""},
        {"", ""},
        {"::1", ""},  // IPv6 needs brackets
        {"[::1]:80", "[0:0:0:0:0:0:0:1]:80"},
        {"[::1]", "[0:0:0:0:0:0:0:1]"},
        {"[::1]abc", "[0:0:0:0:0:0:0:1]"},
        {"[2001:db8::ff00:42]:65535", "[2001:db8:0:0:0:0:ff00:42]:65535"},
        {"[::1]:", ""},
        {"[::1]:65536", ""},
        {"[::1", ""},
        {"[]", ""},
        {"[1.2.3.4]", ""},
        {"[" + std::string(200, '1') + "]", ""},
    };
    // A case with empty expected text must fail; every other case must parse, print as expected
    // and parse back to an equal record.
    for (const Case &c : cases) {
        NETADDR addr;
        int result = net_addr_parse(&addr, c.text.c_str());
        if (!*c.written) {
            EXPECT_EQ(result, -1) << c.text;
            continue;
        }
        ASSERT_EQ(result, 0) << c.text;
        EXPECT_EQ(addr_text(addr), c.written) << c.text;

        // What is written parses back to the same record, padding included.
        NETADDR again;
        ASSERT_EQ(net_addr_parse(&again, c.written), 0) << c.written;
        EXPECT_EQ(net_addr_compare(&addr, &again), 0) << c.text;
    }
    // A failed parse shows only in its -1 result and writes nothing to the log.
    EXPECT_TRUE(log_messages().empty());
}

TEST_F(NetAddrTest, ParseFillsTheWholeRecord)
{
    NETADDR addr;
    // The 0xAA fill shows the parse writes every byte of the record: the result must match one
    // cleared in full and then filled.
    memset(&addr, 0xAA, sizeof addr);
    ASSERT_EQ(net_addr_parse(&addr, "127.0.0.1"), 0);
    NETADDR expected = record(NETADDR_IPV4, {127, 0, 0, 1}, 0);
    EXPECT_EQ(memcmp(&addr, &expected, sizeof addr), 0);

    memset(&addr, 0xAA, sizeof addr);
    ASSERT_EQ(net_addr_parse(&addr, "[::1]:80"), 0);
    expected = record(NETADDR_IPV6, LOOPBACK6, 80);
    EXPECT_EQ(memcmp(&addr, &expected, sizeof addr), 0);
}

// net_parse_octet reads decimal digits at the cursor into one byte. On success it stores the value
// and leaves the cursor on the first non-digit. On failure the byte keeps its old value, but the
// cursor may already have passed digits, as the three-character move for "256x" shows.
TEST_F(NetAddrTest, OctetReader)
{
    struct Case {
        const char *text;
        int result;
        int byte;   // the byte afterwards (it starts as 77)
        int moved;  // how far the cursor went
    } cases[] = {
        {"12x", 0, 12, 2}, {"0", 0, 0, 1},   {"255.", 0, 255, 3}, {"007", 0, 7, 3},
        {"256x", -1, 77, 3}, {"x1", -1, 77, 0}, {"-1", -1, 77, 0}, {"", -1, 77, 0},
    };
    for (const Case &c : cases) {
        unsigned char byte = 77;
        const char *cursor = c.text;
        EXPECT_EQ(net_parse_octet(&byte, &cursor), c.result) << c.text;
        EXPECT_EQ(byte, c.byte) << c.text;
        EXPECT_EQ(cursor - c.text, c.moved) << c.text;
    }
}

// IPv4 is written in dotted decimal and IPv6 in brackets as eight hex groups without leading
// zeros. Any other type is written as "unknown type N", and the port is added only when it is not
// zero.
TEST_F(NetAddrTest, ToTextFormatsAndCuts)
{
    EXPECT_EQ(addr_text(record(NETADDR_IPV4, {192, 168, 0, 255}, 0)), "192.168.0.255");
    // Combined types, such as 5 (IPv4 with the all-hosts bit) and 3 (both families), print as
    // unknown whatever address and port they hold.
    EXPECT_EQ(addr_text(record(5, {1, 2, 3, 4}, 80)), "unknown type 5");
    EXPECT_EQ(addr_text(record(3, {1, 2, 3, 4}, 80)), "unknown type 3");
    EXPECT_EQ(addr_text(record(0, {}, 0)), "unknown type 0");

    // The longest text fits the 48-byte buffer whole.
    EXPECT_EQ(addr_text(record(NETADDR_IPV6, {0xff, 0xff, 0, 0x0a, 0x10, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                              0, 0},
                               0)),
              "[ffff:a:1000:0:0:0:0:0]");

    // The longest text fits the 48-byte buffer whole.
    NETADDR longest = record(NETADDR_IPV6, {0xab, 0xcd, 0x10, 0, 0xff, 0xff, 0x12, 0x34, 0xab,
                                            0xcd, 0x10, 0, 0xff, 0xff, 0x12, 0x34},
                             65535);
    char buffer[48];
    // The longest form has 32 hex digits, 7 colons, 2 brackets, a colon and a five-digit port: 32
    // + 7 + 2 + 1 + 5 = 47 characters, which with the terminator fill all 48 bytes.
    EXPECT_EQ(net_addr_to_text(&longest, buffer, sizeof buffer), 47);
    EXPECT_STREQ(buffer, "[abcd:1000:ffff:1234:abcd:1000:ffff:1234]:65535");

    // A small buffer gets the cut text; the result is the whole length.
    memset(buffer, 'x', sizeof buffer);
    // A buffer of size 8 gets seven characters and a terminator, bytes from index 8 on are
    // untouched, and the result is still the full 47.
    EXPECT_EQ(net_addr_to_text(&longest, buffer, 8), 47);
    EXPECT_STREQ(buffer, "[abcd:1");
    EXPECT_EQ(buffer[8], 'x');
}

TEST_F(NetAddrTest, CompareIsBytewise)
{
    NETADDR a, b, c;
    ASSERT_EQ(net_addr_parse(&a, "1.2.3.4"), 0);
    ASSERT_EQ(net_addr_parse(&b, "1.2.3.4"), 0);
    ASSERT_EQ(net_addr_parse(&c, "1.2.3.5"), 0);
    EXPECT_EQ(net_addr_compare(&a, &b), 0);
    EXPECT_LT(net_addr_compare(&a, &c), 0);
    EXPECT_GT(net_addr_compare(&c, &a), 0);
}

TEST_F(NetAddrTest, FromSocketAddress)
{
    sockaddr_in in;
    memset(&in, 0, sizeof in);
    in.sin_family = AF_INET;
    in.sin_port = htons(4000);
    inet_pton(AF_INET, "10.1.2.3", &in.sin_addr);
    NETADDR addr;
    memset(&addr, 0xAA, sizeof addr);
    // The port is turned from network to host order, and the record is written in full over the
    // 0xAA fill.
    net_addr_from_sockaddr(reinterpret_cast<sockaddr *>(&in), &addr);
    NETADDR expected = record(NETADDR_IPV4, {10, 1, 2, 3}, 4000);
    EXPECT_EQ(memcmp(&addr, &expected, sizeof addr), 0);

    sockaddr_in6 in6;
    memset(&in6, 0, sizeof in6);
    in6.sin6_family = AF_INET6;
    in6.sin6_port = htons(80);
    in6.sin6_flowinfo = htonl(0x12345);
    in6.sin6_scope_id = 7;
    in6.sin6_addr = in6addr_loopback;
    // Flowinfo and scope id are dropped, so the record equals a plain ::1 at port 80.
    net_addr_from_sockaddr(reinterpret_cast<sockaddr *>(&in6), &addr);
    expected = record(NETADDR_IPV6, LOOPBACK6, 80);
    EXPECT_EQ(memcmp(&addr, &expected, sizeof addr), 0);
    EXPECT_TRUE(log_messages().empty());

    sockaddr_un local;
    memset(&local, 0, sizeof local);
    local.sun_family = AF_UNIX;
    memset(&addr, 0xAA, sizeof addr);
    // An unsupported family gives a cleared record and a log line naming the family by its number;
    // AF_UNIX is 1.
    net_addr_from_sockaddr(reinterpret_cast<sockaddr *>(&local), &addr);
    expected = record(0, {}, 0);
    EXPECT_EQ(memcmp(&addr, &expected, sizeof addr), 0);
    EXPECT_EQ(log_messages(), std::vector<std::string>{"[system]: couldn't convert sockaddr of family 1"});
}

// The IPv4 conversion puts the port in network order and the address as 127.0.0.1.
TEST_F(NetAddrTest, ToSocketAddresses)
{
    sockaddr_in in;
    NETADDR v4 = record(NETADDR_IPV4, {127, 0, 0, 1}, 4000);
    net_addr_to_sockaddr_ipv4(&v4, &in);
    EXPECT_EQ(in.sin_family, AF_INET);
    EXPECT_EQ(ntohs(in.sin_port), 4000);
    EXPECT_EQ(ntohl(in.sin_addr.s_addr), 0x7F000001u);

    sockaddr_in6 in6;
    memset(&in6, 0xAA, sizeof in6);
    NETADDR v6 = record(NETADDR_IPV6, LOOPBACK6, 80);
    // The 0xAA fill shows the IPv6 conversion sets flowinfo and scope id to zero.
    net_addr_to_sockaddr_ipv6(&v6, &in6);
    EXPECT_EQ(in6.sin6_family, AF_INET6);
    EXPECT_EQ(ntohs(in6.sin6_port), 80);
    EXPECT_EQ(memcmp(&in6.sin6_addr, &in6addr_loopback, 16), 0);
    EXPECT_EQ(in6.sin6_flowinfo, 0u);
    EXPECT_EQ(in6.sin6_scope_id, 0u);
    EXPECT_TRUE(log_messages().empty());

    // Only the exact types convert; anything else leaves a cleared address.
    const char zeros[sizeof(sockaddr_in6)] = {};
    // Type 5 has the IPv4 bit, yet the IPv4 conversion refuses it, just as the IPv6 conversion
    // refuses an IPv4 record; both clear their output and log a line.
    NETADDR all_hosts = record(5, {1, 2, 3, 4}, 80);
    memset(&in, 0xAA, sizeof in);
    memset(&in6, 0xAA, sizeof in6);
    net_addr_to_sockaddr_ipv4(&all_hosts, &in);
    net_addr_to_sockaddr_ipv6(&v4, &in6);
    EXPECT_EQ(memcmp(&in, zeros, sizeof in), 0);
    EXPECT_EQ(memcmp(&in6, zeros, sizeof in6), 0);
    EXPECT_EQ(log_messages(), (std::vector<std::string>{
                            "[system]: couldn't convert NETADDR of type 5 to ipv4",
                            "[system]: couldn't not convert NETADDR of type 1 to ipv6",
                        }));
}

// net_resolve_host splits the text into a name and a port, passes the name to the resolver and
// keeps only an answer of the requested family. In these cases family 1 accepts only IPv4 and
// family 2 only IPv6. On failure it returns -1 and does not write the record.
TEST_F(NetAddrTest, ResolveNumericHostsAndPorts)
{
    // Numeric names only: the resolver answers them without asking a server.
    struct Case {
        const char *text;
        int family;
        // Ports are read as numbers and cut to 16 bits: 70000 - 65536 = 4464, and -1 becomes
        // 65535. A leading space is skipped, and text with no digits gives port 0.
        const char *written;  // "" for -1
    } cases[] = {
        {"127.0.0.1", 0, "127.0.0.1"},
        {"127.0.0.1:80", 1, "127.0.0.1:80"},
        {"[127.0.0.1]:80", 0, "127.0.0.1:80"},  // brackets are taken off
        {"[127.0.0.1]x:80", 0, "127.0.0.1"},    // nothing after "]" but ":" counts
        {"127.0.0.1:70000", 0, "127.0.0.1:4464"},
        {"127.0.0.1:-1", 0, "127.0.0.1:65535"},
        {"127.0.0.1: 42", 0, "127.0.0.1:42"},
        {"127.0.0.1:abc", 0, "127.0.0.1"},
        {"[::1]:443", 2, "[0:0:0:0:0:0:0:1]:443"},
        {"[::1]", 7, "[0:0:0:0:0:0:0:1]"},
        {"[::1]", 1, ""},  // IPv6 only, IPv4 asked for
        {"127.0.0.1", 2, ""},
        {"[::1", 0, ""},
        {"::1", 0, ""},  // unbracketed: the name is empty
        {"", 0, ""},
    };
    for (const Case &c : cases) {
        NETADDR addr;
        memset(&addr, 0xAA, sizeof addr);
        int result = net_resolve_host(c.text, &addr, c.family);
        if (!*c.written) {
            EXPECT_EQ(result, -1) << c.text;
            EXPECT_EQ(addr.type, 0xAAAAAAAAu) << c.text << ": the record is not touched";
            continue;
        }
        ASSERT_EQ(result, 0) << c.text;
        EXPECT_EQ(addr_text(addr), c.written) << c.text;
    }
}

TEST_F(NetAddrTest, ResolveRefusesOverlongBracketedNames)
{
    // Refused while splitting, before the resolver is asked.
    std::string too_long = "[" + std::string(256, 'a') + "]:80";
    NETADDR addr;
    memset(&addr, 0xAA, sizeof addr);
    // The overlong name is refused with -1 and the record's 0xAA type is left in place.
    EXPECT_EQ(net_resolve_host(too_long.c_str(), &addr, 0), -1);
    EXPECT_EQ(addr.type, 0xAAAAAAAAu);
}
