// Where the NMEA output goes: the settings texts, a TCP server with several clients of the
// test's own on loopback, a client that never reads (dropped, the sender never waits), a port
// already in use, datagrams, and a serial line through a pseudo-terminal.

#include "platform/io/NmeaOutSink.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

#include "support/LoopbackServer.h"
#include "support/Pty.h"

namespace marvenna::platform {
namespace {

// Opens sinks on real sockets and a pseudo-terminal and checks what comes out at the far end. A
// settings text is parsed into an OutputTarget, open() acts on it, and send() hands one sentence
// to whatever is connected. For a TCP server, service() has to run before new clients count.
// Throughout, a send must not wait: a TCP client that falls behind loses its connection, while a
// serial line stays open and loses sentences.
TEST(NmeaOutTarget, SettingsTexts) {
    struct Case {
        const char* text;
        std::optional<OutputTarget> expected;
    };
    // Fields are kind, host, port, device and baud rate; those a kind doesn't use must come out
    // empty or 0. "tcp:10110" has an empty host, as a server may do without one, but "udp:10110"
    // is refused.
    const Case cases[] = {
        {"tcp:10110", OutputTarget{OutputKind::TcpServer, "", 10110, "", 0}},
        {"tcp:127.0.0.1:10110", OutputTarget{OutputKind::TcpServer, "127.0.0.1", 10110, "", 0}},
        {"tcp:[::1]:2000", OutputTarget{OutputKind::TcpServer, "::1", 2000, "", 0}},
        {"udp:127.0.0.1:10110", OutputTarget{OutputKind::Udp, "127.0.0.1", 10110, "", 0}},
        {"udp:localhost:5000", OutputTarget{OutputKind::Udp, "localhost", 5000, "", 0}},
        {"serial:/dev/ttyUSB1:4800", OutputTarget{OutputKind::Serial, "", 0, "/dev/ttyUSB1", 4800}},
        {"", std::nullopt},
        {"tcp:", std::nullopt},
        {"tcp:0", std::nullopt},
        {"tcp:65536", std::nullopt},
        {"tcp:port", std::nullopt},
        {"tcp:::1:2000", std::nullopt},  // IPv6 without brackets
        {"tcp:[::1:2000", std::nullopt},
        {"udp:10110", std::nullopt},  // a datagram needs a receiver
        {"udp:a;b:10110", std::nullopt},
        {"serial:/dev/ttyUSB1", std::nullopt},
        {"serial::4800", std::nullopt},
        {"serial:/dev/ttyUSB1:fast", std::nullopt},
        {"file:/tmp/x", std::nullopt},
    };
    // The text is added to the message because a failing comparison alone wouldn't tell which row
    // it was.
    for (const Case& c : cases) EXPECT_EQ(ParseOutputTarget(c.text), c.expected) << c.text;
    EXPECT_EQ(DescribeOutputTarget(*ParseOutputTarget("tcp:[::1]:2000")), "tcp [::1]:2000");
    EXPECT_EQ(DescribeOutputTarget(*ParseOutputTarget("serial:/dev/ttyS1:9600")),
              "serial /dev/ttyS1 9600");
}

// Port 0 lets the kernel pick a free one, which listeningPort() then reports, so parallel runs
// don't collide.
OutputTarget LoopbackServer(uint16_t port = 0) {
    return OutputTarget{OutputKind::TcpServer, "127.0.0.1", port, "", 0};
}

TEST(NmeaOutSink, EveryClientGetsEverySentence) {
    NmeaOutSink sink;
    ASSERT_TRUE(sink.open(LoopbackServer())) << sink.errorText();
    const int a = testing::ConnectToLoopback(sink.listeningPort());
    const int b = testing::ConnectToLoopback(sink.listeningPort());
    ASSERT_GE(a, 0);
    ASSERT_GE(b, 0);
    // The kernel completes a connect before the server accepts it, so both clients can be
    // connected while the sink still counts none; service() is repeated until it has taken both
    // in.
    ASSERT_TRUE(testing::WaitFor([&] {
        sink.service();
        return sink.clientCount() == 2;
    }));
    // An XTE sentence of 26 bytes, in spite of the variable's name; two of them make the 52 bytes
    // awaited from each client.
    const std::string rmb = "$GPXTE,A,A,0.07,R,N,A*1A\r\n";
    sink.send(rmb);
    sink.send(rmb);
    EXPECT_EQ(testing::ReceiveUntilQuiet(a, std::chrono::seconds(1), 2 * rmb.size()), rmb + rmb);
    EXPECT_EQ(testing::ReceiveUntilQuiet(b, std::chrono::seconds(1), 2 * rmb.size()), rmb + rmb);

    close(b);  // a client that leaves is dropped at a later send
    // Sending is repeated because TCP may accept the first write after the peer has closed; the
    // error comes back with a later one.
    ASSERT_TRUE(testing::WaitFor([&] {
        sink.send(rmb);
        return sink.clientCount() == 1;
    }));
    close(a);
}

TEST(NmeaOutSink, AClientThatNeverReadsIsDroppedAndNobodyWaits) {
    NmeaOutSink sink;
    ASSERT_TRUE(sink.open(LoopbackServer())) << sink.errorText();
    const int stuck = testing::ConnectToLoopback(sink.listeningPort());
    const int reader = testing::ConnectToLoopback(sink.listeningPort());
    const int small = 4096;
    // A small receive buffer fills sooner, so the data backs up into the sink's side early.
    setsockopt(stuck, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    ASSERT_TRUE(testing::WaitFor([&] {
        sink.service();
        return sink.clientCount() == 2;
    }));
    // Far more than the kernel's buffers and the client's queue hold; every send returns at
    // once (a blocking one would hang here), the reader keeps up.
    const std::string sentence(1000, 'x');
    const int sends = 40000;  // 40 MB, beyond what loopback's buffers take
    size_t received = 0;
    // The reader is emptied after every send without waiting: recv gives -1 when nothing is there,
    // which ends the inner loop. Left unread, this client would fall behind and be dropped as
    // well.
    for (int i = 0; i < sends; ++i) {
        sink.send(sentence);
        char buffer[65536];
        for (ssize_t n; (n = recv(reader, buffer, sizeof buffer, MSG_DONTWAIT)) > 0;)
            received += static_cast<size_t>(n);
    }
    EXPECT_EQ(sink.clientCount(), 1u);
    EXPECT_EQ(sink.droppedClients(), 1u);
    // Fetches what was still on its way when the loop ended: 40 000 000 bytes less those already
    // counted.
    received += testing::ReceiveUntilQuiet(reader, std::chrono::seconds(1),
                                           sends * sentence.size() - received)
                    .size();
    // Equality shows that dropping the stuck client cost the other one no byte.
    EXPECT_EQ(received, sends * sentence.size());
    close(stuck);
    close(reader);
}

TEST(NmeaOutSink, APortInUseSaysSo) {
    // Both live to the end of the test, so the first still holds the port when the second tries
    // it.
    NmeaOutSink first, second;
    ASSERT_TRUE(first.open(LoopbackServer()));
    EXPECT_FALSE(second.open(LoopbackServer(first.listeningPort())));
    // The system's own text for EADDRINUSE, passed through to the user.
    EXPECT_EQ(second.errorText(), "Address already in use");
    EXPECT_FALSE(second.isOpen());
}

TEST(NmeaOutSink, DatagramsReachTheirReceiver) {
    const int receiver = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(receiver, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    socklen_t length = sizeof a;
    // The bind asked for port 0; this reads back the port the kernel chose, in network byte order,
    // hence the ntohs below.
    getsockname(receiver, reinterpret_cast<sockaddr*>(&a), &length);

    NmeaOutSink sink;
    ASSERT_TRUE(sink.open(OutputTarget{OutputKind::Udp, "127.0.0.1", ntohs(a.sin_port), "", 0}))
        << sink.errorText();
    sink.send("$GPXTE,A,A,0.07,R,N,A*1A\r\n");
    sink.send("$GPXTE,A,A,0.08,R,N,A*1B\r\n");
    auto datagram = [&] {
        char buffer[512];
        pollfd p{receiver, POLLIN, 0};
        if (poll(&p, 1, 1000) <= 0)
            return std::string("<none>");
        const ssize_t n = recv(receiver, buffer, sizeof buffer, 0);
        return std::string(buffer, n > 0 ? static_cast<size_t>(n) : 0);
    };
    EXPECT_EQ(datagram(), "$GPXTE,A,A,0.07,R,N,A*1A\r\n");  // one sentence a datagram
    EXPECT_EQ(datagram(), "$GPXTE,A,A,0.08,R,N,A*1B\r\n");
    close(receiver);

    // Names under .example are reserved and have no address, so open() must fail here although UDP
    // has no connection to set up.
    EXPECT_FALSE(sink.open(OutputTarget{OutputKind::Udp, "gps.example", 10110, "", 0}));
}

TEST(NmeaOutSink, ASerialLineGetsTheBytesAndASlowOneLosesSentencesNotTheProgram) {
    testing::Pty pty;
    ASSERT_TRUE(pty.ok());
    NmeaOutSink sink;
    ASSERT_TRUE(sink.open(OutputTarget{OutputKind::Serial, "", 0, pty.path(), 4800}))
        << sink.errorText();
    sink.send("$GPXTE,A,A,0.07,R,N,A*1A\r\n");
    // Read back before the flood below, which would bury this sentence.
    EXPECT_EQ(pty.writtenByPort(), "$GPXTE,A,A,0.07,R,N,A*1A\r\n");

    // Nobody reads the master: the line fills, the queue fills, later sends are lost.
    const std::string sentence(500, 'y');
    // 500 000 bytes that nobody takes; a blocking write would hang here once the line is full.
    for (int i = 0; i < 1000; ++i) sink.send(sentence);
    // Unlike a TCP client that falls behind, the line is kept: it stays open and the lost
    // sentences are counted.
    EXPECT_TRUE(sink.isOpen());
    EXPECT_GT(sink.lostSends(), 0u);

    NmeaOutSink missing;
    EXPECT_FALSE(missing.open(OutputTarget{OutputKind::Serial, "", 0, "/nonexistent/tty", 4800}));
    // The system's text for ENOENT, so the message names the cause and not just the failure.
    EXPECT_EQ(missing.errorText(), "No such file or directory");
}

}  // namespace
}  // namespace marvenna::platform
