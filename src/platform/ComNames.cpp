#include "platform/ComNames.h"

#include <strings.h>

#include <cstdlib>
#include <cstring>

namespace qvrx {

ComNames::ComNames() {
  for (int com = 1; com <= 4; ++com) devices_[com - 1] = "/dev/ttyS" + std::to_string(com - 1);
}

void ComNames::ApplyEnvironment() {
  for (int com = 1; com <= 4; ++com) {
    const std::string var = "QVRX_COM" + std::to_string(com);
    const char* value = std::getenv(var.c_str());
    if (value && *value) Set(com, value);
  }
}

void ComNames::Set(int com, const std::string& device) {
  if (com >= 1 && com <= 4) devices_[com - 1] = device;
}

std::string ComNames::DeviceFor(const std::string& portName) const {
  if (portName.size() == 4 && strncasecmp(portName.c_str(), "COM", 3) == 0 && portName[3] >= '1' &&
      portName[3] <= '4')
    return devices_[portName[3] - '1'];
  return portName;
}

const std::string& ComNames::Device(int com) const {
  static const std::string none;
  if (com < 1 || com > 4) return none;
  return devices_[com - 1];
}

bool ParseComOption(int& i, int argc, char** argv, ComNames& names, std::string& error) {
  if (i < 0 || i >= argc || !argv[i]) return false;
  const char* arg = argv[i];
  if (std::strncmp(arg, "--com", 5) != 0 || arg[5] < '1' || arg[5] > '4') return false;
  const int com = arg[5] - '0';
  const char* rest = arg + 6;
  if (*rest != '\0' && *rest != '=') return false;  // --com10, --comX...: not ours

  const std::string option(arg, 6);
  const char* value = nullptr;
  if (*rest == '=') {
    value = rest + 1;
    i += 1;
  } else {
    // A following option is not taken as the device name.
    if (i + 1 < argc && argv[i + 1] && std::strncmp(argv[i + 1], "--", 2) != 0) {
      value = argv[i + 1];
      i += 2;
    } else {
      i += 1;
    }
  }
  if (!value || !*value) {
    error = "Option " + option + ": Gerätename fehlt (z.B. " + option + " /dev/ttyUSB0)";
    return true;
  }
  names.Set(com, value);
  return true;
}

}  // namespace qvrx
