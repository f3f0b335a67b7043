#pragma once

#include <string>

namespace tavrik::testserver {

// Shuts down the accepted socket of one connection, so the client sees it close without an answer.
// The HTTP library does not hand out its sockets, so the socket is found by its two addresses.
void dropConnection(int localPort, const std::string& remoteAddress, int remotePort);

} // namespace tavrik::testserver
