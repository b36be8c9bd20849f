/*
 * Chooses the TCP or tty opener from the device string.
 */
#include "platform/SerialLine.h"

#include "platform/TcpLine.h"
#include "platform/TtyLine.h"

namespace qvrx {

std::unique_ptr<SerialLine> OpenSerialLine(const std::string& device, std::string* error) {
  std::string reason;
  // rfind from position 0 matches only a leading "tcp:", so "/dev/tcp:1" counts as a tty.
  std::unique_ptr<SerialLine> line =
      device.rfind("tcp:", 0) == 0 ? OpenTcpLine(device, reason) : OpenTtyLine(device, reason);
  if (!line && error) *error = reason;
  return line;
}

}  // namespace qvrx
