// The serial devices present: the links in serial/by-id under the device folder (their names
// say what is plugged in), then the ttyUSB, ttyACM and ttyS nodes that answer, each with
// whether it can be opened now. The device folder is a parameter so that tests can build one.
#pragma once

#include <string>
#include <vector>

#include "platform/ComNames.h"

namespace qvrx {

enum class SerialState {
  Free,          // can be opened
  Busy,          // held exclusively by another program (or by this one)
  NoPermission,  // the user may not open it
  Failed,        // another error; `detail` says which
};

struct SerialDevice {
  std::string path;    // what to open: .../serial/by-id/NAME or .../ttyUSB0
  std::string name;    // the readable name: the link's name, or the node's
  std::string target;  // for a by-id link the node it resolves to, else ""
  SerialState state = SerialState::Free;
  std::string group;   // the group that owns the node (for the permission hint)
  std::string detail;  // the system's reason when Failed
};

// Lists `devRoot`/serial/by-id/* sorted by name, then `devRoot`/ttyUSB*, ttyACM*, ttyS* in
// numeric order. A node reached through a by-id link is not listed twice. A node that does not
// answer (open fails with EIO, ENXIO or ENODEV, not a terminal, or a serial port without a UART
// behind it) is left out. Each device is opened for a moment, without waiting for a carrier.
std::vector<SerialDevice> ListSerialDevices(const std::string& devRoot = "/dev");

// The hint for a device the user may not open; `group` is the group that owns it.
std::string NoPermissionText(const std::string& group);
// "frei", "belegt ...", the permission hint, or the reason of a failure.
std::string SerialStateText(const SerialDevice& device);

// The device a first run offers for COM`com` (1..4): when COM`com` still stands for its built-in
// device and that device is not among `devices` (no such node, or a port without a UART), the
// first of `devices` (by-id links come first); "" when there is none or a device was chosen.
std::string FirstRunDevice(const ComNames& names, int com,
                           const std::vector<SerialDevice>& devices);

}  // namespace qvrx
