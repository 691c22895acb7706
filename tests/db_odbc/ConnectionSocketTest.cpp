// A connection's socket is told apart from those other threads open meanwhile, or left unwatched.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "Platform/DB/Odbc/ConnectionSocket.h"

namespace mmdb::test {
namespace {

// A TCP socket connected to `to`, and its local port.
int connectedTo(const sockaddr_in& to, int& localPort) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0 || ::connect(fd, reinterpret_cast<const sockaddr*>(&to), sizeof to) != 0) return -1;
    sockaddr_in local{};
    socklen_t length = sizeof local;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &length);
    localPort = ntohs(local.sin_port);
    return fd;
}

TEST(ConnectionSocket, TwoNewSocketsAreToldApartOnlyByTheLocalPortTheServerSaw) {
    const int server = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ASSERT_EQ(::bind(server, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(server, 8), 0);
    ASSERT_EQ(::getsockname(server, reinterpret_cast<sockaddr*>(&address), &length), 0);

    const db::odbc::SocketSet before = db::odbc::openSockets();
    int firstPort = 0, secondPort = 0;
    const int first = connectedTo(address, firstPort);
    const int second = connectedTo(address, secondPort);
    ASSERT_GE(first, 0);
    ASSERT_GE(second, 0);

    EXPECT_EQ(db::odbc::claimNewSocket(before), -1) << "two connections opened meanwhile: neither is taken";
    EXPECT_EQ(db::odbc::claimNewSocket(before, secondPort), second);
    EXPECT_EQ(db::odbc::claimNewSocket(before), first) << "the other one is claimed already";
    EXPECT_EQ(db::odbc::claimNewSocket(before), -1);
    db::odbc::releaseSocket(first);
    db::odbc::releaseSocket(second);
    for (const int fd : {first, second, server}) ::close(fd);
}

}  // namespace
}  // namespace mmdb::test
