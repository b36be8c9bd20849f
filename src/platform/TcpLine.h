// The line to the TNC over TCP ("tcp:HOST:PORT"), for firmware that serves host mode on a socket.
#pragma once

#include <memory>
#include <string>

#include "platform/SerialLine.h"

namespace qvrx {

// Connects to "tcp:HOST:PORT" (HOST may be a name, an IPv4 address or [IPv6]); gives up after a
// few seconds. nullptr with `error` on failure.
std::unique_ptr<SerialLine> OpenTcpLine(const std::string& device, std::string& error);

// "HOST:PORT" (HOST may be [IPv6]) into its parts; false when either is missing or the port is
// not a number from 1 to 65535.
bool SplitHostPort(const std::string& address, std::string& host, std::string& port);

// A TCP connection with TCP_NODELAY, given up after `timeoutHundredths`. The socket is
// non-blocking; -1 with the reason in `error`.
int ConnectTcp(const std::string& host, const std::string& port, int timeoutHundredths,
               std::string& error);

}  // namespace qvrx
