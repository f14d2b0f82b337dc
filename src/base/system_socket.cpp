// Datagram and stream sockets over BSD sockets. A net_dual_socket carries up
// to one descriptor per family, and every operation applies to each one it
// holds; datagram traffic is counted process-wide.
//
// Owns: net_traffic_total.
// Depends on: the address conversions, the logger ("net" lines), POSIX
// sockets, ioctl and poll.
// Threads: one thread at a time per socket; the counters take no lock.
#include "base/system.h"

#include <cerrno>
#include <cstring>
#include <netinet/in.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

const net_dual_socket net_no_socket = {0, -1, -1};

net_traffic net_traffic_total = {0, 0, 0, 0};

static bool present(int fd) { return fd >= 0; }

static void set_option(int fd, int level, int name, int value)
{
    setsockopt(fd, level, name, &value, sizeof value);
}

static void set_non_blocking(int fd, int value) { ioctl(fd, FIONBIO, &value); }

static void log_socket_failure(const char *what, int family, int type = SOCK_DGRAM)
{
    int error = errno;
    log_printf("net", "failed to %s socket with domain %d and type %d (%d '%s')", what, family,
               type, error, strerror(error));
}

int net_dgram_create(int family, const sockaddr *socket_address, int length)
{
    int fd = socket(family, SOCK_DGRAM, 0);
    if (fd < 0) {
        log_socket_failure("create", family);
        return -1;
    }
    if (family == AF_INET6)
        set_option(fd, IPPROTO_IPV6, IPV6_V6ONLY, 1);
    if (bind(fd, socket_address, (socklen_t)length) != 0) {
        log_socket_failure("bind", family);
        close(fd);
        return -1;
    }
    set_non_blocking(fd, 1);
    set_option(fd, SOL_SOCKET, SO_BROADCAST, 1);
    return fd;
}

// Each family bit with its descriptor field, platform family, socket
// address length and name; IPv4 first, the order every operation keeps.
struct family_info {
    uint32_t bit;
    int32_t net_dual_socket::*fd;
    int domain;
    socklen_t length;
    const char *name;
};

static const family_info families[] = {
    {NETADDR_IPV4, &net_dual_socket::ipv4_fd, AF_INET, sizeof(sockaddr_in), "ipv4"},
    {NETADDR_IPV6, &net_dual_socket::ipv6_fd, AF_INET6, sizeof(sockaddr_in6), "ipv6"},
};

// Calls act(fd) on each descriptor the record holds, IPv4 first.
template <typename Act>
static int each_descriptor(net_dual_socket sock, Act act)
{
    for (const family_info &family : families)
        if (present(sock.*family.fd))
            act(sock.*family.fd);
    return 0;
}

// addr as a socket address of one family, by the plain conversion or, for
// a send, by the one that knows the all-hosts addresses; returns its length.
static socklen_t family_sockaddr(const family_info &family, const NETADDR *addr,
                                 bool destination, sockaddr_storage *out)
{
    if (family.bit == NETADDR_IPV4) {
        sockaddr_in *in = reinterpret_cast<sockaddr_in *>(out);
        if (destination)
            net_dgram_destination_ipv4(addr, in);
        else
            net_addr_to_sockaddr_ipv4(addr, in);
        return sizeof *in;
    }
    sockaddr_in6 *in6 = reinterpret_cast<sockaddr_in6 *>(out);
    if (destination)
        net_dgram_destination_ipv6(addr, in6);
    else
        net_addr_to_sockaddr_ipv6(addr, in6);
    return sizeof *in6;
}

net_dual_socket net_dgram_open(NETADDR bind_address)
{
    net_dual_socket sock = net_no_socket;
    for (const family_info &family : families) {
        if (!(bind_address.type & family.bit))
            continue;
        NETADDR one_family = bind_address;
        one_family.type = family.bit;
        sockaddr_storage address;
        socklen_t length = family_sockaddr(family, &one_family, false, &address);
        int fd = net_dgram_create(family.domain, reinterpret_cast<sockaddr *>(&address), length);
        if (present(fd)) {
            sock.*family.fd = fd;
            sock.type |= family.bit;
        }
    }
    return sock;
}

void net_dgram_destination_ipv4(const NETADDR *destination, sockaddr_in *socket_address)
{
    if (!(destination->type & NETADDR_ALL_HOSTS)) {
        net_addr_to_sockaddr_ipv4(destination, socket_address);
        return;
    }
    mem_zero(socket_address, sizeof *socket_address);
    socket_address->sin_family = AF_INET;
    socket_address->sin_port = htons(destination->port);
    socket_address->sin_addr.s_addr = htonl(INADDR_BROADCAST);
}

void net_dgram_destination_ipv6(const NETADDR *destination, sockaddr_in6 *socket_address)
{
    if (!(destination->type & NETADDR_ALL_HOSTS)) {
        net_addr_to_sockaddr_ipv6(destination, socket_address);
        return;
    }
    // ff02::1, every node on the link.
    static const unsigned char all_nodes[16] = {0xff, 0x02, 0, 0, 0, 0, 0, 0,
                                                0,    0,    0, 0, 0, 0, 0, 1};
    mem_zero(socket_address, sizeof *socket_address);
    socket_address->sin6_family = AF_INET6;
    socket_address->sin6_port = htons(destination->port);
    mem_copy(socket_address->sin6_addr.s6_addr, all_nodes, sizeof all_nodes);
}

int net_dgram_send(net_dual_socket sock, const NETADDR *destination, const void *data, int size)
{
    int result = -1;
    for (const family_info &family : families) {
        if (!(destination->type & family.bit))
            continue;
        int fd = sock.*family.fd;
        if (!present(fd)) {
            log_printf("net", "can't sent %s traffic to this socket", family.name);
            continue;
        }
        sockaddr_storage to;
        socklen_t length = family_sockaddr(family, destination, true, &to);
        result = (int)sendto(fd, data, (size_t)size, 0, reinterpret_cast<sockaddr *>(&to), length);
    }
    // One packet per call, whatever was sent.
    net_traffic_total.packets_sent++;
    net_traffic_total.bytes_sent += (uint32_t)size;
    return result;
}

int net_dgram_receive(net_dual_socket sock, NETADDR *sender, void *buffer, int size)
{
    int result = 0;
    for (const family_info &family : families) {
        int fd = sock.*family.fd;
        if (!present(fd))
            continue;
        sockaddr_storage from;
        socklen_t length = family.length;
        result = (int)recvfrom(fd, buffer, (size_t)size, 0, reinterpret_cast<sockaddr *>(&from),
                               &length);
        if (result > 0) {
            net_addr_from_sockaddr(reinterpret_cast<sockaddr *>(&from), sender);
            net_traffic_total.packets_received++;
            net_traffic_total.bytes_received += (uint32_t)result;
            return result;
        }
    }
    return result < 0 ? -1 : 0;
}

int net_dgram_close(net_dual_socket sock)
{
    return each_descriptor(sock, [](int fd) { close(fd); });
}

net_dual_socket net_stream_open(const NETADDR *bind_address)
{
    if (!(bind_address->type & NETADDR_IPV4))
        return net_no_socket;
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        return net_no_socket;
    sockaddr_in in;
    net_addr_to_sockaddr_ipv4(bind_address, &in);
    // An unbound descriptor would listen on every interface at a random port:
    // one whose address did not convert, or whose bind failed, is closed.
    if (in.sin_family != AF_INET) {
        close(fd);
        return net_no_socket;
    }
    if (bind(fd, reinterpret_cast<sockaddr *>(&in), sizeof in) != 0) {
        log_socket_failure("bind", AF_INET, SOCK_STREAM);
        close(fd);
        return net_no_socket;
    }
    return {NETADDR_IPV4, fd, -1};
}

int net_stream_listen(net_dual_socket sock, int backlog)
{
    return each_descriptor(sock, [backlog](int fd) { listen(fd, backlog); });
}

int net_stream_accept(net_dual_socket sock, net_dual_socket *new_socket, NETADDR *peer)
{
    *new_socket = net_no_socket;
    for (const family_info &family : families) {
        if (!present(sock.*family.fd))
            continue;
        sockaddr_storage from;
        socklen_t length = family.length;
        int fd = accept(sock.*family.fd, reinterpret_cast<sockaddr *>(&from), &length);
        if (fd == -1)
            continue;
        net_addr_from_sockaddr(reinterpret_cast<sockaddr *>(&from), peer);
        new_socket->type = (int32_t)family.bit;
        new_socket->*family.fd = fd;
        return fd;
    }
    // 0 is a descriptor too: the caller goes by the new socket's type.
    return 0;
}

int net_stream_close(net_dual_socket sock) { return net_dgram_close(sock); }

int net_blocking_off(net_dual_socket sock)
{
    return each_descriptor(sock, [](int fd) { set_non_blocking(fd, 1); });
}

int net_blocking_on(net_dual_socket sock)
{
    return each_descriptor(sock, [](int fd) { set_non_blocking(fd, 0); });
}

int net_wait_readable(net_dual_socket sock, int milliseconds)
{
    // poll takes any descriptor number and the milliseconds as they are; a
    // negative timeout only looks, rather than waiting for ever.
    pollfd watched[2];
    int count = 0;
    each_descriptor(sock, [&](int fd) { watched[count++] = {fd, POLLIN, 0}; });
    if (poll(watched, (nfds_t)count, milliseconds < 0 ? 0 : milliseconds) <= 0)
        return 0;
    // Readable as a read-readiness set reports it: data, end or error, so
    // that a receive will not block.
    for (int i = 0; i < count; i++)
        if (watched[i].revents & (POLLIN | POLLHUP | POLLERR))
            return 1;
    return 0;
}

int net_last_error() { return errno; }

int net_try_again() { return net_last_error() == EAGAIN; }

void net_traffic_get(net_traffic *out) { *out = net_traffic_total; }

int net_reserved_1() { return 0; }
int net_reserved_2() { return 0; }
int net_reserved_3() { return 0; }
int net_reserved_4() { return 0; }
int net_reserved_5() { return 0; }
