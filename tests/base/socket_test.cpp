// Sockets on the loopback interfaces only: nothing here sends to any other
// address. The all-hosts destinations are checked by the socket addresses a
// send builds for them.
#include "base/system.h"
#include "support/support.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <netinet/in.h>
#include <string>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

// Each test copies the traffic counters in SetUp, so traffic() reports only the packets and bytes
// of that test.
class SocketTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { log_capture_install(); }
    void SetUp() override
    {
        log_capture_clear();
        net_traffic_get(&before);
    }


    // The counters' change since the test began.
    net_traffic traffic() const
    {
        net_traffic now;
        net_traffic_get(&now);
        // The counters are process-wide, so each field is taken relative to the copy to leave out
        // traffic from earlier tests.
        return {now.packets_sent - before.packets_sent, now.bytes_sent - before.bytes_sent,
                now.packets_received - before.packets_received,
                now.bytes_received - before.bytes_received};
    }

    net_traffic before;
};

// Parses text that is expected to be valid; a failure is recorded against the calling test, but
// the record is still returned.
static NETADDR parsed(const std::string &text)
{
    NETADDR addr;
    EXPECT_EQ(net_addr_parse(&addr, text.c_str()), 0) << text;
    return addr;
}

// Asks the kernel which port the descriptor is bound to, which for port 0 is the port the kernel
// picked, and reads it back through the library's own conversion.
static int bound_port(int fd)
{
    sockaddr_storage address;
    socklen_t length = sizeof address;
    EXPECT_EQ(getsockname(fd, reinterpret_cast<sockaddr *>(&address), &length), 0);
    NETADDR addr;
    net_addr_from_sockaddr(reinterpret_cast<sockaddr *>(&address), &addr);
    return addr.port;
}

// The lowest descriptor number free now: a leaked descriptor takes it.
static int lowest_free_descriptor()
{
    // dup returns the lowest free number, and closing it at once frees that number again, so only
    // the number is learned.
    int fd = dup(0);
    close(fd);
    return fd;
}

// A socket opened for one family has only that family's descriptor set, the other being -1.
static int descriptor(const net_dual_socket &sock)
{
    return sock.ipv4_fd >= 0 ? sock.ipv4_fd : sock.ipv6_fd;
}

// The loopback address of a family, at a port, as text.
static std::string loopback(int family, int port)
{
    return family == NETADDR_IPV4 ? "127.0.0.1:" + std::to_string(port)
                                  : "[::1]:" + std::to_string(port);
}

static int int_option(int fd, int level, int name)
{
    // The value stays -1 if getsockopt fails.
    int value = -1;
    socklen_t length = sizeof value;
    getsockopt(fd, level, name, &value, &length);
    return value;
}

// The loopback address of a family at a port as a socket address.
static socklen_t loopback_sockaddr(int family, int port, sockaddr_storage *out)
{
    // Builds the socket address through the library's own parse and conversion.
    NETADDR addr = parsed(loopback(family, port));
    if (family == NETADDR_IPV4) {
        net_addr_to_sockaddr_ipv4(&addr, reinterpret_cast<sockaddr_in *>(out));
        return sizeof(sockaddr_in);
    }
    net_addr_to_sockaddr_ipv6(&addr, reinterpret_cast<sockaddr_in6 *>(out));
    return sizeof(sockaddr_in6);
}

static int plain_descriptor(int kind, int family)
{
    // kind is SOCK_DGRAM or SOCK_STREAM; protocol 0 lets the kernel choose.
    return socket(family == NETADDR_IPV4 ? AF_INET : AF_INET6, kind, 0);
}

// A socket made without the library, bound to a free loopback port.
static int plain_socket(int kind, int family)
{
    int fd = plain_descriptor(kind, family);
    sockaddr_storage address;
    socklen_t length = loopback_sockaddr(family, 0, &address);
    // Port 0 makes the kernel pick a free port, read back later with bound_port.
    EXPECT_EQ(bind(fd, reinterpret_cast<sockaddr *>(&address), length), 0);
    return fd;
}

// A plain client connected to a listening loopback port.
static int connect_to(int family, int port)
{
    int fd = plain_descriptor(SOCK_STREAM, family);
    sockaddr_storage to;
    socklen_t length = loopback_sockaddr(family, port, &to);
    // A connect to a listening loopback socket completes before any accept is called.
    EXPECT_EQ(connect(fd, reinterpret_cast<sockaddr *>(&to), length), 0);
    return fd;
}

// For each family, a datagram socket opened on loopback gets only that family's descriptor, is
// non-blocking with broadcast on, and is IPv6-only for IPv6. A 5-byte datagram then goes from b to
// a, the true sender is reported, and one packet and five bytes are counted each way.
TEST_F(SocketTest, DatagramsTravelOverLoopback)
{
    for (int family : {NETADDR_IPV4, NETADDR_IPV6}) {
        SCOPED_TRACE(family);
        // The baseline is taken again for each family, so the counts cover a single pass of the
        // loop.
        net_traffic_get(&before);
        net_dual_socket a = net_dgram_open(parsed(loopback(family, 0)));
        net_dual_socket b = net_dgram_open(parsed(loopback(family, 0)));
        ASSERT_EQ(a.type, family);
        ASSERT_EQ(family == NETADDR_IPV4 ? a.ipv6_fd : a.ipv4_fd, -1);
        int fd = descriptor(a);
        EXPECT_TRUE(fd_non_blocking(fd));
        EXPECT_EQ(int_option(fd, SOL_SOCKET, SO_BROADCAST), 1);
        if (family == NETADDR_IPV6) {
            EXPECT_EQ(int_option(fd, IPPROTO_IPV6, IPV6_V6ONLY), 1);
        }

        // The datagram is sent to a's real port, since a was opened at port 0.
        NETADDR to_a = parsed(loopback(family, bound_port(fd)));
        EXPECT_EQ(net_dgram_send(b, &to_a, "hello", 5), 5);
        // Waiting up to 1000 ms keeps the non-blocking receive below from finding the socket still
        // empty.
        EXPECT_EQ(net_wait_readable(a, 1000), 1);

        char buffer[16] = {};
        NETADDR sender;
        EXPECT_EQ(net_dgram_receive(a, &sender, buffer, sizeof buffer), 5);
        EXPECT_STREQ(buffer, "hello");
        NETADDR expected = parsed(loopback(family, bound_port(descriptor(b))));
        EXPECT_EQ(net_addr_compare(&sender, &expected), 0) << addr_text(sender);

        net_traffic t = traffic();
        EXPECT_EQ(t.packets_sent, 1u);
        EXPECT_EQ(t.bytes_sent, 5u);
        EXPECT_EQ(t.packets_received, 1u);
        EXPECT_EQ(t.bytes_received, 5u);
        EXPECT_TRUE(log_messages().empty());
        net_dgram_close(a);
        net_dgram_close(b);
    }
}

// A receive on an empty non-blocking socket returns -1 with net_try_again true, and leaves the
// sender record and the counters untouched.
TEST_F(SocketTest, ReceiveWithNothingPendingWouldBlock)
{
    net_dual_socket a = net_dgram_open(parsed("127.0.0.1:0"));
    NETADDR sender;
    memset(&sender, 0xAA, sizeof sender);
    char buffer[16];
    EXPECT_EQ(net_dgram_receive(a, &sender, buffer, sizeof buffer), -1);
    EXPECT_EQ(net_try_again(), 1);
    EXPECT_EQ(sender.type, 0xAAAAAAAAu);
    EXPECT_EQ(traffic().packets_received, 0u);
    EXPECT_EQ(traffic().bytes_received, 0u);

    // No descriptor at all: no receive is made, and the result is 0.
    EXPECT_EQ(net_dgram_receive(net_no_socket, &sender, buffer, sizeof buffer), 0);
    net_dgram_close(a);
}

// A zero-length datagram is received with result 0 and adds nothing to the counters.
TEST_F(SocketTest, EmptyDatagramGivesZeroAndIsNotCounted)
{
    net_dual_socket v4 = net_dgram_open(parsed("127.0.0.1:0"));
    net_dual_socket v6 = net_dgram_open(parsed("[::1]:0"));
    net_dual_socket sender4 = net_dgram_open(parsed("127.0.0.1:0"));
    net_dual_socket sender6 = net_dgram_open(parsed("[::1]:0"));
    NETADDR to_v4 = parsed(loopback(NETADDR_IPV4, bound_port(v4.ipv4_fd)));
    NETADDR to_v6 = parsed(loopback(NETADDR_IPV6, bound_port(v6.ipv6_fd)));
    NETADDR from;
    char buffer[16];

    ASSERT_EQ(net_dgram_send(sender4, &to_v4, "", 0), 0);
    ASSERT_EQ(net_wait_readable(v4, 1000), 1);
    EXPECT_EQ(net_dgram_receive(v4, &from, buffer, sizeof buffer), 0);
    EXPECT_EQ(traffic().packets_received, 0u);

    // With an IPv6 descriptor beside it, the IPv6 receive decides.
    net_dual_socket both = {NETADDR_IPV4 | NETADDR_IPV6, v4.ipv4_fd, v6.ipv6_fd};
    ASSERT_EQ(net_dgram_send(sender4, &to_v4, "", 0), 0);
    ASSERT_EQ(net_wait_readable(v4, 1000), 1);
    // The IPv6 descriptor has nothing pending, and the call returns -1 although an empty datagram
    // waits on the IPv4 descriptor.
    EXPECT_EQ(net_dgram_receive(both, &from, buffer, sizeof buffer), -1);

    ASSERT_EQ(net_dgram_send(sender4, &to_v4, "", 0), 0);
    ASSERT_EQ(net_dgram_send(sender6, &to_v6, "six", 3), 3);
    ASSERT_EQ(net_wait_readable(v6, 1000), 1);
    ASSERT_EQ(net_wait_readable(v4, 1000), 1);
    // With both descriptors holding data, the result and the sender come from the IPv6 datagram,
    // and only its three bytes are counted.
    EXPECT_EQ(net_dgram_receive(both, &from, buffer, sizeof buffer), 3);
    EXPECT_EQ(from.type, (uint32_t)NETADDR_IPV6);
    EXPECT_EQ(traffic().packets_received, 1u);
    EXPECT_EQ(traffic().bytes_received, 3u);

    for (net_dual_socket sock : {v4, v6, sender4, sender6})
        net_dgram_close(sock);
}

// A send whose destination family has no descriptor logs a line for each missing family and
// returns -1. Each call still counts one packet and its length: 4 + 6 + 2 = 12 bytes over three
// calls.
TEST_F(SocketTest, SendsWithoutAMatchingDescriptorAreLoggedAndCounted)
{
    net_dual_socket v6 = net_dgram_open(parsed("[::1]:0"));
    NETADDR v4_destination = parsed("127.0.0.1:9");
    EXPECT_EQ(net_dgram_send(v6, &v4_destination, "abcd", 4), -1);
    EXPECT_EQ(log_messages(), std::vector<std::string>{"[net]: can't sent ipv4 traffic to this socket"});

    log_capture_clear();
    // A cleared record has no family bit, so no send is tried and nothing is logged.
    NETADDR nothing;
    memset(&nothing, 0, sizeof nothing);
    EXPECT_EQ(net_dgram_send(v6, &nothing, "abcdef", 6), -1);
    EXPECT_TRUE(log_messages().empty());

    // All hosts of both families, but no descriptor: nothing goes out.
    NETADDR everyone = nothing;
    everyone.type = NETADDR_IPV4 | NETADDR_IPV6 | NETADDR_ALL_HOSTS;
    everyone.port = 9;
    EXPECT_EQ(net_dgram_send(net_no_socket, &everyone, "xy", 2), -1);
    EXPECT_EQ(log_messages(), (std::vector<std::string>{"[net]: can't sent ipv4 traffic to this socket",
                                                        "[net]: can't sent ipv6 traffic to this socket"}));

    net_traffic t = traffic();
    EXPECT_EQ(t.packets_sent, 3u);  // one per call, whatever went out
    EXPECT_EQ(t.bytes_sent, 12u);
    net_dgram_close(v6);
}

TEST_F(SocketTest, UnicastToBothFamiliesSendsNowhere)
{
    net_dual_socket v4 = net_dgram_open(parsed("127.0.0.1:0"));
    net_dual_socket v6 = net_dgram_open(parsed("[::1]:0"));
    net_dual_socket both = {NETADDR_IPV4 | NETADDR_IPV6, v4.ipv4_fd, v6.ipv6_fd};
    NETADDR two = parsed("127.0.0.1:9");
    two.type = NETADDR_IPV4 | NETADDR_IPV6;
    // Both conversions refuse the record; the kernel refuses the cleared
    // addresses, and the result is the IPv6 send's.
    EXPECT_EQ(net_dgram_send(both, &two, "x", 1), -1);
    EXPECT_EQ(log_messages(), (std::vector<std::string>{
                            "[system]: couldn't convert NETADDR of type 3 to ipv4",
                            "[system]: couldn't not convert NETADDR of type 3 to ipv6",
                        }));
    // One packet is counted for the call, although neither send went out.
    EXPECT_EQ(traffic().packets_sent, 1u);
    net_dgram_close(v4);
    net_dgram_close(v6);
}

TEST_F(SocketTest, AllHostsDestinations)
{
    struct Case {
        uint32_t type;
        const char *ipv4;  // the IPv4 destination built, as text
        const char *ipv6;
    } cases[] = {
        {NETADDR_IPV4 | NETADDR_ALL_HOSTS, "255.255.255.255:4000", "[ff02:0:0:0:0:0:0:1]:4000"},
        {NETADDR_IPV6 | NETADDR_ALL_HOSTS, "255.255.255.255:4000", "[ff02:0:0:0:0:0:0:1]:4000"},
        {7, "255.255.255.255:4000", "[ff02:0:0:0:0:0:0:1]:4000"},
    };
    for (const Case &c : cases) {
        NETADDR destination = parsed("10.1.2.3:4000");
        destination.type = c.type;
        sockaddr_in in;
        sockaddr_in6 in6;
        // The 0xAA fill shows that every byte of both socket addresses is written.
        memset(&in, 0xAA, sizeof in);
        memset(&in6, 0xAA, sizeof in6);
        net_dgram_destination_ipv4(&destination, &in);
        net_dgram_destination_ipv6(&destination, &in6);
        NETADDR built;
        net_addr_from_sockaddr(reinterpret_cast<sockaddr *>(&in), &built);
        EXPECT_EQ(addr_text(built), c.ipv4) << c.type;
        net_addr_from_sockaddr(reinterpret_cast<sockaddr *>(&in6), &built);
        EXPECT_EQ(addr_text(built), c.ipv6) << c.type;
        EXPECT_EQ(in6.sin6_flowinfo, 0u);
        EXPECT_EQ(in6.sin6_scope_id, 0u);
        for (unsigned char byte : in.sin_zero)
            EXPECT_EQ(byte, 0);
    }

    // Without the all-hosts bit the destination itself is used.
    NETADDR unicast = parsed("10.1.2.3:4000");
    sockaddr_in in;
    net_dgram_destination_ipv4(&unicast, &in);
    NETADDR built;
    net_addr_from_sockaddr(reinterpret_cast<sockaddr *>(&in), &built);
    EXPECT_EQ(addr_text(built), "10.1.2.3:4000");
    EXPECT_TRUE(log_messages().empty());
}

// Opening with both family bits tries each family, keeps the descriptor that binds, and logs the
// bind that failed.
TEST_F(SocketTest, DualOpenKeepsTheFamilyThatBinds)
{
    // Take a port on 127.0.0.1; the record's IPv4 part, 0.0.0.0 at that port,
    // then cannot bind, while its IPv6 part binds to ::1.
    int holder = plain_socket(SOCK_DGRAM, NETADDR_IPV4);
    int port = bound_port(holder);

    NETADDR dual = parsed(loopback(NETADDR_IPV6, port));
    dual.type = NETADDR_IPV4 | NETADDR_IPV6;
    net_dual_socket sock = net_dgram_open(dual);
    // The result's type is reduced to the family that bound, and the failed family's descriptor is
    // -1.
    EXPECT_EQ(sock.type, NETADDR_IPV6);
    EXPECT_EQ(sock.ipv4_fd, -1);
    ASSERT_GE(sock.ipv6_fd, 0);
    EXPECT_EQ(bound_port(sock.ipv6_fd), port);
    EXPECT_EQ(log_messages(), std::vector<std::string>{"[net]: failed to bind socket with domain 2 and "
                                                       "type 2 (98 'Address already in use')"});
    net_dgram_close(sock);
    close(holder);

    // 127.0.0.1 read as sixteen bytes is no local IPv6 address.
    log_capture_clear();
    dual = parsed("127.0.0.1:0");
    dual.type = NETADDR_IPV4 | NETADDR_IPV6;
    sock = net_dgram_open(dual);
    // Here the IPv4 bind succeeds and the IPv6 one fails, so the result is reduced to IPv4 alone.
    EXPECT_EQ(sock.type, NETADDR_IPV4);
    EXPECT_GE(sock.ipv4_fd, 0);
    EXPECT_EQ(sock.ipv6_fd, -1);
    EXPECT_EQ(log_messages(), std::vector<std::string>{"[net]: failed to bind socket with domain 10 and "
                                                       "type 2 (99 'Cannot assign requested address')"});
    net_dgram_close(sock);
}

TEST_F(SocketTest, CreateFailureIsLogged)
{
    sockaddr_in in;
    memset(&in, 0, sizeof in);
    // A socket that cannot be created returns -1 and is logged with its domain, its type, errno
    // and errno's text.
    EXPECT_EQ(net_dgram_create(12345, reinterpret_cast<sockaddr *>(&in), sizeof in), -1);
    EXPECT_EQ(log_messages(), std::vector<std::string>{"[net]: failed to create socket with domain "
                                                       "12345 and type 2 (97 'Address family not "
                                                       "supported by protocol')"});
}

// net_stream_open takes the record by pointer, unlike net_dgram_open.
static net_dual_socket stream_open(const std::string &text)
{
    NETADDR bind_address = parsed(text);
    return net_stream_open(&bind_address);
}

// Two dual sockets match only when the type and both descriptors are equal, as with net_no_socket.
static bool same_socket(const net_dual_socket &a, const net_dual_socket &b)
{
    return a.type == b.type && a.ipv4_fd == b.ipv4_fd && a.ipv6_fd == b.ipv6_fd;
}

// A stream socket opens blocking and listens, and accept fills a dual socket of the listener's
// family with the new descriptor and the peer's address; the accepted descriptor is blocking too.
TEST_F(SocketTest, StreamListenAndAccept)
{
    net_dual_socket server = stream_open("127.0.0.1:0");
    ASSERT_EQ(server.type, NETADDR_IPV4);
    ASSERT_GE(server.ipv4_fd, 0);
    EXPECT_EQ(server.ipv6_fd, -1);
    EXPECT_FALSE(fd_non_blocking(server.ipv4_fd));
    EXPECT_EQ(net_stream_listen(server, 4), 0);
    int port = bound_port(server.ipv4_fd);

    int client = connect_to(NETADDR_IPV4, port);
    net_dual_socket accepted;
    NETADDR peer;
    int fd = net_stream_accept(server, &accepted, &peer);
    EXPECT_GE(fd, 0);
    EXPECT_TRUE(same_socket(accepted, {NETADDR_IPV4, fd, -1}));
    NETADDR expected = parsed(loopback(NETADDR_IPV4, bound_port(client)));
    EXPECT_EQ(net_addr_compare(&peer, &expected), 0) << addr_text(peer);
    EXPECT_FALSE(fd_non_blocking(fd));

    // Nothing pending on a non-blocking listener: 0 and no socket.
    net_blocking_off(server);
    net_dual_socket none;
    memset(&peer, 0xAA, sizeof peer);
    // With nothing pending on a non-blocking listener, accept returns 0, sets the output to
    // net_no_socket and does not write the peer record.
    EXPECT_EQ(net_stream_accept(server, &none, &peer), 0);
    EXPECT_TRUE(same_socket(none, net_no_socket));
    EXPECT_EQ(net_try_again(), 1);
    EXPECT_EQ(peer.type, 0xAAAAAAAAu);

    close(client);
    EXPECT_EQ(net_stream_close(accepted), 0);
    EXPECT_EQ(net_stream_close(server), 0);
    // fd belongs to accepted, so closing accepted closed it.
    EXPECT_FALSE(fd_is_open(fd));
    EXPECT_TRUE(log_messages().empty());
}

TEST_F(SocketTest, AcceptOnAnIpv6Listener)
{
    // The library opens IPv4 stream sockets only; an IPv6 listener made by
    // hand is accepted from all the same.
    int listener = plain_socket(SOCK_STREAM, NETADDR_IPV6);
    net_dual_socket server = {NETADDR_IPV6, -1, listener};
    net_stream_listen(server, 1);

    int client = connect_to(NETADDR_IPV6, bound_port(listener));
    net_dual_socket accepted;
    NETADDR peer;
    int fd = net_stream_accept(server, &accepted, &peer);
    // A connection accepted from an IPv6 listener has its descriptor in the IPv6 slot.
    EXPECT_TRUE(same_socket(accepted, {NETADDR_IPV6, -1, fd}));
    NETADDR expected = parsed(loopback(NETADDR_IPV6, bound_port(client)));
    EXPECT_EQ(net_addr_compare(&peer, &expected), 0) << addr_text(peer);
    close(client);
    net_stream_close(accepted);
    net_stream_close(server);
}

TEST_F(SocketTest, StreamOpenNeedsTheIpv4Bit)
{
    // Without the IPv4 bit no socket is opened; the single log line checked below shows this case
    // logs nothing.
    EXPECT_TRUE(same_socket(stream_open("[::1]:0"), net_no_socket));

    // Type 5's address does not convert: no descriptor is left unbound,
    // listening would put it on every interface at a random port.
    NETADDR five = parsed("127.0.0.1:0");
    five.type = NETADDR_IPV4 | NETADDR_ALL_HOSTS;
    EXPECT_TRUE(same_socket(net_stream_open(&five), net_no_socket));
    EXPECT_EQ(log_messages(),
              std::vector<std::string>{"[system]: couldn't convert NETADDR of type 5 to ipv4"});
}

// When the bind fails, the descriptor opened for it is closed: the lowest free descriptor number
// is the same before and after the second open.
TEST_F(SocketTest, StreamOpenWhoseBindFailsGivesNoSocket)
{
    net_dual_socket first = stream_open("127.0.0.1:0");
    ASSERT_GE(first.ipv4_fd, 0);
    int port = bound_port(first.ipv4_fd);
    // Taken after the first socket holds its descriptor, so any descriptor left open by the second
    // open would take this number.
    int free_descriptor = lowest_free_descriptor();
    log_capture_clear();

    net_dual_socket second = stream_open("127.0.0.1:" + std::to_string(port));

    EXPECT_TRUE(same_socket(second, net_no_socket));
    EXPECT_EQ(lowest_free_descriptor(), free_descriptor) << "the descriptor is closed";
    EXPECT_EQ(log_messages(),
              std::vector<std::string>{"[net]: failed to bind socket with domain 2 and type 1 (98 '" +
                                       std::string(strerror(EADDRINUSE)) + "')"});
    net_stream_close(first);
}

// With no descriptor, the wait sleeps the whole timeout and returns 0; a timeout of zero or below
// returns at once.
TEST_F(SocketTest, WaitReadable)
{
    // No descriptor: the whole timeout passes; 0 only looks.
    int64_t start = clock_now_us();
    EXPECT_EQ(net_wait_readable(net_no_socket, 50), 0);
    EXPECT_GE(clock_now_us() - start, 50000);
    start = clock_now_us();
    EXPECT_EQ(net_wait_readable(net_no_socket, 0), 0);
    EXPECT_EQ(net_wait_readable(net_no_socket, -5), 0);
    // Together the 0 and -5 calls take under 40 ms, so neither slept.
    EXPECT_LT(clock_now_us() - start, 40000);

    net_dual_socket v6 = net_dgram_open(parsed("[::1]:0"));
    net_dual_socket sender = net_dgram_open(parsed("[::1]:0"));
    // With nothing sent yet, a zero timeout finds no data.
    EXPECT_EQ(net_wait_readable(v6, 0), 0);
    NETADDR to = parsed(loopback(NETADDR_IPV6, bound_port(v6.ipv6_fd)));
    // The datagram is never read, so it stays pending and every timeout below returns 1 at once.
    // 2147484 ms is 2,147,484,000 µs, just above INT32_MAX.
    ASSERT_EQ(net_dgram_send(sender, &to, "x", 1), 1);
    // Timeouts whose microseconds pass 32 bits still wait, and return at once
    // with data pending.
    for (int ms : {2147484, 3000000, INT32_MAX, 0, -1})
        EXPECT_EQ(net_wait_readable(v6, ms), 1) << ms;
    net_dgram_close(v6);
    net_dgram_close(sender);
}

// The wait must handle descriptor 2000, so the soft limit is raised to 2048 and restored at the
// end; the test is skipped if the hard limit is lower.
TEST_F(SocketTest, WaitReadableTakesHighDescriptors)
{
    // Descriptor numbers past 1023 do not fit a select set.
    rlimit limit;
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &limit), 0);
    if (limit.rlim_max < 2048)
        GTEST_SKIP() << "the descriptor limit is below 2048";
    rlimit raised = limit;
    raised.rlim_cur = 2048;
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &raised), 0);

    net_dual_socket low = net_dgram_open(parsed("127.0.0.1:0"));
    const int high_fd = 2000;
    // dup2 gives the same socket the second number 2000, so data sent to its port is readable
    // through either number.
    ASSERT_EQ(dup2(low.ipv4_fd, high_fd), high_fd);
    net_dual_socket high = {NETADDR_IPV4, high_fd, -1};
    EXPECT_EQ(net_wait_readable(high, 0), 0);

    net_dual_socket sender = net_dgram_open(parsed("127.0.0.1:0"));
    NETADDR to = parsed(loopback(NETADDR_IPV4, bound_port(high_fd)));
    ASSERT_EQ(net_dgram_send(sender, &to, "x", 1), 1);
    EXPECT_EQ(net_wait_readable(high, 1000), 1);

    // Closing high closes only descriptor 2000; low still has its own number to close.
    net_dgram_close(high);
    net_dgram_close(low);
    net_dgram_close(sender);
    setrlimit(RLIMIT_NOFILE, &limit);
}

// Blocking on and off act on both descriptors of a dual socket and return 0, close closes both,
// and close and blocking on accept net_no_socket with result 0.
TEST_F(SocketTest, BlockingModeAndClose)
{
    net_dual_socket v4 = net_dgram_open(parsed("127.0.0.1:0"));
    net_dual_socket v6 = net_dgram_open(parsed("[::1]:0"));
    net_dual_socket both = {NETADDR_IPV4 | NETADDR_IPV6, v4.ipv4_fd, v6.ipv6_fd};
    EXPECT_EQ(net_blocking_on(both), 0);
    EXPECT_FALSE(fd_non_blocking(both.ipv4_fd));
    EXPECT_FALSE(fd_non_blocking(both.ipv6_fd));
    EXPECT_EQ(net_blocking_off(both), 0);
    EXPECT_TRUE(fd_non_blocking(both.ipv4_fd));
    EXPECT_TRUE(fd_non_blocking(both.ipv6_fd));

    EXPECT_EQ(net_dgram_close(both), 0);
    EXPECT_FALSE(fd_is_open(both.ipv4_fd));
    EXPECT_FALSE(fd_is_open(both.ipv6_fd));
    EXPECT_EQ(net_dgram_close(net_no_socket), 0);
    EXPECT_EQ(net_blocking_on(net_no_socket), 0);
}

TEST_F(SocketTest, ErrorsAndReservedEntries)
{
    // net_last_error returns errno; net_try_again is 1 for EAGAIN and 0 for EINTR.
    errno = EAGAIN;
    EXPECT_EQ(net_last_error(), EAGAIN);
    EXPECT_EQ(net_try_again(), 1);
    errno = EINTR;
    EXPECT_EQ(net_try_again(), 0);
    // The OR is 0 only if every one of the five reserved entries returns 0.
    EXPECT_EQ(net_reserved_1() | net_reserved_2() | net_reserved_3() | net_reserved_4() |
                  net_reserved_5(),
              0);
}
