// Network addresses: the NETADDR record, reading it from text, resolving host
// names, writing it as text, and converting it to and from the platform's
// socket addresses.
//
// Owns: no state.
// Depends on: the logger ("system" lines), the memory routines, the system
// resolver (getaddrinfo) and inet_pton.
// Threads: any; net_resolve_host blocks until the resolver answers.
#include "base/system.h"

#include <arpa/inet.h>
#include <cstdlib>
#include <cstring>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

// PARSE_BUFFER_SIZE bounds the copied IPv6 text, terminator included; HOST_NAME_SIZE bounds a host
// name the same way, so a name holds at most 255 characters.
enum { PARSE_BUFFER_SIZE = 128, HOST_NAME_SIZE = 256 };

int net_addr_compare(const NETADDR *a, const NETADDR *b) { return memcmp(a, b, sizeof *a); }

int net_addr_to_text(const NETADDR *addr, char *buffer, int size)
{
    const unsigned char *a = addr->address;
    if (addr->type == NETADDR_IPV4) {
        // Port 0 means no port, so no ":port" suffix is written.
        if (addr->port)
            return text_format(buffer, size, "%d.%d.%d.%d:%d", a[0], a[1], a[2], a[3], addr->port);
        return text_format(buffer, size, "%d.%d.%d.%d", a[0], a[1], a[2], a[3]);
    }
    if (addr->type == NETADDR_IPV6) {
        int group[8];
        // Each group is two address bytes, high byte first: bytes 0x20 and 0x01 give 0x2001,
        // printed "2001". Zero groups are never shortened, so the loopback address prints as
        // "[0:0:0:0:0:0:0:1]".
        for (int i = 0; i < 8; i++)
            group[i] = a[2 * i] * 256 + a[2 * i + 1];
        if (addr->port)
            return text_format(buffer, size, "[%x:%x:%x:%x:%x:%x:%x:%x]:%d", group[0], group[1],
                               group[2], group[3], group[4], group[5], group[6], group[7],
                               addr->port);
        return text_format(buffer, size, "[%x:%x:%x:%x:%x:%x:%x:%x]", group[0], group[1],
                           group[2], group[3], group[4], group[5], group[6], group[7]);
    }
    // The type is tested for equality, not by bits: NETADDR_IPV4 | NETADDR_ALL_HOSTS is 5 and
    // prints "unknown type 5".
    return text_format(buffer, size, "unknown type %d", (int)addr->type);
}

static bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Reads every digit at *cursor into a value that stops growing past limit, so
// any number of digits is read without overflow.
static uint32_t read_decimal(const char **cursor, uint32_t limit)
{
    // Before each step the value is at most limit + 1, so value * 10 + 9 stays far below 2^32.
    // With limit 255, "2560" goes 2, 25, 256 (clamped to 256), then 2569 (clamped to 256 again).
    // Leading zeros are accepted: "007" gives 7.
    uint32_t value = 0;
    for (; is_digit(**cursor); (*cursor)++) {
        value = value * 10 + (uint32_t)(**cursor - '0');
        if (value > limit)
            value = limit + 1;
    }
    return value;
}

int net_parse_octet(unsigned char *byte, const char **cursor)
{
    // The digit check is needed because read_decimal gives 0 for no digits at all.
    if (!is_digit(**cursor))
        return -1;
    uint32_t value = read_decimal(cursor, 255);
    if (value > 255)
        return -1;
    *byte = (unsigned char)value;
    return 0;
}

// ":port" at cursor, when there is a colon: at least one digit, at most
// 65535. 0 (port set or no colon), or -1.
static int parse_port(const char *cursor, NETADDR *addr)
{
    // Without a colon the port is left as it is, which is 0 after net_addr_parse's clearing.
    if (*cursor != ':')
        return 0;
    cursor++;
    if (!is_digit(*cursor))
        return -1;
    uint32_t value = read_decimal(&cursor, 65535);
    if (value > 65535)
        return -1;
    addr->port = (uint16_t)value;
    return 0;
}

static int parse_ipv6(NETADDR *addr, const char *text)
{
    char copy[PARSE_BUFFER_SIZE];
    const char *cursor = text + 1;
    int length = 0;
    // Takes up to 127 characters after the "[", stopping at "]" or the terminator.
    while (length < PARSE_BUFFER_SIZE - 1 && *cursor && *cursor != ']')
        copy[length++] = *cursor++;
    copy[length] = 0;

    unsigned char bytes[16];
    if (inet_pton(AF_INET6, copy, bytes) != 1)
        return -1;
    // Type and address are stored before the closing bracket is checked, so a -1 from that check
    // leaves them set.
    addr->type = NETADDR_IPV6;
    mem_copy(addr->address, bytes, sizeof bytes);
    if (*cursor != ']')
        return -1;
    return parse_port(cursor + 1, addr);
}

static int parse_ipv4(NETADDR *addr, const char *text)
{
    const char *cursor = text;
    for (int i = 0; i < 4; i++) {
        if (i > 0) {
            if (*cursor != '.')
                return -1;
            cursor++;
        }
        if (net_parse_octet(&addr->address[i], &cursor) != 0)
            return -1;
    }
    if (parse_port(cursor, addr) != 0)
        return -1;
    // The type is set only after every part is read, so any -1 from here leaves the type 0.
    addr->type = NETADDR_IPV4;
    return 0;
}

int net_addr_parse(NETADDR *addr, const char *text)
{
    // Clearing the whole record, padding included, keeps net_addr_compare's bytewise comparison
    // meaningful.
    mem_zero(addr, sizeof *addr);
    if (text[0] == '[')
        return parse_ipv6(addr, text);
    return parse_ipv4(addr, text);
}

// Splits "name[:port]" or "[name][:port]" into name and port. 0, or -1 for a
// bracket that is not closed within the name's room.
static int split_host(const char *text, char name[HOST_NAME_SIZE], uint16_t *port)
{
    const char *cursor = text;
    int length = 0;
    if (*cursor == '[') {
        cursor++;
        for (; *cursor != ']'; cursor++) {
            if (!*cursor || length == HOST_NAME_SIZE - 1)
                return -1;
            name[length++] = *cursor;
        }
        cursor++;
    } else {
        // Without brackets the name ends at the first colon, so an unbracketed IPv6 text is split
        // at its first colon; a name longer than 255 characters is cut.
        for (; *cursor && *cursor != ':' && length < HOST_NAME_SIZE - 1; cursor++)
            name[length++] = *cursor;
    }
    name[length] = 0;
    // The port's own width: strtol's value is cut to 16 bits, unchecked.
    *port = *cursor == ':' ? (uint16_t)strtol(cursor + 1, nullptr, 10) : 0;
    return 0;
}

int net_resolve_host(const char *text, NETADDR *addr, int family)
{
    char name[HOST_NAME_SIZE];
    uint16_t port;
    if (split_host(text, name, &port) != 0)
        return -1;

    addrinfo hints;
    mem_zero(&hints, sizeof hints);
    hints.ai_family = family == NETADDR_IPV4 ? AF_INET : family == NETADDR_IPV6 ? AF_INET6
                                                                                : AF_UNSPEC;
    addrinfo *found = nullptr;
    // No service is passed, so the answer's port is 0; found is freed whenever the resolver set
    // it.
    if (getaddrinfo(name, nullptr, &hints, &found) != 0 || !found) {
        if (found)
            freeaddrinfo(found);
        return -1;
    }
    // Only the first answer is used: "localhost:8303" resolves the name "localhost", and the port
    // 8303 parsed by split_host replaces the port of 0.
    net_addr_from_sockaddr(found->ai_addr, addr);
    freeaddrinfo(found);
    addr->port = port;
    return 0;
}

void net_addr_from_sockaddr(const sockaddr *socket_address, NETADDR *addr)
{
    // Cleared first, so an unknown family leaves an all-zero record, type 0.
    mem_zero(addr, sizeof *addr);
    if (socket_address->sa_family == AF_INET) {
        const sockaddr_in *in = reinterpret_cast<const sockaddr_in *>(socket_address);
        addr->type = NETADDR_IPV4;
        // The port is turned to host order; the address bytes are copied unchanged and stay in
        // network order.
        addr->port = ntohs(in->sin_port);
        mem_copy(addr->address, &in->sin_addr.s_addr, 4);
    } else if (socket_address->sa_family == AF_INET6) {
        const sockaddr_in6 *in6 = reinterpret_cast<const sockaddr_in6 *>(socket_address);
        addr->type = NETADDR_IPV6;
        addr->port = ntohs(in6->sin6_port);
        mem_copy(addr->address, in6->sin6_addr.s6_addr, 16);
    } else {
        log_printf("system", "couldn't convert sockaddr of family %d",
                   (int)socket_address->sa_family);
    }
}

void net_addr_to_sockaddr_ipv4(const NETADDR *addr, sockaddr_in *socket_address)
{
    // Clearing first zeroes the padding and leaves a zeroed socket address when the type is
    // refused.
    mem_zero(socket_address, sizeof *socket_address);
    if (addr->type != NETADDR_IPV4) {
        log_printf("system", "couldn't convert NETADDR of type %d to ipv4", (int)addr->type);
        return;
    }
    socket_address->sin_family = AF_INET;
    socket_address->sin_port = htons(addr->port);
    mem_copy(&socket_address->sin_addr.s_addr, addr->address, 4);
}

void net_addr_to_sockaddr_ipv6(const NETADDR *addr, sockaddr_in6 *socket_address)
{
    // Here too, an ALL_HOSTS bit in the type makes the equality test below refuse the conversion.
    mem_zero(socket_address, sizeof *socket_address);
    if (addr->type != NETADDR_IPV6) {
        log_printf("system", "couldn't not convert NETADDR of type %d to ipv6", (int)addr->type);
        return;
    }
    socket_address->sin6_family = AF_INET6;
    socket_address->sin6_port = htons(addr->port);
    mem_copy(socket_address->sin6_addr.s6_addr, addr->address, 16);
}
