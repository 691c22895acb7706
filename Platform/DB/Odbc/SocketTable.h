#pragma once

// What the system tells of the process's sockets without touching a descriptor of them: the
// descriptors that are sockets (the links in /proc/self/fd), a Unix socket's type, peer and name
// (the kernel's socket diagnostics), and the TCP streams with their ends (/proc/self/net/tcp*).
// Other threads open and close descriptors meanwhile: nothing here reads or changes one, so a
// number that changes hands under the look is at worst reported as the file it was a moment ago.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace mmdb::db::odbc {

// The process's sockets: inode -> descriptor.
using SocketInodes = std::map<std::uint64_t, int>;
SocketInodes socketInodes();

struct UnixSocketFacts {
    int type = 0;                // SOCK_STREAM, …
    std::uint64_t peer = 0;      // the inode of the socket at the other end; 0: none
    std::optional<std::string> name;  // the address it is bound to (a path, or "\0…" abstract)
};
// Nothing when the inode is no Unix socket of this network namespace, or the kernel does not
// answer (no socket diagnostics).
std::optional<UnixSocketFacts> unixSocket(std::uint64_t inode);

struct TcpStream {
    std::uint64_t inode = 0;
    std::string localAddress;   // numeric, an IPv4 address mapped into IPv6 written as IPv4
    int localPort = 0;
    std::string remoteAddress;
    int remotePort = 0;
};
// The established TCP streams (IPv4 and IPv6) of the process's network namespace.
std::vector<TcpStream> establishedTcpStreams();

}  // namespace mmdb::db::odbc
