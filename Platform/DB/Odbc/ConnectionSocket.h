#pragma once

// Which socket of the process a new connection of the driver uses, so that AnswerWatch can end a
// call on it. The driver does not tell, and other threads of the program open sockets of their
// own meanwhile (their own server links, a log), so a socket is taken only when it is proved to
// be the session's, from what the server says of the session:
//  - over TCP, the established stream whose local port is the one the server sees for the session
//    and whose peer is the server's address and port;
//  - over a Unix socket, the one stream opened while connecting whose peer is a socket file of the
//    server's name (when two are, neither is taken).
// Otherwise the connection stays unwatched, left to the server's statement time-out and TCP
// keepalive.
//
//   const SocketInodes before = socketInodes();
//   connect…
//   int socket = claimSessionSocket(before, endpoint);   // a descriptor of the caller's own, or -1
//
// Thread-safe. No descriptor of another thread's is read or changed: the sockets are found in
// the system's tables (SocketTable.h), and only the one proved is duplicated.

#include <string>

#include "Platform/DB/Odbc/SocketTable.h"

namespace mmdb::db::odbc {

// Where the session's socket ends, as the server says.
struct SessionEndpoint {
    std::string serverAddress;  // empty over a Unix socket
    int serverPort = -1;
    int clientPort = -1;         // over TCP
    std::string socketFileName;  // over a Unix socket: the server's socket file, without its folder
};

// A descriptor of the session's socket among those opened since `before` (a duplicate,
// close-on-exec, the caller's to close), when it is proved; -1 otherwise.
int claimSessionSocket(const SocketInodes& before, const SessionEndpoint& endpoint);

}  // namespace mmdb::db::odbc
