// A connection's socket is taken only when what the server says of the session proves it: never
// one that another thread opened meanwhile.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "Platform/DB/Odbc/ConnectionSocket.h"
#include "tests/support/TempDir.h"

namespace mmdb::test {
namespace {

using db::odbc::claimSessionSocket;
using db::odbc::SessionEndpoint;
using db::odbc::socketInodes;

// Whether two descriptors are the same socket.
bool sameSocket(int a, int b) {
    // Two descriptors are taken to be one socket when fstat gives them the same inode number, as a
    // descriptor and its dup do. A negative descriptor answers false, so a claim that returned -1
    // never matches.
    struct stat first {}, second {};
    return a >= 0 && b >= 0 && ::fstat(a, &first) == 0 && ::fstat(b, &second) == 0 && first.st_ino == second.st_ino;
}

// The port the kernel gave this connected client, read back with getsockname. It is the client
// port a session endpoint names, and the only thing that tells two clients of one listener apart.
int localPort(int fd) {
    sockaddr_in local{};
    socklen_t length = sizeof local;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &length);
    return ntohs(local.sin_port);
}

// A listening socket on the loopback address, and clients of it.
class TcpListener {
public:
    // The port in address_ stays 0, so bind takes any free loopback port. getsockname then writes
    // the chosen port back into address_, which port() and connectClient use. listening_ is true
    // only if bind, listen and getsockname all succeed.
    TcpListener() {
        address_.sin_family = AF_INET;
        address_.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address_;
        listening_ = ::bind(fd_, reinterpret_cast<sockaddr*>(&address_), sizeof address_) == 0 && ::listen(fd_, 8) == 0 &&
                     ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address_), &length) == 0;
    }
    ~TcpListener() { ::close(fd_); }
    bool listening() const { return listening_; }
    int port() const { return ntohs(address_.sin_port); }
    // The listener never accepts: a TCP connect completes while the connection waits in the
    // backlog of 8. On failure the new socket is closed and -1 returned.
    int connectClient() const {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        if (::connect(fd, reinterpret_cast<const sockaddr*>(&address_), sizeof address_) == 0) return fd;
        ::close(fd);
        return -1;
    }

private:
    // Made by its default member initializer, so the socket exists before the constructor body
    // binds it.
    int fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address_{};
    bool listening_ = false;
};

// A listening Unix socket at `path`, and clients of it, each accepted as a server does (a
// connection not yet accepted has no socket at the server's end to tell).
class UnixListener {
public:
    // Binds at path_, which must not exist yet. The directory is a fresh TempDir in the test
    // below.
    explicit UnixListener(std::string path) : path_(std::move(path)) {
        sockaddr_un address = addressOf(path_);
        listening_ = ::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 && ::listen(fd_, 8) == 0;
    }
    ~UnixListener() {
        for (const int fd : accepted_) ::close(fd);
        ::close(fd_);
    }
    bool listening() const { return listening_; }
    int connectClient() {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address = addressOf(path_);
        if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            ::close(fd);
            return -1;
        }
        // The accepted end is kept in accepted_ and closed only by the destructor, so the server
        // side of every stream stays open while a test claims.
        accepted_.push_back(::accept(fd_, nullptr, nullptr));
        return fd;
    }

private:
    static sockaddr_un addressOf(const std::string& path) {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // Copies at most one byte less than sun_path holds into a zeroed address, so the path
        // always ends in a NUL. A longer path is cut short.
        std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
        return address;
    }
    std::string path_;
    int fd_ = ::socket(AF_UNIX, SOCK_STREAM, 0);
    bool listening_ = false;
    std::vector<int> accepted_;
};

TEST(ConnectionSocket, OverTcpTheStreamOfTheSessionsPortsIsTakenAndNoOther) {
    TcpListener server;
    ASSERT_TRUE(server.listening()) << std::strerror(errno);
    // The snapshot taken before connecting. As the last check shows, only sockets whose inodes are
    // missing from it can be claimed.
    const auto before = socketInodes();
    const int other = server.connectClient();  // another thread's, opened meanwhile
    const int session = server.connectClient();
    ASSERT_GE(other, 0);
    ASSERT_GE(session, 0);

    // Server address, server port and the session's client port identify the stream. The socket
    // file name stays empty for TCP.
    const SessionEndpoint endpoint{"127.0.0.1", server.port(), localPort(session), {}};
    const int claimed = claimSessionSocket(before, endpoint);
    EXPECT_TRUE(sameSocket(claimed, session));
    // The claim answers a new descriptor, so it is closed separately at the end.
    EXPECT_NE(claimed, session) << "a descriptor of the caller's own";

    SessionEndpoint elsewhere = endpoint;
    // The IPv4-mapped IPv6 form of the loopback address still matches the IPv4 stream.
    elsewhere.serverAddress = "::ffff:127.0.0.1";  // as a server on both protocols sees it
    const int mapped = claimSessionSocket(before, elsewhere);
    EXPECT_TRUE(sameSocket(mapped, session));
    // One port off: the peer does not match, so nothing is claimed.
    elsewhere.serverPort = server.port() + 1;
    EXPECT_EQ(claimSessionSocket(before, elsewhere), -1) << "the peer is not the server";
    elsewhere = endpoint;
    elsewhere.serverAddress = "127.0.0.2";
    EXPECT_EQ(claimSessionSocket(before, elsewhere), -1) << "the peer is not the server";
    // A snapshot taken after both clients connected leaves no new socket to claim.
    EXPECT_EQ(claimSessionSocket(socketInodes(), endpoint), -1) << "not opened while connecting";
    for (const int fd : {claimed, mapped, other, session}) ::close(fd);
}

TEST(ConnectionSocket, OverAUnixSocketOnlyTheOneNewStreamToTheServersFileIsTaken) {
    TempDir dir;
    // The lookalike's file name ends with the server's name but is a different file. Claiming the
    // session below shows that the name must match whole.
    UnixListener server(dir.path().string() + "/.s.PGSQL.5432");
    UnixListener another(dir.path().string() + "/log.sock");
    UnixListener lookalike(dir.path().string() + "/x.s.PGSQL.5432");
    ASSERT_TRUE(server.listening() && another.listening() && lookalike.listening()) << std::strerror(errno);
    // Only the socket file name is given. Address and ports are left empty or -1.
    const SessionEndpoint endpoint{{}, -1, -1, ".s.PGSQL.5432"};

    auto before = socketInodes();
    const int log = another.connectClient();  // other threads' links to something else
    const int near = lookalike.connectClient();
    const int session = server.connectClient();
    const int claimed = claimSessionSocket(before, endpoint);
    EXPECT_TRUE(sameSocket(claimed, session));

    // A fresh snapshot, so the streams opened above no longer count as new.
    before = socketInodes();
    const int first = server.connectClient();
    const int second = server.connectClient();
    EXPECT_EQ(claimSessionSocket(before, endpoint), -1) << "two streams to the server: neither is proved";
    // A name that no new stream reaches claims nothing.
    EXPECT_EQ(claimSessionSocket(before, SessionEndpoint{{}, -1, -1, ".s.PGSQL.5999"}), -1) << "another server's";
    for (const int fd : {claimed, log, near, session, first, second}) ::close(fd);
}

}  // namespace
}  // namespace mmdb::test
