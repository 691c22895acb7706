/*
 * Finds the sockets of this process and describes them on Linux. socketInodes maps the inode of
 * each socket open under /proc/self/fd to its descriptor. unixSocket asks the kernel's socket
 * diagnostics over netlink for a Unix socket's type, bound name and peer inode.
 * establishedTcpStreams reads the process's IPv4 and IPv6 TCP tables for established connections
 * with their inodes and both ends. The inode ties them together: an inode found by socketInodes
 * can be looked up by either of the other two. Each call opens and closes its own directory,
 * socket or files, so the functions share no state.
 */
#include "Platform/DB/Odbc/SocketTable.h"

#include <arpa/inet.h>
#include <dirent.h>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <linux/sock_diag.h>
#include <linux/unix_diag.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string_view>
#include <utility>

namespace mmdb::db::odbc {
namespace {

constexpr std::string_view kSocketLink = "socket:[";

// The inode a /proc/self/fd link names when it is a socket's ("socket:[1234]"); 0 otherwise.
std::uint64_t socketInodeOf(std::string_view link) {
    // The prefix test comes first, so back() is never reached on an empty link. strtoull stops at
    // the ']', turning "socket:[1234]" into 1234, while "socket:[]" gives 0, the same answer as
    // for no socket.
    if (link.substr(0, kSocketLink.size()) != kSocketLink || link.back() != ']') return 0;
    return std::strtoull(std::string(link.substr(kSocketLink.size())).c_str(), nullptr, 10);
}

// The deleter that lets a unique_ptr close a directory stream.
struct Closer {
    void operator()(DIR* dir) const { ::closedir(dir); }
};

// A netlink socket of the kernel's socket diagnostics, closed with the object.
class DiagnosticsSocket {
public:
    // fd_ is negative when the socket cannot be made, and callers test fd() before using it.
    DiagnosticsSocket() : fd_(::socket(AF_NETLINK, SOCK_DGRAM | SOCK_CLOEXEC, NETLINK_SOCK_DIAG)) {}
    ~DiagnosticsSocket() {
        if (fd_ >= 0) ::close(fd_);
    }
    DiagnosticsSocket(const DiagnosticsSocket&) = delete;
    DiagnosticsSocket& operator=(const DiagnosticsSocket&) = delete;
    int fd() const { return fd_; }

private:
    int fd_;
};

// The textual form of an address of /proc/net/tcp*: each 32-bit word in the kernel's byte order.
std::string addressText(std::string_view hex) {
    // The zeroed buffer gives an empty text when inet_ntop fails, which readEnd treats as an
    // unreadable end.
    char text[INET6_ADDRSTRLEN] = {};
    // Eight hex digits are an IPv4 address and 32 are an IPv6 address; any other length gives an
    // empty text.
    if (hex.size() == 8) {
        in_addr address{};
        // The parsed word is stored into s_addr as it is, so its bytes land in memory as the
        // kernel held them.
        address.s_addr = static_cast<std::uint32_t>(std::strtoul(std::string(hex).c_str(), nullptr, 16));
        ::inet_ntop(AF_INET, &address, text, sizeof text);
        return text;
    }
    if (hex.size() != 32) return {};
    in6_addr address{};
    for (std::size_t word = 0; word < 4; ++word) {
        const auto value = static_cast<std::uint32_t>(std::strtoul(std::string(hex.substr(word * 8, 8)).c_str(), nullptr, 16));
        std::memcpy(address.s6_addr + word * 4, &value, sizeof value);
    }
    // A v4-mapped IPv6 address is shown as its plain IPv4 form from its last four bytes, so an
    // IPv4 peer reads the same from either table.
    if (IN6_IS_ADDR_V4MAPPED(&address)) {
        ::inet_ntop(AF_INET, address.s6_addr + 12, text, sizeof text);
        return text;
    }
    ::inet_ntop(AF_INET6, &address, text, sizeof text);
    return text;
}

// "ADDRESS:PORT" of /proc/net/tcp*.
bool readEnd(std::string_view field, std::string& address, int& port) {
    const std::size_t colon = field.find(':');
    if (colon == std::string_view::npos) return false;
    address = addressText(field.substr(0, colon));
    // The port is hexadecimal: "1F90" gives 8080.
    port = static_cast<int>(std::strtol(std::string(field.substr(colon + 1)).c_str(), nullptr, 16));
    return !address.empty();
}

constexpr std::string_view kEstablished = "01";

void readTcpTable(const char* path, std::vector<TcpStream>& streams) {
    std::ifstream table(path);
    std::string line;
    // The first line is the column heading, not a socket.
    std::getline(table, line);  // the heading
    while (std::getline(table, line)) {
        std::istringstream fields(line);
        std::string slot, local, remote, state, queues, timer, retransmits, uid, timeout, inode;
        // A line with fewer than ten fields is skipped.
        if (!(fields >> slot >> local >> remote >> state >> queues >> timer >> retransmits >> uid >> timeout >> inode))
            continue;
        TcpStream stream;
        stream.inode = std::strtoull(inode.c_str(), nullptr, 10);
        // A stream is kept only when it is established, has an inode, and both of its ends parse.
        if (state == kEstablished && stream.inode != 0 && readEnd(local, stream.localAddress, stream.localPort) &&
            readEnd(remote, stream.remoteAddress, stream.remotePort))
            streams.push_back(std::move(stream));
    }
}

}  // namespace

SocketInodes socketInodes() {
    SocketInodes sockets;
    const std::unique_ptr<DIR, Closer> dir(::opendir("/proc/self/fd"));
    if (!dir) return sockets;
    // The descriptor of the directory listing itself is skipped, because it appears among the
    // entries.
    const int own = ::dirfd(dir.get());
    // readlinkat writes no terminating zero, so the answered length bounds the text. A link cut at
    // 64 bytes lacks its closing ']' and is rejected.
    std::array<char, 64> link{};
    while (const dirent* entry = ::readdir(dir.get())) {
        char* end = nullptr;
        const long fd = std::strtol(entry->d_name, &end, 10);
        // Entries that are not wholly a number, such as "." and "..", are skipped.
        if (end == entry->d_name || *end != '\0' || fd == own) continue;
        const ssize_t length = ::readlinkat(own, entry->d_name, link.data(), link.size());
        if (length <= 0) continue;
        if (const std::uint64_t inode = socketInodeOf({link.data(), static_cast<std::size_t>(length)}); inode != 0)
            sockets.emplace(inode, static_cast<int>(fd));
    }
    return sockets;
}

std::optional<UnixSocketFacts> unixSocket(std::uint64_t inode) {
    // The request's inode field holds only 32 bits, so a larger inode cannot be asked for, and 0
    // names no socket.
    if (inode == 0 || inode > UINT32_MAX) return std::nullopt;
    const DiagnosticsSocket diagnostics;
    if (diagnostics.fd() < 0) return std::nullopt;
    struct {
        nlmsghdr header;
        unix_diag_req request;
    } ask{};
    ask.header.nlmsg_len = sizeof ask;
    ask.header.nlmsg_type = SOCK_DIAG_BY_FAMILY;
    ask.header.nlmsg_flags = NLM_F_REQUEST;
    ask.request.sdiag_family = AF_UNIX;
    // All bits set asks for sockets in any state.
    ask.request.udiag_states = ~0U;
    ask.request.udiag_ino = static_cast<std::uint32_t>(inode);
    ask.request.udiag_show = UDIAG_SHOW_NAME | UDIAG_SHOW_PEER;
    ask.request.udiag_cookie[0] = ask.request.udiag_cookie[1] = ~0U;  // any socket of this inode
    sockaddr_nl kernel{};
    kernel.nl_family = AF_NETLINK;
    // A zeroed netlink address with only its family set sends the request to the kernel.
    if (::sendto(diagnostics.fd(), &ask, sizeof ask, 0, reinterpret_cast<sockaddr*>(&kernel), sizeof kernel) < 0)
        return std::nullopt;

    // A single recv is made, and only the first message in the answer is examined.
    alignas(nlmsghdr) std::array<char, 8192> answer{};
    const ssize_t length = ::recv(diagnostics.fd(), answer.data(), answer.size(), 0);
    if (length <= 0) return std::nullopt;
    const auto* header = reinterpret_cast<const nlmsghdr*>(answer.data());
    // The message must be complete, of the request's type and long enough for a unix_diag_msg; an
    // error reply fails the type test.
    if (!NLMSG_OK(header, static_cast<unsigned>(length)) || header->nlmsg_type != SOCK_DIAG_BY_FAMILY ||
        header->nlmsg_len < NLMSG_LENGTH(sizeof(unix_diag_msg)))
        return std::nullopt;
    const auto* message = static_cast<const unix_diag_msg*>(NLMSG_DATA(header));
    // The answer must echo the inode that was asked for.
    if (message->udiag_ino != inode) return std::nullopt;
    UnixSocketFacts facts;
    facts.type = message->udiag_type;
    // The attributes follow the fixed message, and this is the number of bytes left for them.
    auto attributesLength = static_cast<int>(header->nlmsg_len - NLMSG_LENGTH(sizeof *message));
    for (auto* attribute = reinterpret_cast<const rtattr*>(message + 1); RTA_OK(attribute, attributesLength);
         attribute = RTA_NEXT(attribute, attributesLength)) {
        const auto* data = static_cast<const char*>(RTA_DATA(attribute));
        const std::size_t size = RTA_PAYLOAD(attribute);
        // The peer is the inode of the socket at the other end, taken from the attribute's first
        // 32 bits.
        if (attribute->rta_type == UNIX_DIAG_PEER && size >= sizeof(std::uint32_t)) {
            std::uint32_t peer = 0;
            std::memcpy(&peer, data, sizeof peer);
            facts.peer = peer;
        } else if (attribute->rta_type == UNIX_DIAG_NAME) {
            // A path may come with its terminating zero; an abstract name starts with one.
            std::string name(data, size);
            // Trailing zeros are stripped from a path name only; an abstract name keeps its
            // leading zero byte and all its other bytes.
            if (!name.empty() && name.front() != '\0')
                while (!name.empty() && name.back() == '\0') name.pop_back();
            facts.name = std::move(name);
        }
    }
    return facts;
}

std::vector<TcpStream> establishedTcpStreams() {
    std::vector<TcpStream> streams;
    // IPv4 streams are listed first, then IPv6 ones; a table that cannot be opened adds nothing.
    readTcpTable("/proc/self/net/tcp", streams);
    readTcpTable("/proc/self/net/tcp6", streams);
    return streams;
}

}  // namespace mmdb::db::odbc
