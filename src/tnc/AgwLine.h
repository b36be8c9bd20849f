// The line to a soundcard modem ("agw:HOST:PORT[:RADIOPORT]"): the program writes host-mode
// bytes to a TNC model of our own, which answers like a TNC and speaks AGW to the modem.
#pragma once

#include <memory>
#include <string>

#include "platform/SerialLine.h"

namespace tncsim {

struct AgwAddress {
  std::string host;
  std::string port;
  int radioPort = 0;  // the AGW port number: 0 is the modem's first radio channel
};

inline bool IsAgwDevice(const std::string& device) { return device.rfind("agw:", 0) == 0; }

// Reads "agw:HOST:PORT" or "agw:HOST:PORT:RADIOPORT"; false when it is neither.
bool ParseAgwDevice(const std::string& device, AgwAddress& address);

// Connects to the modem, checks that it offers the radio port and starts the model (in
// terminal mode, as a TNC that was just switched on). nullptr with `error` on failure.
std::unique_ptr<qvrx::SerialLine> OpenAgwLine(const std::string& device, std::string& error);

}  // namespace tncsim
