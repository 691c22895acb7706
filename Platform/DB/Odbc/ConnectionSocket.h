#pragma once

// Which socket of the process a new connection of the driver uses, so that AnswerWatch can end
// a call on it. The driver does not tell: the socket is the one that appeared while connecting,
// is connected, and belongs to no other connection of the library.
//
//   const SocketSet before = openSockets();
//   connect…
//   int socket = claimNewSocket(before);   // -1 when it cannot be told apart: then, over TCP,
//   socket = claimNewSocket(before, port); // the one of the local port the server saw
//   …
//   releaseSocket(socket);                 // before the connection closes it
//
// Thread-safe.

#include <set>

namespace mmdb::db::odbc {

using SocketSet = std::set<int>;

// The process's open file descriptors that are sockets.
SocketSet openSockets();

// The one connected stream socket opened since `before` that no connection has claimed, now
// claimed; -1 when there is none or more than one (other threads connecting meanwhile). With
// `localPort`, the one among them whose local TCP port it is.
int claimNewSocket(const SocketSet& before, int localPort = -1);

// Gives the claim up (a socket < 0: nothing).
void releaseSocket(int socket);

}  // namespace mmdb::db::odbc
