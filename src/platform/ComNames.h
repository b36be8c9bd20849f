// Which device stands for COM1..COM4: /dev/ttyS0../dev/ttyS3 unless the environment
// (QVRX_COM1..QVRX_COM4) or the command line (--com1 DEVICE..--com4 DEVICE) names another.
#pragma once

#include <array>
#include <string>

namespace qvrx {

class ComNames {
 public:
  ComNames();  // the built-in defaults
  // Takes QVRX_COM1..QVRX_COM4 from the environment where they are set and not empty.
  void ApplyEnvironment();
  void Set(int com, const std::string& device);  // com = 1..4
  // "COM1".."COM4" -> device; an unknown name is returned unchanged.
  std::string DeviceFor(const std::string& portName) const;
  const std::string& Device(int com) const;  // com = 1..4

 private:
  std::array<std::string, 4> devices_;
};

// Command-line options --com1 DEVICE .. --com4 DEVICE and --com1=DEVICE .. --com4=DEVICE.
// Returns true when argv[i] is one of them; `i` then stands past the option and its value,
// so the caller goes on with argv[i]. A missing or empty value sets `error` (and leaves `i`
// past the option); the option is still reported as recognised. Returns false and changes
// nothing for any other argument.
bool ParseComOption(int& i, int argc, char** argv, ComNames& names, std::string& error);

}  // namespace qvrx
