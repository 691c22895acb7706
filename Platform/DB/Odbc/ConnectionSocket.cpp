#include "Platform/DB/Odbc/ConnectionSocket.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

namespace mmdb::db::odbc {
namespace {

std::mutex claimsMutex;
SocketSet claims;

bool isConnectedStream(int fd) {
    int type = 0;
    socklen_t length = sizeof type;
    if (::getsockopt(fd, SOL_SOCKET, SO_TYPE, &type, &length) != 0 || type != SOCK_STREAM) return false;
    sockaddr_storage peer{};
    socklen_t peerLength = sizeof peer;
    return ::getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &peerLength) == 0;
}

int localPortOf(int fd) {
    sockaddr_storage local{};
    socklen_t length = sizeof local;
    if (::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &length) != 0) return -1;
    if (local.ss_family == AF_INET) return ntohs(reinterpret_cast<const sockaddr_in&>(local).sin_port);
    if (local.ss_family == AF_INET6) return ntohs(reinterpret_cast<const sockaddr_in6&>(local).sin6_port);
    return -1;
}

}  // namespace

SocketSet openSockets() {
    SocketSet sockets;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd", ec)) {
        const std::string name = entry.path().filename().string();
        char* end = nullptr;
        const long fd = std::strtol(name.c_str(), &end, 10);
        struct stat status {};
        if (*end == '\0' && ::fstat(static_cast<int>(fd), &status) == 0 && S_ISSOCK(status.st_mode))
            sockets.insert(static_cast<int>(fd));
    }
    return sockets;
}

int claimNewSocket(const SocketSet& before, int localPort) {
    std::vector<int> found;
    for (const int fd : openSockets())
        if (before.count(fd) == 0 && isConnectedStream(fd) && (localPort < 0 || localPortOf(fd) == localPort))
            found.push_back(fd);
    const std::lock_guard lock(claimsMutex);
    std::vector<int> unclaimed;
    for (const int fd : found)
        if (claims.count(fd) == 0) unclaimed.push_back(fd);
    if (unclaimed.size() != 1) return -1;
    claims.insert(unclaimed.front());
    return unclaimed.front();
}

void releaseSocket(int socket) {
    if (socket < 0) return;
    const std::lock_guard lock(claimsMutex);
    claims.erase(socket);
}

}  // namespace mmdb::db::odbc
