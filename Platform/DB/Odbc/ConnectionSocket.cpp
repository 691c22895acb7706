#include "Platform/DB/Odbc/ConnectionSocket.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string_view>

namespace mmdb::db::odbc {
namespace {

// The one socket opened since `before` for which `isSession` holds; nothing when none or several.
template <class Test>
std::optional<std::uint64_t> onlyNewSocket(const SocketInodes& before, const SocketInodes& now, Test&& isSession) {
    std::optional<std::uint64_t> found;
    for (const auto& [inode, fd] : now) {
        if (before.contains(inode) || !isSession(inode)) continue;
        if (found) return std::nullopt;
        found = inode;
    }
    return found;
}

// Whether the socket's peer is bound to a file of that name (in any folder: a server may listen
// in several, and which ones only its administrators may read).
bool connectedToServerFile(std::uint64_t inode, const std::string& fileName) {
    const std::optional<UnixSocketFacts> own = unixSocket(inode);
    if (!own || own->type != SOCK_STREAM || own->peer == 0) return false;
    const std::optional<UnixSocketFacts> peer = unixSocket(own->peer);
    if (!peer || !peer->name) return false;
    const std::string& name = *peer->name;
    return name.size() > fileName.size() && name.compare(name.size() - fileName.size(), fileName.size(), fileName) == 0 &&
           name[name.size() - fileName.size() - 1] == '/';
}

// An IPv4 address mapped into IPv6 ("::ffff:127.0.0.1") as IPv4, as the system's tables write it.
std::string plainAddress(const std::string& address) {
    constexpr std::string_view kMapped = "::ffff:";
    if (address.size() > kMapped.size() && address.compare(0, kMapped.size(), kMapped) == 0 &&
        address.find('.') != std::string::npos)
        return address.substr(kMapped.size());
    return address;
}

bool isSessionStream(std::uint64_t inode, const std::vector<TcpStream>& streams, const SessionEndpoint& endpoint) {
    const std::string server = plainAddress(endpoint.serverAddress);
    return std::any_of(streams.begin(), streams.end(), [&](const TcpStream& stream) {
        return stream.inode == inode && stream.localPort == endpoint.clientPort &&
               stream.remotePort == endpoint.serverPort && stream.remoteAddress == server;
    });
}

// A descriptor of the caller's own for the socket of `inode`, which the calling thread's driver
// holds as `fd`: checked to be that socket once duplicated, since only then is it sure to stay.
int duplicate(int fd, std::uint64_t inode) {
    const int copy = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (copy < 0) return -1;
    struct stat status {};
    if (::fstat(copy, &status) == 0 && S_ISSOCK(status.st_mode) && status.st_ino == inode) return copy;
    ::close(copy);
    return -1;
}

}  // namespace

int claimSessionSocket(const SocketInodes& before, const SessionEndpoint& endpoint) {
    const SocketInodes now = socketInodes();
    std::optional<std::uint64_t> inode;
    if (!endpoint.serverAddress.empty()) {
        if (endpoint.clientPort <= 0 || endpoint.serverPort <= 0) return -1;
        const std::vector<TcpStream> streams = establishedTcpStreams();
        inode = onlyNewSocket(before, now, [&](std::uint64_t i) { return isSessionStream(i, streams, endpoint); });
    } else if (!endpoint.socketFileName.empty()) {
        inode = onlyNewSocket(before, now, [&](std::uint64_t i) { return connectedToServerFile(i, endpoint.socketFileName); });
    }
    return inode ? duplicate(now.at(*inode), *inode) : -1;
}

}  // namespace mmdb::db::odbc
