// The line to the TNC over TCP ("tcp:HOST:PORT"), for firmware that serves host mode on a socket.
#pragma once

#include <memory>
#include <string>

#include "platform/SerialLine.h"

namespace qvrx {

// Connects to "tcp:HOST:PORT" (HOST may be a name, an IPv4 address or [IPv6]); gives up after a
// few seconds. nullptr with `error` on failure.
std::unique_ptr<SerialLine> OpenTcpLine(const std::string& device, std::string& error);

}  // namespace qvrx
